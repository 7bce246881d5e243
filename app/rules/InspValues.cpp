/*
 * Converts parameter values between their stored, shown and typed forms and builds the inspector's
 * rows from an object's definitions. InspectorGroups makes rows that read the object anew at each
 * call, and fixed rows whose text StaticValue works out once. An edit enters through
 * TGeoObjData::SetAsText, which compares it with the shown text, has ParseParamValue turn it into
 * the stored form and only then writes to the object. A refusal comes back as a TParsedValue and
 * becomes an exception there.
 */
#include "InspValues.h"

#include "CodePage.h"
#include "DateForms.h"
#include "Exception.h"
#include "GeoObj.h"
#include "Numbers.h"
#include "Text.h"
#include "Translate.h"

#include <cmath>
#include <limits>

namespace {

// A number rounded to a whole count of minutes, kept inside the integer range.
int RoundedMinutes(long double v) {
    // Halves go to the even neighbour in the default rounding mode: 90.5 gives 90, 91.5 gives 92.
    // NaN and infinity become 0, and larger values are clamped before the cast, since casting a
    // floating value that int cannot hold is undefined.
    long double r = std::nearbyint(v);
    if (!std::isfinite(double(r))) return 0;
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(r);
}

}  // namespace

bool IsDateType(TGbPType type) { return type == ptDateTime || type == ptDate || type == ptTime; }

bool ParamDateTime(const std::string& stored, TDateTime& d) { return TryStationStrToDateTime(stored, d); }

std::string DateTimeParamText(TGbPType type, TDateTime d) {
    return type == ptDate ? StationDateText(d) : StationDateTimeText(d);
}

// Only the last comma followed by a space counts: "Глубина, план, м" gives "м", while a caption
// without one has no unit.
std::string UnitOfCaption(const std::string& caption) {
    size_t comma = caption.rfind(", ");
    return comma == std::string::npos ? std::string() : Trim(caption.substr(comma + 2));
}

std::string FormatParamValue(TGbPType type, const std::string& stored) {
    TDateTime d;
    switch (type) {
    case ptInteger: return std::to_string(StrToIntDef(stored, 0));
    case ptFloat: return FormatFixed(double(StrToFloatDef(stored, 0)), 2);
    case ptHH_NN: return Int2HhNn(RoundedMinutes(StrToFloatDef(stored, 0)));
    case ptDate: return ParamDateTime(stored, d) ? ShownDate(d) : std::string();
    case ptDateTime:
    case ptTime: return ParamDateTime(stored, d) ? ShownDateTime(d) : std::string();
    default: return stored;
    }
}

