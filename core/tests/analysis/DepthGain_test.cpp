// Metres drilled from the runs' records: runs' gains against the hole's
// deepest record before them, the hole's depth curve and windows of time.
#include "DepthGain.h"

#include "GeoObj.h"
#include "StationFixtures.h"
#include "misc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fixtures::Record;

constexpr TSeconds kHour = 3600;
// 1 March 2024 00:00 in whole seconds from the date-time origin.
const TSeconds kDay0 = ToSeconds(EncodeDateTime(2024, 3, 1));

// A run's scan from (hour, depth) pairs; hours from kDay0.
TRunDepth Scan(std::initializer_list<std::pair<double, float>> records, int32_t number = 1) {
    TMeasureList list;
    for (auto [hour, depth] : records) {
        TMeasureRecord& r = list.emplace_back();
        r.Time = FromSeconds(kDay0 + TSeconds(std::llround(hour * kHour)));
        r.Height = depth;
    }
    return ScanRunDepth(list, number);
}

std::optional<double> Gain(const TDepthGain& g, size_t i) { return g.GainOf(i); }

TEST(DepthGain, RunsAddWhatTheyGoBelowTheDeepestBeforeThem) {
    const auto none = std::nullopt;
    struct Case {
        const char* what;
        std::vector<TRunDepth> runs;
        std::vector<std::optional<double>> gains;
        std::optional<double> metres;
    } cases[] = {
        {"two runs drilling on: each its own metres, the first from its first record",
         {Scan({{0, 1000}, {5, 1100}}), Scan({{8, 1100}, {9, 1090}, {12, 1150}})},
         {100.0, 50.0},
         150.0},
        {"a reaming run above the bottom adds nothing, the next counts from the deepest",
         {Scan({{0, 1000}, {5, 1100}}), Scan({{6, 900}, {7, 1050}}), Scan({{8, 1050}, {9, 1120}})},
         {100.0, 0.0, 20.0},
         120.0},
        {"before means earlier in time, not a lower number",
         {Scan({{10, 1200}, {12, 1300}}, 3), Scan({{0, 1000}, {5, 1200}}, 5)},
         {100.0, 200.0},
         300.0},
        {"a run without records has no gain and does not break the chain",
         {Scan({{0, 1000}, {1, 1010}}), Scan({}), Scan({{2, 1010}, {3, 1030}})},
         {10.0, none, 20.0},
         30.0},
        {"a depth that is not a number is passed over",
         {Scan({{0, 1000}, {1, std::numeric_limits<float>::quiet_NaN()}, {2, 1005}})},
         {5.0},
         5.0},
        {"a run starting below its first record's depth never gains less than 0",
         {Scan({{0, 1000}, {1, 990}, {2, 995}})},
         {0.0},
         0.0},
        {"no records at all: no metres", {Scan({}), Scan({})}, {none, none}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDepthGain g(c.runs);
        ASSERT_EQ(g.Runs().size(), c.gains.size());
        for (size_t i = 0; i < c.gains.size(); ++i) EXPECT_EQ(Gain(g, i), c.gains[i]) << "run " << i;
        EXPECT_EQ(g.Metres(), c.metres);
        EXPECT_EQ(g.HasRecords(), c.metres.has_value());
    }
}

// The depth curve and windows of it: a window adds what the depth grew
// between its ends, a record on an edge counts in the window it opens, and a
// window outside the records' span knows nothing.
TEST(DepthGain, WindowsOfTheDepthCurve) {
    // 1 Mar 22:00 1000 m, drilling to 1040 m at 2 Mar 00:00 and 1060 m at 2 Mar
    // 02:00; a second run from 2 Mar 10:00 at 1050 m down to 1080 m at 12:00.
    TDepthGain g(
        {Scan({{22, 1000}, {23, 1020}, {24, 1040}, {26, 1060}}), Scan({{34, 1050}, {35, 1060}, {36, 1080}})});
    ASSERT_EQ(g.Curve().size(), 5u);  // 1000, 1020, 1040, 1060, 1080
    EXPECT_EQ(g.Curve().back().Depth, 1080);
    EXPECT_EQ(g.Curve().back().Time, kDay0 + 36 * kHour);

    const TSeconds day1 = kDay0, day2 = kDay0 + 24 * kHour, day3 = kDay0 + 48 * kHour;
    EXPECT_EQ(g.Between(day1, day2), 20.0);  // the 1040 m record at midnight opens day 2
    EXPECT_EQ(g.Between(day2, day3), 60.0);
    EXPECT_EQ(*g.Between(day1, day2) + *g.Between(day2, day3), *g.Metres());
    // Days starting at 06:00: 29 Feb 06:00 .. 1 Mar 06:00 ends before the records.
    EXPECT_EQ(g.Between(day1 - 18 * kHour, day1 + 6 * kHour), std::nullopt);
    EXPECT_EQ(g.Between(day1 + 6 * kHour, day2 + 6 * kHour), 60.0);
    EXPECT_EQ(g.Between(day2 + 6 * kHour, day3 + 6 * kHour), 20.0);
    // Between the runs the depth holds: nothing drilled, but known.
    EXPECT_EQ(g.Between(day2 + 3 * kHour, day2 + 9 * kHour), 0.0);
    EXPECT_EQ(g.Between(day3, day3 + kHour), std::nullopt);
    EXPECT_EQ(g.DepthBefore(day1), 1000);
    EXPECT_EQ(g.DepthBefore(day2 + 3 * kHour), 1060);
}

TEST(DepthGain, TimesNeverGoBackWithinARun) {
    // The third record is stamped an hour before the second: it counts at the
    // second's time, in its minute.
    TRunDepth r = Scan({{2, 1000}, {4, 1010}, {3, 1020}});
    ASSERT_EQ(r.Steps.size(), 2u);
    EXPECT_EQ(r.Steps[1].Time, kDay0 + 4 * kHour);
    EXPECT_EQ(r.Steps[1].Depth, 1020);
    EXPECT_EQ(r.Last, kDay0 + 4 * kHour);
    EXPECT_EQ(r.Deepest, 1020);
}

// A record every 10 s, 1 cm deeper each: one step a minute, the minute's
// deepest at its time, and windows on whole minutes exact.
TEST(DepthGain, OneStepAMinuteExactOnWholeMinutes) {
    TMeasureList list;
    const TSeconds start = kDay0 + 23 * kHour + 57 * 60;  // 23:57, three minutes before midnight
    for (int i = 0; i <= 36; ++i) {  // to 00:03
        TMeasureRecord& rec = list.emplace_back();
        rec.Time = FromSeconds(start + 10 * i);
        rec.Height = 1000 + 0.01f * float(i);
    }
    TDepthGain g({ScanRunDepth(list)});
    const TRunDepth& r = g.Runs()[0];
    ASSERT_EQ(r.Steps.size(), 8u);  // the first record, then the minutes 23:57 to 00:03
    EXPECT_EQ(r.Steps[1].Time, start + 50);
    EXPECT_FLOAT_EQ(float(r.Steps[1].Depth), 1000.05f);
    EXPECT_EQ(r.Steps.back().Time, start + 360);
    const TSeconds midnight = kDay0 + 24 * kHour;
    // Before midnight: 23:57:00 to 23:59:50, 17 records deeper than the first.
    EXPECT_NEAR(*g.Between(kDay0, midnight), 0.17, 1e-4);
    EXPECT_NEAR(*g.Between(midnight, midnight + 24 * kHour), 0.19, 1e-4);
    EXPECT_NEAR(*g.Between(midnight - 60, midnight + 60), 0.12, 1e-4);  // 23:59 to 00:01
}

// Times the balance counts, and their seconds.
TEST(DepthGain, SecondsOfDateTimes) {
    EXPECT_EQ(ToSeconds(UnixTimeToDateTime(1700000000)), ToSeconds(a1970Date) + 1700000000);
    EXPECT_TRUE(IsSecondsTime(EncodeDateTime(1900, 1, 1)));
    EXPECT_TRUE(IsSecondsTime(a1970Date));  // a station clock that was never set
    EXPECT_TRUE(IsSecondsTime(EncodeDateTime(2199, 12, 31, 23, 59, 59)));
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       1e300, -1e300, 0.0, EncodeDateTime(2200, 1, 1)})
        EXPECT_FALSE(IsSecondsTime(bad)) << bad;
}

