#include "GeoObj.h"

#include "GoldenFiles.h"
#include "StationFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace fixtures;

namespace {

constexpr uint32_t T0 = 1600000000;
constexpr double kSecond = 1.0 / 86400;

// A hole directory "h/" with the given extra "inpgti.ini" lines.
std::unique_ptr<THole> MakeHole(const TTestDir& dir, const std::string& extraIni = {}) {
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=Тест\n" + extraIni);
    return std::make_unique<THole>(nullptr, dir.Dir("h"));
}

TRace* OnlyRace(THole& hole) {
    EXPECT_EQ(hole.GetItemCount(), 1);
    return hole.GetItemCount() ? hole.Race(0) : nullptr;
}

// Columns: inlet pressure, block position, hook load, d-exponent.
std::vector<Column> Columns() {
    return {{"давление_на_входе"}, {"тальблок"}, {"вес_на_крюке"}, {"d_экспонента"}};
}

enum { kPressure = 4, kBlock = 19, kWeight = 0, kDExp = 26 };

// A new-format run "1.realtim" in hole h/ holding these records.
TRace* NewRun(const TTestDir& dir, std::unique_ptr<THole>& hole, const std::vector<Record>& recs,
              const std::string& extraIni = "нулевое_давление=1.5\n") {
    dir.WriteBytes("h/1.realtim", NewRunFile({}, Columns(), recs));
    hole = MakeHole(dir, extraIni);
    return OnlyRace(*hole);
}

}  // namespace

TEST(RaceParams, NewFormatHeaderAndDefaults) {
    TTestDir dir;
    dir.WriteBytes(
        "h/5.realtim",
        NewRunFile({{"долото", "Б-1"}, {"плотность", "1.2"}, {"код_износа_долота", "И2"}}, Columns(), {}));
    auto hole = MakeHole(dir);
    TRace* race = OnlyRace(*hole);
    EXPECT_EQ(race->ParamLines().size(), 0u);  // nothing is read before first use
    EXPECT_EQ(race->GetParam("ДОЛОТО"), "Б-1");
    EXPECT_EQ(race->ParamLines()[0], "долото=\"Б-1\"");
    EXPECT_EQ(race->GetParam("средняя_плотность"), "1.2");
    EXPECT_EQ(race->GetParam("износ_долота"), "И2");

    // Stored values win over the defaults.
    dir.WriteBytes("h/6.realtim", NewRunFile({{"плотность", "1.2"},
                                              {"средняя_плотность", "1.3"},
                                              {"износ_долота", "И1"},
                                              {"код_износа_долота", "И2"}},
                                             Columns(), {}));
    hole = MakeHole(dir);
    TRace* six = hole->Race(1);
    EXPECT_EQ(six->GetParam("средняя_плотность"), "1.3");
    EXPECT_EQ(six->GetParam("износ_долота"), "И1");
}

TEST(RaceParams, EmptyRunsGetOneLine) {
    TTestDir dir;
    dir.WriteBytes("h/1.rac", "");
    dir.WriteBytes("h/2.realtim", Block(btColumns, NewColumnList(Columns())));
    dir.WriteBytes("h/3.realtim", std::string("\x03\xFF\x00", 3));  // a header block cut short
    auto hole = MakeHole(dir);
    ASSERT_EQ(hole->GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TRace* race = hole->Race(i);
        race->ParamsNeeded();
        EXPECT_EQ(race->ParamLines(), std::vector<std::string>{"парампампам=траляля"}) << race->Path();
        race->ParamsNeeded();
        EXPECT_EQ(race->ParamLines().size(), 1u);
    }
    // A missing run file gives the same.
    TRace gone(hole.get(), dir.Path("h/9.realtim"));
    EXPECT_EQ(gone.GetParamCount(), 1);
}

