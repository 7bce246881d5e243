// The measurements file model: names, parameters, records, columns, queries.
#include "MFiles.h"
#include "MFilesFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// RaceNumber is left at its default. The number of values belongs to the record itself, so records
// of different lengths can go into one file.
TMeasureRec Rec(float height, uint32_t time, uint8_t op, std::vector<float> values) {
    TMeasureRec r;
    r.Height = height;
    r.UnixTime = time;
    r.Operation = op;
    r.Measures = std::move(values);
    return r;
}

std::unique_ptr<TColumnRec> Col(const std::string& varName) {
    return std::make_unique<TColumnRec>(varName + " name", "u", varName, varName);
}

// A file with the given columns and one record per row {height, time, op, values...}.
void Fill(TMeasuresFile& f, std::vector<std::string> columns, std::vector<std::vector<double>> rows) {
    for (const auto& c : columns) f.AddColumn(Col(c));
    for (const auto& row : rows) {
        // The first three numbers are height, time and operation, so a row needs at least three
        // entries; with fewer, begin() + 3 would pass the end. Exactly three give a record without
        // values.
        std::vector<float> values(row.begin() + 3, row.end());
        // Rows are held as double because a float has 24 bits of precision and would round
        // present-day Unix times to multiples of 128 s.
        f.AddMeasure(Rec(float(row[0]), uint32_t(row[1]), uint8_t(row[2]), values));
    }
}

}  // namespace

TEST(MeasuresFile, FileNameChoosesFormatAxisAndRun) {
    struct Case {
        std::string Name;
        TMeasureFileType Type;
        TMeasureKind Kind;
        int32_t Run;
    } cases[] = {
        {"/data/h/12.realtim", ftNew, mkTime, 12},
        {"ABC.DEP", ftOld, mkDepth, -1},
        {"7.TIM", ftOld, mkTime, 7},
        {"3.RealDep", ftNew, mkDepth, 3},
        {"4.reallag", ftNew, mkDepth, 4},
        {"x.las", ftLas, mkDepth, -1},
        {"x.txt", ftUnknown, mkDepth, -1},  // axis kept from the previous name
        {"tim", ftOld, mkTime, -1},  // no dot: all extension, empty base
        {"5.1.realtim", ftNew, mkTime, -1},
    };
    // One object takes the names in turn, so their order matters: "x.txt" has an unknown extension
    // and shows the depth axis left by "x.las", while a new file starts on the time axis.
    TMeasuresFile f;
    for (const auto& c : cases) {
        f.SetFileName(c.Name);
        EXPECT_EQ(f.FileName(), c.Name);
        EXPECT_EQ(f.FileType(), c.Type) << c.Name;
        EXPECT_EQ(f.MeasureKind(), c.Kind) << c.Name;
        // The run number comes from the whole base name, without directory and last extension.
        // "12" gives 12, but "ABC", "5.1" and an empty base are not whole numbers and give -1.
        EXPECT_EQ(f.RaceNumber(), c.Run) << c.Name;
    }
    TMeasuresFile fresh;
    EXPECT_EQ(fresh.FileType(), ftUnknown);
    EXPECT_EQ(fresh.MeasureKind(), mkTime);
    EXPECT_TRUE(fresh.NeedSaveNotes());
    EXPECT_FALSE(fresh.AutoCorrect());
}

