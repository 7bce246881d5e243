/*
 * Checks how TRaceParser turns column lists and measurement records, in an old and a new layout,
 * into a fixed table of known parameters. ParceParams stores in a slot's pos where its column
 * stands in the list, and ParseMeasures uses pos to pick that column's value out of a record, so a
 * list has to be parsed before its records. Slots without a column have pos -1 and read as 0. Left
 * anchors belong to the same table but survive ResetParams, while header parameters are merged by
 * static functions into a caller's list of name=value strings. The earlier tests build their bytes
 * with fixtures, the last two read golden files.
 */
#include "RParcer.h"

#include "CodePage.h"
#include "FileIO.h"
#include "GoldenFiles.h"
#include "StationFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

namespace {

Column Col(const std::string& varName, const std::string& name = {}) {
    return Column{varName, name, "ед", "к"};
}

// These names match no known parameter, so the columns take up positions without filling a slot.
// Unknown(2), for example, puts the next column at position 2.
std::vector<Column> Unknown(int n) {
    std::vector<Column> cols;
    for (int i = 0; i < n; ++i) cols.push_back(Col("неизвестный" + std::to_string(i)));
    return cols;
}

}  // namespace

TEST(Parser, DefaultTable) {
    TRaceParser p;
    ASSERT_EQ(p.Count(), kKnownParamCount);
    for (int i = 0; i < p.Count(); ++i) {
        EXPECT_EQ(p.Params(i).pos, -1);
        // Slot 26 and the slots from 42 up start at -2000, the others at 0, so slot 41 gives 0 and
        // slot 42 gives -2000.
        bool signedQuantity = i == 26 || i >= 42;
        EXPECT_EQ(p.Lows(i), signedQuantity ? -2000.0 : 0.0) << i;
    }
    EXPECT_EQ(p.Params(0).VarName, "вес_на_крюке");
    EXPECT_EQ(p.Params(4).Name, "Давление ПЖ на входе");
    EXPECT_EQ(p.Params(25).Name, "Общий V раствора");
    EXPECT_EQ(p.Params(39).VarName, "сумм_газ2");
    EXPECT_EQ(p.Params(56).VarName, "пульс_давления");
    // Lookup ignores case in Cyrillic as well as Latin letters, though the table holds this name
    // in lower case.
    EXPECT_EQ(p.IndexOfParam("ВЕС_НА_КРЮКЕ"), 0);
    EXPECT_EQ(p.IndexOfParam("Расход_на_выходе"), 17);
    EXPECT_EQ(p.IndexOfParam("D_Экспонента"), 26);
    EXPECT_EQ(p.IndexOfParam("давление1_на_входе"), -1);
}

TEST(Parser, AnchorsByNameAndIndex) {
    TRaceParser p;
    // An unknown name reads as 0.0, and setting it is ignored rather than adding a parameter,
    // which the unchanged Count shows.
    EXPECT_EQ(p.GetLeftAnchorByName("нет_такого"), 0.0);
    p.SetLeftAnchorByName("нет_такого", 5);
    EXPECT_EQ(p.Count(), kKnownParamCount);
    p.SetLeftAnchorByName("ТАЛЬБЛОК", 1.25);
    // Access by name and by index reaches the same anchor. 1.25 is exact in a 32-bit float, so it
    // compares equal without a cast, unlike 0.1 below.
    EXPECT_EQ(p.GetLeftAnchorByIdx(19), 1.25);
    p.SetLeftAnchorByIdx(19, 0.1);
    EXPECT_EQ(p.Lows(19), double(0.1f));  // kept as a 32-bit float
    // ResetParams leaves anchors as they are; LoadDefParams is what brings back the default of 0.
    p.ResetParams();
    EXPECT_EQ(p.Lows(19), double(0.1f));
    p.LoadDefParams();
    EXPECT_EQ(p.Lows(19), 0.0);
}

