/*
 * Turns the rig states of a hole's runs into the rows of an inspector group. ComputeRigKpi gets
 * the runs through RigStatesOfHole, with TRigKpiCache hooked in by two callbacks, and reduces them
 * to a row, figures and a stand length. KpiGroup makes texts of these, and KpiGroupPending stands
 * in until they are there. A figure that could not be taken travels as NaN and is shown as "-" or,
 * for the block weight, in words.
 */
#include "RigKpi.h"

#include "GeoObj.h"
#include "Numbers.h"
#include "RunFile.h"
#include "Translate.h"

#include <cmath>
#include <filesystem>

namespace {

// A file's size and time of change, "" when it is not there.
std::string FileStamp(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "";
    const auto time = std::filesystem::last_write_time(path, ec);
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}

std::string Figure(double x, int decimals) { return std::isnan(x) ? "-" : FormatFixed(x, decimals); }

std::string MinutesSeconds(double seconds) {
    if (std::isnan(seconds)) return "-";
    // Rounded to whole seconds before the split, so 59.6 gives "01:00" and not "00:60". Minutes
    // are not carried into hours: 3725 gives "62:05".
    const long s = std::lround(seconds);
    return (s / 60 < 10 ? "0" : "") + std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") +
           std::to_string(s % 60);
}

// The trips of one direction together: metres over hours, slips intervals
// over hours.
struct TTrips {
    double Metres = 0, Hours = 0;
    int Slips = 0, Count = 0;
    double Speed() const { return Hours > 0 ? Metres / Hours : kNoFigure; }
    double StandsPerHour() const { return Hours > 0 ? Slips / Hours : kNoFigure; }
};

// Sums first and leaves the division to the end, so long trips weigh more: 300 m in 1 h and 100 m
// in 3 h make 400 / 4 = 100 m/h, not the mean of the two speeds.
TTrips TripsOf(const std::vector<TRigTrip>& trips, bool in) {
    TTrips t;
    for (const TRigTrip& k : trips)
        if (k.In == in) {
            t.Metres += k.Metres();
            t.Hours += k.Hours();
            t.Slips += k.SlipsIntervals;
            ++t.Count;
        }
    return t;
}

// The source caption serves as the data name and its translation as the display name; the value
// must arrive translated.
void Add(TInspGroup& g, const char* caption, const std::string& value) {
    g.Items.push_back(std::make_unique<TRaceInspectorStaticData>(caption, value, _(caption)));
}

}  // namespace

std::string HoursText(double hours) {
    if (std::isnan(hours)) return "-";
    // Whole minutes: 12.08 h is 724.8 min, rounded to 725 and shown as "12:05".
    return Int2HhNn(int(std::lround(hours * 60)));
}

// ---------------------------------------------------------------- cache

std::string TRigKpiCache::Stamp(const TRace& race) {
    // Covers both the run's file and its records file, so a change, arrival or loss of either one
    // gives a different stamp.
    return FileStamp(race.Path()) + "|" + FileStamp(RunRecordsPath(race.Path(), race.OldFormat()));
}

bool TRigKpiCache::Find(const TRace& race, const TRigStateSettings& settings, TRigHoleRun& out) {
    // Taken outside the lock, so that slow file access does not hold up other workers.
    const std::string stamp = Stamp(race);
    std::lock_guard lock(FLock);
    auto it = FRuns.find(race.Path());
    if (!(settings == FSettings) || it == FRuns.end() || it->second.Stamp != stamp) return false;
    out = it->second.Run;
    return true;
}

void TRigKpiCache::Keep(const TRace& race, const TRigStateSettings& settings, const TRigHoleRun& run) {
    const std::string stamp = Stamp(race);
    std::lock_guard lock(FLock);
    // FSettings holds for the whole map, so new thresholds drop every entry before the first run
    // under them is kept.
    if (!(settings == FSettings)) {
        FRuns.clear();
        FSettings = settings;
    }
    FRuns[race.Path()] = {stamp, run};
}

// ---------------------------------------------------------------- figures

