// qdtool kpi OBJECT [--by run|day] [--json]: flat-time indicators of a run
// or a hole from its records (rig states), with the thresholds and the day's
// start of the program's settings. Lost time is counted against the best of the whole
// hole, so every run of the hole is read even for one run.
#include "Command.h"

#include "DateForms.h"
#include "FlatTime.h"
#include "GeoObj.h"
#include "Numbers.h"
#include "Translate.h"
#include "misc.h"

#include <cmath>
#include <iostream>
#include <map>

namespace {

// Reads the rig states of all runs of a hole, derives a benchmark from them, and reports rows per
// run or per day against it. Run does the calculation and assembles one JSON document, which is
// either printed as it is or formatted by PrintKpi, so both outputs show the same figures. A
// figure that cannot be measured is NaN in the calculation, null in the JSON and a dash in the
// text.
struct TKpiOptions {
    std::string Object;
    std::string By = "run";
    bool Json = false;
};

// A figure, or null where there is nothing to measure.
nlohmann::json Figure(double x) { return std::isnan(x) ? nlohmann::json() : nlohmann::json(x); }

// A block weight of zero or less means that none is set and becomes null. PrintKpi tests that null
// to tell a weight found in the records from a set one.
nlohmann::json ThresholdsJson(const TRigStateSettings& s) {
    return {{"blockWeight", s.BlockWeight > 0 ? nlohmann::json(s.BlockWeight) : nlohmann::json()},
            {"hookMargin", s.HookMargin},
            {"flow", s.Flow},
            {"pressure", s.Pressure},
            {"rotation", s.Rotation},
            {"wob", s.Wob},
            {"onBottom", s.OnBottom},
            {"movement", s.Movement},
            {"tripPause", s.TripPause}};
}

nlohmann::json TripJson(const TRigTrip& t) {
    nlohmann::json j;
    PutDateTime(j, "start", t.Start);
    PutDateTime(j, "stop", t.Stop);
    j["direction"] = t.In ? "in" : "out";
    j["metres"] = t.Metres();
    // Both speeds pass through Figure because a trip may have none to give; the length is written
    // as it stands.
    j["speedMh"] = Figure(t.SpeedMh());
    j["standsPerHour"] = Figure(t.StandsPerHour());
    return j;
}

// The benchmark is the whole hole's, so the lost time of a single run is still measured against
// the hole's best. The row's own block weight is added on request, which Run makes for rows per
// run.
nlohmann::json RowJson(const TFlatRow& row, const TFlatBenchmark& b, bool withBlockWeight) {
    TFlatFigures f = FlatFigures(row, b);
    nlohmann::json trips = nlohmann::json::array();
    for (const TRigTrip& t : row.Trips) trips.push_back(TripJson(t));
    nlohmann::json j = {{"key", row.Key},
                        {"connections", f.Connections},
                        {"slipsToSlipsMedianS", Figure(f.SlipsToSlipsMedian)},
                        {"weightToWeightMedianS", Figure(f.WeightToWeightMedian)},
                        {"trips", trips},
                        {"onBottomRop", Figure(f.OnBottomRop)},
                        {"overallRop", Figure(f.OverallRop)},
                        {"circulatingHours", f.CirculatingHours},
                        {"iltHours", Figure(f.IltHours)},
                        {"iltConnectionsHours", Figure(f.IltConnectionHours)},
                        {"iltTripsHours", Figure(f.IltTripHours)}};
    if (withBlockWeight) j["blockWeight"] = Figure(row.BlockWeight);
    return j;
}

nlohmann::json StatesJson(const TRigTotals& t) {
    nlohmann::json states = nlohmann::json::array();
    // Shares are fractions of the recorded time, with zero standing in when there is none, which
    // avoids dividing by zero. For example, 1800 s out of 7200 s gives 0.5 hours and a share of
    // 0.25.
    const double all = t.RecordSeconds();
    for (int s = 0; s < kRigStateCount; ++s) {
        const double seconds = t.Seconds[size_t(s)];
        states.push_back({{"state", RigStateKey(TRigState(s))},
                          {"hours", seconds / 3600},
                          {"share", all > 0 ? seconds / all : 0.0}});
    }
    return states;
}

// ---------------------------------------------------------------- text

std::string Number(const nlohmann::json& v, int decimals, const char* unit) {
    // The dash for a null figure carries no unit.
    return v.is_null() ? std::string("-") : FormatFixed(v.get<double>(), decimals) + unit;
}

std::string MinutesSeconds(const nlohmann::json& v) {
    if (v.is_null()) return "-";
    // Rounding to whole seconds comes before the split, so the seconds part stays below 60: 59.6
    // becomes 1:00, not 0:60. Likewise 125.4 becomes 2:05, with the zero padded in.
    const long s = std::lround(v.get<double>());
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

void PrintRow(const nlohmann::json& r, const std::string& title) {
    std::cout << title << "\n";
    std::cout << "  connections " << r["connections"].get<int>() << ", slips to slips (median) "
              << MinutesSeconds(r["slipsToSlipsMedianS"]) << ", weight to weight (median) "
              << MinutesSeconds(r["weightToWeightMedianS"]) << "\n";
    for (const auto& t : r["trips"])
        std::cout << "  trip " << t["direction"].get<std::string>() << " "
                  << ShownDateTime(t["startDays"].get<double>()) << " - "
                  << ShownDateTime(t["stopDays"].get<double>()) << ": " << Number(t["metres"], 0, " m")
                  << ", " << Number(t["speedMh"], 0, " m/h") << ", "
                  << Number(t["standsPerHour"], 1, " stands/h") << "\n";
    std::cout << "  rate of penetration on bottom " << Number(r["onBottomRop"], 2, " m/h") << ", overall "
              << Number(r["overallRop"], 2, " m/h") << "\n";
    std::cout << "  circulating off bottom " << Number(r["circulatingHours"], 2, " h") << "\n";
    std::cout << "  invisible lost time " << Number(r["iltHours"], 2, " h") << " (connections "
              << Number(r["iltConnectionsHours"], 2, " h") << ", trips "
              << Number(r["iltTripsHours"], 2, " h") << ")\n";
}

void PrintKpi(TGeoObject* obj, const nlohmann::json& j, const std::string& by) {
    std::cout << obj->Caption() << " (" << DisplayPath(obj->Path()) << ")\n";
    std::cout << "block weight " << Number(j["blockWeight"], 1, " t")
              << (j["thresholds"]["blockWeight"].is_null() ? " (found in the records)" : " (set)")
              << ", stand length " << Number(j["standLength"], 1, " m") << "\n";
    for (const auto& r : j["rows"]) {
        const std::string key = r["key"];
        // A day's key is already a readable title, whereas a run's key needs the translated word
        // in front of it.
        std::string title = key == "total" ? "Total" : by == "day" ? key : _("Рейс") + " " + key;
        PrintRow(r, title);
    }
    std::cout << "States:\n";
    for (const auto& s : j["states"]) {
        const double hours = s["hours"];
        // The JSON lists all states, but the text skips those that took no time.
        if (hours <= 0) continue;
        std::string name = s["state"];
        // A state without a caption keeps its key as the name.
        if (const char* caption = RigStateCaptionOfKey(name)) name = _(caption);
        std::cout << "  " << name << ": " << FormatFixed(hours, 2) << " h, "
                  << FormatFixed(100 * s["share"].get<double>(), 1) << " %\n";
    }
}

// ---------------------------------------------------------------- the command

int Run(const TKpiOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    auto* race = dynamic_cast<TRace*>(arg.Object);
    // A run leads back to its hole, since the benchmark needs the other runs too. A run without a
    // hole cannot be evaluated and is refused below.
    THole* hole = race ? race->Hole() : dynamic_cast<THole*>(arg.Object);
    if (!hole) throw Exception("\"" + o.Object + "\": the run has no hole");
    const TProgramSettings program = LoadProgramSettings();
    const TRigStateSettings settings = program.States;
    TRigHoleOptions ho;
    ho.Settings = settings;
    ho.Rig.DayStartHour = program.DayStart;  // days from the hour the program's days begin
    // Nothing below reads single records or segments, so they need not be held for the whole hole.
    ho.Rig.KeepRecords = false;
    ho.Rig.KeepSegments = false;
    std::vector<TRigHoleRun> runs = RigStatesOfHole(hole->Path(), ho);
    // This must come before the other runs are erased; otherwise a single run would be compared
    // with itself.
    const TFlatBenchmark benchmark = FlatBenchmark(runs);
    if (race) std::erase_if(runs, [&](const TRigHoleRun& r) { return r.Path != race->Path(); });

    // From here on `runs` holds just the requested run or the whole hole, so the rows, the total
    // and the states cover the same runs.
    std::vector<TFlatRow> rows = o.By == "day" ? FlatRowsByDay(runs) : FlatRowsByRun(runs);
    const TFlatRow total = FlatTotal(runs);
    // With exactly one run, a total by run would only repeat its row and is left out. By day it is
    // added even then, and a hole with no runs gets the total as its sole row.
    if (o.By == "day" || runs.size() != 1) rows.push_back(total);
    nlohmann::json rowsJson = nlohmann::json::array();
    for (const TFlatRow& row : rows) rowsJson.push_back(RowJson(row, benchmark, o.By == "run"));
    // The top-level block weight and the states come from `total`, whether or not it was added as
    // a row.
    nlohmann::json j = {
        {"object", DisplayPath(arg.Object->Path())}, {"blockWeight", Figure(total.BlockWeight)},
        {"thresholds", ThresholdsJson(settings)},    {"rows", rowsJson},
        {"states", StatesJson(total.Totals)},        {"standLength", Figure(StandLengthOfRuns(runs))}};
    if (o.Json)
        PrintJson(j);
    else
        PrintKpi(arg.Object, j, o.By);
    return 0;
}

TRegisterCommand kpiCommand(
    {"kpi", "Flat-time indicators of a run or a hole from its records (rig states)", [](CLI::App& app) {
         auto o = std::make_shared<TKpiOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         // IsMember rejects other values while parsing, so Run can treat anything but "day" as
         // "run".
         app.add_option("--by", o->By, "Rows per run (default) or per day")
             ->check(CLI::IsMember({"run", "day"}));
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