TEST(MeasuresFile, HeaderParameters) {
    TMeasuresFile f;
    f.SetParam("скважина", "\"12\"");
    f.SetParam("площадь", "Восточная");
    f.SetParam("нач_глубина", "100");
    f.SetParam("прочее", "x");
    EXPECT_EQ(f.GetParam("СКВАЖИНА"), "12");  // quotes removed on reading
    EXPECT_EQ(f.GetParamByName("скважина")->value, "\"12\"");  // stored as given
    // Indexes start at 0, and the generated name uses that index, so the fourth parameter becomes
    // Param3.
    EXPECT_EQ(f.GetParamRec(3)->Name, "Param3");
    // A missing parameter reads as an empty string, so this call cannot tell it from one that is
    // set but empty.
    EXPECT_EQ(f.GetParam("нет"), "");
    f.SetParam("Прочее", "y");  // replaces, matching ignoring case
    EXPECT_EQ(f.ParamCount(), 4);
    EXPECT_EQ(f.GetParam("прочее"), "y");

    // Becoming a LAS file renames the LAS parameters; lookups translate.
    f.SetFileType(ftLas);
    EXPECT_EQ(f.GetParamRec(0)->VarName, "WELL");
    EXPECT_EQ(f.GetParamRec(0)->Name, "WELL");
    EXPECT_EQ(f.GetParamRec(1)->Name, "FLD");
    EXPECT_EQ(f.GetParamRec(2)->Name, "STRT");
    EXPECT_EQ(f.GetParamRec(2)->units, "M");
    EXPECT_TRUE(f.GetParamRec(2)->SpecialCase());
    EXPECT_FALSE(f.GetParamRec(1)->SpecialCase());
    EXPECT_EQ(f.GetParam("скважина"), "12");
    EXPECT_EQ(f.GetParam("площадь"), "Восточная");

    TMeasuresFile las("a.las");
    las.SetParam("скважина", "5");
    EXPECT_EQ(las.GetParamRec(0)->VarName, "скважина");
    EXPECT_EQ(las.GetParam("скважина"), "");  // looked up as WELL
}

TEST(MeasuresFile, HoleAndAreaNames) {
    TMeasuresFile f;
    // HoleParams gives access to the raw lines, which are parsed on request. Section headers are
    // passed over, keys match regardless of case, and both the quotes and the blanks inside them
    // are removed, so " 15 " gives 15.
    f.HoleParams() = {"[hole]", "номер=\" 15 \"", "ПЛОЩАДЬ=\"Северная\""};
    EXPECT_EQ(f.HoleName(), "15");
    EXPECT_EQ(f.SquareName(), "Северная");
    f.SetParam("скважина", "15-бис");
    // The hole lines come first; once they are empty, the names are taken from the header
    // parameters.
    f.HoleParams() = {};
    f.SetParam("площадь", "Южная");
    EXPECT_EQ(f.HoleName(), "15-бис");
    EXPECT_EQ(f.SquareName(), "Южная");
}

TEST(MeasuresFile, EmptyFile) {
    TMeasuresFile f;
    EXPECT_EQ(f.StartHeight(), 0);
    EXPECT_EQ(f.EndHeight(), 0);
    EXPECT_EQ(f.StartTime(), 0);
    EXPECT_EQ(f.EndTime(), 0);
    f.CalcTimes();
    // Codes outside the table, such as -1 and 300, also read as 0, so callers need no range check.
    for (int code : {-1, 0, 1, 4, 5, 300}) EXPECT_EQ(f.GetUnixTimes(code), 0u);
    EXPECT_EQ(f.GetNoteRec(0), nullptr);
    EXPECT_EQ(f.GetNoteRec(-1), nullptr);
    // Statistics of nothing are 0.
    double mx = 1, mn = 1, avg = 1;
    f.MaxMinAvg("x", mx, mn, avg);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(avg, 0);
    EXPECT_EQ(f.Average("x", -20000000000.0, 20000000000.0), 0);
    EXPECT_EQ(f.MaxWithPumping("x"), 0);
    EXPECT_EQ(f.Average("x", 5, 10), 0);
}

TEST(MeasuresFile, AutoCorrectDropsShallowAndNonIncreasingDepths) {
    TMeasuresFile depth("1.realdep");
    depth.SetAutoCorrect(true);
    // A record that is not deeper than those before it wins over them: 100.0 removes both 100.1
    // and 100.2 and then stays. The one at 1.99 is dropped for being too shallow, so 100.0 and
    // 101.0 remain.
    for (float h : {1.99f, 100.1f, 100.2f, 100.0f, 101.0f}) depth.AddMeasure(Rec(h, 1, 0, {1}));
    ASSERT_EQ(depth.MeasuresCount(), 2);
    EXPECT_FLOAT_EQ(depth.GetHeight(0), 100.0f);
    EXPECT_FLOAT_EQ(depth.GetHeight(1), 101.0f);

    TMeasuresFile time("1.realtim");  // a time file keeps going-back depths
    time.SetAutoCorrect(true);
    for (float h : {1.99f, 100.1f, 100.2f, 100.0f}) time.AddMeasure(Rec(h, 1, 0, {1}));
    // The time file also loses the record at 1.99 but keeps the three others, including the step
    // back to 100.0.
    EXPECT_EQ(time.MeasuresCount(), 3);
}

