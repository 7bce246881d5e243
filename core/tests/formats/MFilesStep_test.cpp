// Depth step, gap filling, resampling by time and depth, and appending files.
#include "MFiles.h"
#include "TestDir.h"

#include <gtest/gtest.h>

namespace {

// FormatSettings() is state shared by the whole program, so the separator is put back by a
// destructor. That also covers a failed ASSERT, which leaves the test early.
struct TSeparator {
    // This initializer runs before the constructor body, so it captures the old separator and not
    // the one passed in.
    std::string Saved = FormatSettings().DecimalSeparator;
    explicit TSeparator(const char* sep) { FormatSettings().DecimalSeparator = sep; }
    ~TSeparator() { FormatSettings().DecimalSeparator = Saved; }
};

// Height has no default because a row makes no sense without it; the other members may be left
// out. Empty Values is a request to MakeFile to put the depth in each column, not a record without
// values.
struct TRow {
    float Height;
    uint32_t Time = 0;
    uint8_t Op = 0;
    std::vector<float> Values = {};
};

// A file named `name` (which fixes its axis and run number) with one column per
// value and the given records.
std::unique_ptr<TMeasuresFile> MakeFile(const std::string& name, const std::vector<TRow>& rows,
                                        std::vector<std::string> columns = {"a"}) {
    auto f = std::make_unique<TMeasuresFile>(name);
    for (const auto& c : columns) f->AddColumn(std::make_unique<TColumnRec>(c + " name", "u", c, c));
    for (const auto& row : rows) {
        TMeasureRec r;
        r.Height = row.Height;
        r.UnixTime = row.Time;
        r.Operation = row.Op;
        // 99 differs from the run numbers in the file names used here, which lets a test tell a
        // record that kept its own number from one that took the file's.
        r.RaceNumber = 99;
        // Given values are stored as they are, without a check against the number of columns, so a
        // row has to list them in column order.
        r.Measures = row.Values.empty() ? std::vector<float>(columns.size(), row.Height) : row.Values;
        f->AddMeasure(r);
    }
    return f;
}

std::vector<float> Depths(const TMeasuresFile& f) {
    std::vector<float> d;
    // The cast back to float lets the result be compared exactly with float literals such as
    // 100.2f, whose double value is not 100.2.
    for (int i = 0; i < f.MeasuresCount(); ++i) d.push_back(float(f.GetHeight(i)));
    return d;
}

std::vector<TRow> AtDepths(std::initializer_list<float> depths) {
    std::vector<TRow> rows;
    // A single brace value sets just the height: time and operation stay 0 and the columns repeat
    // the depth.
    for (float d : depths) rows.push_back({d});
    return rows;
}

}  // namespace

TEST(DepthStep, MostFrequentNearestStandardStep) {
    struct Case {
        std::initializer_list<float> Depths;
        double Step;
    } cases[] = {
        {{100.0f, 100.2f, 100.4f, 100.6f}, 0.2}, {{100.0f, 100.0f, 100.0f, 100.0f}, 0},
        {{100.0f, 100.1f, 100.3f, 100.4f}, 0.1},  // two differences near 0.1, one near 0.2
        {{100.0f, 100.1f, 100.3f, 100.3f}, 0.2},  // 0.1, 0.2 and 0 once each: the largest wins
        {{100.0f, 101.5f, 103.0f, 104.5f}, 1},  // 1.5 lies halfway between 1 and 2: the smaller
        {{0.0f, 60.0f, 1000.0f, 2000.0f}, 50},   {{100.0f, 99.9f, 99.8f, 99.7f}, 0},  // depths going up
    };
    for (const auto& c : cases) {
        // Differences between neighbouring depths are snapped to a standard step and counted. In
        // the 0, 60, 1000, 2000 case 60 is nearest to 50, and the gaps of 940 and 1000 do not
        // produce a larger step. Depths that go up give negative differences and end as 0, meaning
        // no step.
        auto f = MakeFile("1.dep", AtDepths(c.Depths));
        f->DetermineStep();
        EXPECT_DOUBLE_EQ(f->MeasureStep(), c.Step) << *c.Depths.begin() << " " << c.Depths.size();
    }
    // three records leave the step as it was
    auto f = MakeFile("1.dep", AtDepths({100.0f, 100.5f, 101.0f, 101.5f}));
    f->DetermineStep();
    ASSERT_EQ(f->MeasureStep(), 0.5);
    f->DeleteMeasure(0);
    // The remaining depths are 100.5, 100.7 and 101.5, so the differences are now 0.2 and 0.8.
    // Neither is nearest to 0.5, so a recalculation would show up as a changed step.
    f->SetHeight(1, 100.7);
    f->DetermineStep();
    EXPECT_EQ(f->MeasureStep(), 0.5);
}

