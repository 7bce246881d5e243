// The drilling simulation: reproducible numbers and physically plausible runs.
#include "DrillSim.h"

#include "RParcer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace sample {
namespace {

TEST(SampleRandom, SameSeedSameNumbersOnEveryLibrary) {
    // Only the engine's raw output is standardised; the numbers built on it
    // must not change with the library (golden values of seed 1).
    TRandom r(1);
    // The three values belong to one sequence from a single generator, so reordering these calls
    // would break the expected numbers.
    EXPECT_DOUBLE_EQ(r.Uniform(), 0.13387664401253263);
    EXPECT_EQ(r.Int(1, 6), 1);
    EXPECT_DOUBLE_EQ(r.Normal(), 0.040039931846112806);

    TRandom a(7), b(7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next());
}

TEST(SampleRandom, Distributions) {
    TRandom r(3);
    // With 200,000 samples the standard error of the mean is about 0.0022, so a tolerance of 0.01
    // is wide for a correct generator yet still catches a small bias. The fixed seed makes the
    // outcome repeatable.
    const int n = 200000;
    double sum = 0, sq = 0, lo = 0, hi = 0;
    std::set<int> ints;
    for (int i = 0; i < n; ++i) {
        double x = r.Normal();
        sum += x;
        sq += x * x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        double u = r.Uniform(2, 5);
        // Uniform excludes its upper end, whereas Int below includes both of its ends.
        ASSERT_TRUE(u >= 2 && u < 5) << u;
        int k = r.Int(-2, 3);
        ASSERT_TRUE(k >= -2 && k <= 3) << k;
        ints.insert(k);
    }
    EXPECT_NEAR(sum / n, 0, 0.01);
    EXPECT_NEAR(sq / n, 1, 0.01);
    // A normal variable passes three deviations on one side with probability 0.00135, so about 270
    // samples are expected in each tail.
    EXPECT_LT(lo, -3);  // tails reach past three deviations
    EXPECT_GT(hi, 3);
    // All six integers from -2 to 3 must turn up, which shows that neither end is lost.
    EXPECT_EQ(ints.size(), 6u);
}

// Slot numbers double as the parser's parameter indexes, so inserting or moving a column on one
// side alone breaks this test.
TEST(SampleColumns, EveryParserParameterInItsSlot) {
    ASSERT_EQ(RaceParcer.Count(), kSimColumnCount);
    for (int i = 0; i < kSimColumnCount; ++i) {
        const TSimColumn& c = SimColumns()[size_t(i)];
        EXPECT_EQ(RaceParcer.IndexOfParam(c.VarName), i) << c.VarName;
        EXPECT_NE(*c.Name, 0);
        EXPECT_LT(c.Min, c.Max);
    }
}

TEST(SampleColumns, OldStationCarriesThirtyTwoDistinctColumns) {
    const auto& slots = OldStationColumns();
    EXPECT_EQ(slots.size(), 32u);
    // A set drops duplicates, so an equal size proves that no slot is listed twice.
    EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), 32u);
    for (int s : slots) EXPECT_TRUE(s >= 0 && s < kSimColumnCount);
    EXPECT_EQ(SimColumnIndex("давление_на_входе"), 4);
    // An unknown name gives -1, which callers must not use as an index.
    EXPECT_EQ(SimColumnIndex("нет_такого"), -1);
}

struct TRunCase {
    const char* Name;
    double StartDepth;
    int64_t Records;
    uint32_t Interval;
    bool Motor;
};

// Keeps the hole next to its records because the checks compare readings with that hole's own zero
// pressure and zero flow.
struct TSimulated {
    TSimHole Hole;
    TSimRunResult Result;
    std::vector<TSimRecord> Records;
};

// Runs one case from a fresh generator. The hole is drawn before the simulator's generator is
// forked, so the seed settles both; setup fields not assigned here keep their defaults.
TSimulated Simulate(const TRunCase& c, uint64_t seed = 11) {
    TRandom rnd(seed);
    TSimulated s{TSimHole::Draw(rnd, 2.5, 3), {}, {}};
    TDrillSimulator sim(s.Hole, rnd.Fork());
    TSimRunSetup setup;
    setup.Start = 1700000000;
    setup.Records = c.Records;
    setup.Interval = c.Interval;
    setup.StartDepth = c.StartDepth;
    setup.Motor = c.Motor;
    s.Result = sim.Run(setup, [&s](const TSimRecord& r) { s.Records.push_back(r); });
    return s;
}

