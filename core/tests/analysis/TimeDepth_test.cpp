// The time-depth curve of holes read from real run files: the curve, the runs'
// stretches and the journal against elapsed time, read side by side; the best
// composite of several holes; the plan's CSV.
#include "TimeDepth.h"

#include "GeoObj.h"
#include "Ops.h"
#include "StationFixtures.h"
#include "misc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fixtures;

constexpr uint32_t kT0 = 1709251200;  // 2024-03-01 00:00:00 in station seconds
constexpr TSeconds kHour = 3600, kDay = 86400;
const TSeconds kS0 = ToSeconds(UnixTimeToDateTime(kT0));

std::vector<Column> Columns() { return {{"вес_на_крюке", "Вес на крюке", "т", "Вес", 0, 200}}; }

// Records every `step` seconds from `start` (seconds after kT0), at these depths.
std::vector<Record> RecordsAt(uint32_t start, uint32_t step, const std::vector<float>& depths) {
    std::vector<Record> r;
    for (size_t i = 0; i < depths.size(); ++i)
        r.push_back({kT0 + start + uint32_t(i) * step, depths[i], 2, {50}});
    return r;
}

class TimeDepthTest : public ::testing::Test {
protected:
    TempDir dir;
    // A hole "d/<name>" of the given runs (new format; `old` runs as N.rac + N.tim).
    std::string WriteHole(const std::string& name, const std::vector<std::vector<Record>>& runs,
                          const std::vector<int>& old = {}) {
        dir.WriteText("d/" + name + "/inpgti.ini", "[скважина]\r\nномер=" + name + "\r\nплощадь=Север\r\n");
        dir.Write("d/" + name + "/inpgti.nbl", OldColumnList(Columns()));
        for (size_t i = 0; i < runs.size(); ++i) {
            std::string n = std::to_string(i + 1);
            if (std::find(old.begin(), old.end(), int(i + 1)) != old.end()) {
                dir.WriteText("d/" + name + "/" + n + ".rac", "[настройки_рейса]\r\nномер=" + n + "\r\n");
                dir.Write("d/" + name + "/" + n + ".tim", OldRecords(runs[i]));
            } else {
                dir.Write("d/" + name + "/" + n + ".realtim", NewRunFile({}, Columns(), runs[i]));
            }
        }
        return dir.Path("d/" + name);
    }
    void WriteJournal(const std::string& holeDir, const std::vector<TOperation>& ops) {
        TOperations j;
        for (const auto& op : ops) *j.Add() = op;
        j.SetFileName(PathJoin(holeDir, "opers.bin"));
        j.Save();
    }
    static TDateTime At(TSeconds s) { return FromSeconds(kS0 + s); }
};