TEST(RaceParams, OldFormatSections) {
    TTestDir dir;
    dir.WriteAnsi("h/1.rac",
                  "[настройки_рейса]\nдолото='Б-1'\nизнос_долота=И1\n"
                  "[архивные_данные]\nдолото=\"Б-2\"\nглубина=100\n"
                  "[данные_отчета]\nглубина=\nпримечание=текст\n");
    dir.WriteAnsi("h/2.rac", "[данные_отчета]\nпримечание=x\n[окончание_рейса]\nизнос_долота=\"И3\"\n");
    auto hole = MakeHole(dir);
    TRace* one = hole->Race(0);
    // The file's lines first, then the three sections applied in order.
    EXPECT_EQ(one->GetParam("долото"), "Б-2");
    EXPECT_EQ(one->GetParam("глубина"), "");  // an empty value removes the line
    EXPECT_EQ(one->GetParam("примечание"), "текст");
    EXPECT_EQ(one->GetParam("износ_долота"), "");  // only "окончание_рейса" gives it
    EXPECT_EQ(one->ParamLines()[0], "[настройки_рейса]");
    TRace* two = hole->Race(1);
    EXPECT_EQ(two->GetParam("износ_долота"), "И3");
    EXPECT_EQ(two->ParamLines().back(), "износ_долота=\"И3\"");
}

TEST(RaceMeasures, NewFormatRecords) {
    TTestDir dir;
    std::unique_ptr<THole> hole;
    TRace* race = NewRun(dir, hole, {{T0, 10, 2, {1, 2, 3, 4}}, {T0 + 1, 11, 3, {5, 6, 7, 8}}});
    ASSERT_EQ(race->GetMeasuresCount(), 2);
    const TMeasureRecord& r = race->GetMeasure(1);
    EXPECT_DOUBLE_EQ(r.Time, UnixTimeToDateTime(T0 + 1));
    EXPECT_EQ(r.Height, 11.0f);
    EXPECT_EQ(r.operation, 3);
    EXPECT_EQ(r.measures[kPressure], 5.0f);
    EXPECT_EQ(r.measures[kBlock], 6.0f);
    EXPECT_EQ(r.measures[kWeight], 7.0f);
    EXPECT_EQ(r.measures[kDExp], 8.0f);
    EXPECT_EQ(r.measures[1], 0.0f);
    // The hole's zero pressure becomes the pressure's lower threshold.
    EXPECT_EQ(RaceParcer.Lows(kPressure), 1.5);
}

TEST(RaceMeasures, NewFormatBadInputKeepsWhatWasRead) {
    std::string cols = Block(btColumns, NewColumnList(Columns()));
    auto rec = [](uint32_t s) { return Block(btMeasure, NewRecord({T0 + s, 1, 1, {1, 2, 3, 4}})); };
    std::string two = cols + rec(0) + rec(1);
    struct Case {
        const char* what;
        std::string file;
        int records;
    } cases[] = {
        {"notes end the records", cols + rec(0) + Block(btNotes, "x") + rec(1), 1},
        {"unknown type ends the records", two + Block(7, "abc") + rec(2), 2},
        {"empty blocks are passed over", cols + rec(0) + Block(btNotes, "") + Block(9, "") + rec(1), 2},
        {"header blocks are passed over", cols + Block(btParams, HeaderParams({{"a", "1"}})) + rec(0), 1},
        {"length past the end", two + rec(2).substr(0, 10), 2},
        {"lone type byte", two + "\x01", 2},
        {"count byte mismatch skips the record",
         cols + rec(0) + Block(btMeasure, NewRecord({T0, 1, 1, {1, 2}}, 3)) + rec(1), 2},
        {"records before any column list", rec(0) + cols + rec(1), 2},
        {"empty file", "", 0},
    };
    for (const auto& c : cases) {
        TTestDir dir;
        dir.WriteBytes("h/1.realtim", c.file);
        auto hole = MakeHole(dir);
        EXPECT_EQ(OnlyRace(*hole)->RecordSpan().Records, c.records) << c.what;
        EXPECT_EQ(OnlyRace(*hole)->GetMeasuresCount(), c.records) << c.what;
    }
    // Records before the column list carry zeros; the list applies from there on.
    TTestDir dir;
    dir.WriteBytes("h/1.realtim", rec(0) + cols + rec(1));
    auto hole = MakeHole(dir);
    EXPECT_EQ(OnlyRace(*hole)->GetMeasure(0).measures[kPressure], 0.0f);
    EXPECT_EQ(OnlyRace(*hole)->GetMeasure(1).measures[kPressure], 1.0f);
    // A missing file gives no records and no error.
    TRace gone(hole.get(), dir.Path("h/2.realtim"));
    EXPECT_EQ(gone.GetMeasuresCount(), 0);
}

