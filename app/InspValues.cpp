/*
 * Converts parameter values between stored and shown text and builds the inspector's rows from an
 * object's definitions. InspectorGroups makes rows that either read and write the object live,
 * through FormatParamValue and ParseParamValue, or hold a copied text. Live rows keep plain
 * pointers, so the object and its definitions must outlive them. An edit marks the object modified
 * but does not save it.
 */
#include "InspValues.h"

#include "GeoObj.h"
#include "Numbers.h"
#include "Text.h"
#include "Translate.h"

#include <cmath>
#include <limits>

namespace {

// A number rounded to a whole count of minutes, kept inside the integer range.
int RoundedMinutes(long double v) {
    // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4.
    long double r = std::nearbyint(v);
    if (!std::isfinite(double(r))) return 0;
    // The limits are applied before the cast because converting an out-of-range floating value to
    // int is undefined.
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(r);
}

}  // namespace

bool IsDateType(TGbPType type) { return type == ptDateTime || type == ptDate || type == ptTime; }

TDateTime ParamDateTime(const std::string& stored) { return StrToDateTimeDef(stored); }

std::string DateTimeParamText(TDateTime d) { return FormatDateTime("c", d); }

std::string FormatParamValue(TGbPType type, const std::string& stored) {
    switch (type) {
    case ptInteger: return std::to_string(StrToIntDef(stored, 0));
    case ptFloat: return FormatFixed(double(StrToFloatDef(stored, 0)), 2);
    case ptHH_NN: return Int2HhNn(RoundedMinutes(StrToFloatDef(stored, 0)));
    case ptDateTime:
    case ptDate:
    case ptTime: return DateTimeParamText(ParamDateTime(stored));
    default: return stored;
    }
}

// The counterpart of FormatParamValue; change the two together. Integers, floats and dates are
// stored in the same form as they are shown, but ptHH_NN is stored as a plain integer and turned
// into hours and minutes only for display.
std::string ParseParamValue(TGbPType type, const std::string& typed) {
    switch (type) {
    case ptInteger: return std::to_string(StrToIntDef(typed, 0));
    case ptFloat: return FormatFixed(double(StrToFloatDef(typed, 0)), 2);
    case ptHH_NN: return std::to_string(HhNn2Int(typed));
    case ptDateTime:
    case ptDate:
    case ptTime: return DateTimeParamText(ParamDateTime(typed));
    default: return typed;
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
    // The comparison uses the shown text: a stored 1.234 appears with two decimals, and writing
    // that text back untouched would lose the third.
    if (ReadOnly() || text == GetAsText()) return false;
    // The value is set before PropsChanged, so whatever the object recomputes there sees the new
    // value.
    FObj->SetParam(FInfo->VarName(), ParseParamValue(FInfo->VarType(), text));
    FObj->SetModified(true);
    FObj->PropsChanged();
    return true;
}

TRaceInspectorStaticData::TRaceInspectorStaticData(std::string caption, std::string value,
                                                   std::string displayName)
    : TInspItem(std::move(displayName), true), FCaption(std::move(caption)), FString(std::move(value)) {}

// Changes this row's copy only; the object it was read from is not touched.
bool TRaceInspectorStaticData::SetAsText(const std::string& text) {
    if (text == FString) return false;
    FString = text;
    return true;
}

std::vector<TInspGroup> InspectorGroups(TGeoObject* obj) {
    std::vector<TInspGroup> groups;
    TGPList* defs = obj ? obj->GetParamsDefinitions() : nullptr;
    if (!defs) return groups;
    for (int g = 0; g < defs->Count(); ++g) {
        TGPGroup* group = defs->VarList(g);
        // The reference is good only until the next emplace_back, which may move the groups, so it
        // is taken anew for each group.
        TInspGroup& out = groups.emplace_back();
        out.DisplayName = _(group->Name());
        for (int i = 0; i < group->Count(); ++i) {
            TGParamInfo* info = group->Infos(i);
            // Translated for display only; a fixed-text row also keeps the untranslated caption as
            // its data name.
            std::string caption = _(info->Caption());
            if (!info->ReadOnly())
                out.Items.push_back(std::make_unique<TGeoObjData>(obj, info, caption, false));
            else if (info->VarType() == ptHH_NN)
                out.Items.push_back(std::make_unique<TGeoObjData>(obj, info, caption, true));
            else
                out.Items.push_back(std::make_unique<TRaceInspectorStaticData>(
                    info->Caption(), obj->GetParam(info->VarName()), caption));
        }
    }
    return groups;
}

bool TGroupStates::Expanded(const std::string& name) const {
    // The first match wins, so adding a name again has no effect until Clear is called.
    for (const auto& [n, expanded] : FStates)
        if (SameText(n, name)) return expanded;
    return true;
}