TEST(MeasuresFile, KillDupesKeepsTheLaterOfNonIncreasingDepths) {
    struct Case {
        std::vector<float> In, Out;
    } cases[] = {
        {{}, {}},
        {{5}, {5}},
        {{1, 2, 3}, {1, 2, 3}},
        {{1, 2, 2, 3}, {1, 2, 3}},
        {{10, 11, 12, 9, 13}, {9, 13}},
        {{5, 4, 3, 2, 1}, {1}},
        {{1, 5, 3, 4, 6}, {1, 3, 4, 6}},
    };
    for (const auto& c : cases) {
        TMeasuresFile f;
        // Correction is still off here, so records go in unfiltered and each one carries its index
        // as its value.
        for (size_t i = 0; i < c.In.size(); ++i) f.AddMeasure(Rec(c.In[i], uint32_t(i + 1), 0, {float(i)}));
        // Switching correction on cleans up the records already held. In 10, 11, 12, 9, 13 the 9
        // removes the three deeper ones before it. This happens although an unnamed file is on the
        // time axis, and depths as shallow as 1 are kept, unlike when adding.
        f.SetAutoCorrect(true);
        ASSERT_EQ(f.MeasuresCount(), int(c.Out.size()));
        for (size_t i = 0; i < c.Out.size(); ++i) {
            EXPECT_EQ(f.GetHeight(int(i)), c.Out[i]);
            // the record travels whole: its value is its original index
            float h = c.Out[i];
            // The search runs from the end because the later of two equal depths survives. In 1,
            // 2, 2, 3 the kept 2 is found one place from the end, and 4 - 1 - 1 gives index 2.
            size_t orig = size_t(std::find(c.In.rbegin(), c.In.rend(), h) - c.In.rbegin());
            EXPECT_EQ(f.GetMeasures(int(i), 0), float(c.In.size() - 1 - orig));
        }
    }
}

TEST(MeasuresFile, ColumnLookupAndSeries) {
    TMeasuresFile f;
    Fill(f, {"нагрузка", "давление_на_входе"}, {{10.5, 100, 2, 1, 3}, {11.5, 110, 4, 2, 0}});
    // Built-in columns have negative indexes, and depth shares -1 with unknown names.
    // IndexOfColumn therefore cannot tell whether a name exists, whereas GetColumnByName returns
    // null for an unknown one.
    EXPECT_EQ(f.IndexOfColumn("глубина"), -1);
    EXPECT_EQ(f.IndexOfColumn("Время"), -2);
    EXPECT_EQ(f.IndexOfColumn("операция"), -3);
    EXPECT_EQ(f.IndexOfColumn("НАГРУЗКА"), 0);
    EXPECT_EQ(f.IndexOfColumn("нет"), -1);
    EXPECT_EQ(f.GetColumnByName("нет"), nullptr);
    EXPECT_EQ(f.GetColumnByName("ВРЕМЯ")->Name, "Время");
    EXPECT_EQ(f.GetColumnByName("глубина")->Units, "м");
    EXPECT_EQ(f.GetColumnByName("операция")->ShortName, "оп.");
    EXPECT_EQ(f.GetColumn(-3)->Name, "Операця");
    EXPECT_EQ(f.GetColumn(1)->VarName, "давление_на_входе");
    EXPECT_EQ(f.GetColumnArray("нет"), (TFloatArray{10.5, 11.5}));  // unknown means depth
    EXPECT_EQ(f.GetColumnArray("время"), (TFloatArray{100, 110}));  // station seconds
    EXPECT_EQ(f.GetColumnArray("операция"), (TFloatArray{2, 4}));
    EXPECT_EQ(f.GetColumnArray("давление_на_входе"), (TFloatArray{3, 0}));

    TMeasureRec r = f.GetMeasure(1);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Operation, 4);
    TMeasureRec copy;
    copy.RaceNumber = 77;
    copy.CopyFrom(r);
    EXPECT_EQ(copy.Measures, r.Measures);
    EXPECT_EQ(copy.UnixTime, 110u);
    EXPECT_EQ(copy.RaceNumber, 77);  // not copied

    // This resizes the values of the records already stored: new places read 0, and a smaller
    // count cuts the values beyond it.
    f.SetColunmCount(3);
    EXPECT_EQ(f.GetMeasureCount(0), 3);
    EXPECT_EQ(f.GetMeasures(1, 2), 0);
    EXPECT_EQ(f.ColumnCount(), 2);  // the column list is left alone
    f.SetColunmCount(1);
    EXPECT_EQ(f.GetMeasure(0).Measures, std::vector<float>{1});
}