TEST(DepthStep, CheckStepLogsForDepthFilesOnly) {
    TSeparator comma(",");
    std::vector<std::string> log;
    auto found = MakeFile("1.dep", AtDepths({100.0f, 100.2f, 100.4f, 100.6f}));
    // CheckStep finds the step itself, so no DetermineStep call precedes it. For a depth file it
    // then adds one line to the log, with the step, with the failure to find one, or with the
    // absence of records.
    found->CheckStep(&log);
    auto none = MakeFile("1.dep", AtDepths({100.0f, 100.0f, 100.0f, 100.0f}));
    none->CheckStep(&log);
    auto empty = MakeFile("1.las", {});
    empty->CheckStep(&log);
    // These are the same depths that gave 0.2 above, so it is the time axis of the name that keeps
    // the step at 0 and the log unchanged.
    auto time = MakeFile("1.tim", AtDepths({100.0f, 100.2f, 100.4f, 100.6f}));
    time->CheckStep(&log);
    EXPECT_EQ(time->MeasureStep(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Шаг по глубине: 0,20", "Не удалось определить шаг по глубине",
                                             "Нет измерений"}));
    // loading a depth file finds its step
    TTestDir dir;
    // Four data rows are needed, because three records would leave the step undetermined.
    TMeasuresFile las(dir.WriteBytes("2.las", "~A\r\n10 1\r\n10.5 1\r\n11 1\r\n11.5 1\r\n"));
    las.LoadFromFile();
    EXPECT_EQ(las.MeasureStep(), 0.5);
}

TEST(DepthStep, GapsAreFilledWithCopiesAndNoted) {
    TSeparator comma(",");
    auto f = MakeFile(
        "5.dep", {{100.0f, 10, 2, {1}}, {100.2f, 20, 3, {2}}, {101.0f, 30, 2, {3}}, {101.2f, 40, 2, {4}}});
    // AdjustStep works from the stored step, so it has to be determined first. The differences are
    // 0.2, 0.8 and 0.2, and 0.2 wins by two to one.
    f->DetermineStep();
    ASSERT_EQ(f->MeasureStep(), 0.2);
    f->AdjustStep(nullptr);
    EXPECT_EQ(Depths(*f), (std::vector<float>{100.0f, 100.2f, 100.4f, 100.6f, 100.8f, 101.0f, 101.2f}));
    // The 0.8 m gap at a step of 0.2 takes three new records, at 100.4, 100.6 and 100.8. They copy
    // values, time and operation from the record before the gap, the one at 100.2, and not from
    // the one after it.
    for (int i = 2; i <= 4; ++i) {
        TMeasureRec r = f->GetMeasure(i);
        EXPECT_EQ(r.Measures, std::vector<float>{2});
        EXPECT_EQ(r.UnixTime, 20u);
        EXPECT_EQ(r.Operation, 3);
        EXPECT_EQ(r.RaceNumber, 5);  // the file's run
    }
    EXPECT_EQ(f->GetMeasure(5).Measures, std::vector<float>{3});
    EXPECT_EQ(f->GetRaceNumber(5), 99);  // measured records keep theirs
    ASSERT_EQ(f->NotesCount(), 1);
    const TNoteRec& n = *f->GetNoteRec(0);
    EXPECT_EQ(n.Name, "примечание");
    EXPECT_EQ(n.text, "Вставка 3 изм.(100,40 - 100,80м)");
    // The two heights are kept at different precision. 100.8f widened to double is about
    // 100.800003, which would miss this tolerance, so Height1 is not the stored float depth, while
    // Height2 is exactly that.
    EXPECT_NEAR(n.Height1, 100.8, 1e-9);
    EXPECT_EQ(n.Height2, double(100.8f));
    // The note carries the time of the record before the gap, like the inserted records.
    EXPECT_EQ(n.UnixTime, 20u);
    EXPECT_EQ(n.Color, 0);
    EXPECT_FALSE(n.vertical);
    EXPECT_FALSE(n.indices);
    EXPECT_EQ(n.FontSize, 9);
}