TEST(RaceMeasures, OldFormatRecords) {
    TTestDir dir;
    std::vector<Column> cols = {{"x"}, {"вес_на_крюке"}, {"давление_на_входе"}};
    dir.WriteBytes("h/inpgti.nbl", OldColumnList(cols));
    dir.WriteAnsi("h/7.rac", "[настройки_рейса]\nдолото=Б\n");
    dir.WriteAnsi("h/8.rac", "");
    std::string tim = OldRecords({{T0, 5, 1, {9, 20, 3}}, {T0 + 30, 6, 2, {9, 30, 4}}});
    dir.WriteBytes("h/7.TIM", tim + tim.substr(0, 100));  // name case differs; a partial record trails
    auto hole = MakeHole(dir);
    ASSERT_EQ(hole->GetItemCount(), 2);
    TRace* race = hole->Race(0);
    ASSERT_EQ(race->GetMeasuresCount(), 2);
    EXPECT_EQ(race->GetMeasure(1).Height, 6.0f);
    EXPECT_EQ(race->GetMeasure(1).operation, 2);
    EXPECT_EQ(race->GetMeasure(1).measures[kWeight], 30.0f);
    EXPECT_EQ(race->GetMeasure(1).measures[kPressure], 4.0f);
    EXPECT_DOUBLE_EQ(race->GetMeasure(1).Time, UnixTimeToDateTime(T0 + 30));
    EXPECT_EQ(hole->Race(1)->GetMeasuresCount(), 0);  // no ".tim": no records, no error
}

TEST(RaceMeasures, DropAndAppend) {
    TTestDir dir;
    dir.WriteBytes("h/1.realtim", NewRunFile({}, Columns(), {{T0, 1, 0, {1}}, {T0 + 1, 2, 0, {2}}}));
    dir.WriteBytes("h/2.realtim", NewRunFile({}, Columns(), {{T0 + 2, 3, 0, {3}}}));
    auto hole = MakeHole(dir);
    TRace* a = hole->Race(0);
    TRace* b = hole->Race(1);
    a->MeasuresNeeded();
    a->AppendMeasures(b);
    ASSERT_EQ(a->GetMeasuresCount(), 3);
    EXPECT_EQ(a->GetMeasure(2).Height, 3.0f);
    EXPECT_EQ(b->MeasuresList(), nullptr);
    EXPECT_EQ(b->GetMeasuresCount(), 1);  // reloads from its file
    a->DropMeasures();
    EXPECT_EQ(a->MeasuresList(), nullptr);
    EXPECT_EQ(a->GetMeasuresCount(), 2);

    // A run without a file starts empty and takes the records of others.
    TRace cut(nullptr, "");
    EXPECT_EQ(cut.GetMeasuresCount(), 0);
    cut.AppendMeasures(a);
    cut.AppendMeasures(b);
    cut.AppendMeasures(&cut);
    ASSERT_EQ(cut.GetMeasuresCount(), 3);
    EXPECT_EQ(cut.GetMeasure(0).Height, 1.0f);
    EXPECT_EQ(cut.GetMeasure(2).Height, 3.0f);
}