TEST(Parser, MapsOldColumnsToSlots) {
    TRaceParser p;
    std::vector<Column> cols = Unknown(2);
    cols.push_back(Col("вес_на_крюке", "Вес, т"));
    cols.push_back(Col("Тальблок"));
    p.ParceParams(OldColumnList(cols), true);
    EXPECT_EQ(p.Params(0).pos, 2);
    EXPECT_EQ(p.Params(0).Name, "Вес, т");
    EXPECT_EQ(p.Params(19).pos, 3);
    // A known parameter missing from the list stays unmapped and keeps its default name, while a
    // mapped one takes the name given in the list.
    EXPECT_EQ(p.Params(1).pos, -1);
    EXPECT_EQ(p.Params(1).Name, "Ходы насоса");

    TMeasureRecord rec;
    ASSERT_TRUE(p.ParseMeasures(OldRecord({86400, 150.5f, 3, {1, 2, 30, 40}}), true, rec));
    EXPECT_DOUBLE_EQ(rec.Time, UnixTimeToDateTime(86400));
    EXPECT_EQ(rec.Height, 150.5f);
    EXPECT_EQ(rec.operation, 3);
    // Slot 0 has pos 2, so it takes the third value, 30; slot 19 has pos 3 and takes 40. The
    // values 1 and 2 belong to the unknown columns and must not turn up in any slot.
    EXPECT_EQ(rec.measures[0], 30.0f);
    EXPECT_EQ(rec.measures[19], 40.0f);
    for (int i = 1; i < kKnownParamCount; ++i) {
        if (i != 19) {
            EXPECT_EQ(rec.measures[size_t(i)], 0.0f) << i;
        }
    }

    // ResetParams forgets the columns but keeps the file's names.
    p.ResetParams();
    EXPECT_EQ(p.Params(0).pos, -1);
    EXPECT_EQ(p.Params(0).Name, "Вес, т");
    // rec still holds 30 in slot 0 from the first parse, so the 0 below also shows that parsing
    // overwrites old values of slots that are no longer mapped.
    ASSERT_TRUE(p.ParseMeasures(OldRecord({86400, 150.5f, 3, {1, 2, 30, 40}}), true, rec));
    EXPECT_EQ(rec.measures[0], 0.0f);
}

TEST(Parser, OldSlotsStopAt31) {
    TRaceParser p;
    std::vector<Column> cols = Unknown(40);
    cols.push_back(Col("вес_на_крюке"));  // descriptor 40
    cols[31] = Col("тальблок");
    p.ParceParams(OldColumnList(cols), true);
    // The position is stored although an old record has only 32 values, indexes 0 to 31. Reading
    // position 40 must therefore give 0, while position 31 is the last one that yields a value.
    EXPECT_EQ(p.Params(0).pos, 40);
    std::vector<float> values(32);
    values[31] = 7;
    auto rec = p.ParseMeasures(OldRecord({0, 0, 0, values}), true);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->measures[0], 0.0f);
    EXPECT_EQ(rec->measures[19], 7.0f);
}

TEST(Parser, ColumnListEdges) {
    TRaceParser p;
    // A descriptor named with one line-feed is read like any other.
    std::vector<Column> cols = {Col("x", "\n"), Col("вес_на_крюке")};
    p.ParceParams(OldColumnList(cols), true);
    EXPECT_EQ(p.Params(0).pos, 1);

    // A descriptor cut short by the end of the data is ignored.
    std::string list = OldColumnList({Col("тальблок"), Col("вес_на_крюке")});
    // Positions from the previous list have to go first, or the -1 expected below could not show
    // that the cut descriptor was ignored.
    p.ResetParams();
    p.ParceParams(list.substr(0, list.size() - 1), true);
    EXPECT_EQ(p.Params(19).pos, 0);
    EXPECT_EQ(p.Params(0).pos, -1);

    // Strings without their zero byte end the list.
    p.ResetParams();
    p.ParceParams("вес_на_крюке", true);
    // The 7 bytes are the count byte and three Cyrillic letters of two bytes each in UTF-8; the
    // explicit length leaves out the closing zero.
    p.ParceParams(std::string("\x01вес", 7), false);
    EXPECT_EQ(p.Params(0).pos, -1);

    // New layout: the count byte is skipped, the data decides how many follow.
    std::string nl = NewColumnList({Col("a"), Col("тальблок"), Col("вес_на_крюке")});
    // The count now says 1 although three descriptors follow, and the third must still be mapped.
    nl[0] = 1;
    p.ParceParams(nl, false);
    EXPECT_EQ(p.Params(19).pos, 1);
    EXPECT_EQ(p.Params(0).pos, 2);
    // Empty data in either layout leaves the earlier mapping in place.
    p.ParceParams({}, false);
    p.ParceParams({}, true);
    EXPECT_EQ(p.Params(0).pos, 2);
}

