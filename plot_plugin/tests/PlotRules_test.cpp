// The chart's rules without a window: envelopes, the depth index, gaps, the
// rig states, layouts and templates, pages.
#include "PlotData.h"
#include "PlotFixtures.h"
#include "PlotLayout.h"
#include "PlotPages.h"
#include "RigState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace plotfx;

// ---------------------------------------------------------------- envelopes

TEST(Envelope, OneRecordSpikeIsInEveryEnvelopeThatCoversIt) {
    // Spikes at a block's edges and inside, at the ends of the data, and in a
    // length that is no power of two.
    struct Case {
        size_t size, spike;
    } cases[] = {{1000, 0},  {1000, 7},  {1000, 8},   {1000, 15},  {1000, 16},   {1000, 31},
                 {1000, 32}, {1000, 63}, {1000, 511}, {1000, 999}, {4096, 2048}, {77, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", spike at " << c.spike);
        std::vector<float> v(c.size, 1.0f);
        v[c.spike] = 500.0f;
        v[(c.spike + 1) % c.size] = -3.0f;  // a one-record dip beside it
        TEnvelopePyramid p(v);
        // Every zoom: rows of 1, 2, 4, ... records, and rows not aligned to blocks.
        for (size_t row = 1; row <= 2 * c.size; row *= 2)
            for (size_t offset : {size_t(0), row / 3}) {
                for (size_t first = offset; first < c.size; first += row) {
                    size_t last = std::min(c.size, first + row);
                    TMinMax m = p.Query(v.data(), first, last);
                    bool hasSpike = c.spike >= first && c.spike < last;
                    ASSERT_EQ(m.Max == 500.0f, hasSpike)
                        << "row " << row << " [" << first << ", " << last << ")";
                }
                TMinMax head = p.Query(v.data(), 0, std::min(offset, c.size));
                EXPECT_EQ(head.Max == 500.0f, c.spike < offset);
            }
    }
}

TEST(Envelope, AgreesWithAScanAndLeavesMissingSamplesOut) {
    std::mt19937 rng(7);
    std::vector<float> v(3001);
    for (auto& x : v) x = float(rng() % 1000) - 500;
    for (size_t i = 100; i < 300; ++i) v[i] = NAN;
    // Built at once, and as a reader builds it: room for more samples than
    // come, steps of uneven length, each taking its samples from the middle
    // column of rows of three, a reader's own marker (-32768) for some
    // missing samples, which the steps turn into NaN.
    std::vector<float> rows(3 * v.size(), 7.0f);
    for (size_t i = 0; i < v.size(); ++i) rows[3 * i + 1] = i % 37 == 0 ? -32768.0f : v[i];
    for (size_t i = 0; i < v.size(); i += 37) v[i] = NAN;
    TEnvelopePyramid whole(v), steps;
    steps.Reserve(10000);
    std::vector<float> marked(v.size());
    size_t done = 0;
    for (size_t count : {5, 16, 17, 100, 1024, 2999, 3001}) {
        steps.Append(marked.data(), done, count - done, rows.data() + 3 * done + 1, 3, -32768.0f);
        done = count;
    }
    steps.Finish(marked.data(), marked.size());
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(std::isnan(marked[i]), std::isnan(v[i])) << i;
        if (!std::isnan(v[i])) {
            ASSERT_EQ(marked[i], v[i]) << i;
        }
    }
    for (const TEnvelopePyramid* p : {&whole, &steps}) {
        SCOPED_TRACE(p == &whole ? "at once" : "in steps");
        for (int k = 0; k < 2000; ++k) {
            size_t a = rng() % v.size(), b = rng() % (v.size() + 1);
            if (a > b) std::swap(a, b);
            TMinMax want;
            for (size_t i = a; i < b; ++i) want.Add(v[i]);
            TMinMax got = p->Query(v.data(), a, b);
            ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
            ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
        }
        EXPECT_TRUE(p->Query(v.data(), 120, 280).Empty());
        // Each level halves the one below, up to one block of every sample.
        for (int l = 1; l < p->LevelCount(); ++l) EXPECT_EQ(p->BlockCount(l), (p->BlockCount(l - 1) + 1) / 2);
        EXPECT_EQ(p->BlockCount(p->LevelCount() - 1), 1u);
        TMinMax all;
        for (float x : v) all.Add(x);
        EXPECT_EQ(p->All().Min, all.Min);
        EXPECT_EQ(p->All().Max, all.Max);
    }
    // Nothing but missing samples has no extremes.
    std::vector<float> none(40, NAN);
    EXPECT_TRUE(TEnvelopePyramid(none).All().Empty());
}

