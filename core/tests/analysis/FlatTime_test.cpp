/*
 * Checks the flat-time figures on hand-built runs whose results can be worked out on paper.
 * Connection and Trip build the inputs, the runs are gathered into rows by run, by day or in
 * total, and FlatFigures sets a row against the benchmark that FlatBenchmark takes from the same
 * runs. Times are in days, so the helpers convert from seconds and hours. A figure that cannot be
 * had is expected as NaN, not zero.
 */
#include "FlatTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kT0 = 45000;  // 2023-03-15

// Slips are set 30 s after leaving bottom, and slipsSeconds runs from there until they are pulled;
// weightSeconds counts from start instead. A NaN there gives a connection without weight on.
TRigConnection Connection(double start, double slipsSeconds, double weightSeconds = kNoFigure) {
    TRigConnection c;
    c.LeaveBottom = start;
    c.SlipsSet = start + 30 * kSecond;
    c.SlipsPulled = c.SlipsSet + slipsSeconds * kSecond;
    c.HasWeightOn = !std::isnan(weightSeconds);
    c.WeightOn = c.HasWeightOn ? start + weightSeconds * kSecond : 0;
    return c;
}

// The bit goes from 0 to metres when running in and back to 0 when pulling out, so 1000 m in 2 h
// is 500 m/h.
TRigTrip Trip(double start, double hours, double metres, bool in, int slips = 0) {
    TRigTrip t;
    t.Start = start;
    t.Stop = start + hours / 24;
    t.In = in;
    t.StartBit = in ? 0 : metres;
    t.StopBit = in ? metres : 0;
    t.SlipsIntervals = slips;
    return t;
}

}  // namespace

TEST(FlatTime, PercentilesInterpolateBetweenNeighbours) {
    struct TCase {
        std::vector<double> Values;
        double P, Expected;
    };
    // The position in the sorted values is P * (n - 1): 0.1 of ten values gives 0.9, so 1 + 0.9 *
    // (2 - 1) = 1.9. A missing value is dropped before counting, which leaves {2, 4} and a median
    // of 3.
    const TCase cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.1, 1.9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9.1},
        {{3, 1, 2}, 0.5, 2},
        {{5}, 0.9, 5},
        {{4, kNoFigure, 2}, 0.5, 3},
    };
    for (const TCase& c : cases) EXPECT_NEAR(Percentile(c.Values, c.P), c.Expected, 1e-12) << c.P;
    EXPECT_TRUE(std::isnan(Percentile({}, 0.5)));
}

// Twelve connections of 60 to 170 s (the 10th percentile is 71 s) and three
// trips; the hole's benchmark is that of the same runs.
TEST(FlatTime, IndicatorsOfARowAgainstTheHolesBest) {
    TRigHoleRun run;
    run.Number = 3;
    for (int i = 0; i < 12; ++i)
        run.Rig.Connections.push_back(Connection(kT0 + i / 24.0, 60 + 10 * i, 200 + 10 * i));
    // The 310 s time stays stored, so the flag alone must leave it out; counted in, it would move
    // the median from 250 to 255.
    run.Rig.Connections[11].HasWeightOn = false;
    run.Rig.Trips = {Trip(kT0 + 1, 2, 1000, true, 30), Trip(kT0 + 2, 4, 1000, true),
                     Trip(kT0 + 3, 2, 900, false)};
    run.Rig.Totals.Metres = 10;
    // 10 m over 1.5 h rotary and 0.5 h sliding is 5 m/h on bottom; the 4 h from first to last
    // drilling make it 2.5 m/h overall.
    run.Rig.Totals.Seconds[size_t(TRigState::Rotary)] = 1.5 * 3600;
    run.Rig.Totals.Seconds[size_t(TRigState::Sliding)] = 0.5 * 3600;
    run.Rig.Totals.Seconds[size_t(TRigState::Circulating)] = 1800;
    run.Rig.Totals.FirstDrill = kT0;
    run.Rig.Totals.LastDrill = kT0 + 4.0 / 24;
    const std::vector<TRigHoleRun> runs = {run};

    TFlatBenchmark b = FlatBenchmark(runs);
    EXPECT_NEAR(b.SlipsToSlips, 71, 1e-6);
    EXPECT_NEAR(b.SpeedIn, 500 - 0.1 * 250, 1e-6);  // 500 and 250 m/h
    EXPECT_NEAR(b.SpeedOut, 450, 1e-6);

    TFlatFigures f = FlatFigures(FlatRowsByRun(runs)[0], b);
    EXPECT_EQ(f.Connections, 12);
    EXPECT_NEAR(f.SlipsToSlipsMedian, 115, 1e-6);
    EXPECT_NEAR(f.WeightToWeightMedian, 250, 1e-6);  // the eleven with weight on again
    EXPECT_NEAR(f.OnBottomRop, 5, 1e-9);
    EXPECT_NEAR(f.OverallRop, 2.5, 1e-6);
    EXPECT_NEAR(f.CirculatingHours, 0.5, 1e-12);
    // Connections: the sum of (60 + 10 i - 71) over the eleven above 71 s.
    double lost = 0;
    for (int i = 0; i < 12; ++i) lost += std::max(0.0, 60.0 + 10 * i - 71);
    EXPECT_NEAR(f.IltConnectionHours, lost / 3600, 1e-9);
    // Trips in: 2 h - 1000 / 475 is below 0, 4 h - 1000 / 475 is not; out: 2 h - 900 / 450 = 0.
    EXPECT_NEAR(f.IltTripHours, 4 - 1000 / 475.0, 1e-9);
    EXPECT_NEAR(f.IltHours, f.IltConnectionHours + f.IltTripHours, 1e-12);
    EXPECT_NEAR(run.Rig.Trips[0].StandsPerHour(), 15, 1e-9);
}