TEST(Parser, NewRecordCountByte) {
    TRaceParser p;
    p.ParceParams(NewColumnList({Col("ходы_насоса"), Col("a"), Col("вес_на_крюке"), Col("тальблок")}), false);
    Record r{1000, 5, 2, {1, 2, 3}};
    // The count has to equal the number of whole 4-byte values behind the 17 header bytes and the
    // count byte. With 30 or 31 bytes that is (30 - 18) / 4 = 3 and matches; with 29 bytes only 2
    // fit, so a count of 3 is refused.
    struct Case {
        std::string data;
        bool accepted;
        float weight, strokes;
    } cases[] = {
        {NewRecord(r), true, 3, 1},  // 30 bytes, count 3
        {NewRecord(r, 2), false, 0, 0},  // count disagrees with the length
        {NewRecord(r, 4), false, 0, 0},  // more than the block holds
        {NewRecord(r) + "\x01", true, 3, 1},  // 31 bytes still hold 3 values
        {NewRecord(r).substr(0, 29), false, 0, 0},
        {NewRecord({1000, 5, 2, {}}), true, 0, 0},  // header only
        {NewRecord(r).substr(0, 17), true, 0, 0},  // no count byte: reads 0, room for 0
        {NewRecord(r).substr(0, 14), false, 0, 0},
        {std::string(), false, 0, 0},
    };
    for (const auto& c : cases) {
        TMeasureRecord rec;
        bool ok = p.ParseMeasures(c.data, false, rec);
        EXPECT_EQ(ok, c.accepted) << c.data.size();
        if (!ok) continue;
        // The weight column is third in the list and the strokes column first, so the values {1,
        // 2, 3} give weight 3 and strokes 1.
        EXPECT_EQ(rec.measures[0], c.weight) << c.data.size();
        EXPECT_EQ(rec.measures[1], c.strokes) << c.data.size();
        // This column has position 3, but no record here has a fourth value, so it reads 0 without
        // the record being refused.
        EXPECT_EQ(rec.measures[19], 0.0f);
        EXPECT_EQ(rec.operation, c.data.size() > 12 ? 2 : 0);
    }
}

TEST(Parser, ShortOldRecordReadsZeros) {
    TRaceParser p;
    p.ParceParams(OldColumnList({Col("вес_на_крюке"), Col("тальблок")}), true);
    std::string full = OldRecord({3600, 9, 4, {11, 22}});
    auto rec = p.ParseMeasures(full.substr(0, 18), true);  // slot 0 whole, slot 1 cut
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->measures[0], 11.0f);
    EXPECT_EQ(rec->measures[19], 0.0f);
    // Three bytes are enough for the operation but not for the whole time, which then reads as 0
    // and becomes the 1970 start date. Short old records are accepted, where a new one of 14 bytes
    // is refused.
    rec = p.ParseMeasures(full.substr(0, 3), true);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->operation, 4);
    EXPECT_EQ(rec->Time, a1970Date);
}