namespace {

TParsedValue Refused(const char* message, const std::string& typed) {
    return {false, {}, FormatText(_(message), typed)};
}

TParsedValue ParseNumber(TGbPType type, const std::string& typed, const std::string& unit) {
    long double v;
    if (!TryTypedNumber(typed, unit, v)) return Refused(N_("Значение «%s» не является числом."), typed);
    if (type == ptFloat) return {true, FormatFixed(double(v), 2), {}};
    // A fraction fails the comparison with its truncated value, and the range is checked before
    // the cast. So 5.0 is stored as "5", while 2.5 and 3000000000 are both refused.
    if (v != std::trunc(v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return Refused(N_("Значение «%s» не является целым числом."), typed);
    return {true, std::to_string(int32_t(v)), {}};
}

}  // namespace

TParsedValue ParseParamValue(TGbPType type, const std::string& typed, const std::string& unit) {
    // Comes before the type is looked at, so plain strings, which are otherwise stored as typed,
    // are checked too.
    if (std::string bad = FirstUnencodable(typed); !bad.empty())
        return {false,
                {},
                FormatText(
                    _("Символ «%s» нельзя записать в файлы станции: в их кодировке (Windows-1251) его нет."),
                    bad)};
    TDateTime d;
    int minutes;
    switch (type) {
    case ptInteger:
    case ptFloat: return ParseNumber(type, typed, unit);
    case ptHH_NN:
        if (!TryTypedHhNn(typed, minutes))
            return Refused(N_("Значение «%s» не является длительностью вида ч:мм."), typed);
        return {true, std::to_string(minutes), {}};
    case ptDateTime:
    case ptDate:
    case ptTime:
        if (!TryShownStrToDateTime(typed, d) && !TryStationStrToDateTime(typed, d))
            return Refused(N_("Значение «%s» не является датой."), typed);
        return {true, DateTimeParamText(type, d), {}};
    default: return {true, typed, {}};
    }
}

TGeoObjData::TGeoObjData(TGeoObject* obj, TGParamInfo* info, std::string displayName, bool readOnly)
    : TInspItem(std::move(displayName), readOnly), FObj(obj), FInfo(info) {}

std::string TGeoObjData::DataName() const { return FInfo->VarName(); }

TGbPType TGeoObjData::ValueType() const { return FInfo->VarType(); }

std::string TGeoObjData::GetAsText() const {
    return FormatParamValue(FInfo->VarType(), FObj->GetParam(FInfo->VarName()));
}

bool TGeoObjData::SetAsText(const std::string& text) {
    // The shown text can be coarser than the stored one: "12.3456" shows as "12.35", and without
    // this comparison confirming the field untouched would store the rounded text.
    if (ReadOnly() || text == GetAsText()) return false;
    TParsedValue value = ParseParamValue(FInfo->VarType(), text, UnitOfCaption(FInfo->Caption()));
    if (!value.Ok) throw Exception(value.Error);
    // Different typing can still mean the same value: with "12.50" stored, "12.5" parses back to
    // "12.50" and the object stays unmodified.
    if (value.Stored == FObj->GetParam(FInfo->VarName())) return false;
    FObj->SetParam(FInfo->VarName(), value.Stored);
    FObj->SetModified(true);
    FObj->PropsChanged();
    return true;
}

TRaceInspectorStaticData::TRaceInspectorStaticData(std::string caption, std::string value,
                                                   std::string displayName)
    : TInspItem(std::move(displayName), true), FCaption(std::move(caption)), FString(std::move(value)) {}

// Changes only the text held by this item; the object it came from is not written.
bool TRaceInspectorStaticData::SetAsText(const std::string& text) {
    if (text == FString) return false;
    FString = text;
    return true;
}

bool ShowsNoValue(TGeoObject* obj, const std::string& name) {
    // The cast gives null for a null object, so GetParam is reached only for a run.
    return IsRecordFigureParam(name) && dynamic_cast<TRace*>(obj) && obj->GetParam("measures") == "0";
}

std::string UnsavedJournalNotice(TGeoObject* obj) {
    auto* hole = dynamic_cast<THole*>(obj);
    // An object that is no hole is looked up one level, at its direct parent.
    if (!hole && obj) hole = dynamic_cast<THole*>(obj->Parent());
    if (!hole || !hole->Operations()) return {};
    return hole->JournalError();
}

namespace {

constexpr const char* kRunStart = "время_начала";  // untranslated: a station key
constexpr const char* kRunStop = "время_окончания";  // untranslated: a station key

// The text of a read-only parameter: none where a run without records has no
// figure; a run's start and stop in the shown date form, as the tree shows
// them (their values keep the reports' "dd.mm.yy hh:nn").
std::string StaticValue(TGeoObject* obj, const std::string& name) {
    if (ShowsNoValue(obj, name)) return {};
    if (auto* race = dynamic_cast<TRace*>(obj)) {
        const TRaceStats* stats = race->GetStats();
        if (SameText(name, kRunStart)) return ShownDateTime(stats->StartTime());
        if (SameText(name, kRunStop)) return ShownDateTime(stats->StopTime());
    }
    return obj->GetParam(name);
}

}  // namespace

std::vector<TInspGroup> InspectorGroups(TGeoObject* obj) {
    std::vector<TInspGroup> groups;
    TGPList* defs = obj ? obj->GetParamsDefinitions() : nullptr;
    if (!defs) return groups;
    for (int g = 0; g < defs->Count(); ++g) {
        TGPGroup* group = defs->VarList(g);
        // The reference holds for this turn of the loop only: the next emplace_back may move the
        // groups.
        TInspGroup& out = groups.emplace_back();
        out.DisplayName = _(group->Name());
        for (int i = 0; i < group->Count(); ++i) {
            TGParamInfo* info = group->Infos(i);
            std::string caption = _(info->Caption());
            // Rows of the first two kinds keep raw pointers to the object and its definition, so
            // both must outlive the groups; the fixed row holds its own text.
            if (!info->ReadOnly())
                out.Items.push_back(std::make_unique<TGeoObjData>(obj, info, caption, false));
            else if (info->VarType() == ptHH_NN)
                out.Items.push_back(std::make_unique<TGeoObjData>(obj, info, caption, true));
            else
                out.Items.push_back(std::make_unique<TRaceInspectorStaticData>(
                    info->Caption(), StaticValue(obj, info->VarName()), caption));
        }
    }
    return groups;
}

bool TGroupStates::Expanded(const std::string& name) const {
    // The first match answers, and Add appends without replacing, so a new set of states needs
    // Clear before it.
    for (const auto& [n, expanded] : FStates)
        if (SameText(n, name)) return expanded;
    return true;
}