TEST(DepthStep, EachGapGetsItsNote) {
    TSeparator point(".");
    // Five of the seven differences are 0.2. The 0.4 m gap needs one record and the 0.6 m gap two,
    // which brings the file from 8 records to 11.
    auto f = MakeFile("1.dep", AtDepths({100.0f, 100.2f, 100.6f, 100.8f, 101.0f, 101.2f, 101.8f, 102.0f}));
    f->DetermineStep();
    f->AdjustStep(nullptr);
    EXPECT_EQ(Depths(*f), (std::vector<float>{100.0f, 100.2f, 100.4f, 100.6f, 100.8f, 101.0f, 101.2f, 101.4f,
                                              101.6f, 101.8f, 102.0f}));
    ASSERT_EQ(f->NotesCount(), 2);
    // A single inserted record is noted with one depth, several with the first and last inserted
    // depths.
    EXPECT_EQ(f->GetNoteRec(0)->text, "Вставка 1 изм.(100.40м)");
    EXPECT_EQ(f->GetNoteRec(1)->text, "Вставка 2 изм.(101.40 - 101.60м)");
    // nothing more to fill
    f->AdjustStep(nullptr);
    EXPECT_EQ(f->MeasuresCount(), 11);
    EXPECT_EQ(f->NotesCount(), 2);
}

TEST(DepthStep, NothingToFillWithoutAStep) {
    // Three zero differences outvote the single one of 100 m, so the step is 0. Filling then has
    // to leave even that wide gap alone, since a step of 0 would never reach its far side.
    auto f = MakeFile("1.dep", AtDepths({100.0f, 100.0f, 100.0f, 100.0f, 200.0f}));
    f->DetermineStep();
    ASSERT_EQ(f->MeasureStep(), 0);
    f->AdjustStep(nullptr);
    EXPECT_EQ(f->MeasuresCount(), 5);
    EXPECT_EQ(f->NotesCount(), 0);
}

// Where a step no longer changes a float depth, filling stops instead of
// inserting the same depth for ever.
TEST(DepthStep, FillingStopsWhereTheStepIsBelowTheFloatResolution) {
    // Near 3e7 neighbouring floats are 2 apart, so 30000000 + 0.1 rounds back to 30000000. The
    // five differences of 0.1 at the end set the step, which makes the first pair look like a gap
    // of 2 m to be filled.
    auto f = MakeFile("1.dep", AtDepths({3e7f, 30000002.0f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}));
    f->DetermineStep();
    ASSERT_DOUBLE_EQ(f->MeasureStep(), 0.1);
    f->AdjustStep(nullptr);
    EXPECT_EQ(f->MeasuresCount(), 8);
    // Where nothing was inserted, no note is left either.
    EXPECT_EQ(f->NotesCount(), 0);
}

