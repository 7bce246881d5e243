#include "RigState.h"

#include "GeoObj.h"
#include "RigScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using namespace fixtures;
using enum TRigState;

namespace {

TRigStateSettings Settings(double blockWeight = 10) {
    TRigStateSettings s;
    s.BlockWeight = blockWeight;
    return s;
}

// The states of a script written as a run file with these columns and read back.
TRigRun StatesOf(const TRigScript& script, const std::vector<std::string>& columns = kRigColumns,
                 const TRigStateSettings& settings = Settings(), bool withDepth = true) {
    TTestDir dir;
    THole hole(nullptr, script.WriteHole(dir, columns, withDepth));
    EXPECT_EQ(hole.ItemCount(), 1);
    return RigStatesOf(*hole.Race(0), settings);
}

std::vector<std::string> Without(std::initializer_list<const char*> names) {
    std::vector<std::string> columns;
    for (const std::string& c : kRigColumns)
        if (std::find(names.begin(), names.end(), c) == names.end()) columns.push_back(c);
    return columns;
}

// One stretch of each state, the bit coming off bottom and going back.
struct TEightStates {
    TRigScript Script{1000};
    std::vector<std::pair<int, int>> Phases;  // first and last record of each

    TEightStates() {
        auto phase = [this](auto&& step) {
            int first = Script.Next();
            step();
            Phases.push_back({first, Script.Next() - 1});
        };
        phase([&] { Script.Drill(6, 0.05, 60); });  // rotary
        phase([&] { Script.Drill(6, 0.05, 0); });  // sliding
        phase([&] { Script.Move(4, 8, true); });  // pulled 8 m off bottom
        phase([&] { Script.Hold(6, true); });  // static
        phase([&] { Script.Hold(6, true, 30); });  // circulating
        phase([&] { Script.Move(6, -3, true, 30, 40); });  // reaming down 3 m
        phase([&] { Script.Move(4, -4, true); });  // run in to 1 m off bottom
        phase([&] { Script.Move(6, 20, false); });  // in the slips, the block goes up
    }
};

}  // namespace

// Each phase's records from its second on (the first record of a run has no
// interval: the bit's depth is not known before the records show it).
TEST(RigState, OneStatePerPhaseAndWhatMissingColumnsLeaveUnknown) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Columns;
        bool WithDepth;
        std::vector<TRigState> Expected;  // per phase
    };
    const TCase cases[] = {
        {"every column",
         kRigColumns,
         true,
         {Rotary, Sliding, TripOut, Static, Circulating, Reaming, TripIn, InSlips}},
        {"no weight on bit: the states do not need it",
         Without({"нагрузка"}),
         true,
         {Rotary, Sliding, TripOut, Static, Circulating, Reaming, TripIn, InSlips}},
        {"flow without pressure",
         Without({"давление_на_входе"}),
         true,
         {Rotary, Sliding, TripOut, Static, Circulating, Reaming, TripIn, InSlips}},
        {"pressure without flow",
         Without({"расход_на_входе"}),
         true,
         {Rotary, Sliding, TripOut, Static, Circulating, Reaming, TripIn, InSlips}},
        // Only a deepening hole tells where the bit is.
        {"no hook load",
         Without({"вес_на_крюке"}),
         true,
         {Rotary, Sliding, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown}},
        {"no block position",
         Without({"тальблок"}),
         true,
         {Rotary, Sliding, Unknown, Unknown, Unknown, Unknown, Unknown, InSlips}},
        // Flow, when it is seen, makes reaming and circulating; without it a
        // still bit is static whatever the rotary does.
        {"no rotary speed",
         Without({"обороты_ротора"}),
         true,
         {Unknown, Unknown, Unknown, Static, Circulating, Reaming, Unknown, InSlips}},
        {"neither flow nor pressure",
         Without({"расход_на_входе", "давление_на_входе"}),
         true,
         {Rotary, Unknown, Unknown, Unknown, Unknown, Reaming, Unknown, InSlips}},
        {"no depth",
         kRigColumns,
         false,
         {Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, InSlips}},
    };
    TEightStates eight;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRigRun run = StatesOf(eight.Script, c.Columns, Settings(), c.WithDepth);
        ASSERT_EQ(run.States.size(), eight.Script.Bits().size());
        for (size_t p = 0; p < eight.Phases.size(); ++p)
            for (int i = std::max(1, eight.Phases[p].first); i <= eight.Phases[p].second; ++i)
                EXPECT_EQ(RigStateKey(run.States[size_t(i)]), std::string(RigStateKey(c.Expected[p])))
                    << "phase " << p << ", record " << i;
    }
}