// ---------------------------------------------------------------- data

class PlotDataTest : public ::testing::Test {
protected:
    THoleFixture fx;
    // Usable only after fx.Build(), because fx.hole is null until then. n counts from 0, while the
    // fixture numbers its files from 1.
    TRace* Run(int n) { return fx.hole->Race(n); }
};

TEST_F(PlotDataTest, DepthIndexTakesOnlyRecordsThatMadeNewHole) {
    // Drilling to 102 m, a trip out and back in, drilling on to 104 m.
    std::vector<float> depths{100, 101, 102, 102, 80, 50, 20, 50, 80, 102, 103, 104};
    fx.Write({RecordsAt(depths)});
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    const TPlotSeries& byDepth = data.Series(TPlotIndex::Depth);
    // The depths kept are those greater than any before them: 100, 101 and 102 at first, then 103
    // and 104. The second 102 and the whole trip from 80 m back to 102 m add no hole.
    ASSERT_EQ(byDepth.Size(), 5u);
    std::vector<float> got;
    for (size_t i = 0; i < byDepth.Size(); ++i) got.push_back(byDepth.Depth(i));
    EXPECT_EQ(got, (std::vector<float>{100, 101, 102, 103, 104}));
    // Each is drawn with the values of the record that made it: hook load is the record number.
    int hook = data.CurveIndex("вес_на_крюке");
    // A missing column gives -1, which the cast to size_t below would turn into a huge index, so
    // the test has to stop here.
    ASSERT_GE(hook, 0);
    // Position 3 of the depth series is 103 m, which is record 10 of the run.
    EXPECT_EQ(byDepth.Value(size_t(hook), 3), 10.0f);
    // Time takes every record.
    EXPECT_EQ(data.Series(TPlotIndex::Time).Size(), depths.size());
    // The records were given back: the tree's run holds none.
    EXPECT_EQ(Run(0)->MeasuresList(), nullptr);
}

TEST_F(PlotDataTest, TimeGapsBreakCurvesAndRecordsOutOfOrderAreLeftOut) {
    std::vector<Record> r = RecordsAt(std::vector<float>(20, 50));
    // Records are 5 s apart, so the step from record 9 to record 10 becomes 605 s.
    for (size_t i = 10; i < r.size(); ++i) r[i].Time += 600;  // ten minutes without records
    Record back = r[4];
    back.Time -= 3;  // earlier than the record before it
    // Record 4 stands at 20 s, so its copy is at 17 s; it goes in after record 5, at 25 s. The
    // file then holds 21 records, of which 20 are kept. The gap was made before this insertion, so
    // it still lies between the original records 9 and 10.
    r.insert(r.begin() + 6, back);
    fx.Write({r});
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    const TPlotSeries& byTime = data.Series(TPlotIndex::Time);
    ASSERT_EQ(byTime.Size(), 20u);
    // A break is the index of the first record after the gap. Here it is 10 again, because the
    // record out of order no longer takes a place in the series.
    EXPECT_EQ(byTime.Breaks(), (std::vector<uint32_t>{10}));
    EXPECT_TRUE(byTime.BreakBetween(8, 11));
    // A range that starts at the break has nothing on the far side of the gap to be joined to, so
    // it counts as unbroken.
    EXPECT_FALSE(byTime.BreakBetween(10, 15));
    EXPECT_FALSE(byTime.BreakBetween(2, 9));
    for (size_t i = 1; i < byTime.Size(); ++i) EXPECT_GE(byTime.Time(i), byTime.Time(i - 1));
}