TEST(Resampling, ByTimeBuckets) {
    auto f = MakeFile("1.tim",
                      {{1.0f, 0, 1, {1, 10}},
                       {2.0f, 5, 2, {2, 20}},
                       {3.0f, 10, 2, {3, 30}},
                       {4.0f, 11, 4, {4, 40}},
                       {5.0f, 25, 3, {5, 50}}},
                      {"a", "b"});
    // A bucket is measured from the time of its first record and includes its end. Times 0, 5 and
    // 10 fall together, 11 opens the next bucket and 25 another. The merged record holds the
    // column means, such as (1+2+3)/3 = 2, and takes depth, time, operation and run number from
    // the first record.
    f->ChangeStep(10);
    ASSERT_EQ(f->MeasuresCount(), 3);
    struct Want {
        uint32_t Time;
        float Height;
        uint8_t Op;
        std::vector<float> Values;
    } want[] = {{0, 1, 1, {2, 20}}, {11, 4, 4, {4, 40}}, {25, 5, 3, {5, 50}}};
    for (int i = 0; i < 3; ++i) {
        TMeasureRec r = f->GetMeasure(i);
        EXPECT_EQ(r.UnixTime, want[i].Time);
        EXPECT_EQ(r.Height, want[i].Height);
        EXPECT_EQ(r.Operation, want[i].Op);
        EXPECT_EQ(r.RaceNumber, 99);
        EXPECT_EQ(r.Measures, want[i].Values);
    }
    // a time difference that wraps around is a large one
    auto wrap = MakeFile("1.tim", {{1, 100}, {2, 50}, {3, 55}});
    // Times are unsigned, so 50 - 100 becomes 4294967246, more than 10, and opens a new bucket.
    // The record at 55 is 5 s after that new start and joins it, leaving depths 1 and 2.
    wrap->ChangeStep(10);
    EXPECT_EQ(Depths(*wrap), (std::vector<float>{1, 2}));
}

TEST(Resampling, ByDepthBucketsBoundaryMovesOneStepPerBucket) {
    auto f = MakeFile("1.dep", {{100.2f, 1, 0, {1}},
                                {100.5f, 2, 0, {2}},
                                {101.5f, 3, 0, {4}},
                                {104.0f, 4, 0, {8}},
                                {104.2f, 5, 0, {16}}});
    // The limit starts at 100.2 + 1 = 101.2 and goes up by 1 with each new bucket, without jumping
    // to the record that opened it. 101.5 moves it to 102.2 and 104.0 to 103.2, so 104.2 lies
    // beyond it too and stays separate, though it is just 0.2 m from its neighbour.
    f->ChangeStepH(1);
    EXPECT_EQ(Depths(*f), (std::vector<float>{100.2f, 101.5f, 104.0f, 104.2f}));
    std::vector<float> values;
    for (int i = 0; i < f->MeasuresCount(); ++i) values.push_back(f->GetMeasures(i, 0));
    EXPECT_EQ(values, (std::vector<float>{1.5f, 4, 8, 16}));
    EXPECT_EQ(f->GetUnixTime(1), 3u);
}