TEST(RigState, BitDepthFollowsTheBlockOnTheHookAndStaysInTheHole) {
    TRigScript s(1000);
    s.Drill(5, 0.1, 60);  // anchored at the bottom, 1000.5
    s.Move(5, 10, true);  // 990.5
    s.Move(5, 20, false);  // the block goes up in the slips: the bit stays
    s.Move(5, -30, true);  // would go 9.5 m below the bottom
    s.Move(60, 1200, true);  // pulled out past the surface, at 2 m/s
    s.Hold(3, false);
    TRigRun run = StatesOf(s);
    ASSERT_EQ(run.BitDepth.size(), s.Bits().size());
    EXPECT_TRUE(std::isnan(run.BitDepth[0])) << "not known before the records show it";
    for (size_t i = 1; i < s.Bits().size(); ++i) EXPECT_NEAR(run.BitDepth[i], s.Bits()[i], 0.01) << i;
    EXPECT_EQ(run.BitDepth.back(), 0);
}

TEST(RigState, ABitIsKnownAtTheSurfaceWhenTheStringIsLightElseOnlyOnceTheHoleDeepens) {
    // A run that begins with a trip in: in the slips, then the first stands
    // hang on the hook.
    TRigScript in(500);
    in.PlaceBit(0).StringWeight = 5;
    in.Hold(5, false).Move(3, 25, false);
    for (int stand = 0; stand < 4; ++stand) in.Move(4, -25, true).Hold(2, false).Move(3, 25, false);
    TRigRun run = StatesOf(in);
    EXPECT_NEAR(run.BitDepth.back(), 100, 0.01);
    EXPECT_EQ(run.States[6], InSlips);
    EXPECT_EQ(run.States[9], TripIn);

    // A run that begins with a heavy string off bottom: pulling out tells
    // nothing of where the bit is until drilling shows the bottom.
    TRigScript out(2000);
    out.Hold(3, true).Move(4, 25, true).Hold(2, false).Move(3, -25, false).Move(30, -10, true, 30, 60);
    out.Drill(5, 0.1, 60).Move(4, 20, true);
    TRigRun heavy = StatesOf(out);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(heavy.States[size_t(i)] == Unknown || heavy.States[size_t(i)] == InSlips) << i;
    EXPECT_EQ(heavy.States.back(), TripOut);
    EXPECT_NEAR(heavy.BitDepth.back(), out.Bits().back(), 0.01);
}

TEST(RigState, BlockWeightIsTheLowestLevelHeldThriceForHalfAMinute) {
    auto holds = [](std::initializer_list<std::pair<double, double>> levels) {
        std::vector<THookHold> h;
        for (auto [level, seconds] : levels) h.push_back({level, seconds});
        return h;
    };
    struct TCase {
        const char* Name;
        std::vector<THookHold> Holds;
        double Expected;  // NaN: none
    };
    const TCase cases[] = {
        {"three holds of one level", holds({{12, 40}, {60, 300}, {12.4, 90}, {11.8, 30}}), 12},
        {"the lowest level held only twice", holds({{9, 60}, {9, 60}, {12, 40}, {12.2, 40}, {11.9, 40}}), 12},
        {"a sensor at rest is no block",
         holds({{0, 900}, {0.2, 900}, {0.1, 900}, {14, 30}, {14, 30}, {14, 30}}), 14},
        {"levels a band apart are not one", holds({{10, 60}, {11.2, 60}, {12.4, 60}}), kNoFigure},
        {"no hold at all", {}, kNoFigure},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        double w = BlockWeightOfHolds(c.Holds, 2);
        if (std::isnan(c.Expected))
            EXPECT_TRUE(std::isnan(w)) << w;
        else
            EXPECT_NEAR(w, c.Expected, 1e-9);
    }
}

TEST(RigState, BlockWeightFoundInTheRecordsWhenNotSet) {
    TRigScript s(1000);
    s.BlockWeight = 13;
    s.Drill(5, 0.1, 60);
    for (int i = 0; i < 3; ++i) s.Move(2, 3, true).Hold(4, false);  // 30 s in the slips, three times
    s.Move(2, 3, true).Hold(3, false);  // 20 s: too short to count
    TRigRun run = StatesOf(s, kRigColumns, Settings(0));
    EXPECT_FALSE(run.BlockWeightSet);
    EXPECT_NEAR(run.BlockWeight, 13, 1e-4);
    EXPECT_EQ(run.States.back(), InSlips);

    // Twice is not enough: without a block weight nothing that needs the hook is told.
    TRigScript twice(1000);
    twice.Drill(5, 0.1, 60).Move(2, 3, true).Hold(4, false).Move(2, 3, true).Hold(4, false).Move(3, 5, true);
    TRigRun none = StatesOf(twice, kRigColumns, Settings(0));
    EXPECT_TRUE(std::isnan(none.BlockWeight));
    EXPECT_EQ(none.States[2], Rotary);  // the hole deepens: the bit drills
    EXPECT_EQ(none.States.back(), Unknown);
}