TEST_F(PlotDataTest, ColumnsOfNoValueAreMissingAndNotesComeForTheRunSpan) {
    // Four records 5 s apart span 15 s, so the note at 5 s falls inside the run and the one at
    // 3600 s far outside.
    fx.Write({RecordsAt({10, 11, 12, 13})});
    // Notes: one inside the run's span, one an hour after it.
    fx.dir.WriteText("d/h/Примечания.rem", "11 11 " + std::to_string(kT0 + 5) +
                                               " 255 \"Смена долота\" 0 0 9\r\n"
                                               "12 12 " +
                                               std::to_string(kT0 + 3600) + " 255 \"Позже\" 0 0 9\r\n");
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    // RecordsAt writes -32768 for the pit volume in each record, so the column has nothing to draw
    // and gets no curve.
    EXPECT_EQ(data.CurveIndex("объем_емкости"), -1);
    EXPECT_GE(data.CurveIndex("сумм_газ"), 0);
    ASSERT_EQ(data.Notes().size(), 1u);
    EXPECT_EQ(data.Notes()[0].Text, "Смена долота");
    // The notes file gives 255, with red in the lowest byte; the chart keeps colours as 0xRRGGBB.
    EXPECT_EQ(data.Notes()[0].Color, 0xFF0000u);  // the station's red
    // Units and display range from the run's column list.
    const TPlotCurveInfo& gas = data.Curves()[size_t(data.CurveIndex("сумм_газ"))];
    EXPECT_EQ(gas.Units, "%");
    EXPECT_EQ(gas.Max, 10.0f);

    TPlotLayout l = DefaultLayout(data);
    // The pit volume is in the run's column list but has no values, so the default layout leaves
    // it out as well.
    EXPECT_EQ(l.CurveNames(),
              (std::vector<std::string>{kDepthCurve, "вес_на_крюке", "нагрузка", "сумм_газ"}));
    EXPECT_EQ(l.Tracks[1].Curves[0].Max, 200);  // the station's range
}

// Only wanted curves are copied, and those the rig states are told from.
TEST_F(PlotDataTest, HoleRunsFollowOneAnotherAndOnlyWantedCurvesAreCopied) {
    fx.Write({RecordsAt({10, 11, 12}), RecordsAt({12, 13, 14}, kT0 + 3600)});
    fx.Build();
    TPlotData data = TPlotData::FromHole(fx.hole, {"сумм_газ"});
    EXPECT_EQ(data.Series(TPlotIndex::Time).Size(), 6u);
    EXPECT_EQ(data.Series(TPlotIndex::Depth).Size(), 5u);  // 12 m once
    std::vector<std::string> names;
    for (const auto& c : data.Curves()) names.push_back(c.VarName);
    EXPECT_EQ(names, (std::vector<std::string>{"вес_на_крюке", "нагрузка", "сумм_газ"}));
    EXPECT_GE(data.Available().size(), 4u);
    EXPECT_EQ(data.Sources().size(), 2u);
    EXPECT_EQ(data.Series(TPlotIndex::Time).Breaks(), (std::vector<uint32_t>{3}));
}

// The chart reads the run file itself, in one pass: it must take the records
// the run model keeps, with their values, in either layout.
TEST_F(PlotDataTest, ReadsTheRecordsAndValuesTheRunModelKeeps) {
    // More records than one buffer of the reader holds and no multiple of an
    // envelope block; "no value" here and there, one record back in time.
    std::vector<Record> records;
    for (uint32_t i = 0; i < 2500; ++i) {
        float hook = i % 7 == 3 ? -32768.0f : float(i % 200);
        float gas = i % 1000 == 999 ? -32768.0f : float(i % 13) * 0.25f;
        records.push_back({kT0 + 5 * i - (i == 1200 ? 20 : 0), float(i) * 0.1f, 2, {hook, 10, gas, -32768}});
    }
    std::string newRun = NewRunFile({}, PlotColumns(), records);
    // A record whose count byte disagrees with its length, which the run model
    // rejects, and a record cut off by the end of the file.
    newRun += Block(btMeasure, NewRecord({kT0 + 20000, 300, 2, {1, 2, 3, 4}}, 3));
    std::string cut = Block(btMeasure, NewRecord({kT0 + 20005, 301, 2, {1, 2, 3, 4}}));
    newRun += cut.substr(0, cut.size() - 3);
    fx.Write({});
    fx.dir.Write("d/h/1.realtim", newRun);
    // The same records in the old layout: "inpgti.nbl", "2.rac", "2.tim"
    // ending in part of a record.
    fx.dir.Write("d/h/inpgti.nbl", OldColumnList(PlotColumns()));
    fx.dir.WriteText("d/h/2.rac", "[настройки_рейса]\r\nномер=2\r\n");
    fx.dir.Write("d/h/2.tim", OldRecords(records) + std::string(40, '\1'));
    fx.Build();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "new layout" : "old layout");
        TRace* race = Run(run);
        ASSERT_EQ(race->OldFormat(), run == 1);
        TPlotData data = TPlotData::FromRace(race);
        EXPECT_EQ(race->MeasuresList(), nullptr);  // the tree's run loaded nothing
        const TPlotSeries& s = data.Series(TPlotIndex::Time);
        size_t i = 0;
        double last = -1;
        for (int k = 0; k < race->GetMeasuresCount(); ++k) {
            const TMeasureRecord& rec = race->GetMeasure(k);
            if (rec.Time < last) continue;  // out of time order: not drawn
            last = rec.Time;
            ASSERT_LT(i, s.Size());
            ASSERT_EQ(s.Time(i), rec.Time) << k;
            ASSERT_EQ(s.Depth(i), rec.Height) << k;
            for (size_t c = 0; c < data.Curves().size(); ++c) {
                const std::string& name = data.Curves()[c].VarName;
                float want = name == kDepthCurve ? rec.Height
                                                 : rec.measures[size_t(race->Parser().IndexOfParam(name))];
                if (want == -32768.0f)
                    ASSERT_TRUE(std::isnan(s.Value(c, i))) << name << " " << k;
                else
                    ASSERT_EQ(s.Value(c, i), want) << name << " " << k;
            }
            ++i;
        }
        EXPECT_EQ(i, s.Size());
        EXPECT_EQ(s.Size(), records.size() - 1);
        // Each curve's envelopes agree with its samples.
        for (size_t c = 0; c < data.Curves().size(); ++c) {
            TMinMax want;
            for (size_t j = 0; j < s.Size(); ++j) want.Add(s.Value(c, j));
            TMinMax got = s.Extremes(c, 0, s.Size());
            EXPECT_EQ(got.Min, want.Min) << data.Curves()[c].VarName;
            EXPECT_EQ(got.Max, want.Max) << data.Curves()[c].VarName;
        }
        EXPECT_EQ(data.CurveIndex("объем_емкости"), -1);  // "no value" throughout
    }
}

