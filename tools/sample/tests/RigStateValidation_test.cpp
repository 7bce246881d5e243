// The rig states told from generated runs against what the simulation did:
// runs written to disk in both station formats at 5 and 10 s between records,
// with the simulation's noise, read back as the program reads them. The
// seeds below were used for nothing else (the engine was tuned on others).
#include "GeoObj.h"
#include "RigState.h"
#include "SampleData.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace sample {
namespace {

using enum TRigState;

// For each seed, station format and record interval, the test writes a one-hole directory together
// with the simulation's truth, opens it again through TRoot and pairs the runs with their truths
// by path. CompareRun has RigStatesOf tell the states, connections and trips of a run and adds
// seconds, errors and counts to the TFigures of that case. The limits are checked case by case,
// and only then are the figures merged into one total for the printed report. The confusion table
// is shared by all cases and has no limit of its own.
const uint64_t kSeeds[] = {40009, 500009, 6000011, 70000027, 4441, 55057, 666013, 7770077, 90001, 31337};

// The state the simulation's own variables make.
TRigState TrueState(const TSimTruth& t) {
    // The order of the tests decides: slips come first, so pumping with the pipe in slips is still
    // InSlips. On bottom, rotation outranks pumping, and neither of them gives Static.
    if (!t.OnHook) return InSlips;
    if (t.OnBottom) return t.Rotating ? Rotary : t.Pumping ? Sliding : Static;
    // Off bottom, pumping or rotation makes a moving string Reaming in either direction. The sign
    // of Travel matters only without both, positive being a trip in.
    if (t.Travel != 0) return t.Pumping || t.Rotating ? Reaming : t.Travel > 0 ? TripIn : TripOut;
    return t.Pumping ? Circulating : Static;
}

// Takes a copy, so sorting leaves the caller's list in its order. An even count averages the two
// middle values: 1, 2, 4, 10 give 3. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The index is cut down to a whole number, with no interpolation. The bound is for q = 1: with
    // 10 values it would give index 10, and the last one is 9.
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Told connections and trips keep their times in days, the simulation in Unix seconds. Simulated
// times must pass through here before the two are compared.
double Days(uint32_t t) { return UnixTimeToDateTime(t); }

// Seconds by true state (rows) and told state (columns), over every case.
using TConfusion = std::array<std::array<double, kRigStateCount>, kRigStateCount>;

// Agree and Total are seconds of record time, not numbers of records. Bit errors are in metres,
// slips and weight errors in seconds, and speed errors are fractions of the true speed.
struct TFigures {
    double Agree = 0, Total = 0;
    std::vector<double> BitErrors, SlipsErrors, WeightErrors, SpeedErrors;
    int Connections = 0, ConnectionsFound = 0, Trips = 0, TripsFound = 0;
    int FalseConnections = 0, FalseTrips = 0;  // told where the simulation has none
};

// Told connections and trips that overlap none of the simulation's.
void CountFalse(const TRigRun& run, const TSampleRunTruth& truth, TFigures& f) {
    for (const TRigConnection& k : run.Connections)
        f.FalseConnections +=
            std::none_of(truth.Connections.begin(), truth.Connections.end(), [&](const TSimConnection& c) {
                // Two spans overlap when each begins before the other ends. The comparisons are
                // strict, so a told span of 100 to 160 s does not overlap a true one of 160 to 200
                // s.
                return k.SlipsSet < Days(c.SlipsPulled) && k.SlipsPulled > Days(c.SlipsSet);
            });
    for (const TRigTrip& k : run.Trips)
        f.FalseTrips += std::none_of(truth.Trips.begin(), truth.Trips.end(), [&](const TSimTrip& t) {
            // The direction must match too: a trip in told during a simulated trip out counts as
            // false.
            return t.In == k.In && k.Start < Days(t.Stop) && k.Stop > Days(t.Start);
        });
}

// Compares one run, adding to the figures of its case and the confusion table.
void CompareRun(TRace& race, const TSampleRunTruth& truth, uint32_t interval, TFigures& f, TConfusion& conf) {
    TRigRun run = RigStatesOf(race, TRigStateSettings{});
    // States and truth are paired by index below, so the sizes must agree first. A failure here
    // leaves only this function; the caller goes on with its next run.
    ASSERT_EQ(run.States.size(), truth.Records.size());
    // A run of n records spans n - 1 intervals, so the first record adds no time.
    for (size_t i = 1; i < truth.Records.size(); ++i) {
        TRigState want = TrueState(truth.Records[i]), got = run.States[i];
        conf[size_t(want)][size_t(got)] += interval;
        f.Total += interval;
        if (want == got) f.Agree += interval;
        // Records without a told depth are NaN. They are left out because NaN has no place in the
        // order that std::sort needs, and one of them would upset the median.
        if (!std::isnan(run.BitDepth[i]))
            f.BitErrors.push_back(std::fabs(run.BitDepth[i] - truth.Records[i].Bit));
    }
    for (const TSimConnection& c : truth.Connections) {
        ++f.Connections;
        auto found =
            std::find_if(run.Connections.begin(), run.Connections.end(), [&](const TRigConnection& k) {
                return k.SlipsSet < Days(c.SlipsPulled) && k.SlipsPulled > Days(c.SlipsSet);
            });
        // A missed connection shows only in the counts. The timing errors describe the found ones
        // alone.
        if (found == run.Connections.end()) continue;
        ++f.ConnectionsFound;
        f.SlipsErrors.push_back(std::fabs(found->SlipsToSlipsSeconds() - double(c.SlipsPulled - c.SlipsSet)));
        // A stand picked up after a trip in has no weight-to-weight time: the
        // bit had not reached the bottom.
        EXPECT_EQ(found->FromBottom, c.LeaveBottom != 0);
        // Zero in WeightOn or LeaveBottom means that the simulation has no such moment. The
        // difference is taken only when both exist and the engine told a weight-on time as well.
        if (c.WeightOn && c.LeaveBottom && found->HasWeightOn)
            f.WeightErrors.push_back(
                std::fabs(found->WeightToWeightSeconds() - double(c.WeightOn - c.LeaveBottom)));
    }
    for (const TSimTrip& t : truth.Trips) {
        ++f.Trips;
        // The told trip of the same direction that overlaps it most.
        const TRigTrip* best = nullptr;
        // Starting from 0 with a strict comparison rules out trips that only touch or lie apart.
        // For a told trip of 10 to 20 and a true one of 25 to 30 the overlap is 20 - 25 = -5.
        double overlap = 0;
        for (const TRigTrip& k : run.Trips) {
            double o = std::min(k.Stop, Days(t.Stop)) - std::max(k.Start, Days(t.Start));
            if (k.In == t.In && o > overlap) {
                overlap = o;
                best = &k;
            }
        }
        if (!best) continue;
        ++f.TripsFound;
        // Metres of bit movement per hour, the sign dropped so that both directions compare alike:
        // 300 m in 5400 s is 200 m/h.
        double speed = std::fabs(t.StopBit - t.StartBit) / (double(t.Stop - t.Start) / 3600);
        // Relative error: 204 m/h told against a true 200 gives 0.02.
        f.SpeedErrors.push_back(std::fabs(best->SpeedMh() / speed - 1));
    }
    CountFalse(run, truth, f);
}

std::string ConfusionText(const TConfusion& conf) {
    std::string out = "seconds by true state (rows) and told state (columns), share of the row:\n";
    char buf[64];
    out += std::string(12, ' ');
    for (int c = 0; c < kRigStateCount; ++c) {
        std::snprintf(buf, sizeof buf, "%12s", RigStateKey(TRigState(c)));
        out += buf;
    }
    out += "\n";
    for (int r = 0; r < kRigStateCount; ++r) {
        double row = 0;
        // The row total is needed before any cell is printed, because the cells are shares of it.
        for (double s : conf[size_t(r)]) row += s;
        std::snprintf(buf, sizeof buf, "%-12s", RigStateKey(TRigState(r)));
        out += buf;
        for (int c = 0; c < kRigStateCount; ++c) {
            // Eleven characters and the percent sign make the 12 of the heading columns. A state
            // that never occurred has a zero row and prints 0 instead of dividing by zero.
            std::snprintf(buf, sizeof buf, "%11.2f%%",
                          row > 0 ? 100 * conf[size_t(r)][size_t(c)] / row : 0.0);
            out += buf;
        }
        std::snprintf(buf, sizeof buf, "  %10.0f s\n", row);
        out += buf;
    }
    return out;
}

}  // namespace

