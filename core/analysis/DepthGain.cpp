/*
 * Reduces depth records to a rising curve of a hole's depth and reads metres drilled off it.
 * TRunDepthScan condenses one run into steps as records pass through Add, and Take writes out the
 * last one. The TDepthGain constructor then merges the scans, ordered by first record, into
 * FCurve, which only deepens, while FGains keeps the runs' original indexes. DepthBefore searches
 * that curve by time, and Between subtracts two such lookups.
 */
#include "DepthGain.h"

#include "GeoObj.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFirstDay = 2;  // 1900-01-01
constexpr double kEndDay = 109575;  // 2200-01-01

// The end of the minute holding `s`, as a date-time half a second early: a
// record stamped on the minute's edge is in the next one, whatever the
// rounding of its date-time.
TDateTime MinuteEndOf(TSeconds s) {
    // Integer division truncates toward zero, so a negative remainder takes one off: -1 / 60 is 0,
    // yet second -1 lies in minute -1.
    TSeconds minute = s / 60 - (s % 60 < 0 ? 1 : 0);
    return (double(minute + 1) * 60 - 0.5) / kSecondsPerDay;
}

}  // namespace

bool IsSecondsTime(TDateTime t) { return t >= kFirstDay && t < kEndDay; }

TSeconds ToSeconds(TDateTime t) { return std::llround(t * kSecondsPerDay); }

void TRunDepthScan::Add(TDateTime time, double depth) {
    TRunDepth& run = FRun;
    if (!std::isfinite(depth)) return;
    if (!run.HasRecords) {
        run.HasRecords = true;
        FLast = time;
        run.First = ToSeconds(FLast);
        run.FirstDepth = run.Deepest = depth;
        run.Steps.push_back({run.First, depth});
        FMinuteEnd = MinuteEndOf(run.First);
        return;
    }
    if (time > FLast) FLast = time;
    if (!(depth > run.Deepest)) return;
    run.Deepest = depth;
    // A pending step is stored only once a deeper record comes in a later minute. With 10 m at
    // 12:00:05, 11 m at 12:00:20 and 12 m at 12:01:10, the third record stores 11 m and becomes
    // pending itself.
    if (FLast >= FMinuteEnd) {
        if (FPending) run.Steps.push_back({ToSeconds(FPendingTime), FPendingDepth});
        FMinuteEnd = MinuteEndOf(ToSeconds(FLast));
    }
    FPendingTime = FLast;
    FPendingDepth = depth;
    FPending = true;
}

TRunDepth TRunDepthScan::Take() {
    if (FPending) FRun.Steps.push_back({ToSeconds(FPendingTime), FPendingDepth});
    if (FRun.HasRecords) FRun.Last = ToSeconds(FLast);
    TRunDepth run = std::move(FRun);
    *this = TRunDepthScan(run.RaceNumber);
    return run;
}

TRunDepth ScanRunDepth(const TMeasureList& records, int32_t RaceNumber) {
    TRunDepthScan scan(RaceNumber);
    for (const TMeasureRecord& r : records) scan.Add(r.Time, r.Height);
    return scan.Take();
}

TRunDepth TakeRunDepth(TRace& run) {
    // Noted before the calls below, so that records the run already held are not dropped.
    const bool loaded = run.MeasuresList() != nullptr;
    run.GetStats();
    run.MeasuresNeeded();
    TRunDepth depth = ScanRunDepth(*run.MeasuresList(), run.RaceNumber());
    if (!loaded) run.DropMeasures();
    return depth;
}

TDepthGain::TDepthGain(std::vector<TRunDepth> runs) : FRuns(std::move(runs)), FGains(FRuns.size()) {
    std::vector<size_t> order;
    for (size_t i = 0; i < FRuns.size(); ++i)
        if (FRuns[i].HasRecords) order.push_back(i);
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return FRuns[a].First < FRuns[b].First; });

    size_t steps = 0;
    for (size_t i : order) steps += FRuns[i].Steps.size();
    FCurve.reserve(steps);
    const TRunDepth& first = FRuns[order.front()];
    double deepest = first.FirstDepth;
    FCurve.push_back({first.First, deepest});
    FFirst = first.First;
    FLast = first.Last;
    for (size_t i : order) {
        const TRunDepth& run = FRuns[i];
        FGains[i] = std::max(0.0, run.Deepest - deepest);
        for (const TDepthStep& s : run.Steps)
            if (s.Depth > deepest) {
                deepest = s.Depth;
                // Runs may overlap, so a step at 400 s that follows one at 500 s is stored at 500
                // s; the binary search in DepthBefore needs times that never fall.
                FCurve.push_back({std::max(s.Time, FCurve.back().Time), deepest});
            }
        FFirst = std::min(FFirst, run.First);
        FLast = std::max(FLast, run.Last);
    }
}

TDepthGain TDepthGain::OfHole(THole& hole) {
    std::vector<TRunDepth> runs;
    for (int i = 0; i < hole.ItemCount(); ++i) runs.push_back(TakeRunDepth(*hole.Race(i)));
    return TDepthGain(std::move(runs));
}

std::optional<double> TDepthGain::GainOf(size_t i) const {
    return i < FGains.size() ? FGains[i] : std::nullopt;
}

std::optional<double> TDepthGain::Metres() const {
    if (!HasRecords()) return std::nullopt;
    double sum = 0;
    for (const auto& g : FGains)
        if (g) sum += *g;
    return sum;
}

double TDepthGain::DepthBefore(TSeconds t) const {
    if (FCurve.empty()) return 0;
    // Finds the first step at or after t, so one stamped exactly t is not counted: with 10 m at
    // 100 s and 12 m at 160 s, t = 160 gives 10 and t = 161 gives 12.
    auto after = std::lower_bound(FCurve.begin(), FCurve.end(), t,
                                  [](const TDepthStep& s, TSeconds v) { return s.Time < v; });
    return after == FCurve.begin() ? FCurve.front().Depth : std::prev(after)->Depth;
}

std::optional<double> TDepthGain::Between(TSeconds from, TSeconds to) const {
    if (!HasRecords() || from > FLast || to <= FFirst) return std::nullopt;
    return DepthBefore(to) - DepthBefore(from);
}
