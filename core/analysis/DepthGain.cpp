#include "DepthGain.h"

#include "GeoObj.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kLongestDays = 1e7;

}  // namespace

bool IsSecondsTime(TDateTime t) { return std::isfinite(t) && std::fabs(t) <= kLongestDays; }

TSeconds ToSeconds(TDateTime t) { return std::llround(t * kSecondsPerDay); }

void TRunDepthScan::Add(TDateTime time, double depth) {
    TRunDepth& run = FRun;
    if (!std::isfinite(depth)) return;
    const TSeconds t = run.HasRecords ? std::max(ToSeconds(time), run.Last) : ToSeconds(time);
    if (!run.HasRecords) {
        run.HasRecords = true;
        run.First = t;
        run.FirstDepth = run.Deepest = depth;
        run.Steps.push_back({t, depth});
    } else if (depth > run.Deepest) {
        run.Deepest = depth;
        run.Steps.push_back({t, depth});
    }
    run.Last = t;
}

TRunDepth ScanRunDepth(const TMeasureList& records, int32_t RaceNumber) {
    TRunDepthScan scan(RaceNumber);
    for (const TMeasureRecord& r : records) scan.Add(r.Time, r.Height);
    return scan.Take();
}

TRunDepth TakeRunDepth(TRace& run) {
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
    auto after = std::lower_bound(FCurve.begin(), FCurve.end(), t,
                                  [](const TDepthStep& s, TSeconds v) { return s.Time < v; });
    return after == FCurve.begin() ? FCurve.front().Depth : std::prev(after)->Depth;
}

std::optional<double> TDepthGain::Between(TSeconds from, TSeconds to) const {
    if (!HasRecords() || from > FLast || to <= FFirst) return std::nullopt;
    return DepthBefore(to) - DepthBefore(from);
}