// Duration is records times interval: 34560 records at 5 seconds are 172,800 seconds, or two days.
// The cases vary depth, step and motor together.
const TRunCase kRuns[] = {
    {"day at 1200 m, 10 s", 1200, 8640, 10, false},
    {"two days at 2500 m, 5 s, motor", 2500, 34560, 5, true},
    {"shallow, 1 s", 60, 20000, 1, false},
    {"three days at 400 m, 30 s", 400, 8640, 30, false},
};

// The name must exist: a -1 cast to size_t by the callers would index far outside the values.
int Slot(const char* name) { return SimColumnIndex(name); }

TEST(DrillSim, RunsArePhysicallyPlausible) {
    const int kPressure = Slot("давление_на_входе"), kFlowIn = Slot("расход_на_входе"),
              kFlowOut = Slot("расход_на_выходе"), kBlock = Slot("тальблок"), kHook = Slot("вес_на_крюке");
    const std::set<int> kinds = {1, 2, 3, 4, 5, 6, 7, 8, 13};
    for (const auto& c : kRuns) {
        SCOPED_TRACE(c.Name);
        TSimulated s = Simulate(c);
        const auto& recs = s.Records;
        ASSERT_EQ(int64_t(recs.size()), c.Records);
        std::map<int, int> count, pumping;
        // Starting at opposite extremes lets the first trip record set both the low and the high
        // value.
        double tripBlockLo = 1e9, tripBlockHi = -1e9, tripHookLo = 1e9, tripHookHi = -1e9;
        for (size_t i = 0; i < recs.size(); ++i) {
            const TSimRecord& r = recs[i];
            ASSERT_TRUE(kinds.count(r.Operation)) << int(r.Operation);
            bool pumps = r.Values[size_t(kFlowIn)] > 0;
            ++count[r.Operation];
            pumping[r.Operation] += pumps;
            // The pressure and the outlet flow read above the hole's zeros only while pumping.
            ASSERT_EQ(r.Values[size_t(kPressure)] > s.Hole.ZeroPressure, pumps) << i;
            ASSERT_EQ(r.Values[size_t(kFlowOut)] > s.Hole.ZeroOutletFlow, pumps) << i;
            if (i > 0) {
                ASSERT_EQ(r.Time, recs[i - 1].Time + c.Interval);
                // The bottom goes down only while drilling.
                ASSERT_GE(r.Height, recs[i - 1].Height);
                // The bottom may move only on a record marked as drilling; on others the height
                // must equal the previous one exactly.
                ASSERT_TRUE(r.Height == recs[i - 1].Height || r.Operation == skDrill) << i;
            }
            if (r.Operation == skTrip) {
                tripBlockLo = std::min(tripBlockLo, double(r.Values[size_t(kBlock)]));
                tripBlockHi = std::max(tripBlockHi, double(r.Values[size_t(kBlock)]));
                tripHookLo = std::min(tripHookLo, double(r.Values[size_t(kHook)]));
                tripHookHi = std::max(tripHookHi, double(r.Values[size_t(kHook)]));
            }
        }
        // At least 80 percent of these records must pump, in whole numbers: 100 records need 80.
        for (int k : {skFlush, skReam, skDrill}) EXPECT_GE(pumping[k], count[k] * 8 / 10) << k;
        // A few pumping records are tolerated. The floor of 3 keeps short kinds from failing on
        // rounding: 40 records give 40 / 20 = 2, so the limit is 3, while 200 records give 10.
        for (int k : {skTrip, skIdle, skRepair, skLogging, skPrep})
            EXPECT_LT(pumping[k], std::max(3, count[k] / 20)) << k;
        // Without a trip record the extremes would still hold their starting values, and the
        // travel checks below would mean nothing.
        ASSERT_GT(count[skTrip], 0);
        EXPECT_GT(tripBlockHi - tripBlockLo, 15);  // the block travels a stand
        // The string hangs on the hook, then sits in the slips.
        EXPECT_GT(tripHookHi - tripHookLo, c.StartDepth > 300 ? 10 : 1);

        double drilled = s.Result.StopDepth - s.Result.StartDepth;
        // Compared as float because the records store the height in that precision, while the
        // result keeps a double.
        EXPECT_FLOAT_EQ(float(s.Result.StopDepth), recs.back().Height);
        double drillHours = count[skDrill] * double(c.Interval) / 3600;
        ASSERT_GT(drilled, 0);
        // The mean rate over drilling time alone must lie between 1 and 45 metres per hour.
        EXPECT_GT(drilled / drillHours, 1);
        EXPECT_LT(drilled / drillHours, 45);
        int connections = 0;
        for (const auto& a : s.Result.Activities) connections += a.Kind == skConnection;
        // Short intervals hold too few connections for a fair average. If none were counted, the
        // division would give infinity and fail the upper bound.
        if (drilled > 100) {
            EXPECT_GT(drilled / connections, 20);
            EXPECT_LT(drilled / connections, 30);
        }
    }
}