// A station may write a second column list further on: a column it adds has
// no value before it, instead of the run model's 0. A record shorter than the
// list reads 0 past its end, as the run model does.
TEST_F(PlotDataTest, AColumnListFurtherOnAddsItsCurveFromThere) {
    std::vector<Column> first{PlotColumns()[0]}, later{PlotColumns()[0], PlotColumns()[2]};
    std::string run = Block(btColumns, NewColumnList(first));
    for (uint32_t i = 0; i < 40; ++i)
        run += Block(btMeasure, NewRecord({kT0 + 5 * i, float(i), 2, {float(i)}}));
    run += Block(btColumns, NewColumnList(later));
    for (uint32_t i = 40; i < 60; ++i)
        run += Block(btMeasure, NewRecord({kT0 + 5 * i, float(i), 2, {float(i), 0.5f}}));
    run += Block(btMeasure, NewRecord({kT0 + 5 * 60, 60, 2, {60}}));
    fx.Write({});
    fx.dir.Write("d/h/1.realtim", run);
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    const TPlotSeries& s = data.Series(TPlotIndex::Time);
    ASSERT_EQ(s.Size(), 61u);
    int gas = data.CurveIndex("сумм_газ"), hook = data.CurveIndex("вес_на_крюке");
    ASSERT_GE(gas, 0);
    ASSERT_GE(hook, 0);
    EXPECT_EQ(data.Curves()[size_t(gas)].Units, "%");
    for (size_t i = 0; i < s.Size(); ++i) {
        EXPECT_EQ(s.Value(size_t(hook), i), float(i)) << i;
        if (i < 40)
            EXPECT_TRUE(std::isnan(s.Value(size_t(gas), i))) << i;
        else
            EXPECT_EQ(s.Value(size_t(gas), i), i == 60 ? 0.0f : 0.5f) << i;
    }
    EXPECT_EQ(Run(0)->GetMeasure(60).measures[size_t(Run(0)->Parser().IndexOfParam("сумм_газ"))], 0.0f);
}

TEST_F(PlotDataTest, RunWithoutRecordsIsEmpty) {
    // One run file with its column list but no records, which is not the same as a hole without
    // runs.
    fx.Write({{}});
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    EXPECT_TRUE(data.Empty());
    EXPECT_TRUE(DefaultLayout(data).Tracks.empty());
}

// ---------------------------------------------------------------- rig states