// The weight is the whole run's, though the first stretch of the run (whose
// weight the states are first told with) shows a heavier one.
TEST(RigState, BlockWeightOfTheWholeRunWhereItsFirstStretchDiffers) {
    // A string of 2.5 t drilled without weight on the bit: 13.5 t on the hook
    // at the end hangs the string, it is not in the slips.
    TRigScript s(1000);
    s.StringWeight = 2.5;
    s.BlockWeight = 14;
    for (int i = 0; i < 3; ++i) s.Drill(10, 0.01, 60, 30, 0).Hold(4, false);
    while (s.Next() < 30000) s.Drill(100, 0.001, 60, 30, 0);
    s.BlockWeight = 11;
    for (int i = 0; i < 6; ++i) s.Drill(10, 0.01, 60, 30, 0).Hold(4, false);
    s.Move(3, 10, true);
    TRigRun run = StatesOf(s, kRigColumns, Settings(0));
    EXPECT_NEAR(run.BlockWeight, 11, 1e-4);
    EXPECT_EQ(run.States.back(), TripOut);
}

namespace {

constexpr double kSecond = 1.0 / 86400;

// Drilling, a connection (the bit 1 m off bottom, the slips set for 130 s
// while the block goes up for the next stand) and drilling again. `slips`
// replaces the 130 s in the slips. Washed down, the bit reaches the bottom
// with flow and without rotation (a drilling state: sliding), and rests
// there with weight before the hole deepens again.
struct TConnectionScript {
    TRigScript S{1500};
    int LastDrill = 0, FirstSlips = 0, LastSlips = 0, OnBottomAgain = 0, FirstWeight = 0;

    explicit TConnectionScript(int slipsRecords = 13) {
        S.Drill(30, 0.05, 60);
        LastDrill = S.Next() - 1;
        S.Move(2, 1, true).Hold(3, true);
        FirstSlips = S.Next();
        S.Hold(slipsRecords - 7, false).Move(3, 25, false).Hold(4, false);
        LastSlips = S.Next() - 1;
        S.Hold(2, true).Move(2, -1, true, 30);
        OnBottomAgain = S.Next() - 1;
        FirstWeight = S.Next();
        S.Drill(3, 0, 0, 0, 8).Drill(10, 0.05, 60);
    }
};

}  // namespace

TEST(RigState, ConnectionFromSlipsToSlipsAndFromWeightToWeight) {
    TConnectionScript c;
    for (bool wob : {true, false}) {
        SCOPED_TRACE(wob ? "weight on bit" : "no weight on bit: the first drilling state on bottom tells");
        TRigRun run = StatesOf(c.S, wob ? kRigColumns : Without({"нагрузка"}));
        ASSERT_EQ(run.Connections.size(), 1u);
        const TRigConnection& k = run.Connections[0];
        EXPECT_NEAR(k.LeaveBottom, c.S.TimeOf(c.LastDrill), kSecond / 10);
        EXPECT_NEAR(k.SlipsSet, c.S.TimeOf(c.FirstSlips - 1), kSecond / 10);
        EXPECT_NEAR(k.SlipsPulled, c.S.TimeOf(c.LastSlips), kSecond / 10);
        EXPECT_NEAR(k.SlipsToSlipsSeconds(), 130, 0.01);
        ASSERT_TRUE(k.HasWeightOn);
        const int weight = wob ? c.FirstWeight : c.OnBottomAgain;
        EXPECT_NEAR(k.WeightOn, c.S.TimeOf(weight - 1), kSecond / 10);
        EXPECT_NEAR(k.WeightToWeightSeconds(), 10.0 * (weight - 1 - c.LastDrill), 0.01);
    }
}

