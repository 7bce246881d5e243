// The chart's data of runs and holes: the depth index, gaps, columns of no
// value, notes, several runs, and the rig states of the curves.
#include "PlotData.h"
#include "PlotFixtures.h"
#include "PlotLayout.h"
#include "RigState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plotfx;

class PlotDataTest : public ::testing::Test {
protected:
    THoleFixture fx;
    TRace* Run(int n) { return fx.hole->Race(n); }
};

TEST_F(PlotDataTest, DepthIndexTakesOnlyRecordsThatMadeNewHole) {
    // Drilling to 102 m, a trip out and back in, drilling on to 104 m.
    std::vector<float> depths{100, 101, 102, 102, 80, 50, 20, 50, 80, 102, 103, 104};
    fx.Write({RecordsAt(depths)});
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    const TPlotSeries& byDepth = data.Series(TPlotIndex::Depth);
    ASSERT_EQ(byDepth.Size(), 5u);
    std::vector<float> got;
    for (size_t i = 0; i < byDepth.Size(); ++i) got.push_back(byDepth.Depth(i));
    EXPECT_EQ(got, (std::vector<float>{100, 101, 102, 103, 104}));
    // Each is drawn with the values of the record that made it: hook load is the record number.
    int hook = data.CurveIndex("вес_на_крюке");
    ASSERT_GE(hook, 0);
    EXPECT_EQ(byDepth.Value(size_t(hook), 3), 10.0f);
    // Time takes every record.
    EXPECT_EQ(data.Series(TPlotIndex::Time).Size(), depths.size());
    // The records were given back: the tree's run holds none.
    EXPECT_EQ(Run(0)->MeasuresList(), nullptr);
}

TEST_F(PlotDataTest, TimeGapsBreakCurvesAndRecordsOutOfOrderAreLeftOut) {
    std::vector<Record> r = RecordsAt(std::vector<float>(20, 50));
    for (size_t i = 10; i < r.size(); ++i) r[i].Time += 600;  // ten minutes without records
    Record back = r[4];
    back.Time -= 3;  // earlier than the record before it
    r.insert(r.begin() + 6, back);
    fx.Write({r});
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    const TPlotSeries& byTime = data.Series(TPlotIndex::Time);
    ASSERT_EQ(byTime.Size(), 20u);
    EXPECT_EQ(byTime.Breaks(), (std::vector<uint32_t>{10}));
    EXPECT_TRUE(byTime.BreakBetween(8, 11));
    EXPECT_FALSE(byTime.BreakBetween(10, 15));
    EXPECT_FALSE(byTime.BreakBetween(2, 9));
    for (size_t i = 1; i < byTime.Size(); ++i) EXPECT_GE(byTime.Time(i), byTime.Time(i - 1));
}

TEST_F(PlotDataTest, ColumnsOfNoValueAreMissingAndNotesComeForTheRunSpan) {
    fx.Write({RecordsAt({10, 11, 12, 13})});
    // Notes: one inside the run's span, one an hour after it.
    fx.dir.WriteText("d/h/Примечания.rem", "11 11 " + std::to_string(kT0 + 5) +
                                               " 255 \"Смена долота\" 0 0 9\r\n"
                                               "12 12 " +
                                               std::to_string(kT0 + 3600) + " 255 \"Позже\" 0 0 9\r\n");
    fx.Build();
    TPlotData data = TPlotData::FromRace(Run(0));
    EXPECT_EQ(data.CurveIndex("объем_емкости"), -1);
    EXPECT_GE(data.CurveIndex("сумм_газ"), 0);
    ASSERT_EQ(data.Notes().size(), 1u);
    EXPECT_EQ(data.Notes()[0].Text, "Смена долота");
    EXPECT_EQ(data.Notes()[0].Color, 0xFF0000u);  // the station's red
    // Units and display range from the run's column list.
    const TPlotCurveInfo& gas = data.Curves()[size_t(data.CurveIndex("сумм_газ"))];
    EXPECT_EQ(gas.Units, "%");
    EXPECT_EQ(gas.Max, 10.0f);

    TPlotLayout l = DefaultLayout(data);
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