TEST(RaceDerived, PumpingTimeAndBlockWear) {
    struct Case {
        const char* what;
        std::vector<Record> recs;
        double pumpingSeconds, wear;
    } cases[] = {
        {"one record", {{T0, 0, 2, {5, 10, 20}}}, 0, 0},
        {"30 s of pumping", {{T0, 0, 2, {0, 0, 0}}, {T0 + 30, 0, 12, {2, 0, 0}}}, 30, 0},
        {"gap of two minutes", {{T0, 0, 2, {0, 0, 0}}, {T0 + 120, 0, 2, {2, 0, 0}}}, 0, 0},
        {"first operation code 10", {{T0, 0, 10, {0, 0, 0}}, {T0 + 30, 0, 2, {2, 0, 0}}}, 0, 0},
        {"first operation code 9", {{T0, 0, 9, {0, 0, 0}}, {T0 + 30, 0, 2, {2, 0, 0}}}, 30, 0},
        {"pressure at zero", {{T0, 0, 2, {9, 0, 0}}, {T0 + 30, 0, 2, {1.5f, 0, 0}}}, 0, 0},
        {"time going back", {{T0 + 30, 0, 2, {2, 0, 0}}, {T0, 0, 2, {2, 0, 0}}}, 0, 0},
        {"block moving 10 under 20 and 30",
         {{T0, 0, 20, {0, 5, 20}}, {T0 + 50, 0, 20, {0, 15, 30}}},
         0,
         0.25},
        {"block moving down counts too", {{T0, 0, 20, {0, 15, 20}}, {T0 + 50, 0, 20, {0, 5, 30}}}, 0, 0.25},
        {"two hours between", {{T0, 0, 20, {0, 5, 20}}, {T0 + 7200, 0, 20, {0, 15, 30}}}, 0, 0},
        {"59 minutes between", {{T0, 0, 20, {0, 5, 20}}, {T0 + 3540, 0, 20, {0, 15, 30}}}, 0, 0.25},
    };
    for (const auto& c : cases) {
        TTestDir dir;
        std::unique_ptr<THole> hole;
        TRace* race = NewRun(dir, hole, c.recs);
        race->MeasuresNeeded();
        EXPECT_NEAR(race->TimePumping() / kSecond, c.pumpingSeconds, 1e-6) << c.what;
        EXPECT_NEAR(race->BlockWear(), c.wear, 1e-12) << c.what;
    }
    // Without a zero pressure in the hole any positive pressure counts.
    TTestDir dir;
    std::unique_ptr<THole> hole;
    TRace* race = NewRun(dir, hole, {{T0, 0, 2, {0, 0, 0}}, {T0 + 30, 0, 2, {0.5f, 0, 0}}}, "");
    race->MeasuresNeeded();
    EXPECT_NEAR(race->TimePumping() / kSecond, 30, 1e-6);
}

TEST(RaceStats, ThresholdsAndFigures) {
    TTestDir dir;
    std::unique_ptr<THole> hole;
    // Block position has threshold 0, the d-exponent -2000, pressure the hole's 1.5.
    TRace* race = NewRun(
        dir, hole,
        {{T0, 100, 2, {1, 5, 0, -5}}, {T0 + 10, 101, 2, {2, -1, 0, 5}}, {T0 + 20, 102, 2, {3, 3, 0, 0}}});
    TRaceStats* stats = race->GetStats();
    EXPECT_EQ(stats->StartHeight(), 100);
    EXPECT_EQ(stats->StopHeight(), 102);
    EXPECT_DOUBLE_EQ(stats->StartTime(), UnixTimeToDateTime(T0));
    EXPECT_DOUBLE_EQ(stats->StopTime(), UnixTimeToDateTime(T0 + 20));

    TStatCounter* block = stats->AddCounter("тальблок");
    EXPECT_EQ(block->Count(), 2);
    EXPECT_EQ(block->Sum(), 8);
    EXPECT_EQ(block->Min(), 3);
    EXPECT_EQ(block->Max(), 5);
    EXPECT_EQ(block->Mean(), 4);
    TStatCounter* dexp = stats->CounterByName("D_ЭКСПОНЕНТА");
    EXPECT_EQ(dexp->Count(), 3);
    EXPECT_EQ(dexp->Sum(), 0);
    EXPECT_EQ(dexp->Min(), -5);
    EXPECT_EQ(dexp->Max(), 5);
    TStatCounter* pressure = stats->AddCounter("давление_на_входе");
    EXPECT_EQ(pressure->Count(), 2);  // only values of at least the zero pressure
    EXPECT_EQ(pressure->Min(), 2);
    TStatCounter* weight = stats->AddCounter("вес_на_крюке");
    EXPECT_EQ(weight->Count(), 3);  // zeros count
    EXPECT_EQ(weight->Max(), 0);
    TStatCounter* unknown = stats->AddCounter("нет_такого");
    EXPECT_FALSE(unknown->Exists());
    EXPECT_EQ(unknown->Count(), 0);
    EXPECT_EQ(unknown->Mean(), 0);
    EXPECT_EQ(stats->AddCounter("ТАЛЬБЛОК"), block);
    EXPECT_EQ(stats->FindCounter("вес_на_Крюке"), weight);
    EXPECT_EQ(stats->FindCounter("ходы_насоса"), nullptr);
    EXPECT_EQ(stats->Count(), 5);

    // The interval: from the first record at or after the start to the last at
    // or before the stop; it needs two records.
    stats->SetStartTime(UnixTimeToDateTime(T0 + 5));
    EXPECT_EQ(stats->Start(), 1);
    EXPECT_EQ(stats->StartHeight(), 101);
    EXPECT_EQ(dexp->Count(), 2);
    EXPECT_EQ(dexp->Sum(), 5);
    stats->SetStopTime(UnixTimeToDateTime(T0 + 15));
    EXPECT_EQ(stats->Stop(), 1);
    EXPECT_EQ(dexp->Count(), 0);
    stats->SetStartTime(UnixTimeToDateTime(T0 + 99));
    EXPECT_EQ(stats->Start(), 3);
    EXPECT_EQ(stats->StartHeight(), 0);
    stats->SetStopTime(UnixTimeToDateTime(T0 - 99));
    EXPECT_EQ(stats->Stop(), 0);
    EXPECT_EQ(stats->StopHeight(), 100);

    // Statistics survive dropping the records and read them again.
    stats->SetStartTime(UnixTimeToDateTime(T0));
    stats->SetStopTime(UnixTimeToDateTime(T0 + 20));
    race->DropMeasures();
    EXPECT_EQ(block->Sum(), 8);
    EXPECT_NE(race->MeasuresList(), nullptr);
}