// A hole on disk: each run's records are loaded for the scan and given back
// afterwards (a run already loaded keeps them), its span stays known.
TEST(DepthGain, HoleRunsFromTheirFiles) {
    fixtures::TempDir dir;
    const uint32_t t0 = uint32_t(DateTimeToUnixTime(EncodeDateTime(2024, 3, 1, 8)));
    dir.WriteText("inpgti.ini", "[скважина]\nномер=5\nплощадь=Тест\n");
    dir.Write("1.realtim",
              fixtures::NewRunFile({}, {{"вес_на_крюке"}}, {{t0, 500, 2, {1}}, {t0 + 600, 520, 2, {1}}}));
    dir.Write("2.realtim", fixtures::NewRunFile({}, {{"вес_на_крюке"}},
                                                {{t0 + 3600, 515, 1, {1}}, {t0 + 7200, 545, 2, {1}}}));
    dir.Write("3.realtim", fixtures::NewRunFile({}, {{"вес_на_крюке"}}, {}));
    TRoot root(dir.Path());
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    ASSERT_EQ(hole->ItemCount(), 3);
    hole->Race(1)->MeasuresNeeded();

    TDepthGain g = TDepthGain::OfHole(*hole);
    EXPECT_EQ(g.GainOf(0), 20.0);
    EXPECT_EQ(g.GainOf(1), 25.0);
    EXPECT_EQ(g.GainOf(2), std::nullopt);
    EXPECT_EQ(g.Metres(), 45.0);
    EXPECT_EQ(g.Runs()[1].RaceNumber, 2);
    EXPECT_EQ(hole->Race(0)->MeasuresList(), nullptr);
    EXPECT_NE(hole->Race(1)->MeasuresList(), nullptr);
    EXPECT_EQ(hole->Race(2)->MeasuresList(), nullptr);
    EXPECT_EQ(hole->Race(0)->GetStats()->StopTime(), UnixTimeToDateTime(t0 + 600));
    EXPECT_EQ(hole->Race(0)->MeasuresList(), nullptr);  // the span without a reload
}

}  // namespace