TEST_F(TimeDepthTest, AHoleAgainstElapsedTimeFromItsRunsAndJournal) {
    // Run 1 drills 1000 to 1010 m, run 2 (old layout) is a trip that reams
    // above the bottom, run 3 drills on; records a minute apart. The journal
    // starts an hour before the first record, with two operations overlapping.
    std::string hole =
        WriteHole("h",
                  {RecordsAt(0, 60, {1000, 1004, 1010}), RecordsAt(3 * kHour, 60, {900, 950, 1000}),
                   RecordsAt(6 * kHour, 60, {1010, 1012, 1011, 1020})},
                  {2});
    WriteJournal(hole, {TOperation(At(-kHour), At(4 * kHour), 2), TOperation(At(kHour), At(2 * kHour), 5),
                        TOperation(At(6 * kHour), At(7 * kHour), 8)});
    TRoot root(dir.Dir("d"));
    auto* tree = dynamic_cast<THole*>(root.Items(0)->Items(0));
    ASSERT_NE(tree, nullptr);
    std::vector<TTimeDepthHole> read = ReadTimeDepth({TimeDepthSourceOf(*tree)});
    ASSERT_EQ(read.size(), 1u);
    const TTimeDepthHole& h = read[0];
    EXPECT_EQ(h.Caption, tree->Caption());
    EXPECT_NE(h.Area.find("Север"), std::string::npos);  // the area as the tree names it
    EXPECT_EQ(h.Error, "");
    // The tree's runs read nothing.
    for (int i = 0; i < tree->ItemCount(); ++i) EXPECT_EQ(tree->Race(i)->MeasuresList(), nullptr);

    // Elapsed time counts from the journal's first entry, an hour before the records.
    EXPECT_EQ(h.Origin, kS0 - kHour);
    std::vector<std::pair<TSeconds, double>> curve;
    for (const auto& s : h.Curve) curve.push_back({s.Time - kS0, s.Depth});
    EXPECT_EQ(curve,
              (std::vector<std::pair<TSeconds, double>>{
                  {0, 1000}, {60, 1004}, {120, 1010}, {6 * kHour + 60, 1012}, {6 * kHour + 180, 1020}}));
    // The same curve and metres as the hole's own runs give DepthGain.
    TDepthGain gain = TDepthGain::OfHole(*tree);
    ASSERT_EQ(gain.Curve().size(), h.Curve.size());
    for (size_t i = 0; i < h.Curve.size(); ++i) EXPECT_EQ(gain.Curve()[i].Time, h.Curve[i].Time);
    EXPECT_EQ(h.Metres, gain.Metres());
    EXPECT_EQ(h.Metres, 20.0);

    ASSERT_EQ(h.Runs.size(), 3u);
    EXPECT_EQ(h.Runs[1].Number, 2);
    EXPECT_EQ(h.Runs[1].First, kS0 + 3 * kHour);
    EXPECT_EQ(h.Runs[2].Last, kS0 + 6 * kHour + 180);
    EXPECT_EQ(h.Span(), 8 * kHour);  // to the journal's last stop

    struct Probe {
        TSeconds elapsed;
        std::optional<double> depth;
        int run;
        std::optional<int32_t> kind;
    } probes[] = {
        {0, std::nullopt, -1, 2},  // before the first record: no depth yet
        {kHour + 30, 1000, 0, 2},  // the first record
        {kHour + 100, 1004, 0, 2},
        {2 * kHour + 1, 1010, -1, 5},  // between runs the depth holds; the later-starting operation
        {3 * kHour + 1, 1010, -1, 2},  // the earlier one again once the later has ended
        {4 * kHour + 60, 1010, 1, 2},  // reaming above the bottom
        {5 * kHour, 1010, -1, std::nullopt},  // a gap in the journal
        {7 * kHour + 150, 1012, 2, 8},
        {7 * kHour + 200, 1020, -1, 8},  // after the run's last record
        {9 * kHour, 1020, -1, std::nullopt},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.elapsed);
        EXPECT_EQ(h.DepthAt(p.elapsed), p.depth);
        EXPECT_EQ(h.RunAt(p.elapsed), p.run);
        const TKindPiece* op = h.OperationAt(p.elapsed);
        EXPECT_EQ(op ? std::optional<int32_t>(op->Kind) : std::nullopt, p.kind);
    }
}

TEST_F(TimeDepthTest, ACurveKeepsTheDeepestOfEachMinuteAndSideBySideReadingChangesNothing) {
    // Records five seconds apart, each deeper: a step every five seconds.
    std::vector<float> depths;
    for (int i = 0; i < 1000; ++i) depths.push_back(2000 + float(i) * 0.01f);
    std::vector<TTimeDepthSource> sources;
    for (int h = 0; h < 5; ++h) {
        std::vector<std::vector<Record>> runs;
        for (int r = 0; r < 4; ++r) runs.push_back(RecordsAt(uint32_t(r * 2 * kDay + h * 7), 5, depths));
        sources.push_back({WriteHole("h" + std::to_string(h), runs), "h" + std::to_string(h), "Север"});
    }
    std::vector<std::pair<size_t, size_t>> heard;
    std::vector<TTimeDepthHole> one = ReadTimeDepth(sources, 1);
    std::vector<TTimeDepthHole> four = ReadTimeDepth(sources, 4, [&](size_t done, size_t total) {
        heard.push_back({done, total});
        return true;
    });
    ASSERT_EQ(heard.size(), 20u);
    EXPECT_EQ(heard.back(), (std::pair<size_t, size_t>{20, 20}));
    ASSERT_EQ(one.size(), 5u);
    for (size_t h = 0; h < one.size(); ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(one[h].Caption, sources[h].Caption);
        ASSERT_EQ(one[h].Curve.size(), four[h].Curve.size());
        for (size_t i = 0; i < one[h].Curve.size(); ++i) {
            EXPECT_EQ(one[h].Curve[i].Time, four[h].Curve[i].Time);
            EXPECT_EQ(one[h].Curve[i].Depth, four[h].Curve[i].Depth);
        }
        // The first record, then one step a minute, each the minute's deepest.
        const auto& c = one[h].Curve;
        EXPECT_EQ(c.front().Depth, 2000);
        EXPECT_FLOAT_EQ(float(c.back().Depth), depths.back());
        for (size_t i = 2; i < c.size(); ++i) EXPECT_GT(c[i].Time / 60, c[i - 1].Time / 60);
        EXPECT_LE(c.size(), size_t(1000 * 5 / 60 + 3));
        EXPECT_EQ(one[h].Runs.size(), 4u);
        EXPECT_EQ(one[h].Metres, four[h].Metres);
    }
    // Stopped by the progress after the first run: the rest are not read.
    size_t calls = 0;
    std::vector<TTimeDepthHole> stopped =
        ReadTimeDepth(sources, 1, [&](size_t, size_t) { return ++calls < 1; });
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(stopped[0].Runs.size(), 1u);
    EXPECT_TRUE(stopped[4].Runs.empty());
}

