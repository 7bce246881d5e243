/*
 * Gathers the connections, trips and state totals of runs into rows and turns a row into drilling
 * and lost-time figures. FlatRowsByRun, FlatRowsByDay and FlatTotal group the same runs in
 * different ways. FlatBenchmark draws the best times and speeds from all the runs passed to it,
 * and FlatFigures needs that result, so a single run or day can be judged against a whole hole.
 * Figures that cannot be measured stay NaN, which is kept distinct from a loss of 0.
 */
#include "FlatTime.h"

#include "DateTime.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

void AddRun(TFlatRow& row, const TRigRun& rig) {
    row.Totals.Add(rig.Totals);
    row.Connections.insert(row.Connections.end(), rig.Connections.begin(), rig.Connections.end());
    row.Trips.insert(row.Trips.end(), rig.Trips.begin(), rig.Trips.end());
}

// Hours lost against the best: the sum of max(0, value - best), values in
// seconds; NaN without a best.
double LostHours(const std::vector<double>& seconds, double best) {
    if (std::isnan(best)) return kNoFigure;
    double sum = 0;
    // A time quicker than the best counts as zero and does not offset slow ones: 100, 160 and 220
    // s against 130 s lose 30 + 90 = 120 s.
    for (double s : seconds) sum += std::max(0.0, s - best);
    return sum / 3600;
}

}  // namespace

TFlatBenchmark FlatBenchmark(const std::vector<TRigHoleRun>& runs) {
    std::vector<double> slips, in, out;
    for (const TRigHoleRun& r : runs) {
        for (const TRigConnection& c : r.Rig.Connections) slips.push_back(c.SlipsToSlipsSeconds());
        for (const TRigTrip& t : r.Rig.Trips) (t.In ? in : out).push_back(t.SpeedMh());
    }
    TFlatBenchmark b;
    // Short times are the good ones here, hence the low percentile; for the speeds below it is the
    // high one.
    if (int(slips.size()) >= kMinBenchmarkConnections) b.SlipsToSlips = Percentile(slips, 0.1);
    b.SpeedIn = Percentile(in, 0.9);
    b.SpeedOut = Percentile(out, 0.9);
    return b;
}

TFlatFigures FlatFigures(const TFlatRow& row, const TFlatBenchmark& benchmark) {
    TFlatFigures f;
    f.Connections = int(row.Connections.size());
    std::vector<double> slips, weight;
    for (const TRigConnection& c : row.Connections) {
        slips.push_back(c.SlipsToSlipsSeconds());
        if (c.HasWeightOn) weight.push_back(c.WeightToWeightSeconds());
    }
    f.SlipsToSlipsMedian = Median(slips);
    f.WeightToWeightMedian = Median(weight);
    const double drillingHours = row.Totals.DrillingSeconds() / 3600;
    if (drillingHours > 0) f.OnBottomRop = row.Totals.Metres / drillingHours;
    const double spanHours = RigSeconds(row.Totals.LastDrill - row.Totals.FirstDrill) / 3600;
    if (spanHours > 0) f.OverallRop = row.Totals.Metres / spanHours;
    f.CirculatingHours = row.Totals.Seconds[size_t(TRigState::Circulating)] / 3600;

    // The check keeps the figure NaN for a row without connections, where LostHours would return 0
    // if a benchmark exists.
    if (f.Connections > 0) f.IltConnectionHours = LostHours(slips, benchmark.SlipsToSlips);
    if (!row.Trips.empty()) {
        double lost = 0;
        bool measured = false;
        for (const TRigTrip& t : row.Trips) {
            const double best = t.In ? benchmark.SpeedIn : benchmark.SpeedOut;
            // Written as a negation so that a NaN best is skipped as well as zero, which cannot be
            // divided by.
            if (!(best > 0)) continue;
            measured = true;
            // A trip of 300 m in 1.5 h against a best of 300 m/h should take 1 h, so it loses 0.5
            // h.
            lost += std::max(0.0, t.Hours() - t.Metres() / best);
        }
        if (measured) f.IltTripHours = lost;
    }
    if (!std::isnan(f.IltConnectionHours) || !std::isnan(f.IltTripHours))
        f.IltHours = (std::isnan(f.IltConnectionHours) ? 0 : f.IltConnectionHours) +
                     (std::isnan(f.IltTripHours) ? 0 : f.IltTripHours);
    return f;
}

std::vector<TFlatRow> FlatRowsByRun(const std::vector<TRigHoleRun>& runs) {
    std::vector<TFlatRow> rows;
    for (const TRigHoleRun& r : runs) {
        TFlatRow row;
        row.Key = std::to_string(r.Number);
        row.BlockWeight = r.Rig.BlockWeight;
        AddRun(row, r.Rig);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TFlatRow> FlatRowsByDay(const std::vector<TRigHoleRun>& runs) {
    std::map<TDateTime, TFlatRow> days;
    for (const TRigHoleRun& r : runs) {
        const int hour = r.Rig.DayStartHour;
        // Totals come already split by day, while a connection or trip goes whole to the day it
        // begins in, even if it ends in the next. The map also puts the rows in time order.
        for (const TRigDay& d : r.Rig.Days) days[d.Day].Totals.Add(d.Totals);
        for (const TRigConnection& c : r.Rig.Connections)
            days[RigDayStart(c.SlipsSet, hour)].Connections.push_back(c);
        for (const TRigTrip& t : r.Rig.Trips) days[RigDayStart(t.Start, hour)].Trips.push_back(t);
    }
    std::vector<TFlatRow> rows;
    for (auto& [day, row] : days) {
        row.Key = DateTimeToIso(day).substr(0, 10);
        rows.push_back(std::move(row));
    }
    return rows;
}

TFlatRow FlatTotal(const std::vector<TRigHoleRun>& runs) {
    TFlatRow row;
    row.Key = "total";
    for (const TRigHoleRun& r : runs) AddRun(row, r.Rig);
    row.BlockWeight = BlockWeightOfRuns(runs);
    return row;
}

double BlockWeightOfRuns(const std::vector<TRigHoleRun>& runs) {
    std::vector<double> weights;
    for (const TRigHoleRun& r : runs) weights.push_back(r.Rig.BlockWeight);
    return Median(std::move(weights));
}

double StandLengthOfRuns(const std::vector<TRigHoleRun>& runs) {
    std::vector<double> stands;
    for (const TRigHoleRun& r : runs) stands.push_back(r.Rig.StandLength);
    return Median(std::move(stands));
}