TEST(RigState, NoConnectionForAStoppageInTheSlipsOrATripFromTheBottom) {
    // 25 minutes in the slips: longer than the trip pause.
    TConnectionScript stoppage(150);
    EXPECT_TRUE(StatesOf(stoppage.S).Connections.empty());

    // Stands pulled from the bottom without pumps.
    TRigScript trip(1500);
    trip.Drill(10, 0.05, 60);
    for (int i = 0; i < 3; ++i) trip.Move(4, 25, true).Hold(3, false).Move(2, -25, false);
    EXPECT_TRUE(StatesOf(trip).Connections.empty());
    // The same after a stand reamed up and the hole circulated: the first
    // slips are the trip's.
    TRigScript reamed(1500);
    reamed.Drill(10, 0.05, 60).Move(6, 24, true, 30, 40).Hold(30, true, 30);
    for (int i = 0; i < 3; ++i) reamed.Hold(3, false).Move(2, -25, false).Move(4, 25, true);
    EXPECT_TRUE(StatesOf(reamed).Connections.empty());

    // The slips set again before weight went on: the connection counts, its
    // weight-to-weight time does not.
    TRigScript twice(1500);
    twice.Drill(10, 0.05, 60).Move(2, 1, true).Hold(8, false).Hold(2, true).Hold(90, false).Hold(2, true);
    twice.Drill(5, 0.05, 60);
    TRigRun run = StatesOf(twice);
    ASSERT_EQ(run.Connections.size(), 1u);
    EXPECT_NEAR(run.Connections[0].SlipsToSlipsSeconds(), 80, 0.01);
    EXPECT_FALSE(run.Connections[0].HasWeightOn);
    EXPECT_TRUE(std::isnan(run.Connections[0].WeightToWeightSeconds()));
}

// After a trip in the bit has no bottom to leave: the stand picked up before
// it reaches the bottom is a connection from slips set to weight on the bit,
// without a weight-to-weight time; the stands of the trip are none.
TEST(RigState, TheFirstStandAfterATripInIsAConnectionWithoutWeightToWeight) {
    TRigScript s(150);
    s.PlaceBit(0).StringWeight = 5;  // light: the bit is known at the surface
    s.Hold(5, false).Move(3, 25, false);
    for (int stand = 0; stand < 4; ++stand) {
        s.StringWeight = 5 + 5 * stand;
        s.Move(4, -25, true).Hold(2, false).Move(3, 25, false);
    }
    s.Move(4, -25, true).Hold(30, true, 30);  // the trip's last stand, then circulating
    const int slipsSet = s.Next() - 1;
    s.Hold(6, false).Move(3, 25, false).Hold(3, false);
    const int slipsPulled = s.Next() - 1;
    s.Move(4, -25, true, 30).Drill(10, 0.05, 60);  // washed down to the bottom, drilling
    TRigRun run = StatesOf(s);
    ASSERT_EQ(run.Connections.size(), 1u);
    const TRigConnection& k = run.Connections[0];
    EXPECT_FALSE(k.FromBottom);
    EXPECT_NEAR(k.SlipsSet, s.TimeOf(slipsSet), kSecond / 10);
    EXPECT_NEAR(k.LeaveBottom, k.SlipsSet, kSecond / 10);
    EXPECT_NEAR(k.SlipsPulled, s.TimeOf(slipsPulled), kSecond / 10);
    ASSERT_TRUE(k.HasWeightOn);
    EXPECT_TRUE(std::isnan(k.WeightToWeightSeconds()));
    ASSERT_EQ(run.Trips.size(), 1u);
    EXPECT_TRUE(run.Trips[0].In);
    EXPECT_NEAR(run.Trips[0].Metres(), 125, 0.01);

    // Without weight on the bit after it, no connection.
    TRigScript idle(120);
    idle.PlaceBit(0).StringWeight = 5;
    idle.Hold(5, false).Move(3, 25, false).Move(4, -25, true).Hold(30, true, 30);
    idle.Hold(6, false).Move(3, 25, false).Hold(3, false).Hold(30, true, 30).Hold(6, false);
    EXPECT_TRUE(StatesOf(idle).Connections.empty());
}

namespace {

// Stands of 25 m pulled (or run) one after the other: 40 s of travel on the
// hook, 20 s in the slips, 20 s of the empty block, 10 s in the slips.
void Stands(TRigScript& s, int stands, bool out) {
    for (int i = 0; i < stands; ++i) {
        if (out)
            s.Move(4, 25, true).Hold(2, false).Move(2, -25, false).Hold(1, false);
        else
            s.Hold(1, false).Move(2, 25, false).Hold(2, false).Move(4, -25, true);
    }
}

}  // namespace