TEST(RaceStats, FewRecords) {
    TTestDir dir;
    std::unique_ptr<THole> hole;
    TRace* one = NewRun(dir, hole, {{T0, 7, 2, {1, 5, 0, -5}}});
    TRaceStats* stats = one->GetStats();
    EXPECT_EQ(stats->StartHeight(), 7);
    EXPECT_EQ(stats->AddCounter("d_экспонента")->Count(), 0);

    TRace none(nullptr, "");
    TRaceStats* empty = none.GetStats();
    EXPECT_EQ(empty->Start(), 0);
    EXPECT_EQ(empty->Stop(), 0);
    EXPECT_EQ(empty->StartTime(), 0);
    EXPECT_EQ(empty->AddCounter("тальблок")->Count(), 0);
    empty->SetStopTime(1);
    EXPECT_EQ(empty->Stop(), -1);
    EXPECT_EQ(empty->StopHeight(), 0);
}

TEST(RaceStats, FiguresAreTakenWhenFirstRead) {
    // Counters worked out together still give the figures of the records at the
    // moment each is first read; one read stays until the counters go stale.
    TTestDir dir;
    std::unique_ptr<THole> hole;
    TRace* race = NewRun(dir, hole, {{T0, 0, 2, {0, 1, 1, 0}}, {T0 + 1, 0, 2, {0, 2, 2, 0}}});
    TRaceStats* stats = race->GetStats();
    TStatCounter* block = stats->AddCounter("тальблок");
    TStatCounter* weight = stats->AddCounter("вес_на_крюке");
    EXPECT_EQ(block->Sum(), 3);
    TRace extra(nullptr, "");
    extra.AppendMeasures(race);  // the run now has no records in memory...
    race->AppendMeasures(&extra);
    ASSERT_EQ(race->GetMeasuresCount(), 2);
    TMeasureList& list = const_cast<TMeasureList&>(*race->MeasuresList());
    list[1].measures[0] = 10;  // ...and different values
    EXPECT_EQ(weight->Sum(), 11);
    EXPECT_EQ(block->Sum(), 3);
    stats->CountersChanged();
    list[1].measures[19] = 5;
    EXPECT_EQ(block->Sum(), 6);
}