TEST(FlatTime, NothingToMeasureGivesNoFigure) {
    TRigHoleRun run;
    // One connection short of a benchmark: lost time is then unknown, although the connections are
    // still counted.
    for (int i = 0; i < 9; ++i) run.Rig.Connections.push_back(Connection(kT0 + i / 24.0, 100));
    const std::vector<TRigHoleRun> runs = {run};
    TFlatBenchmark b = FlatBenchmark(runs);
    EXPECT_TRUE(std::isnan(b.SlipsToSlips)) << "under ten connections";
    TFlatFigures f = FlatFigures(FlatTotal(runs), b);
    EXPECT_EQ(f.Connections, 9);
    EXPECT_TRUE(std::isnan(f.WeightToWeightMedian));
    EXPECT_TRUE(std::isnan(f.OnBottomRop));
    EXPECT_TRUE(std::isnan(f.OverallRop));
    EXPECT_TRUE(std::isnan(f.IltConnectionHours));
    EXPECT_TRUE(std::isnan(f.IltTripHours));
    EXPECT_TRUE(std::isnan(f.IltHours));
}

// Connections and trips go to the day they began in; the days' time is each
// run's own by day.
TEST(FlatTime, RowsByDayAndRunAndTheTotal) {
    TRigHoleRun a, b;
    a.Number = 1;
    b.Number = 2;
    a.Rig.BlockWeight = 10;
    b.Rig.BlockWeight = 14;
    a.Rig.DayStartHour = b.Rig.DayStartHour = 6;
    const double six = 0.25;
    a.Rig.Days = {{kT0 + six, {}}, {kT0 + 1 + six, {}}};
    a.Rig.Days[0].Totals.Seconds[1] = 3600;
    a.Rig.Days[1].Totals.Seconds[1] = 1800;
    b.Rig.Days = {{kT0 + 1 + six, {}}};
    b.Rig.Days[0].Totals.Seconds[1] = 600;
    a.Rig.Connections = {Connection(kT0 + 0.2, 60),
                         Connection(kT0 + 0.3, 90)};  // 04:48 the day before, 07:12
    b.Rig.Trips = {Trip(kT0 + 1.5, 1, 100, false)};
    const std::vector<TRigHoleRun> runs = {a, b};

    std::vector<TFlatRow> days = FlatRowsByDay(runs);
    ASSERT_EQ(days.size(), 3u);
    // Neither run lists this day; its row comes from the 04:48 connection alone, which falls
    // before the 06:00 start of 15 March.
    EXPECT_EQ(days[0].Key, "2023-03-14");
    EXPECT_EQ(days[0].Connections.size(), 1u);
    EXPECT_EQ(days[1].Key, "2023-03-15");
    EXPECT_EQ(days[1].Connections.size(), 1u);
    EXPECT_NEAR(days[1].Totals.Seconds[1], 3600, 1e-9);
    EXPECT_EQ(days[2].Key, "2023-03-16");
    // 1800 s of the first run and 600 s of the second fall on this day.
    EXPECT_NEAR(days[2].Totals.Seconds[1], 2400, 1e-9);
    EXPECT_EQ(days[2].Trips.size(), 1u);

    std::vector<TFlatRow> byRun = FlatRowsByRun(runs);
    ASSERT_EQ(byRun.size(), 2u);
    EXPECT_EQ(byRun[1].Key, "2");
    EXPECT_EQ(byRun[1].BlockWeight, 14);
    TFlatRow total = FlatTotal(runs);
    EXPECT_EQ(total.Key, "total");
    // Halfway between the runs' 10 and 14.
    EXPECT_EQ(total.BlockWeight, 12);
    EXPECT_EQ(total.Connections.size(), 2u);
    EXPECT_EQ(total.Trips.size(), 1u);
}