TEST(RigState, TripsFromTheFirstBitTravelToTheLast) {
    struct TTrip {
        bool In;
        double Metres, Seconds;
        int Slips;
    };
    struct TCase {
        const char* Name;
        std::function<void(TRigScript&)> Script;
        std::vector<TTrip> Expected;
    };
    const TCase cases[] = {
        {"five stands out", [](TRigScript& s) { Stands(s, 5, true); }, {{false, 125, 400, 4}}},
        {"a pause of a quarter of an hour stays inside",
         [](TRigScript& s) {
             Stands(s, 3, true);
             s.Hold(90, false);
             Stands(s, 2, true);
         },
         {{false, 125, 400 + 900, 4}}},
        {"a pause of 25 minutes ends the trip",
         [](TRigScript& s) {
             Stands(s, 3, true);
             s.Hold(150, false);
             Stands(s, 2, true);
         },
         {{false, 75, 220, 2}, {false, 50, 130, 1}}},
        {"out and in again",
         [](TRigScript& s) {
             Stands(s, 3, true);
             Stands(s, 3, false);
         },
         {{false, 75, 220, 2}, {true, 75, 220, 2}}},
        {"drilling ends a trip; lifting the bit a metre is none",
         [](TRigScript& s) {
             Stands(s, 2, false);
             s.Move(20, -450, true, 30).Drill(10, 0.05, 60).Move(2, 1, true).Hold(6, false).Hold(2, true);
             s.Move(2, -1, true, 30).Drill(3, 0.05, 60);
         },
         {{true, 50, 130, 1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Drilling tells where the bit is; reamed up 500 m, it circulates.
        TRigScript s(1500);
        s.Drill(3, 0.05, 60).Move(20, 500, true, 30, 60).Hold(3, true, 30);
        c.Script(s);
        TRigRun run = StatesOf(s);
        ASSERT_EQ(run.Trips.size(), c.Expected.size());
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            const TRigTrip& t = run.Trips[i];
            EXPECT_EQ(t.In, c.Expected[i].In) << i;
            EXPECT_NEAR(t.Metres(), c.Expected[i].Metres, 0.01) << i;
            EXPECT_NEAR((t.Stop - t.Start) * 86400, c.Expected[i].Seconds, 0.01) << i;
            EXPECT_EQ(t.SlipsIntervals, c.Expected[i].Slips) << i;
            EXPECT_NEAR(t.SpeedMh() / (c.Expected[i].Metres / (c.Expected[i].Seconds / 3600)), 1, 1e-5) << i;
        }
    }
}

TEST(RigState, TimeCountsBetweenRecordsNearEnoughAndGoesToTheDayOfTheRecord) {
    const uint32_t start = uint32_t(DateTimeToUnixTime(EncodeDateTime(2024, 3, 1, 23, 58)));
    TRigScript s(1000, start, 10);
    s.Drill(12, 0.1, 60);  // 23:58:00 to 23:59:50
    s.Drill(6, 0.1, 60).Move(2, 5, true, 30).Hold(3, true, 30);  // from midnight on
    // A quarter of an hour without records: where the bit went meanwhile is
    // not known.
    s.Gap(900).Hold(6, true, 30);
    TTestDir dir;
    THole hole(nullptr, s.WriteHole(dir));
    for (int dayStart : {0, 6}) {
        SCOPED_TRACE(dayStart);
        TRigRun run = RigStatesOf(*hole.Race(0), Settings(), {dayStart, true});
        const std::map<TRigState, double> seconds = {
            {Rotary, 170}, {Reaming, 20}, {Circulating, 30}, {Unknown, 50}};
        for (auto [state, expected] : seconds)
            EXPECT_NEAR(run.Totals.Seconds[size_t(state)], expected, 1e-3) << RigStateKey(state);
        EXPECT_NEAR(run.Totals.RecordSeconds(), 270, 1e-3);
        EXPECT_NEAR(run.Totals.Metres, 1.7, 1e-3);
        EXPECT_NEAR(run.Totals.FirstDrill, s.TimeOf(1), 1e-9);
        EXPECT_NEAR(run.Totals.LastDrill, s.TimeOf(17), 1e-9);
        // The first record, drilling, reaming, circulating, and what follows the gap.
        ASSERT_EQ(run.Segments.size(), 5u);
        EXPECT_EQ(run.Segments[4].First, 23);
        EXPECT_NEAR(run.Segments[4].Start, s.TimeOf(23), 1e-9);
        if (dayStart == 0) {
            ASSERT_EQ(run.Days.size(), 2u);
            EXPECT_EQ(run.Days[0].Day, EncodeDateTime(2024, 3, 1));
            EXPECT_NEAR(run.Days[0].Totals.Seconds[size_t(Rotary)], 110, 1e-3);
            EXPECT_NEAR(run.Days[0].Totals.Metres, 1.1, 1e-3);
            EXPECT_NEAR(run.Days[1].Totals.Seconds[size_t(Rotary)], 60, 1e-3);
            EXPECT_NEAR(run.Days[1].Totals.RecordSeconds(), 160, 1e-3);
        } else {
            ASSERT_EQ(run.Days.size(), 1u);
            EXPECT_NEAR(run.Days[0].Day, EncodeDateTime(2024, 3, 1, 6, 0), 1e-9);
        }
    }
}

// A trip out from the bottom to the surface: it begins as the bit leaves the
// bottom into the slips, and the last metres, too light to tell from the
// block, still count while the block goes on rising.
TEST(RigState, TripOutFromTheBottomToTheSurface) {
    TRigScript s(300);
    s.Drill(3, 0.05, 60).Move(1, 0.1, true);  // picked up within the on-bottom tolerance
    const int left = s.Next() - 1;
    s.Hold(6, false);
    for (int stand = 0; stand < 11; ++stand) {
        s.StringWeight = 3 + 5 * (11 - stand);  // lighter by a stand each time
        Stands(s, 1, true);
    }
    s.StringWeight = 3;
    s.Move(2, 12.5, true);
    s.StringWeight = 1.5;  // lighter than the hook margin
    s.Move(2, 12.55, true);
    const int last = s.Next() - 1;
    s.Hold(5, false);
    TRigRun run = StatesOf(s);
    ASSERT_EQ(run.Trips.size(), 1u);
    const TRigTrip& t = run.Trips[0];
    EXPECT_FALSE(t.In);
    EXPECT_NEAR(t.Start, s.TimeOf(left), 1e-9);
    EXPECT_NEAR(t.StartBit, 300.05, 1e-3);
    EXPECT_NEAR(t.Stop, s.TimeOf(last), 1e-9);
    EXPECT_NEAR(t.StopBit, 0, 1e-3);
    EXPECT_EQ(t.SlipsIntervals, 11);
    EXPECT_EQ(run.States[size_t(last)], TripOut);
    EXPECT_EQ(run.States[size_t(last + 1)], InSlips);
    EXPECT_NEAR(run.StandLength, 25, 1e-3);
}

// Records kept elsewhere (a chart keeps curves, not records) and made one by
// one give what the records in place give.
TEST(RigState, RecordsMadeOneByOneGiveTheSameStates) {
    TConnectionScript c;
    TTestDir dir;
    THole hole(nullptr, c.S.WriteHole(dir));
    TRace* race = hole.Race(0);
    race->MeasuresNeeded();
    const TMeasureList& list = *race->MeasuresList();
    const TRigColumns columns = RigColumnsOf(race->Parser(), race->OldFormat());
    int made = 0;
    TRigRun there = RigStatesOf(*race, Settings());
    TRigRun made1 = RigStates(
        list.size(),
        [&](size_t i, TMeasureRecord& r) {
            ++made;
            r.Time = list[i].Time;
            r.Height = list[i].Height;
            for (int slot :
                 {columns.Hook, columns.Block, columns.Wob, columns.Rpm, columns.Pressure, columns.Flow})
                r.measures[size_t(slot)] = list[i].measures[size_t(slot)];
        },
        columns, Settings());
    EXPECT_EQ(made, int(list.size()));
    EXPECT_EQ(made1.States, there.States);
    EXPECT_EQ(made1.BitDepth.size(), there.BitDepth.size());
    ASSERT_EQ(made1.Connections.size(), 1u);
    EXPECT_EQ(made1.Connections[0].SlipsToSlipsSeconds(), there.Connections[0].SlipsToSlipsSeconds());
}

namespace {

// A run as a station writes it: four stands drilled, each connection 24
// records in the slips and 36 from leaving the bottom to weight on the bit
// again; the bit reamed up and the hole circulated; then ten stands of 25 m
// pulled, the string a tonne lighter each stand. The block stays within
// 2 to 40 m of the floor, as a real one does.
struct TStationRun {
    TRigScript S;
    int TripFirst = 0;  // the first record of the trip out
    std::vector<int> Stands;  // the first record of each stand pulled

    explicit TStationRun(uint32_t interval = 5) : S(1500, 1600000000, interval) {
        S.BlockWeight = 12;
        S.StringWeight = 80;
        S.PlaceBlock(14).Drill(60, 0.2, 60);
        for (int i = 0; i < 4; ++i) {
            S.Move(2, 1, true).Hold(4, true).Hold(14, false).Move(6, 25, false).Hold(4, false);
            S.Hold(3, true).Move(3, -1, true, 30).Drill(2, 0, 0, 30, 8).Drill(125, 0.2, 60);
        }
        S.Move(6, 10, true, 30, 40).Hold(60, true, 30);
        TripFirst = S.Next();
        for (int i = 0; i < 10; ++i) {
            Stands.push_back(S.Next());
            S.StringWeight = 80 - i;
            S.Move(8, 25, true).Hold(4, false).Move(6, -25, false).Hold(2, false);
        }
        S.Hold(20, false);
    }
    double SlipsToSlips() const { return 24.0 * Interval(); }
    double WeightToWeight() const { return 36.0 * Interval(); }
    double Interval() const { return (S.TimeOf(1) - S.TimeOf(0)) * 86400; }
};

TRigRun StatesOfRecords(const std::vector<std::string>& columns, const std::vector<Record>& records,
                        const TRigStateSettings& settings = Settings(0)) {
    TTestDir dir;
    THole hole(nullptr, TRigScript::WriteHole(dir, columns, records));
    EXPECT_EQ(hole.ItemCount(), 1);
    return RigStatesOf(*hole.Race(0), settings);
}

// Noise from one seed, the same on every library: uniform within ±amplitude.
struct TNoise {
    std::mt19937 Engine;
    explicit TNoise(uint32_t seed) : Engine(seed) {}
    float operator()(double amplitude) { return float(amplitude * (2.0 * Engine() / 4294967296.0 - 1)); }
};

constexpr size_t kHook = 0, kBlock = 1;  // value positions in records of kRigColumns

}  // namespace

// A record as the station wrote it, with the bit's true depth at that moment.
struct TStationRecord {
    Record R;
    double Bit;
};

// What real station data does and a script does not: noisy and drifting
// hook loads, a block that changes weight, a block sensor that jumps, gaps,
// records out of order, a clock set back. The states stay those a mud logger
// would tell: every connection with its times, the trip with its metres, no
// travel invented, the bit within the hole and where it truly is.
TEST(RigState, RealStationDataKeepsConnectionsTripsAndTheBit) {
    using TRecords = std::vector<TStationRecord>;
    struct TCase {
        const char* Name;
        uint32_t Interval;
        std::function<void(const TStationRun&, TRecords&)> Change;
        double TripMetres;  // of the trip out (of two trips, the first's)
        double BitError;  // m, the most where the bit is told
        int Trips = 1;
        double BlockWeight = 0;  // set in the settings; 0: found
    };
    const TCase cases[] = {
        {"hook load jittering by ±1 t, 4 t more in one record of twenty", 5,
         [](const TStationRun&, TRecords& r) {
             TNoise noise(29);
             for (size_t i = 0; i < r.size(); ++i) r[i].R.Values[kHook] += noise(1) + (i % 20 == 7 ? 4 : 0);
         },
         250, 0.01},
        {"hook load drifting by 3 t over the run", 5,
         [](const TStationRun&, TRecords& r) {
             for (size_t i = 0; i < r.size(); ++i)
                 r[i].R.Values[kHook] += float(3.0 * double(i) / double(r.size()));
         },
         250, 0.01},
        {"a top drive 6 t heavier from the fourth connection on", 5,
         [](const TStationRun& run, TRecords& r) {
             for (size_t i = size_t(run.TripFirst) - 170; i < r.size(); ++i) r[i].R.Values[kHook] += 6;
         },
         250, 0.01},
        // A tenth of the string's weight and more is told only with the
        // heavier weight set.
        {"a top drive 10 t heavier from the fourth connection on, its weight set", 5,
         [](const TStationRun& run, TRecords& r) {
             for (size_t i = size_t(run.TripFirst) - 170; i < r.size(); ++i) r[i].R.Values[kHook] += 10;
         },
         250, 0.01, 1, 22},
        {"a block 6 t lighter from the fourth connection on", 5,
         [](const TStationRun& run, TRecords& r) {
             for (size_t i = 0; i < size_t(run.TripFirst) - 170; ++i) r[i].R.Values[kHook] += 6;
         },
         250, 0.01},
        // The record of the jump tells no travel: its 3.1 m are lost.
        {"the block reading set to zero near the top of a stand", 5,
         [](const TStationRun& run, TRecords& r) {
             const size_t at = size_t(run.Stands[4] + 6);
             const float offset = r[at].R.Values[kBlock];
             for (size_t i = at; i < r.size(); ++i) r[i].R.Values[kBlock] -= offset;
         },
         246.875, 3.2},
        {"one wild block reading while circulating", 5,
         [](const TStationRun& run, TRecords& r) { r[size_t(run.TripFirst) - 30].R.Values[kBlock] += 200; },
         250, 0.01},
        {"two records swapped and one written twice", 5,
         [](const TStationRun& run, TRecords& r) {
             std::swap(r[size_t(run.Stands[2] + 3)], r[size_t(run.Stands[2] + 4)]);
             r.insert(r.begin() + run.Stands[5] + 9, r[size_t(run.Stands[5] + 9)]);
         },
         250, 0.01},
        // A trip cannot run across a clock set back: it is cut in two there,
        // and the travel of the records passed over (9.4 m) is in neither.
        {"the station's clock set back an hour in the trip", 5,
         [](const TStationRun& run, TRecords& r) {
             for (size_t i = size_t(run.Stands[4]); i < r.size(); ++i) r[i].R.Time -= 3600;
         },
         100, 0.01, 2},
        // Two minutes and a half without records in the trip hide three
        // stands and a half pulled, the block lower after the gap than before
        // it: the bit keeps its depth across the gap, no trip in is told.
        {"records 2 s apart, gaps of minutes in drilling and in the trip", 2,
         [](const TStationRun& run, TRecords& r) {
             r.erase(r.begin() + run.Stands[4] + 8, r.begin() + run.Stands[8] + 3);
             r.erase(r.begin() + 280, r.begin() + 370);  // three minutes of the second stand
         },
         162.5, 87.51},
    };
    // Each case on its own: a failed assertion ends only its case.
    auto check = [](const TCase& c) {
        TStationRun station(c.Interval);
        TRecords changed;
        const std::vector<Record> written = station.S.Records(kRigColumns);
        for (size_t i = 0; i < written.size(); ++i) changed.push_back({written[i], station.S.Bits()[i]});
        c.Change(station, changed);
        std::vector<Record> records;
        for (const TStationRecord& x : changed) records.push_back(x.R);
        TRigRun run = StatesOfRecords(kRigColumns, records, Settings(c.BlockWeight));

        ASSERT_EQ(run.Connections.size(), 4u);
        for (const TRigConnection& k : run.Connections) {
            EXPECT_NEAR(k.SlipsToSlipsSeconds(), station.SlipsToSlips(), 0.01);
            EXPECT_NEAR(k.WeightToWeightSeconds(), station.WeightToWeight(), 0.01);
        }
        ASSERT_EQ(int(run.Trips.size()), c.Trips);
        for (const TRigTrip& t : run.Trips) EXPECT_FALSE(t.In);
        EXPECT_NEAR(run.Trips[0].Metres(), c.TripMetres, 0.01);
        if (c.Trips == 2) {
            EXPECT_NEAR(run.Trips[0].Metres() + run.Trips[1].Metres(), 240.625, 0.01);
        }
        EXPECT_EQ(run.Totals.Seconds[size_t(TripIn)], 0);

        ASSERT_EQ(run.BitDepth.size(), changed.size());
        double worst = 0;
        for (size_t i = 0; i < changed.size(); ++i) {
            const double bit = run.BitDepth[i];
            if (std::isnan(bit)) continue;
            EXPECT_GE(bit, 0);
            EXPECT_LE(bit, changed[i].R.Height + 1e-3);
            worst = std::max(worst, std::fabs(bit - changed[i].Bit));
        }
        EXPECT_LE(worst, c.BitError);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        check(c);
    }
}

// A column in which the station wrote only its "no value" tells what a run
// without that column tells: nothing is guessed from it. A run whose records
// hold only the depth and the hook load tells the slips, and the bit where
// the hole deepens, and no more.
TEST(RigState, AColumnOfNoValueIsAMissingColumn) {
    TStationRun station;
    auto sameBits = [](const std::vector<float>& a, const std::vector<float>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
        return true;
    };
    for (size_t c = 0; c < kRigColumns.size(); ++c) {
        SCOPED_TRACE(kRigColumns[c]);
        std::vector<Record> noValue = station.S.Records(kRigColumns);
        for (Record& r : noValue) r.Values[c] = -32768;
        std::vector<std::string> others = kRigColumns;
        others.erase(others.begin() + ptrdiff_t(c));
        // The block weight set: a hook load of no value is no empty hook.
        const TRigRun told = StatesOfRecords(kRigColumns, noValue, Settings(12));
        const TRigRun without = StatesOfRecords(others, station.S.Records(others), Settings(12));
        EXPECT_EQ(told.States, without.States);
        EXPECT_TRUE(sameBits(told.BitDepth, without.BitDepth));
        EXPECT_EQ(told.Connections.size(), without.Connections.size());
        EXPECT_EQ(told.Trips.size(), without.Trips.size());
    }

    const std::vector<std::string> hookOnly = {"вес_на_крюке"};
    const TRigRun run = StatesOfRecords(hookOnly, station.S.Records(hookOnly));
    const TRigRun all = StatesOfRecords(kRigColumns, station.S.Records(kRigColumns));
    for (size_t i = 0; i < run.States.size(); ++i) {
        EXPECT_TRUE(run.States[i] == Unknown || run.States[i] == InSlips) << i;
        if (!std::isnan(run.BitDepth[i])) {
            EXPECT_NEAR(run.BitDepth[i], station.S.Bits()[i], 1e-3) << i;
        }
    }
    EXPECT_EQ(run.Totals.Seconds[size_t(InSlips)], all.Totals.Seconds[size_t(InSlips)]);
    EXPECT_TRUE(run.Connections.empty());
    EXPECT_TRUE(run.Trips.empty());
}