// Counters asked for together are worked out in one pass over all slots, one
// asked for alone over its own slot: both give the same figures.
TEST(RaceStats, ManyCountersAtOnceAsEachAlone) {
    TTestDir dir;
    std::vector<Record> recs;
    for (uint32_t i = 0; i < 150; ++i) {
        Record r{T0 + i, float(i), 2, {}};
        for (int k = 0; k < kKnownParamCount; ++k)
            r.Values.push_back(float(int(i * 7 + k * 13) % 41) - 12.5f);
        recs.push_back(r);
    }
    dir.WriteBytes("h/1.realtim", NewRunFile({}, KnownColumns(kKnownParamCount), recs));
    auto hole = MakeHole(dir, "нулевое_давление=3.25\n");
    TRace* race = OnlyRace(*hole);
    TRaceStats* together = race->GetStats();
    TRaceStats alone(race);
    for (TRaceStats* stats : {together, &alone}) {
        stats->SetStartTime(UnixTimeToDateTime(T0 + 17));  // not the first record
        stats->SetStopTime(UnixTimeToDateTime(T0 + 140));
    }
    for (int k = 0; k < kKnownParamCount; ++k) together->AddCounter(race->Parser().Params(k).VarName);
    for (int k = 0; k < kKnownParamCount; ++k) {
        TStatCounter* a = alone.AddCounter(race->Parser().Params(k).VarName);
        TStatCounter* t = together->GetCounter(k);
        SCOPED_TRACE(t->ParamName());
        EXPECT_EQ(a->Count(), t->Count());
        EXPECT_EQ(a->Sum(), t->Sum());
        EXPECT_EQ(a->Min(), t->Min());
        EXPECT_EQ(a->Max(), t->Max());
    }
    // Thresholds at work: pressure counts from 3.25, the d-exponent everything.
    EXPECT_LT(together->CounterByName("давление_на_входе")->Count(), 124);
    EXPECT_EQ(together->CounterByName("d_экспонента")->Count(), 124);
}

TEST(PoreInfo, Load) {
    TTestDir dir;
    auto hole = MakeHole(dir,
                         "size=4\nitem1=Кондуктор, 0, 350.5, 324, 1, \"в норме\"\n"
                         "item2=\nitem3=Хвостовик,1200\nitem4='Колонна,0,abc,245,0'\n");
    TPoreInfo pores;
    pores.Add();
    pores.Load(hole.get());
    ASSERT_EQ(pores.Count(), 3);
    TPoreItem* a = pores.Items(0);
    EXPECT_EQ(a->Caption, "Кондуктор");
    EXPECT_EQ(a->Start, 0);
    EXPECT_EQ(a->Length, 350.5f);
    EXPECT_EQ(a->Diameter, 324);
    EXPECT_TRUE(a->Used);
    EXPECT_EQ(a->Comment, "в норме");
    TPoreItem* b = pores.Items(1);
    EXPECT_EQ(b->Caption, "Хвостовик");
    EXPECT_EQ(b->Start, 1200);
    EXPECT_EQ(b->Length, 0);
    EXPECT_FALSE(b->Used);
    TPoreItem* c = pores.Items(2);
    EXPECT_EQ(c->Caption, "Колонна");
    EXPECT_EQ(c->Length, 0);
    EXPECT_FALSE(c->Used);
    pores.Clear();
    EXPECT_EQ(pores.Count(), 0);
}

namespace {

// Two holes under one root: "a" with a zero pressure of 5, "b" without one;
// each has an old-format run 1 whose inlet pressure runs 2, 4, 6, 8 and a
// new-format run 2 with the same records.
struct TTwoHoles {
    TTestDir dir;
    std::unique_ptr<TRoot> root;
    // Run `run` of hole `hole` of the one area.
    TRace* Run(int hole, int run) const {
        return static_cast<THole*>(root->GetItem(0)->GetItem(hole))->Race(run);
    }

    TTwoHoles() {
        std::vector<Record> recs;
        for (int i = 0; i < 4; ++i)
            recs.push_back({T0 + 30 * uint32_t(i), 10, 2, {2.0f + 2 * float(i), 0, 0, 0}});
        for (const char* h : {"a", "b"}) {
            std::string ini = std::string("[скважина]\nномер=") + h + "\nплощадь=Тест\n";
            if (std::string(h) == "a") ini += "нулевое_давление=5\n";
            dir.WriteAnsi(std::string(h) + "/inpgti.ini", ini);
            dir.WriteBytes(std::string(h) + "/inpgti.nbl", OldColumnList(Columns()));
            dir.WriteAnsi(std::string(h) + "/1.rac", "[архивные_данные]\nрейс=1\n");
            dir.WriteBytes(std::string(h) + "/1.tim", OldRecords(recs));
            dir.WriteBytes(std::string(h) + "/2.realtim", NewRunFile({}, Columns(), recs));
        }
        root = std::make_unique<TRoot>(dir.Path());
    }
};

struct TPressureFigures {
    int32_t Count;
    double Avg;
    bool operator==(const TPressureFigures&) const = default;
};

TPressureFigures Pressure(TRace* race) {
    TStatCounter* c = race->GetStats()->CounterByName("давление_на_входе");
    return {c->Count(), c->Avg()};
}

}  // namespace