TEST(MeasuresFile, AnchoredAndPumpingSelections) {
    TMeasuresFile f;
    Fill(f, {"нагрузка", "давление_на_входе"},
         {{100, 1, 2, 5, 0.5}, {101, 2, 2, 7, 2}, {102, 3, 2, 10, 3}, {103, 4, 2, 1, 1}});
    // The zero pressure is read from the hole lines, where quotes and a decimal comma are
    // accepted.
    f.HoleParams() = {"нулевое_давление=\"1,0\""};
    // Both bounds are exclusive: loads of 5 and 10 lie on them and drop out, as does 1, which
    // leaves 7.
    EXPECT_EQ(f.GetColumnArrayAnchored("нагрузка", 5, 10), (TFloatArray{7}));
    EXPECT_EQ(f.Average("нагрузка", 5, 10), 7);
    EXPECT_EQ(f.Average("нагрузка", 10, 20), 0);  // nothing qualifies: a single 0
    // With this lower bound no range is applied: the four loads count, (5+7+10+1)/4 = 5.75,
    // although none of them is 0 or less.
    EXPECT_EQ(f.Average("нагрузка", -20000000000.0, 0), 23.0 / 4);
    // the depth (or an unknown name) means the first measured column
    EXPECT_EQ(f.GetColumnArrayAnchored("нет", 6, 100), (TFloatArray{7, 10}));
    // A record counts as pumping when its inlet pressure is strictly above the zero pressure. With
    // 1 as the limit, pressures 2 and 3 pass, giving loads 7 and 10, while 0.5 and exactly 1 do
    // not.
    EXPECT_EQ(f.GetColumnArrayWithPumping("нагрузка"), (TFloatArray{7, 10}));
    double mx, mn, avg;
    f.MaxMinAvgWithPumping("нагрузка", mx, mn, avg);
    EXPECT_EQ(mx, 10);
    EXPECT_EQ(mn, 7);
    EXPECT_EQ(avg, 8.5);
    f.MaxMinAvg("глубина", mx, mn, avg);
    EXPECT_EQ(mx, 103);
    EXPECT_EQ(mn, 100);
    EXPECT_EQ(avg, 101.5);
    EXPECT_EQ(f.Max("нагрузка"), 10);
    EXPECT_EQ(f.Min("нагрузка"), 1);

    f.HoleParams() = {"нулевое_давление=5"};
    // No pressure exceeds 5, so the selection is empty and the statistics built on it give 0
    // instead of dividing by zero.
    EXPECT_TRUE(f.GetColumnArrayWithPumping("нагрузка").empty());
    EXPECT_EQ(f.AverageWithPumping("нагрузка"), 0);
    EXPECT_EQ(f.MinWithPumping("нагрузка"), 0);

    // Without an inlet pressure column pumping cannot be recognised, so no record is selected.
    TMeasuresFile noPump;
    Fill(noPump, {"нагрузка"}, {{100, 1, 2, 5}});
    EXPECT_TRUE(noPump.GetColumnArrayWithPumping("нагрузка").empty());
}

TEST(MeasuresFile, TimePerOperationAndPumping) {
    TMeasuresFile f("1.realtim");
    f.HoleParams() = {"нулевое_давление=1"};
    // Intervals go to the later record's operation; 0 s, 60 s and steps back count
    // nothing; codes above 20 count nothing and do not grow the table.
    Fill(f, {"давление_на_входе"},
         {{100, 1000, 2, 5},
          {100, 1010, 2, 5},
          {100, 1020, 2, 0},
          {100, 1080, 2, 5},
          {100, 1080, 1, 5},
          {100, 1090, 7, 5},
          {100, 1100, 30, 5},
          {100, 1105, 4, 5},
          {100, 1095, 4, 5},
          {100, 1154, 3, 5}});
    f.CalcTimes();
    // Operation 2 gets 1000 to 1010 and 1010 to 1020. The step from 1020 to 1080 is exactly 60 s
    // and is left out, while the 59 s before the last record still count.
    EXPECT_EQ(f.TimeBurenie(), 20u);
    EXPECT_EQ(f.TimeSPO(), 0u);
    EXPECT_EQ(f.GetUnixTimes(7), 10u);
    EXPECT_EQ(f.GetUnixTimes(30), 0u);
    EXPECT_EQ(f.TimePromyv(), 5u);
    EXPECT_EQ(f.TimeProrab(), 59u);
    // The later record's pressure decides whether an interval is pumping, so 1010 to 1020 is left
    // out because it ends at pressure 0. The interval with code 30 adds nothing here either, in
    // spite of its pressure of 5.
    EXPECT_EQ(f.TimePumping(), 10u + 10 + 5 + 59);
    f.CalcTimes();  // computed afresh, not added to
    EXPECT_EQ(f.TimePumping(), 84u);
}