TEST(Parser, AnchorsFromTheHole) {
    struct Case {
        std::vector<std::string> hole;
        double pressure, outFlow;
    } cases[] = {
        {{"нулевое_давление=1.5", "нулевой_расход_на_выходе=2,5"}, 1.5, 2.5},
        {{"[скважина]", "Нулевое_Давление=3"}, 3, 0},
        {{"нулевое_давление=abc"}, 0, 0},
        {{"нулевое_давление=\"1.5\""}, 0, 0},  // quotes are not removed
        {{"нулевое_давление="}, 0, 0},
        {{"нулевое_давление = 1.5"}, 0, 0},  // the name is taken as written
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh parser for each case keeps anchors from carrying over, so 0 means the default
        // was left alone.
        TRaceParser p;
        p.ParceAnchors(c.hole);
        // Anchors are kept as 32-bit floats, so the expected value takes the same rounding. Slot 4
        // comes from the pressure line and slot 17 from the outflow line; names match in any case,
        // and both 1.5 and 2,5 are read as decimals.
        EXPECT_EQ(p.Lows(4), double(float(c.pressure))) << testing::PrintToString(c.hole);
        EXPECT_EQ(p.Lows(17), double(float(c.outFlow))) << testing::PrintToString(c.hole);
    }
    // The table cannot tell a kept anchor from one set to 0, so this check starts from 7.
    TRaceParser p;
    p.SetLeftAnchorByIdx(4, 7);
    p.ParceAnchors({"нулевое_давление=abc"});
    EXPECT_EQ(p.Lows(4), 7.0);  // an unreadable value keeps the current anchor
}

TEST(Parser, HeaderParamsFromBlocks) {
    // Notes, an empty block of unknown type and a record lie between the two header blocks, and
    // the second must still be found behind them.
    std::string stream = Block(btParams, HeaderParams({{"скважина", "12"}, {"рейс", "3"}})) +
                         Block(btNotes, "xyz") + Block(9, "") + Block(btMeasure, NewRecord({1, 2, 3, {}})) +
                         Block(btParams, Utf8ToAnsi("рейс=\r\nбез_равенства\r\n=x\r\nдолото=Б-1"));
    std::vector<std::string> params = {"РЕЙС=1", "другое=5"};
    TByteSource whole = TByteSource::FromBytes(stream);
    TRaceParser::LoadParamsFromStream(whole, params);
    // Names match whatever their case, so the block's empty рейс= removes the caller's РЕЙС=1 as
    // well as the 3 read before it. Lines without an equals sign or without a name add nothing,
    // unrelated entries stay, and values keep their quotes as written.
    EXPECT_EQ(params, (std::vector<std::string>{"другое=5", "скважина=\"12\"", "долото=Б-1"}));

    // A type 3 block cut short is not read; what came before stays.
    std::string cut =
        Block(btParams, HeaderParams({{"a", "1"}})) + Block(btParams, HeaderParams({{"b", "2"}}));
    params.clear();
    TByteSource part = TByteSource::FromBytes(std::string_view(cut).substr(0, cut.size() - 2));
    TRaceParser::LoadParamsFromStream(part, params);
    EXPECT_EQ(params, (std::vector<std::string>{"a=\"1\""}));

    TTestDir dir;
    // A file that is not there throws, whereas data cut short just ends the reading.
    EXPECT_THROW(TRaceParser::LoadParamsFromFile(dir.Path("нет.realtim"), params), Exception);
    TRaceParser::LoadParamsFromFile(dir.WriteBytes("1.realtim", stream), params);
    EXPECT_EQ(params.back(), "долото=Б-1");
}

// ---------------------------------------------------------------- golden files

namespace {

// Positions of the golden columns in the parser's mapping (-1: not mapped).
std::vector<int32_t> GoldenPositions(const TRaceParser& p) {
    std::vector<int32_t> pos;
    // This order fixes how the expected lists below read: {0, 1, 2, -1} means the last name,
    // ходы_насоса, has no column. The names must be known ones, since the index goes straight into
    // Params.
    for (const char* name : {"вес_на_крюке", "давление_на_входе", "тальблок", "ходы_насоса"})
        pos.push_back(p.Params(p.IndexOfParam(name)).pos);
    return pos;
}

// Here at is the offset of a block's type byte; the two-byte length follows it and then the data.
// The result points into run, so run has to outlive it.
std::string_view DataAt(std::string_view run, size_t at) {
    return run.substr(at + kBlockHeadSize, TByteReader(run).U16At(at + 1));
}

}  // namespace