// A run's anchors are those of its own hole, whichever run was loaded before,
// and its statistics use the thresholds of its own load.
TEST(RaceMeasures, AnchorsDoNotCarryOverBetweenRuns) {
    const TPressureFigures withZero{2, 7}, withoutZero{4, 5};  // values >= 5, values >= 0
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "hole a first" : "hole b first");
        TTwoHoles holes;
        ASSERT_EQ(holes.root->GetItemCount(), 1);  // one area
        ASSERT_EQ(holes.root->GetItem(0)->GetItemCount(), 2);
        std::vector<TRace*> order = {holes.Run(0, 0), holes.Run(0, 1), holes.Run(1, 0), holes.Run(1, 1)};
        if (!aFirst) std::swap_ranges(order.begin(), order.begin() + 2, order.begin() + 2);
        // Every run loaded first, the counters asked for afterwards.
        for (TRace* r : order) r->LoadMeasures();
        for (TRace* r : order) {
            bool a = r->Hole()->GetParam("номер") == "a";
            SCOPED_TRACE(r->Path());
            EXPECT_EQ(Pressure(r), a ? withZero : withoutZero);
            EXPECT_EQ(r->Parser().Lows(kPressure), a ? 5.0 : 0.0);
        }
    }
}

// Runs of two holes loaded at the same time in two threads give what they give
// one after the other; the shared parser shows one of the two loads.
TEST(RaceMeasures, TwoRunsLoadInTwoThreads) {
    TTwoHoles holes;
    TRace* a = holes.Run(0, 0);  // old format, zero pressure 5
    TRace* b = holes.Run(1, 1);  // new format, no zero pressure
    a->LoadMeasures();
    b->LoadMeasures();
    const TPressureFigures wantA = Pressure(a), wantB = Pressure(b);
    const double wearA = a->BlockWear(), pumpingB = b->TimePumping();
    std::atomic<int> bad{0};
    auto work = [&bad](TRace* r, TPressureFigures want) {
        for (int i = 0; i < 200; ++i) {
            r->LoadMeasures();
            TStatCounter c(r->GetStats(), "давление_на_входе");
            if (r->GetMeasuresCount() != 4 || TPressureFigures{c.Count(), c.Avg()} != want) ++bad;
        }
    };
    std::thread ta(work, a, wantA), tb(work, b, wantB);
    ta.join();
    tb.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(a->BlockWear(), wearA);
    EXPECT_EQ(b->TimePumping(), pumpingB);
    double shared = RaceParserSnapshot().Lows(kPressure);
    EXPECT_TRUE(shared == 5.0 || shared == 0.0) << shared;
}

// ---------------------------------------------------------------- golden files

namespace {

// A run's figures as the tree, the inspector and the reports take them.
struct TRunFiguresSeen {
    int Records;
    uint32_t Start, Stop;  // station seconds of the statistics interval
    double StartDepth, StopDepth;
    double PumpingSeconds, Wear;
    int PressureCount;  // inlet pressures above the hole's zero pressure
    double PressureMean;
};

void ExpectFigures(TRace* race, const TRunFiguresSeen& want) {
    ASSERT_NE(race, nullptr);
    // The span read from the file keeps no record, and is the one of the
    // records loaded below.
    const TRaceSpan span = race->RecordSpan();
    EXPECT_EQ(race->MeasuresList(), nullptr);
    EXPECT_EQ(span.Records, want.Records);
    if (want.Records > 0) {
        EXPECT_DOUBLE_EQ(span.Start, UnixTimeToDateTime(want.Start));
        EXPECT_DOUBLE_EQ(span.Stop, UnixTimeToDateTime(want.Stop));
    }
    EXPECT_EQ(span.StartDepth, want.StartDepth);
    EXPECT_EQ(span.StopDepth, want.StopDepth);
    EXPECT_EQ(race->GetMeasuresCount(), want.Records);
    TRaceStats* stats = race->GetStats();
    if (want.Records > 0) {
        EXPECT_DOUBLE_EQ(stats->StartTime(), UnixTimeToDateTime(want.Start));
        EXPECT_DOUBLE_EQ(stats->StopTime(), UnixTimeToDateTime(want.Stop));
    }
    EXPECT_EQ(stats->StartHeight(), want.StartDepth);
    EXPECT_EQ(stats->StopHeight(), want.StopDepth);
    EXPECT_NEAR(race->TimePumping() / kSecond, want.PumpingSeconds, 1e-6);
    EXPECT_NEAR(race->BlockWear(), want.Wear, 1e-9);
    TStatCounter* pressure = stats->CounterByName("давление_на_входе");
    EXPECT_EQ(pressure->Count(), want.PressureCount);
    EXPECT_DOUBLE_EQ(pressure->Mean(), want.PressureMean);
}

TRace* RunOf(THole& hole, const std::string& file) {
    for (int i = 0; i < hole.GetItemCount(); ++i)
        if (hole.Race(i)->Path() == hole.Path() + file) return hole.Race(i);
    return nullptr;
}

}  // namespace

