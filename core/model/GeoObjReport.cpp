// Report parameters of runs, report strings of every object, and saving a run's
// defined parameters back into its run file.
#include "GeoObj.h"

#include "CodePage.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Ops.h"
#include "ParamLines.h"
#include "RunFile.h"
#include "Translate.h"

#include <array>
#include <optional>

namespace {

// Calculated run parameters; a name's position selects its rule, and from
// position 9 on the operation kind code is the position minus 9. The T after
// "отч_время_" is the Latin capital T.
const std::array<const char*, 24> kCalculatedNames = {
    "номер",
    "время_начала",
    "время_окончания",
    "нач_глубина",
    "кон_глубина",
    "скорость_бурения",
    "скорость_СПО",
    "износ_тальблока",
    "время_работы_насосов",
    "отч_время_Проч",
    "отч_время_TСПО",
    "отч_время_Tбур",
    "отч_время_Tпрор",
    "отч_время_Tпром",
    "отч_время_Tпрос",
    "отч_время_TГИС",
    "отч_время_Tрем",
    "отч_время_Tнар",
    "отч_время_Tрасш",
    "отч_время_Tкреп",
    "отч_время_Tозц",
    "отч_время_Tсп_ок",
    "отч_время_Tпзр",
    "отч_время_Tинкл",
};
constexpr int kFirstKindName = 9;

enum TStatFunction { sfAvg, sfMax, sfMin, sfSum, sfCount };
const std::array<const char*, 5> kStatFunctions = {"СРЕДНЕЕ", "МАКС", "МИН", "СУММА", "КОЛИЧЕСТВО"};

const float kNotANumber = -9999993.0f;

// The text a report cell shows for a figure: two decimals.
std::string TwoDecimals(double x) { return FormatFixed(x, 2); }

// ---- header parameters of a new-format run file ----

// Sets a header parameter (name=value, the value without quotes). The line of
// a name already there keeps its spelling, and an empty value is stored empty.
void SetHeaderParam(std::vector<std::string>& params, std::string_view name, std::string_view value) {
    int i = IndexOfName(params, name);
    if (i < 0)
        params.push_back(std::string(name) + "=" + std::string(value));
    else
        params[size_t(i)].replace(params[size_t(i)].find('=') + 1, std::string::npos, value);
}

// The parameter lines as header lines, cut at their first "=".
std::vector<THeaderLine> HeaderLines(const std::vector<std::string>& params) {
    std::vector<THeaderLine> lines;
    for (const auto& p : params) {
        auto eq = p.find('=');
        lines.push_back({std::string_view(p).substr(0, eq), std::string_view(p).substr(eq + 1)});
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- TRace

namespace {

// The statistical function a "FUNCTION[column]" name asks for: its index in
// kStatFunctions, -1 for a function not known; none for a name without the
// brackets.
std::optional<int> StatFunctionOf(const std::string& name) {
    const size_t open = name.find('[');
    if (open == std::string::npos || name.find(']') == std::string::npos) return std::nullopt;
    const std::string function = name.substr(0, open);
    for (size_t i = 0; i < kStatFunctions.size(); ++i)
        if (SameText(function, kStatFunctions[i])) return int(i);
    return -1;
}

}  // namespace

bool IsRecordFigureParam(const std::string& name) {
    for (size_t i = 1; i <= 6; ++i)  // "время_начала" to "скорость_СПО"
        if (SameText(name, kCalculatedNames[i])) return true;
    const std::optional<int> f = StatFunctionOf(name);
    return f == sfAvg || f == sfMax || f == sfMin;
}

std::optional<double> DrillingSpeed(double metres, double drillingDays) {
    if (!(drillingDays > 0)) return std::nullopt;
    return metres / (drillingDays * 24);
}

std::string TRace::GetCalculatedParam(const std::string& name) {
    int index = -1;
    for (size_t i = 0; i < kCalculatedNames.size() && index < 0; ++i)
        if (SameText(name, kCalculatedNames[i])) index = int(i);
    if (index < 0) return {};
    if (index == 0) return std::to_string(FRaceNumber);

    TRaceStats* stats = GetStats();
    auto timeOf = [this](int32_t kind) { return GetOperations()->TimeOf(kind, 0, 0); };
    switch (index) {
    case 1: return FormatDateTime("dd.mm.yy hh:nn", stats->StartTime());
    case 2: return FormatDateTime("dd.mm.yy hh:nn", stats->StopTime());
    case 3: return TwoDecimals(stats->StartHeight());
    case 4: return TwoDecimals(stats->StopHeight());
    case 5: {
        std::optional<double> v = DrillingSpeed(stats->StopHeight() - stats->StartHeight(), timeOf(2));
        return v ? TwoDecimals(*v) : "0";
    }
    case 6: {
        double d = timeOf(1);  // tripping: depth per second, in and out
        return d > 0 ? TwoDecimals((stats->StopHeight() + stats->StartHeight()) / (d * 86400)) : "0";
    }
    case 7: return TwoDecimals(FBlockWear);
    case 8: return TwoDecimals(FTimePumping * 60 * 24);
    default: {
        double d = timeOf(index - kFirstKindName);
        return d > 0 ? TwoDecimals(d * 60 * 24) : "0";
    }
    }
}

std::string TRace::GetStatisticalParam(const std::string& name) {
    const std::optional<int> f = StatFunctionOf(name);
    if (!f) return {};
    const size_t open = name.find('['), close = name.find(']');
    if (*f < 0) return _("Неизвестная функция : ") + name.substr(0, open);
    std::string param = close > open ? name.substr(open + 1, close - open - 1) : std::string();

    TStatCounter* counter = GetStats()->CounterByName(param);
    switch (TStatFunction(*f)) {
    case sfAvg: return TwoDecimals(counter->Avg());
    case sfMax: return TwoDecimals(counter->Max());
    case sfMin: return TwoDecimals(counter->Min());
    case sfSum: return TwoDecimals(counter->Sum());
    default: return TwoDecimals(counter->Count());
    }
}

void TRace::SaveReportParams() {
    TGPList* defs = GetParamsDefinitions();
    if (!defs || defs->Count() == 0) return;
    // The values first: calculated ones load the records before the file changes.
    std::vector<std::pair<const TGParamInfo*, std::string>> values;
    for (int g = 0; g < defs->Count(); ++g)
        for (int i = 0; i < defs->GetVarList(g)->Count(); ++i) {
            const TGParamInfo* info = defs->GetVarList(g)->GetInfos(i);
            values.emplace_back(info, GetParam(info->VarName()));
        }

    if (FOldFormat) {
        TMemIniFile ini(FPath);
        for (const auto& [info, value] : values) ini.WriteString(info->IniSection(), info->VarName(), value);
        ini.UpdateFile();
        return;
    }

    // New format: only the header parameter block changes; every other block,
    // and whatever the station wrote that is not understood here, is copied as
    // it lies.
    const std::string bytes = ReadFileBytes(FPath);
    std::vector<std::string> params;
    TByteSource source = TByteSource::FromBytes(bytes);
    ForEachRunHeaderLine(source, [&](std::string_view name, std::string_view value) {
        std::string v = StripQuote(std::string(value));
        if (!v.empty()) SetHeaderParam(params, name, v);
    });
    for (const auto& [info, value] : values) SetHeaderParam(params, info->VarName(), value);
    std::string out;
    if (!RewriteRunHeader(bytes, HeaderLines(params), out))
        throw Exception("\"" + FPath + "\": " + _("параметры рейса не помещаются в заголовок файла"));
    WriteFileAtomic(FPath, out);
}

// ---------------------------------------------------------------- report strings

bool TGeoObject::ParceReportString(const std::string& s, Variant& v) {
    TGPList* defs = GetParamsDefinitions();
    if (!defs) return false;
    const std::string marker = "%%" + GetObjClassName() + ".";
    auto at = s.find(marker);
    if (at == std::string::npos) return false;
    size_t start = at + marker.size();
    size_t end = s.find_first_of(" (),;", start);
    std::string id = s.substr(start, end == std::string::npos ? std::string::npos : end - start);

    if (TGParamInfo* info = defs->FindInfo(id)) {
        v = info->GetVar(GetParam(info->VarName()));
        return true;
    }
    std::string t = GetParam(id);
    if (t.empty()) {
        v = std::string();
        return true;
    }
    // Numbers carry single precision, as the station stores them.
    float f = float(StrToFloatDef(t, kNotANumber));
    if (f != kNotANumber)
        v = double(f);
    else
        v = t;
    return true;
}