// The golden hole's column lists and records as the parser maps them onto the
// known parameters, and the new run's header parameters.
TEST(Parser, GoldenColumnListsAndRecords) {
    using V = std::vector<int32_t>;
    TRaceParser old;
    old.ParceParams(GoldenBytes("hole/inpgti.nbl"), true);
    EXPECT_EQ(GoldenPositions(old), (V{0, 1, 2, -1}));
    EXPECT_EQ(old.Params(old.IndexOfParam("тальблок")).Name, "Тальблок");
    const std::string tim = GoldenBytes("hole/1.tim");
    // Skips the first record and takes the second, as old records have a fixed size and no block
    // heads.
    auto rec = old.ParseMeasures(std::string_view(tim).substr(kOldRecordSize, kOldRecordSize), true);
    ASSERT_TRUE(rec);
    EXPECT_DOUBLE_EQ(rec->Time, UnixTimeToDateTime(1700000030));
    EXPECT_EQ(rec->Height, 100.5f);
    EXPECT_EQ(rec->operation, 2);
    EXPECT_EQ(rec->measures[size_t(old.IndexOfParam("вес_на_крюке"))], 60.0f);
    EXPECT_EQ(rec->measures[size_t(old.IndexOfParam("давление_на_входе"))], 3.0f);
    EXPECT_EQ(rec->measures[size_t(old.IndexOfParam("тальблок"))], 12.0f);

    const std::string run = GoldenBytes("hole/2.realtim");
    TRaceParser p;
    p.ParceParams(DataAt(run, 37), false);
    // In this run the third column is ходы_насоса instead of тальблок, so the mapping of the old
    // run would put its values in the wrong slot; hence a second parser.
    EXPECT_EQ(GoldenPositions(p), (V{0, 1, -1, 2}));
    rec = p.ParseMeasures(DataAt(run, 161), false);  // record A
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->measures[size_t(p.IndexOfParam("ходы_насоса"))], 60.0f);
    EXPECT_FALSE(p.ParseMeasures(DataAt(run, 194), false));  // B: its count byte disagrees with its length
    std::vector<std::string> params;
    TRaceParser::LoadParamsFromFile(GoldenPath("hole/2.realtim"), params);
    EXPECT_EQ(params, (std::vector<std::string>{"рейс=\"2\"", "долото=\"PDC 215,9\""}));
}

// Faulty column lists map the columns before the cut; a record whose count
// byte says more than its block holds is no record.
TEST(Parser, FaultyGoldenColumnListsAndRecords) {
    using V = std::vector<int32_t>;
    TRaceParser old;
    old.ParceParams(GoldenBytes("faulty/inpgti-cut-descriptor.nbl"), true);
    // The third column, mapped to position 2 in the whole file, is lost with the cut, while the
    // two before it keep their positions.
    EXPECT_EQ(GoldenPositions(old), (V{0, 1, -1, -1}));
    TRaceParser p;
    // The temporary string lives until the end of this statement, so the view into it stays valid
    // during the call.
    p.ParceParams(DataAt(GoldenBytes("faulty/2-cut-column-list.realtim"), 37), false);
    EXPECT_EQ(GoldenPositions(p), (V{0, 1, -1, -1}));
    TRaceParser q;
    const std::string above = GoldenBytes("faulty/2-count-above-room.realtim");
    q.ParceParams(DataAt(above, 37), false);
    EXPECT_FALSE(q.ParseMeasures(DataAt(above, 161), false));
    // A refused record does not spoil the mapping: the same parser still accepts a later block of
    // this file.
    EXPECT_TRUE(q.ParseMeasures(DataAt(above, 227), false));
}