TEST(Resampling, OnlyOnItsOwnAxisWithThreeRecords) {
    auto depth = MakeFile("1.dep", AtDepths({1, 1.1f, 1.2f, 5}));
    // These records share time 0, so a resampling by time would merge them into one if it ran on a
    // depth file.
    depth->ChangeStep(1000);
    EXPECT_EQ(depth->MeasuresCount(), 4);
    depth->ChangeStepH(0);
    // A zero or negative depth step is ignored, not treated as an error.
    depth->ChangeStepH(-1);
    EXPECT_EQ(depth->MeasuresCount(), 4);
    auto time = MakeFile("1.tim", {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    time->ChangeStepH(100);
    EXPECT_EQ(time->MeasuresCount(), 4);
    auto two = MakeFile("1.tim", {{1, 0}, {2, 1}});
    // Both times lie within 100 s, so it is the number of records that prevents merging. With
    // three records the same step gives one record with the mean (3+6+9)/3 = 6.
    two->ChangeStep(100);
    EXPECT_EQ(two->MeasuresCount(), 2);
    auto three = MakeFile("1.tim", {{1, 0, 0, {3}}, {2, 1, 0, {6}}, {3, 2, 0, {9}}});
    three->ChangeStep(100);
    ASSERT_EQ(three->MeasuresCount(), 1);
    EXPECT_EQ(three->GetMeasures(0, 0), 6);
}

TEST(AppendFile, ColumnsMatchedByIdentifier) {
    auto f = MakeFile("1.dep", {{100, 1, 2, {1, 2, 3}}}, {"a", "b", "c"});
    // a subset of the columns, in another order: the missing ones give 0
    auto subset = MakeFile("7.dep", {{101, 5, 3, {30, 10}}}, {"C", "a"});
    // AppendFile gets a plain pointer; the source still belongs to the caller, and its records and
    // columns are left as they were.
    f->AppendFile(subset.get());
    ASSERT_EQ(f->MeasuresCount(), 2);
    TMeasureRec r = f->GetMeasure(1);
    // Identifiers match regardless of case, so "C" supplies c. Values move to the position of the
    // receiving column: a gets 10, c gets 30, and b has no source.
    EXPECT_EQ(r.Measures, (std::vector<float>{10, 0, 30}));
    // An appended record takes the run number of its source file, 7 from the name, in place of the
    // 99 it carried.
    EXPECT_EQ(r.RaceNumber, 7);
    EXPECT_EQ(r.UnixTime, 5u);
    EXPECT_EQ(r.Operation, 3);
    // After an append, pos in a receiving column holds the index of the matching source column, or
    // -1 if there was none.
    EXPECT_EQ(f->GetColumn(1)->pos, -1);
    EXPECT_EQ(f->GetColumn(2)->pos, 0);
    // a new column: the records already there get 0 for it
    auto wider = MakeFile("8.dep", {{50, 0, 0, {4, 9}}}, {"b", "d"});
    // The limits are set so that the checks below can show a new column arriving with its settings
    // and caption, not just its identifier.
    wider->GetColumn(1)->min = -1;
    wider->GetColumn(1)->max = 1;
    f->SetAutoCorrect(true);  // appended records bypass it: 50 m stays after 101 m
    f->AppendFile(wider.get());
    ASSERT_EQ(f->ColumnCount(), 4);
    EXPECT_EQ(f->GetColumn(3)->VarName, "d");
    EXPECT_EQ(f->GetColumn(3)->Name, "d name");
    EXPECT_EQ(f->GetColumn(3)->min, -1);
    EXPECT_EQ(f->GetMeasure(0).Measures, (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(f->GetMeasure(2).Measures, (std::vector<float>{0, 4, 0, 9}));
    EXPECT_EQ(Depths(*f), (std::vector<float>{100, 101, 50}));
    EXPECT_EQ(wider->MeasuresCount(), 1);
    EXPECT_EQ(wider->ColumnCount(), 2);
    // a column named like a built-in one counts as present
    auto builtIn = MakeFile("9.dep", {{60, 0, 0, {7}}}, {"Глубина"});
    // No column is added, but the record at 60 m still is, which makes four records.
    f->AppendFile(builtIn.get());
    EXPECT_EQ(f->ColumnCount(), 4);
    // the file itself
    f->AppendFile(f.get());
    EXPECT_EQ(f->MeasuresCount(), 8);
    EXPECT_EQ(f->GetMeasure(7).Measures, f->GetMeasure(3).Measures);
}

TEST(DepthStep, FilledGapsSurviveALasFile) {
    TTestDir dir;
    // The file keeps its full path as its name, and SaveToFile writes there. Depths in multiples
    // of 0.5 are exact in both float and decimal text, so they can be compared exactly after
    // reading back.
    auto f = MakeFile(dir.Path("3.las"), AtDepths({10.0f, 10.5f, 12.0f, 12.5f}));
    f->DetermineStep();
    f->AdjustStep(nullptr);
    ASSERT_EQ(f->NotesCount(), 1);
    f->SaveToFile();
    TMeasuresFile back(dir.Path("3.las"));
    back.LoadFromFile();
    EXPECT_EQ(Depths(back), (std::vector<float>{10, 10.5f, 11, 11.5f, 12, 12.5f}));
    ASSERT_EQ(back.NotesCount(), 1);
    EXPECT_EQ(back.GetNoteRec(0)->text, f->GetNoteRec(0)->text);
    // The gap from 10.5 to 12 gets records at 11 and 11.5, and the note sits at the last of them.
    EXPECT_EQ(back.GetNoteRec(0)->Height1, 11.5);
}
