// What a time-depth chart shows without a window: the depths a stretch of
// days shows, the composite with two holes or more, and the plan file kept in
// a settings file under a key that any directory path can be.
#include "TimeDepthChart.h"

#include "TestDir.h"

#include <gtest/gtest.h>

namespace {

constexpr TSeconds kDay = 86400;

TTimeDepthHole HoleOf(TSeconds origin, std::vector<std::pair<TSeconds, double>> steps) {
    TTimeDepthHole h;
    h.Origin = origin;
    for (auto [t, d] : steps) h.Curve.push_back({origin + t, d});
    h.Runs.push_back({1, origin + steps.front().first, origin + steps.back().first});
    return h;
}

TEST(TimeDepthChart, DepthsOfAStretchOfDaysAndTheComposite) {
    TTimeDepthChart chart;
    EXPECT_TRUE(chart.Empty());
    chart.Add({HoleOf(5 * kDay, {{0, 100}, {2 * kDay, 300}, {4 * kDay, 500}})});
    EXPECT_FALSE(chart.CompositeShown());  // one hole
    EXPECT_DOUBLE_EQ(chart.Days(), 4);
    double top = 0, bottom = 0;
    chart.DepthRange({1, 3}, top, bottom);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, 300);
    chart.Add({HoleOf(0, {{0, 50}, {kDay, 600}})});
    EXPECT_TRUE(chart.CompositeShown());
    chart.DepthRange({1, 3}, top, bottom);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, 600);  // the second hole, and the composite, reached 600 m on day 1
    ASSERT_EQ(chart.Composite().size(), 2u);
    chart.CompositeWanted = false;
    EXPECT_FALSE(chart.CompositeShown());
    // A stretch nothing shows: a range from 0.
    chart.DepthRange({-10, -5}, top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_GT(bottom, top);
    chart.Plan.Points = {{0, 0}, {9, 2000}};
    EXPECT_DOUBLE_EQ(chart.Days(), 9);
}

TEST(TimeDepthChart, APlanFileIsKeptUnderAnyDirectoryPath) {
    struct Case {
        std::string dir, key;
    } cases[] = {
        {"/data/Кедровое/скв 1368", "/data/Кедровое/скв 1368"},
        {"/data/a=b", "/data/a%3Db"},
        {"/data/100%", "/data/100%25"},
        {";data", "%3Bdata"},
        {"[data]", "%5Bdata]"},
        {" data ", "%20data%20"},
        {"/da\nta\t", "/da%0Ata%09"},
    };
    TTestDir dir;
    std::string settings = dir.Path("Quendel.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(PlanKey(c.dir), c.key);
        RememberPlanFile(c.dir, "/plans/" + c.key + ".csv", settings);
    }
    for (const Case& c : cases)
        EXPECT_EQ(RememberedPlanFile(c.dir, settings), "/plans/" + c.key + ".csv") << c.dir;
    RememberPlanFile(cases[0].dir, "", settings);
    EXPECT_EQ(RememberedPlanFile(cases[0].dir, settings), "");
    EXPECT_EQ(RememberedPlanFile(cases[1].dir, settings), "/plans/" + cases[1].key + ".csv");
    // A file name of two lines cannot be a settings value: not remembered.
    RememberPlanFile(cases[1].dir, "/plans/a\nb.csv", settings);
    EXPECT_EQ(RememberedPlanFile(cases[1].dir, settings), "/plans/" + cases[1].key + ".csv");
}

}  // namespace
