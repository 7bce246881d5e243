// qdtool balance OBJECT|DATA_DIR --area NAME [--by kind|category|run|day]
// [--day-start HH] [--json]: the balance of calendar time and the drilling
// indicators of a hole, a run or an area, as the report "Баланс времени и
// ТЭП" gives them.
//
// The rows per run and per day carry, beside the fields every row has (their
// hours being the row's calendar time, their share that of the object's), the
// row's window and its classes, metres and speeds.
#include "Command.h"

#include "DateForms.h"
#include "GeoObj.h"
#include "Numbers.h"
#include "Ops.h"
#include "ProgramSettings.h"
#include "TimeBalance.h"
#include "Translate.h"
#include "misc.h"

#include <cmath>
#include <iostream>
#include <optional>

namespace {

struct TBalanceArgs {
    std::string Object;
    std::optional<std::string> Area;  // given: the object is the data directory
    std::string By = "kind";
    int32_t DayStart = -1;  // -1: the program's setting
    bool Json = false;
};

nlohmann::json Optional(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(); }

void PutSpan(nlohmann::json& j, const TTimeBalance& b) {
    if (b.Spanned) {
        PutDateTime(j, "from", FromSeconds(b.From));
        PutDateTime(j, "to", FromSeconds(b.To));
        return;
    }
    for (const char* name : {"from", "fromDays", "to", "toDays"}) j[name] = nullptr;
}

// The JSON keys of the figures, in TFigure order.
const char* const kFigureKeys[kFigureCount] = {
    "calendarHours", "productiveHours", "nonProductiveHours", "otherHours",      "noRecordHours",
    "metres",        "mechanicalSpeed", "runSpeed",           "commercialSpeed", "nptPer1000m"};

// The classes, metres and speeds of a balance.
void PutFigures(nlohmann::json& j, const TTimeBalance& b) {
    for (int32_t f = 0; f < kFigureCount; ++f) j[kFigureKeys[f]] = Optional(b.Figure(TFigure(f)));
}

nlohmann::json Row(const nlohmann::json& key, const std::string& name, const nlohmann::json& category,
                   TSeconds seconds, const TTimeBalance& whole) {
    return {{"key", key},
            {"name", name},
            {"category", category},
            {"hours", Hours(seconds)},
            {"share", Optional(Share(seconds, whole.Calendar))}};
}

nlohmann::json KindRows(const TTimeBalance& whole, const char* keyName) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [kind, seconds] : whole.Kinds) {
        nlohmann::json r = Row(kind, _(OperationName(kind)), BalanceCategory(kind), seconds, whole);
        if (std::string(keyName) != "key") {
            r[keyName] = r["key"];
            r.erase("key");
        }
        rows.push_back(r);
    }
    return rows;
}

std::string DayKey(TSeconds from) { return DateTimeToIso(FromSeconds(from)).substr(0, 10); }

// A run's or a day's row: the fields of every row, then its own figures.
nlohmann::json WindowRow(const nlohmann::json& key, const std::string& name, const TTimeBalance& row,
                         const TTimeBalance& whole) {
    nlohmann::json r = Row(key, name, nullptr, row.Calendar, whole);
    PutSpan(r, row);
    PutFigures(r, row);
    if (r["calendarHours"].is_null()) r["hours"] = r["share"] = nullptr;  // a run without records
    return r;
}

nlohmann::json Rows(const TObjectBalance& b, const std::string& by) {
    const TTimeBalance& whole = b.Whole();
    if (by == "kind") return KindRows(whole, "key");
    nlohmann::json rows = nlohmann::json::array();
    if (by == "category") {
        for (int32_t c = 0; c < kBalanceCategories; ++c)
            rows.push_back(Row(c, _(CategoryName(c)), c, whole.Category(c), whole));
    } else if (by == "run") {
        for (const TTimeBalance& r : b.Runs()) rows.push_back(WindowRow(r.RaceNumber, r.Caption, r, whole));
    } else {
        for (const TTimeBalance& d : b.Days())
            rows.push_back(WindowRow(DayKey(d.From), ShownDate(FromSeconds(d.From)), d, whole));
    }
    return rows;
}

nlohmann::json BalanceJson(const TObjectBalance& b, const std::string& by) {
    const TTimeBalance& whole = b.Whole();
    nlohmann::json j;
    j["object"] = whole.Caption;
    PutSpan(j, whole);
    j["rows"] = Rows(b, by);
    j["kinds"] = KindRows(whole, "kind");
    PutFigures(j, whole);
    return j;
}