TRigKpi ComputeRigKpi(const std::string& holeDir, const std::string& runPath,
                      const TRigStateSettings& settings, TRigKpiCache* cache,
                      const std::atomic<bool>* cancel) {
    TRigHoleOptions o;
    o.Settings = settings;
    o.Rig.KeepRecords = false;
    o.Rig.KeepSegments = false;
    o.Threads = 2;  // beside the window: two runs' records at most
    o.Cancel = cancel;
    if (cache) {
        o.Known = [&](size_t, TRace& race, TRigHoleRun& run) { return cache->Find(race, settings, run); };
        o.WithRecords = [&](size_t, TRace& race, TRigHoleRun& run) { cache->Keep(race, settings, run); };
    }
    std::vector<TRigHoleRun> runs = RigStatesOfHole(holeDir, o);
    TRigKpi kpi;
    // The runs may be incomplete after a cancel, so no figures are taken and Done stays false.
    if (cancel && cancel->load()) return kpi;
    // Needs all the runs, hence before the erase below; a single run would otherwise be measured
    // against its own best.
    const TFlatBenchmark best = FlatBenchmark(runs);
    kpi.Hole = runPath.empty();
    if (!kpi.Hole) std::erase_if(runs, [&](const TRigHoleRun& r) { return r.Path != runPath; });
    // A run that is not found leaves Done false, while a hole without runs goes on and ends as
    // done with 0 records.
    if (runs.empty() && !kpi.Hole) return kpi;
    kpi.Row = FlatTotal(runs);
    kpi.Figures = FlatFigures(kpi.Row, best);
    kpi.BlockWeightSet = settings.BlockWeight > 0;
    for (const TRigHoleRun& r : runs) kpi.Records += r.Rig.Records;
    kpi.StandLength = StandLengthOfRuns(runs);
    kpi.Done = true;
    return kpi;
}

// ---------------------------------------------------------------- the group

TInspGroup KpiGroupPending() {
    TInspGroup g;
    g.DisplayName = _(kKpiGroupName);
    Add(g, N_("Показатели"), _("вычисляются по записям..."));
    return g;
}

TInspGroup KpiGroup(const TRigKpi& kpi) {
    TInspGroup g;
    g.DisplayName = _(kKpiGroupName);
    if (kpi.Records == 0) {
        Add(g, N_("Показатели"), _("нет записей"));
        return g;
    }
    const TFlatFigures& f = kpi.Figures;
    const double weight = kpi.Row.BlockWeight;
    Add(g, N_("Вес блока, т"),
        std::isnan(weight) ? _("не найден по записям")
                           : FormatFixed(weight, 1) + " (" +
                                 (kpi.BlockWeightSet ? _("из настроек") : _("по записям")) + ")");
    Add(g, N_("Наращиваний"), std::to_string(f.Connections));
    Add(g, N_("Клинья - клинья, медиана"), MinutesSeconds(f.SlipsToSlipsMedian));
    Add(g, N_("Вес - вес, медиана"), MinutesSeconds(f.WeightToWeightMedian));
    const TTrips in = TripsOf(kpi.Row.Trips, true), out = TripsOf(kpi.Row.Trips, false);
    Add(g, N_("Спусков"), std::to_string(in.Count));
    Add(g, N_("Скорость спуска, м/ч"), Figure(in.Speed(), 0));
    Add(g, N_("Свечей в час на спуске"), Figure(in.StandsPerHour(), 1));
    Add(g, N_("Подъемов"), std::to_string(out.Count));
    Add(g, N_("Скорость подъема, м/ч"), Figure(out.Speed(), 0));
    Add(g, N_("Свечей в час на подъеме"), Figure(out.StandsPerHour(), 1));
    Add(g, N_("Длина свечи, м"), Figure(kpi.StandLength, 1));
    Add(g, N_("Скорость на забое, м/ч"), Figure(f.OnBottomRop, 2));
    Add(g, N_("Общая скорость проходки, м/ч"), Figure(f.OverallRop, 2));
    Add(g, N_("Промывка вне забоя, ч:мин"), HoursText(f.CirculatingHours));
    std::string lost = HoursText(f.IltHours);
    // The parts are added only when the total is a figure, so a bare "-" is not followed by them.
    if (!std::isnan(f.IltHours))
        lost += " (" + _("наращивания") + " " + HoursText(f.IltConnectionHours) + ", " + _("спуско-подъемы") +
                " " + HoursText(f.IltTripHours) + ")";
    Add(g, N_("Скрытые потери времени, ч:мин"), lost);
    const double all = kpi.Row.Totals.RecordSeconds();
    for (int s = 0; s < kRigStateCount; ++s) {
        const double seconds = kpi.Row.Totals.Seconds[size_t(s)];
        // States without time get no row. With 5400 s out of 21600 s the row gives 90 minutes as
        // hours and minutes, then 25.0 %.
        if (seconds <= 0) continue;
        Add(g, RigStateCaption(TRigState(s)),
            HoursText(seconds / 3600) + " (" + FormatFixed(100 * seconds / all, 1) + " %)");
    }
    return g;
}