// Ten seeds, two formats and two intervals make 40 cases, and each must meet the limits by itself,
// so a good case cannot make up for a poor one.
TEST(RigStateValidation, StatesBitDepthConnectionsAndTripsAgreeWithTheSimulation) {
    // The braces zero the table; without them the sums would start from indeterminate values.
    TConfusion conf{};
    TFigures all;
    for (uint64_t seed : kSeeds)
        for (TSampleFormat format : {TSampleFormat::Old, TSampleFormat::New})
            for (uint32_t interval : {5u, 10u}) {
                SCOPED_TRACE("seed " + std::to_string(seed) +
                             (format == TSampleFormat::Old ? ", old" : ", new") + ", " +
                             std::to_string(interval) + " s");
                TSampleTruth truth;
                TSampleOptions o;
                o.Areas = o.HolesPerArea = 1;
                o.RunsPerHole = 2;
                o.Hours = 24;
                o.Interval = interval;
                o.Format = format;
                o.Seed = seed;
                // With the default share of 0 no stand would be slid, and telling Sliding from
                // Rotary would go untested.
                o.SlideShare = 0.4;
                o.Truth = &truth;
                TTestDir dir;
                WriteSampleData(dir.Path(), o);
                TRoot root(dir.Path());
                ASSERT_EQ(root.ItemCount(), 1);
                auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
                ASSERT_EQ(hole->ItemCount(), int(truth.Runs.size()));
                TFigures f;
                for (int i = 0; i < hole->ItemCount(); ++i) {
                    // Looked up by path, so the result does not depend on the tree listing the
                    // runs in the order they were written.
                    auto it = std::find_if(
                        truth.Runs.begin(), truth.Runs.end(),
                        [&](const TSampleRunTruth& t) { return t.Path == hole->Race(i)->Path(); });
                    ASSERT_NE(it, truth.Runs.end()) << hole->Race(i)->Path();
                    CompareRun(*hole->Race(i), *it, interval, f, conf);
                    hole->Race(i)->DropMeasures();
                }
                EXPECT_GE(f.Agree / f.Total, 0.95);
                EXPECT_LE(Median(f.BitErrors), 1.0);
                // Whole-number arithmetic rounds the limit down: of 25 connections, 22 must be
                // found.
                EXPECT_GE(f.ConnectionsFound, f.Connections * 9 / 10);
                EXPECT_LE(Median(f.SlipsErrors), 15.0);
                EXPECT_LE(Median(f.WeightErrors), 15.0);
                // Rounded down as well: fewer than 20 connections allow no false one, 45 allow
                // two.
                EXPECT_LE(f.FalseConnections, f.Connections / 20);
                // Trips get no allowance: each simulated one must be found and none may be made
                // up.
                EXPECT_EQ(f.TripsFound, f.Trips);
                EXPECT_EQ(f.FalseTrips, 0);
                for (double e : f.SpeedErrors) EXPECT_LE(e, 0.05);
                all.Agree += f.Agree;
                all.Total += f.Total;
                // The samples themselves are pooled, so the medians printed at the end are taken
                // over all errors and are not medians of the cases' medians.
                for (auto [to, from] : {std::pair{&all.BitErrors, &f.BitErrors},
                                        {&all.SlipsErrors, &f.SlipsErrors},
                                        {&all.WeightErrors, &f.WeightErrors},
                                        {&all.SpeedErrors, &f.SpeedErrors}})
                    to->insert(to->end(), from->begin(), from->end());
                all.Connections += f.Connections;
                all.ConnectionsFound += f.ConnectionsFound;
                all.Trips += f.Trips;
                all.TripsFound += f.TripsFound;
                all.FalseConnections += f.FalseConnections;
                all.FalseTrips += f.FalseTrips;
            }
    // The figures of all cases together, for the record.
    std::printf("%s", ConfusionText(conf).c_str());
    std::printf(
        "agreement %.2f%% of record time; bit depth error median %.3f m, 90th percentile %.3f m; "
        "connections found %d of %d, %d told that were none, "
        "slips-to-slips median error %.1f s, weight-to-weight %.1f s; trips found %d of %d, %d told that "
        "were none, speed error median %.2f%%, largest %.2f%%\n",
        100 * all.Agree / all.Total, Median(all.BitErrors), Quantile(all.BitErrors, 0.9),
        all.ConnectionsFound, all.Connections, all.FalseConnections, Median(all.SlipsErrors),
        Median(all.WeightErrors), all.TripsFound, all.Trips, all.FalseTrips, 100 * Median(all.SpeedErrors),
        100 * (all.SpeedErrors.empty() ? 0
                                       : *std::max_element(all.SpeedErrors.begin(), all.SpeedErrors.end())));
}

}  // namespace sample