TEST_F(PlotDataTest, RigStatesOfTheCurvesAreThoseOfEachRunsRecords) {
    auto without = [](const std::string& name) {
        std::vector<std::string> c = kRigColumns;
        std::erase(c, name);
        return c;
    };
    struct TCase {
        const char* Name;
        std::vector<std::string> Columns;
        size_t Runs;
        bool Told;
    };
    const TCase cases[] = {
        {"a run", kRigColumns, 1, true},
        {"a hole of two runs, told run by run", kRigColumns, 2, true},
        {"no weight on bit", without("нагрузка"), 1, true},
        {"no block position: none", without("тальблок"), 1, false},
    };
    TRigStateSettings settings;
    settings.BlockWeight = 10;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THoleFixture hole;
        std::vector<TRigScript> runs;
        for (size_t r = 0; r < c.Runs; ++r) runs.push_back(RigStretch(kT0 + uint32_t(r) * 3600));
        hole.WriteRig(runs, c.Columns);
        hole.Build();
        // A template that wants none of the columns the states need.
        const std::vector<std::string> wanted{kDepthCurve};
        TPlotData data = c.Runs == 1 ? TPlotData::FromRace(hole.hole->Race(0), wanted)
                                     : TPlotData::FromHole(hole.hole, wanted);
        EXPECT_TRUE(data.States().empty());
        EXPECT_LT(data.CurveIndex(kBitDepthCurve), 0);
        data.TellRigStates(settings);
        const int bit = data.CurveIndex(kBitDepthCurve);
        if (!c.Told) {
            EXPECT_TRUE(data.States().empty());
            EXPECT_TRUE(data.Marks().empty());
            EXPECT_LT(bit, 0);
            continue;
        }
        ASSERT_GE(bit, 0);
        const auto& states = data.States();
        for (size_t i = 1; i < states.size(); ++i) ASSERT_LE(states[i - 1].Stop, states[i].Start) << i;
        // Record by record, what the run's own records tell.
        const TPlotSeries& byTime = data.Series(TPlotIndex::Time);
        size_t sample = 0, connections = 0, trips = 0;
        for (size_t r = 0; r < c.Runs; ++r) {
            TRigRun run = RigStatesOf(*hole.hole->Race(int(r)), settings);
            for (size_t i = 0; i < run.States.size(); ++i, ++sample) {
                ASSERT_LT(sample, byTime.Size());
                EXPECT_EQ(data.StateAt(byTime.Time(sample)), int(run.States[i])) << r << ":" << i;
                const float got = byTime.Value(size_t(bit), sample);
                if (std::isnan(run.BitDepth[i]))
                    EXPECT_TRUE(std::isnan(got)) << r << ":" << i;
                else
                    EXPECT_FLOAT_EQ(got, float(run.BitDepth[i])) << r << ":" << i;
            }
            connections += run.Connections.size();
            trips += run.Trips.size();
        }
        EXPECT_EQ(sample, byTime.Size());
        ASSERT_EQ(connections, c.Runs);
        ASSERT_EQ(trips, c.Runs);
        size_t marked = 0;
        for (const TPlotMark& m : data.Marks()) {
            EXPECT_LT(m.Start, m.Stop);
            marked += m.Kind == TPlotMark::Connection ? 1 : m.Kind == TPlotMark::TripOut ? 100 : 10000;
        }
        EXPECT_EQ(marked, 101 * c.Runs);
        // The default layout draws the hole's depth and the bit's on one
        // scale, from the surface.
        int depthCurves = 0;
        for (const auto& t : DefaultLayout(data).Tracks)
            for (const auto& curve : t.Curves)
                if (curve.VarName == kDepthCurve || curve.VarName == kBitDepthCurve) {
                    ++depthCurves;
                    EXPECT_EQ(curve.Min, 0);
                    EXPECT_EQ(curve.Max, 1600);
                }
        EXPECT_EQ(depthCurves, 2);
        // Against depth the bit is on bottom wherever new hole is made.
        const TPlotSeries& byDepth = data.Series(TPlotIndex::Depth);
        ASSERT_GT(byDepth.Size(), 0u);
        for (size_t i = 1; i < byDepth.Size(); ++i)
            EXPECT_NEAR(byDepth.Value(size_t(bit), i), byDepth.Depth(i), 0.01) << i;
    }
}

// ---------------------------------------------------------------- layouts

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
    EXPECT_EQ(c.Position(0), 0);
    EXPECT_EQ(c.Position(-5), 0);
    // Position is the share of the scale in decades: 1 lies two decades above 0.01, and the whole
    // scale to 100 has four, hence 0.5. Zero and negative values have no logarithm, so they are
    // put at the lower edge.
    EXPECT_NEAR(c.Position(1), 0.5, 1e-12);
    EXPECT_NEAR(c.Position(100), 1, 1e-12);
}

