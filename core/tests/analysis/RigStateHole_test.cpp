/*
 * Writes a hole of seven small run files and has RigStatesOfHole work through it on three threads,
 * checking that results come back in run order. The same hole and options then serve for a
 * callback that throws and for a cancel set beforehand.
 */
#include "RigStateHole.h"

#include "GeoObj.h"
#include "RigScript.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace fixtures;

namespace {

// A hole of runs 1 to n, run k drilling k metres.
std::string HoleOfRuns(const TTestDir& dir, int n) {
    for (int k = 1; k <= n; ++k) {
        TRigScript s(1000, 1600000000 + uint32_t(k) * 86400);
        // The first record has no interval before it, so 10k + 1 records make 10k steps of 0.1 m:
        // run 3 has 31 records and 3 m.
        s.Drill(10 * k + 1, 0.1, 60);
        std::vector<Column> cols;
        for (const std::string& c : kRigColumns) cols.push_back({c});
        dir.WriteBytes("h/" + std::to_string(k) + ".realtim", NewRunFile({}, cols, s.Records(kRigColumns)));
    }
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=Тест\n");
    return dir.Dir("h");
}

}  // namespace

TEST(RigStateHole, RunsOnWorkersInTheTreesOrder) {
    TTestDir dir;
    const std::string hole = HoleOfRuns(dir, 7);
    TRigHoleOptions o;
    o.Settings.BlockWeight = 10;
    o.Threads = 3;
    std::mutex m;
    std::set<size_t> seen;
    o.WithRecords = [&](size_t index, TRace& race, TRigHoleRun& run) {
        ASSERT_NE(race.MeasuresList(), nullptr);
        EXPECT_EQ(race.MeasuresList()->size(), size_t(run.Rig.Records));
        // Workers may call this at the same time, and std::set does not allow concurrent inserts.
        std::lock_guard lock(m);
        seen.insert(index);
    };
    auto runs = RigStatesOfHole(hole, o);
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(seen.size(), 7u);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(runs[size_t(k - 1)].Number, k);
        EXPECT_NEAR(runs[size_t(k - 1)].Rig.Totals.Metres, k, 1e-3);
    }

    // A failure on a worker reaches the caller; a cancel begins no run.
    o.WithRecords = [](size_t index, TRace&, TRigHoleRun&) {
        if (index == 4) throw Exception("unreadable");
    };
    EXPECT_THROW(RigStatesOfHole(hole, o), Exception);
    std::atomic<bool> cancel{true};
    // The flag is already true when the call starts, so each returned run must show zero records.
    o.Cancel = &cancel;
    o.WithRecords = nullptr;
    for (const TRigHoleRun& r : RigStatesOfHole(hole, o)) EXPECT_EQ(r.Rig.Records, 0);
}