TEST(MeasuresFile, LoadedSetsSpanParameters) {
    // The expected strings depend on these shared settings, so they are fixed before Loaded
    // formats anything. The slash in the date pattern comes out as a dot.
    FormatSettings().DecimalSeparator = ",";
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().LongTimeFormat = "hh:nn:ss";
    TMeasuresFile f("1.realtim");
    double midnight = DateTimeToUnixTime(EncodeDateTime(2024, 3, 5));
    // The start falls on midnight and is written as a date alone. The end is 3661 s later, which
    // is 1 h, 1 min and 1 s. The depth 12.1 is stored as float, so widening it to double gives the
    // 12,1000003814697 expected below.
    Fill(f, {"a"}, {{12.1, midnight, 2, 1}, {1500, midnight + 3661, 2, 1}});
    // The span parameters are taken from the first and last records in memory, so Loaded works
    // here without a file having been read.
    f.Loaded();
    EXPECT_EQ(f.GetParam("время_начала"), "05.03.2024");
    EXPECT_EQ(f.GetParam("время_окончания"), "05.03.2024 01:01:01");
    EXPECT_EQ(f.GetParam("начальная_глубина"), "12,1000003814697");
    EXPECT_EQ(f.GetParam("конечная_глубина"), "1500");
    FormatSettings().DecimalSeparator = ".";
}

TEST(MeasuresFile, LoadAndSaveNeedAName) {
    TMeasuresFile f;
    // Member pointers put loading and saving through the same check. If a call does not throw,
    // FAIL ends the test at once.
    for (auto op : {&TMeasuresFile::LoadFromFile, &TMeasuresFile::SaveToFile}) {
        try {
            (f.*op)();
            FAIL();
        } catch (const EMeasuresFileError& e) {
            EXPECT_STREQ(e.what(), "Не задано имя файла");
        }
    }
}

TEST(MeasuresFile, RecordsArePacked) {
    TMeasuresFile f;
    TMeasureRec r = Rec(100, 1, 2, std::vector<float>(57, 1.0f));
    for (int i = 0; i < 10000; ++i) f.AddMeasure(r);
    // Spare capacity left by growth would distort the measurement, so it is released first.
    f.Store().ShrinkToFit();
    double perRecord = double(f.Store().MemoryUsed()) / 10000;
    // 57 floats take 228 bytes and the limit is 296.4, which leaves about 68 bytes per record for
    // depth, time, the other fields and any overhead.
    EXPECT_LE(perRecord, 57 * 4 * 1.3);
    // a longer record widens every slot; shorter ones read 0 past their count
    f.AddMeasure(Rec(101, 2, 2, std::vector<float>(60, 2.0f)));
    // Inserting at the front moves the others up by one, so the 57-value records start at index 1
    // and the 60-value record is at 10001. Widened slots do not change a record's own count, which
    // stays 57 or 1.
    f.InsertMeasure(0, Rec(99, 0, 1, {3}));
    EXPECT_EQ(f.GetMeasureCount(0), 1);
    EXPECT_EQ(f.GetMeasureCount(1), 57);
    EXPECT_EQ(f.GetMeasures(1, 56), 1.0f);
    EXPECT_EQ(f.GetMeasures(10001, 59), 2.0f);
    EXPECT_EQ(f.GetColumnArray("x")[0], 99);
    // Of 10002 records 10001 remain, and the first is again one of the original records at 100 m.
    f.DeleteMeasure(0);
    EXPECT_EQ(f.MeasuresCount(), 10001);
    EXPECT_EQ(f.GetHeight(0), 100);
}