// ---- text for people ----

std::string Number(const nlohmann::json& v) { return v.is_null() ? "—" : FormatFixed(v.get<double>(), 2); }

// Hours as the report's cells show them: two decimals of the whole seconds,
// a half rounded up (3.425 h reads 3.43, as it does in the spreadsheet).
std::string HoursNumber(const nlohmann::json& v) {
    return v.is_null() ? "—" : FormatFixed(RoundedHours(std::llround(v.get<double>() * 3600)), 2);
}

std::string Percent(const nlohmann::json& v) {
    return v.is_null() ? "—" : FormatFixed(v.get<double>() * 100, 1) + " %";
}

std::string Span(const nlohmann::json& j) {
    if (j["fromDays"].is_null()) return "—";
    return ShownDateTime(j["fromDays"].get<double>()) + " - " + ShownDateTime(j["toDays"].get<double>());
}

void PrintFigures(const nlohmann::json& j, const TTimeBalance& whole) {
    for (int32_t f = 0; f < kFigureCount; ++f) {
        const TFigureText& t = FigureText(TFigure(f));
        const bool hours = f <= int32_t(TFigure::NoRecord);
        std::cout << _(t.Name) << ", " << _(t.Units) << ": "
                  << (hours ? HoursNumber : Number)(j[kFigureKeys[f]]);
        if (TFigure(f) == TFigure::Other && !whole.OtherLines().empty()) {
            std::string lines;
            for (const auto& [kind, seconds] : whole.OtherLines())
                lines += (lines.empty() ? "" : ", ") + _(OperationName(kind)) + " " +
                         FormatFixed(RoundedHours(seconds), 2);
            std::cout << " (" << lines << ")";
        }
        std::cout << "   [" << _(t.Formula) << "]\n";
    }
}

// A row's hours with their units, or "—" for a run without records.
std::string RowHours(const nlohmann::json& r) {
    return r["hours"].is_null() ? "—" : HoursNumber(r["hours"]) + " " + _("ч");
}

void PrintBalance(const nlohmann::json& j, const TObjectBalance& b, const std::string& by) {
    std::cout << j["object"].get<std::string>() << "  " << Span(j) << "\n";
    // A run's or a day's row: its window, calendar hours and metres; a kind's
    // or a category's: its hours and share.
    const bool windows = by == "run" || by == "day";
    for (const auto& r : j["rows"]) {
        std::cout << "  " << (r["key"].is_string() ? r["key"].get<std::string>() : r["key"].dump()) << "  "
                  << r["name"].get<std::string>() << "  ";
        if (windows)
            std::cout << Span(r) << "  " << RowHours(r) << "  " << _(FigureText(TFigure::Metres).Name) << " "
                      << Number(r["metres"]);
        else
            std::cout << RowHours(r) << "  " << Percent(r["share"]);
        std::cout << "\n";
    }
    PrintFigures(j, b.Whole());
}

int Run(const TBalanceArgs& a) {
    TObjectArg arg = a.Area ? ResolveArea(a.Object, *a.Area) : ResolveObject(a.Object);
    TBalanceOptions options;
    options.DayStart = a.DayStart >= 0 ? a.DayStart : LoadProgramSettings().DayStart;
    TObjectBalance b = TObjectBalance::Of(*arg.Object, options);
    nlohmann::json j = BalanceJson(b, a.By);
    if (a.Json)
        PrintJson(j);
    else
        PrintBalance(j, b, a.By);
    return 0;
}

TRegisterCommand balanceCommand(
    {"balance", "Show the balance of calendar time and the drilling indicators of a hole, a run or an area",
     [](CLI::App& app) {
         auto a = std::make_shared<TBalanceArgs>();
         app.add_option("OBJECT", a->Object, "Hole directory or run file; with --area, the data directory")
             ->required();
         app.add_option("--area", a->Area,
                        "The area of that name in the data directory (without \"Площадь\")");
         app.add_option("--by", a->By, "Rows per kind (default), category, run or day")
             ->check(CLI::IsMember({"kind", "category", "run", "day"}));
         app.add_option("--day-start", a->DayStart,
                        "Hour 0..23 at which days begin (default: the program's setting, else 0)")
             ->check(CLI::Range(0, 23));
         app.add_flag("--json", a->Json, "Print one JSON document");
         return [a] { return Run(*a); };
     }});

}  // namespace