// The golden hole's runs as the object model loads them: the old run's three
// records, the new run's A and C (B's count byte disagrees with its length,
// and the notes block ends the records before D), their spans, pumping time,
// block wear and inlet-pressure statistics above the zero pressure 1.5 (A and
// C are a minute apart: no pumping time), and the parameters of the run files.
TEST(RaceMeasures, GoldenRuns) {
    TTestDir dir;
    THole hole(nullptr, CopyGoldenHole(dir));
    ASSERT_EQ(hole.GetItemCount(), 2);
    ExpectFigures(RunOf(hole, "1.rac"), {3, 1700000000, 1700000090, 100, 101, 30, 0.175, 2, 2.5});
    ExpectFigures(RunOf(hole, "2.realtim"), {2, 1700003600, 1700003660, 200, 200.5, 0, 0, 1, 2.5});
    for (int i = 0; i < hole.GetItemCount(); ++i) hole.Race(i)->ParamsNeeded();
    EXPECT_EQ(RunOf(hole, "1.rac")->ParamLines(),
              (std::vector<std::string>{"[настройки_рейса]", "долото=III 215,9", "[архивные_данные]",
                                        "рейс=1", "[окончание_рейса]", "износ_долота=В1"}));
    EXPECT_EQ(RunOf(hole, "1.rac")->GetParam("износ_долота"), "В1");
    EXPECT_EQ(RunOf(hole, "2.realtim")->ParamLines(),
              (std::vector<std::string>{"рейс=\"2\"", "долото=\"PDC 215,9\""}));
}

// The faulty variants: a run keeps the records before the fault and its
// figures are those of what it kept; nothing throws.
TEST(RaceMeasures, FaultyGoldenRuns) {
    const TRunFiguresSeen runA = {1, 1700003600, 1700003600, 200, 200, 0, 0, 0, 0};
    const struct {
        const char* faulty;
        const char* run;
        TRunFiguresSeen figures;
    } cases[] = {
        {"2-cut-record.realtim", "2.realtim", runA},
        {"2-cut-head.realtim", "2.realtim", runA},
        {"2-length-past-end.realtim", "2.realtim", runA},
        {"2-unknown-block.realtim", "2.realtim", runA},
        // A is refused as well as B: C alone.
        {"2-count-above-room.realtim", "2.realtim", {1, 1700003660, 1700003660, 200.5, 200.5, 0, 0, 0, 0}},
        // The pump strokes are not mapped; inlet pressure still is.
        {"2-cut-column-list.realtim", "2.realtim", {2, 1700003600, 1700003660, 200, 200.5, 0, 0, 1, 2.5}},
        {"2-empty.realtim", "2.realtim", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"1-cut-record.tim", "1.rac", {1, 1700000000, 1700000000, 100, 100, 0, 0, 0, 0}},
        // Without the block position's column there is no wear.
        {"inpgti-cut-descriptor.nbl", "1.rac", {3, 1700000000, 1700000090, 100, 101, 30, 0, 2, 2.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faulty);
        TTestDir dir;
        THole hole(nullptr, CopyGoldenHole(dir, {c.faulty}));
        ExpectFigures(RunOf(hole, c.run), c.figures);
    }
}