// The journal the simulation keeps is the one the records themselves give:
// one interval per stretch of equal operation codes.
TEST(DrillSim, ActivitiesFollowTheRecords) {
    for (const auto& c : kRuns) {
        SCOPED_TRACE(c.Name);
        TSimulated s = Simulate(c);
        std::vector<TSimActivity> fromRecords;
        for (const auto& r : s.Records) {
            // The previous interval is extended before the kinds are compared, so neighbours meet
            // without a gap. Kind A at 0 and 10 followed by B at 20 gives A from 0 to 20 and B
            // from 20; the last interval stops at the last record.
            if (!fromRecords.empty()) fromRecords.back().Stop = r.Time;
            if (fromRecords.empty() || fromRecords.back().Kind != r.Operation)
                fromRecords.push_back({r.Time, r.Time, r.Operation, {}});
        }
        const auto& acts = s.Result.Activities;
        // Must abort on a mismatch, because the loop indexes both lists with one counter.
        ASSERT_EQ(acts.size(), fromRecords.size());
        for (size_t i = 0; i < acts.size(); ++i) {
            EXPECT_EQ(acts[i].Start, fromRecords[i].Start) << i;
            EXPECT_EQ(acts[i].Stop, fromRecords[i].Stop) << i;
            EXPECT_EQ(acts[i].Kind, fromRecords[i].Kind) << i;
        }
        for (const auto& e : s.Result.Events) {
            EXPECT_GE(e.Time, s.Result.Start);
            EXPECT_LE(e.Time, s.Result.Stop);
            EXPECT_FALSE(e.Text.empty());
            EXPECT_EQ(e.Text.find('"'), std::string::npos);  // a note file cannot store a quote
        }
    }
}

TEST(DrillSim, SameSeedSameRecords) {
    const TRunCase c{"", 900, 5000, 10, false};
    // Fields are appended one at a time so that padding bytes in the record cannot make equal
    // records differ. For the values, sizeof is right only while they are a fixed array inside the
    // record.
    auto bytes = [](const TSimulated& s) {
        std::string b;
        for (const auto& r : s.Records) {
            b.append(reinterpret_cast<const char*>(&r.Time), sizeof r.Time);
            b.append(reinterpret_cast<const char*>(&r.Height), sizeof r.Height);
            b += char(r.Operation);
            b.append(reinterpret_cast<const char*>(r.Values.data()), sizeof r.Values);
        }
        return b;
    };
    EXPECT_EQ(bytes(Simulate(c, 5)), bytes(Simulate(c, 5)));
    // Guards against a seed that is ignored, which the equality above would not notice.
    EXPECT_NE(bytes(Simulate(c, 5)), bytes(Simulate(c, 6)));
}

// Seven records at 10 seconds cover about a minute, too short to begin drilling at 1500 m, so the
// depth must come back unchanged. Zero records must also end normally.
TEST(DrillSim, TinyRunsEndWithoutDrilling) {
    for (int64_t n : {0, 1, 2, 7}) {
        TSimulated s = Simulate({"", 1500, n, 10, false});
        EXPECT_EQ(int64_t(s.Records.size()), n);
        EXPECT_EQ(s.Result.StopDepth, 1500);
    }
}

}  // namespace
}  // namespace sample