// Points XDG_CONFIG_HOME at a temporary directory for each test, so that saving and listing
// templates neither touches nor sees those of the user running the tests.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset variable and an empty one both end up as an empty string here, and TearDown
        // unsets the variable in either case.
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
    // These values are set apart from the defaults so that a field lost in saving or loading shows
    // up when the layouts are compared.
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
    // Of the 18 curves in the template only those with values in this run remain: depth and three
    // columns. The pit volume goes too, being "no value" throughout.
    EXPECT_EQ(applied.CurveNames(),
              (std::vector<std::string>{kDepthCurve, "вес_на_крюке", "нагрузка", "сумм_газ"}));
    // The hook load is still the first curve of the second track, so the colour set above must
    // have stayed with it.
    EXPECT_EQ(applied.Tracks[1].Curves[0].Color, 0x123456u);
}

TEST_F(TemplateTest, ATemplateThatDoesNotParseNamesItsFileAndGivesTheDefault) {
    // An empty "says" is found in whatever message comes, so that row checks only the file name
    // and the fallback. The span from -1e308 to 1e308 is 2e308, above the largest double of about
    // 1.8e308, although each end alone is finite.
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
        std::string file = dir.WriteBytes("bad.json", c.text);
        // Declared anew for each row, so that the message of the row before cannot satisfy the
        // checks.
        std::string error;
        TPlotLayout l = LoadTemplateOr(file, data, error);
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(l, DefaultLayout(data));
    }
    std::string error;
    // A plain name, not a path: with no such template, the message must repeat the name asked for.
    LoadTemplateOr("нет такого", data, error);
    EXPECT_NE(error.find("нет такого"), std::string::npos);
}

// ---------------------------------------------------------------- pages

TEST(PlotPages, ScalesAndPageRanges) {
    struct Case {
        const char* text;
        bool ok;
        TPageScale::TKind kind;
        double value;
    } cases[] = {{"6h", true, TPageScale::HoursPerPage, 6},
                 {"1.5h", true, TPageScale::HoursPerPage, 1.5},
                 {"1:500", true, TPageScale::DepthRatio, 500},
                 {"", true, TPageScale::Fit, 0},
                 {"0h", false, {}, 0},
                 {"1:", false, {}, 0},
                 {"6 h", false, {}, 0},
                 {"abc", false, {}, 0},
                 {"1:-5", false, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = TPageScale::Parse(c.text);
        ASSERT_EQ(s.has_value(), c.ok);
        // A refused text has no value to look into, and the kind and value in its row are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(s->Kind, c.kind);
        EXPECT_EQ(s->Value, c.value);
    }
    EXPECT_FALSE(TPageScale::Parse("6h")->Fits(TPlotIndex::Depth));
    EXPECT_FALSE(TPageScale::Parse("1:200")->Fits(TPlotIndex::Time));
    // 1:500 on 200 mm: 100 m a page; 250 m take three pages.
    EXPECT_DOUBLE_EQ(UnitsPerPage(*TPageScale::Parse("1:500"), 200, 0, 250), 100);
    // 250 m at 100 m a page is two full pages and a half-filled third.
    EXPECT_EQ(PageRanges(1000, 1250, 100).size(), 3u);
    // A range that divides evenly must not get an empty fifth page from rounding.
    EXPECT_EQ(PageRanges(0, 1, 0.25).size(), 4u);  // exactly four pages
    // A range of no length, as from a single record, still gets one page.
    EXPECT_EQ(PageRanges(5, 5, 1).size(), 1u);
    // Time is counted in days, so 6 h is 6 / 24 = 0.25. The page length of 200 mm does not enter
    // into an hours scale.
    EXPECT_DOUBLE_EQ(UnitsPerPage(*TPageScale::Parse("6h"), 200, 0, 1), 0.25);
}

TEST(PlotPages, DateTimesOfTheCommandLine) {
    EXPECT_EQ(ParseIsoDateTime("2021-03-01 06:30"), EncodeDateTime(2021, 3, 1, 6, 30));
    EXPECT_EQ(ParseIsoDateTime("2021-03-01 06:30:15"), EncodeDateTime(2021, 3, 1, 6, 30, 15));
    // In order: a date without a time, a month 13, a character after a complete time, and no date
    // at all.
    for (const char* bad : {"2021-03-01", "2021-13-01 00:00", "2021-03-01 06:30x", "x"})
        EXPECT_FALSE(ParseIsoDateTime(bad).has_value()) << bad;
}