TEST_F(TimeDepthTest, AHoleWithoutAJournalHasItRebuiltFromItsRecordsAsTheTreeDoes) {
    std::vector<Record> r = RecordsAt(0, 60, {100, 101, 102, 103});
    r[2].Operation = r[3].Operation = 8;
    std::string hole = WriteHole("h", {r});
    std::vector<TTimeDepthHole> read = ReadTimeDepth({{hole, "h", ""}});
    ASSERT_EQ(read[0].Operations.size(), 2u);
    EXPECT_EQ(read[0].Operations[1].Kind, 8);
    EXPECT_EQ(read[0].Origin, kS0);
    EXPECT_TRUE(FileExists(PathJoin(hole, "opers.bin")));
    // A directory without runs or journal: an empty hole, no error.
    std::vector<TTimeDepthHole> none = ReadTimeDepth({{dir.Path("nowhere"), "x", ""}});
    EXPECT_FALSE(none[0].HasRecords());
    EXPECT_EQ(none[0].Span(), 0);
}

TEST(TimeDepth, BestCompositeIsTheLeastTimeAnyHoleReachedEachDepth) {
    auto holeOf = [](TSeconds origin, std::vector<std::pair<TSeconds, double>> steps) {
        TTimeDepthHole h;
        h.Origin = origin;
        for (auto [t, d] : steps) h.Curve.push_back({origin + t, d});
        return h;
    };
    // A: 100 m at day 1, 200 m at day 5. B (started a year later): 150 m at
    // day 2, 300 m at day 4. C never gets below 120 m.
    TTimeDepthHole a = holeOf(0, {{1 * kDay, 100}, {5 * kDay, 200}});
    TTimeDepthHole b = holeOf(365 * kDay, {{2 * kDay, 150}, {4 * kDay, 300}});
    TTimeDepthHole c = holeOf(7 * kDay, {{0, 50}, {3 * kDay, 120}});
    std::vector<TDepthStep> best = BestComposite({&a, &b, &c});
    std::vector<std::pair<TSeconds, double>> got;
    for (const auto& s : best) got.push_back({s.Time, s.Depth});
    EXPECT_EQ(got, (std::vector<std::pair<TSeconds, double>>{
                       {0, 50}, {1 * kDay, 100}, {2 * kDay, 150}, {4 * kDay, 300}}));
    // t_best(200 m) is day 4: B passed it before A reached it on day 5.
    auto reached = [&](double d) {
        for (const auto& s : best)
            if (s.Depth >= d) return s.Time;
        return TSeconds(-1);
    };
    EXPECT_EQ(reached(200), 4 * kDay);
    EXPECT_EQ(reached(120), 2 * kDay);
    EXPECT_EQ(reached(301), -1);  // no hole got there
    EXPECT_TRUE(BestComposite({}).empty());
}

TEST(TimeDepth, PlanLinesOfEitherSeparator) {
    struct Case {
        const char* text;
        std::vector<std::pair<double, double>> points;
        size_t skipped;
    } cases[] = {
        {"0;0\n1;100\n2,5;350,5\n", {{0, 0}, {1, 100}, {2.5, 350.5}}, 0},
        {"0,0\r\n1.5,120.25\r\n", {{0, 0}, {1.5, 120.25}}, 0},
        {"\xEF\xBB\xBF"
         "сутки;глубина\n 3 ; 400 \n\n\t\n1;100\n",
         {{1, 100}, {3, 400}},
         1},
        // "1,5,100" could be read two ways; a "," decimal needs ";" between.
        {"1,5,100\n1;2;3\n-1;5\n1;-5\nnan;5\ninf;5\n3;\n;3\n1 000;5\n0x1;5\n4;500\n", {{4, 500}}, 10},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPlanCurve plan = ParsePlanCurve(c.text);
        std::vector<std::pair<double, double>> got;
        for (const auto& p : plan.Points) got.push_back({p.Day, p.Depth});
        EXPECT_EQ(got, c.points);
        EXPECT_EQ(plan.Skipped, c.skipped);
    }
}

TEST(TimeDepth, APlanFileThatCannotBeReadIsNamed) {
    TempDir dir;
    try {
        ReadPlanCurve(dir.Path("нет.csv"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("нет.csv"), std::string::npos) << e.what();
    }
    std::string big = dir.Write("big.csv", std::string(kMaxPlanFileBytes + 1, '1'));
    try {
        ReadPlanCurve(big);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("big.csv"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadPlanCurve(dir.Write("p.csv", "1;100\nx\n")).Points.size(), 1u);
}

}  // namespace
