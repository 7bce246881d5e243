// Layouts and templates: the default layout, logarithmic scales, templates
// saved, loaded and broken.
#include "PlotLayout.h"
#include "PlotFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plotfx;

// Checks layouts by comparing them as whole values: a template written by SaveTemplate must read
// back equal, and a file that fails to load must yield DefaultLayout of the run at hand together
// with an error text. The template tests redirect XDG_CONFIG_HOME into a temporary directory
// before saving or looking up by name, and build a three-record run through THoleFixture to apply
// templates to.
TEST(PlotLayout, DefaultLayoutHasNineteenCurvesOfAFullRun) {
    TPlotLayout l = FullDefaultLayout();
    EXPECT_EQ(l.CurveCount(), 19u);
    for (const auto& t : l.Tracks) EXPECT_LE(t.Curves.size(), kMaxCurvesPerTrack);
}

TEST(PlotLayout, LogarithmicScaleDrawsValuesAtOrBelowZeroAtTheEdge) {
    TCurveSpec c;
    c.Min = 0.01;
    c.Max = 100;
    c.Log = true;
    // Zero and negative values have no logarithm, so they are pinned to exactly 0, the Min edge.
    EXPECT_EQ(c.Position(0), 0);
    EXPECT_EQ(c.Position(-5), 0);
    // In decades the scale runs from -2 to 2, and 1 lies at 0: (0 + 2) / 4 = 0.5.
    EXPECT_NEAR(c.Position(1), 0.5, 1e-12);
    EXPECT_NEAR(c.Position(100), 1, 1e-12);
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
        // unset variable is kept as "", which TearDown turns back into unset.
        old = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    }
    void TearDown() override {
        if (old.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    }
    TempDir dir;
    std::string old;
};

TEST_F(TemplateTest, SurvivesSaveAndLoadAndAppliesToARunLackingSomeColumns) {
    TPlotLayout l = FullDefaultLayout();
    l.Name = "Бурение";
    // Values set by hand, so that a save or load that drops a field shows up in the comparison
    // with `back`.
    l.Tracks[1].Curves[0].Color = 0x123456;
    l.Tracks[1].Curves[0].Style = TLineStyle::Dot;
    l.Tracks[1].Width = 2.5;
    std::string file = SaveTemplate(l);
    EXPECT_EQ(file, dir.Path("config/quendel/plots/Бурение.json"));
    EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Бурение"}));
    TPlotLayout back = LoadTemplate("Бурение");
    EXPECT_EQ(back, l);

    plotfx::THoleFixture fx;
    fx.Write({RecordsAt({1, 2, 3})});
    fx.Build();
    TPlotData data = TPlotData::FromRace(fx.hole->Race(0));
    std::string error;
    TPlotLayout applied = LoadTemplateOr("Бурение", data, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(applied.Name, "Бурение");
    // RecordsAt fills the pit volume with "no value" only, so that curve drops out along with the
    // columns the run never had.
    EXPECT_EQ(applied.CurveNames(),
              (std::vector<std::string>{kDepthCurve, "вес_на_крюке", "нагрузка", "сумм_газ"}));
    EXPECT_EQ(applied.Tracks[1].Curves[0].Color, 0x123456u);
}

TEST_F(TemplateTest, ATemplateThatDoesNotParseNamesItsFileAndGivesTheDefault) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "не JSON"},
        {"{\"tracks\": 3}", "нет списка \"tracks\""},
        {"{\"tracks\": [{\"curves\": []}]}", "от 1 до 4 кривых"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"color\": \"red\"}]}]}", "#rrggbb"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"min\": 0, \"log\": true}]}]}",
         "логарифмической"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": 5}]}]}", "varName"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"min\": \"a\"}]}]}", ""},
        // A span a double cannot hold.
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"min\": -1e308, \"max\": 1e308}]}]}",
         "не конечна"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"width\": 1e39}]}]}", "\"width\" не от 0 до 20"},
        {"{\"tracks\": [{\"curves\": [{\"varName\": \"x\", \"width\": 0}]}]}", "\"width\" не от 0 до 20"},
    };
    plotfx::THoleFixture fx;
    fx.Write({RecordsAt({1, 2, 3})});
    fx.Build();
    TPlotData data = TPlotData::FromRace(fx.hole->Race(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file and passes its path; the last check below passes a
        // bare name instead.
        std::string file = dir.WriteBytes("bad.json", c.text);
        std::string error;
        TPlotLayout l = LoadTemplateOr(file, data, error);
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A template that fails partway must leave nothing of itself in the result.
        EXPECT_EQ(l, DefaultLayout(data));
    }
    std::string error;
    LoadTemplateOr("нет такого", data, error);
    EXPECT_NE(error.find("нет такого"), std::string::npos);
}

// ---------------------------------------------------------------- pages
