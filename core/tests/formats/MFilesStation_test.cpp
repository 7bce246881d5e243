// Station archive formats: old records, block streams, note files, pore list.
#include "Bytes.h"
#include "GeoObj.h"
#include "GoldenFiles.h"
#include "MFiles.h"
#include "MFilesFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace fixture;

namespace {

// Checks how TMeasuresFile reads and writes station run files: tests put files into a temporary
// directory, load them and compare columns, records, parameters, notes or pore items with literal
// values. Fixture builders make the bytes, Load and ErrorOf drive the loader, and text helpers
// flatten notes, columns and records into strings that compare in one step. Companion files have
// to be on disk before the load, since the loader looks for them beside the run. Saving tests then
// write the model out and load it again. The closing tests run the same model over a golden hole
// and damaged variants of it.
const uint32_t T0 = 1700000000;

// Builds descriptors whose texts all derive from the identifier: "a" gives the name "a имя", the
// short name "к_a" and the limits -1 and 50. An empty identifier still gets the name " имя", so
// such a descriptor is discarded for its identifier alone.
std::vector<Column> Columns(std::initializer_list<std::string> varNames) {
    std::vector<Column> cs;
    for (const auto& v : varNames) cs.push_back({v + " имя", "ед", "к_" + v, v, -1, 50});
    return cs;
}

// Lets a load error escape and fail the test. Tests that set options before loading, or inspect
// the model after a failed load, construct the TMeasuresFile themselves.
std::unique_ptr<TMeasuresFile> Load(const std::string& path) {
    auto f = std::make_unique<TMeasuresFile>(path);
    f->LoadFromFile();
    return f;
}

// An empty result means that nothing was thrown, which lets a table of cases state "no error" as
// "". Only exceptions derived from std::exception are turned into text.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Every note of a file as its note line.
std::vector<std::string> NoteLines(const TMeasuresFile& f) {
    // The writer needs a file to point at, but only its line formatting is used here, so an empty
    // one serves. It is declared before the writer and therefore outlives it.
    TMeasuresFile tmp;
    TMeasuresReaderWriter_New w(&tmp);
    std::vector<std::string> lines;
    for (int i = 0; i < f.NotesCount(); ++i) lines.push_back(w.GetNoteString(*f.GetNoteRec(i)));
    return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    SplitLines(AnsiToUtf8(ReadFileBytes(path)), lines);
    return lines;
}

}  // namespace

// ---- old format ----

TEST(OldFormat, ColumnsFromNblAndValuesFromSlots) {
    // The companions are written in upper case, INPGTI.NBL and 7.RAC, beside a lower-case 7.tim,
    // so this load also depends on their names being matched without regard to case.
    TTestDir dir;
    auto cs = Columns({"a", "b", "c", "d", "e"});
    cs[1].VarName = "";  // discarded, but its slot still counts
    std::string nbl;
    for (const auto& c : cs) nbl += NblDescriptor(c);
    dir.WriteBytes("INPGTI.NBL", nbl);
    dir.WriteAnsi("7.RAC",
                  "[архивные_данные]\nскважина=\"15\"\nпусто=\"\"\n"
                  "[другое]\nx=1\n[настройки_рейса]\nрейс=7\n");
    std::string tim = OldRecord(2, T0, 100.5f, {0, 1, 2, 3, 4}) +
                      OldRecord(0, 0, 0, {9}) +  // no depth and no time: dropped
                      OldRecord(3, T0 + 10, 101.0f, {10, 11, 12, 13, 14});
    tim += tim.substr(0, 100);  // a trailing partial record is left out
    dir.WriteBytes("7.tim", tim);

    auto f = Load(dir.Path("7.tim"));
    ASSERT_EQ(f->ColumnCount(), 4);
    std::vector<int> pos;
    for (int k = 0; k < 4; ++k) pos.push_back(f->GetColumn(k)->pos);
    // Column "b" is gone, yet the later columns keep their slot numbers. The second kept record
    // has slots 10 to 14 and so reads {10, 12, 13, 14}, skipping the 11 that belonged to "b".
    EXPECT_EQ(pos, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(f->GetColumn(0)->Name, "a имя");
    EXPECT_EQ(f->GetColumn(0)->min, -1);
    EXPECT_EQ(f->GetColumn(0)->max, 50);
    ASSERT_EQ(f->MeasuresCount(), 2);
    EXPECT_EQ(f->GetMeasure(1).Measures, (std::vector<float>{10, 12, 13, 14}));
    // Index 1 is the third record written, because the one with zero depth and zero time was
    // dropped and takes no index.
    EXPECT_EQ(f->GetOperation(1), 3);
    EXPECT_EQ(f->GetUnixTime(0), T0);
    EXPECT_EQ(f->GetRaceNumber(0), 7);
    EXPECT_EQ(f->GetParam("скважина"), "15");
    // Parameters come from both [архивные_данные] and [настройки_рейса], while "x" under [другое]
    // is not picked up. A parameter with an empty value is not stored at all, hence the null for
    // "пусто".
    EXPECT_EQ(f->GetParam("рейс"), "7");
    EXPECT_EQ(f->GetParamByName("пусто"), nullptr);
    EXPECT_EQ(f->GetParamByName("x"), nullptr);
    // The ten units are the gap between the two kept records, T0 and T0 + 10.
    EXPECT_EQ(f->TimeProrab(), 10u);
}

// A record holds 32 value slots, but the column list may be longer. It ends at a descriptor whose
// name is a line feed, so 33 columns are kept and neither "stop" nor "after" becomes one.
TEST(OldFormat, ColumnListEndsAtLineFeedAndSlotsEndAt32) {
    TTestDir dir;
    std::string nbl;
    for (int k = 0; k < 33; ++k) nbl += NblDescriptor({"n", "", "", "v" + std::to_string(k)});
    nbl += NblDescriptor({"\n", "", "", "stop"}) + NblDescriptor({"after", "", "", "after"});
    dir.WriteBytes("inpgti.nbl", nbl);
    std::vector<float> slots(32);
    // Slot k holds k + 1, so no real slot holds 0: column 31 reads 32, and a 0 for column 32 can
    // only mean that there was no slot to read.
    for (int k = 0; k < 32; ++k) slots[size_t(k)] = float(k + 1);
    dir.WriteBytes("1.dep", OldRecord(1, T0, 50, slots));
    auto f = Load(dir.Path("1.dep"));
    ASSERT_EQ(f->ColumnCount(), 33);
    EXPECT_EQ(f->GetMeasures(0, 31), 32);
    EXPECT_EQ(f->GetMeasures(0, 32), 0);  // position 32 has no slot
}

// The column descriptors are the one companion that an old run cannot load without. An nbl file
// that exists but is empty gives the same error as a missing one, and the same object can load
// successfully after both failures.
TEST(OldFormat, MissingCompanionsAndSaving) {
    TTestDir dir;
    dir.WriteBytes("1.tim", OldRecord(1, T0, 50, {1}));
    auto f = std::make_unique<TMeasuresFile>(dir.Path("1.tim"));
    EXPECT_EQ(ErrorOf([&] { f->LoadFromFile(); }), "Не найден nbl-файл");
    dir.WriteBytes("inpgti.nbl", "");
    EXPECT_EQ(ErrorOf([&] { f->LoadFromFile(); }), "Не найден nbl-файл");

    // Without ".rac" and "inpgti.ini" the records still load.
    dir.WriteBytes("inpgti.nbl", NblDescriptor({"A", "", "", "a"}));
    f->LoadFromFile();
    EXPECT_EQ(f->MeasuresCount(), 1);
    EXPECT_TRUE(f->HoleParams().empty());

    // The old format is never written, and the file on disk stays as it was.
    std::string before = ReadFileBytes(dir.Path("1.tim"));
    try {
        // FAIL returns from the test when SaveToFile does not throw, so the byte comparison below
        // is reached only after the expected error.
        f->SaveToFile();
        FAIL();
    } catch (const EMeasuresFileError& e) {
        EXPECT_STREQ(e.what(), "Не умею сохранять такие файлы!");
    }
    EXPECT_EQ(TBytes(ReadFileBytes(dir.Path("1.tim"))), TBytes(before));
}

// ---- new format ----

TEST(NewFormat, RecordBlocksTakeTheSmallerOfCountAndLength) {
    TTestDir dir;
    auto cs = Columns({"a", "b", "c", "d", "e"});
    std::string s = ParamBlock({"скважина=\"12\"", "пусто=\"\"", "без_кавычек=5", "строка без знака"}) +
                    RecordBlock(T0 - 1, 99, 1, {1}) +  // before any column list: ignored
                    ColumnBlock(cs) + RecordBlock(T0, 100, 2, {1, 2, 3, 4, 5}, 3) +  // count says 3 of 5
                    RecordBlock(T0 + 1, 101, 2, {1, 2, 3, 4, 5, 6}) +  // more values than columns
                    Block(1, std::string(17, '\1')) +  // too short for one value
                    Block(9, "") +  // empty: skipped whatever its type
                    Block(4, "notes are skipped") + RecordBlock(T0 + 2, 102, 2, {7, 8});
    dir.WriteBytes("12.realtim", s);
    auto f = Load(dir.Path("12.realtim"));
    EXPECT_EQ(f->GetParam("скважина"), "12");
    EXPECT_EQ(f->GetParam("без_кавычек"), "5");
    EXPECT_EQ(f->GetParamByName("пусто"), nullptr);
    // Three of the blocks become records: those at T0, T0 + 1 and T0 + 2. The record ahead of the
    // column list, the 17-byte block, the empty block and the notes block add nothing and raise no
    // error.
    ASSERT_EQ(f->MeasuresCount(), 3);
    // Five values were stored but the count byte says 3, so the last two columns read 0. In the
    // next record the sixth value has no column and is dropped, and in the last one the three
    // missing values read 0.
    EXPECT_EQ(f->GetMeasure(0).Measures, (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(f->GetMeasure(1).Measures, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f->GetMeasure(2).Measures, (std::vector<float>{7, 8, 0, 0, 0}));
    EXPECT_EQ(f->GetRaceNumber(2), 12);
}

// Each column block replaces the mapping from value positions to columns, but columns already
// known stay in the file. Records read earlier are widened with 0 for a column that appears later,
// which is why the first one ends as {1, 2, 0}.
TEST(NewFormat, ColumnBlocksRemapPositions) {
    TTestDir dir;
    std::string s = ColumnBlock(Columns({"a", "b"})) + RecordBlock(T0, 100, 2, {1, 2}) +
                    // a new identifier midway appends a column; "a" is now value 1, "b" gone
                    ColumnBlock(Columns({"c", "A", "", "c"})) + RecordBlock(T0 + 1, 101, 2, {5, 6, 7, 8});
    // an empty name or identifier discards a descriptor; a cut descriptor ends the list
    std::string cut = ColumnBlock({{"x", "", "", "x"}});
    s += Block(2, cut.substr(3, cut.size() - 5)) + RecordBlock(T0 + 2, 102, 2, {9});
    dir.WriteBytes("1.realtim", s);
    auto f = Load(dir.Path("1.realtim"));
    ASSERT_EQ(f->ColumnCount(), 3);
    EXPECT_EQ(f->GetColumn(0)->VarName, "A");  // the descriptor's spelling wins
    EXPECT_EQ(f->GetColumn(2)->VarName, "c");
    EXPECT_EQ(f->GetMeasure(0).Measures, (std::vector<float>{1, 2, 0}));
    // The discarded descriptor takes no position here, unlike in the old format. The kept ones are
    // "c" at 0, "A" at 1 and "c" again at 2, so {5, 6, 7, 8} gives A = 6 and c = 7. Column "b" is
    // no longer mapped and reads 0, and the 8 is left over.
    EXPECT_EQ(f->GetMeasure(1).Measures, (std::vector<float>{6, 0, 7}));  // the last "c" wins
    // A position of -1 marks a column that the latest column block does not mention. It stays in
    // the list and keeps its earlier values, but new records read 0 for it.
    EXPECT_EQ(f->GetColumn(2)->pos, -1);
    EXPECT_EQ(f->GetMeasure(2).Measures, (std::vector<float>{0, 0, 0}));  // nothing mapped
}

// The reader writes a record's values straight into its slot: auto-correction
// that drops earlier records on the way keeps every record's own values.
TEST(NewFormat, AutoCorrectWhileReadingKeepsEachRecordsOwnValues) {
    TTestDir dir;
    std::string s = ColumnBlock(Columns({"a", "b"})) + RecordBlock(T0, 100, 2, {1, 10}) +
                    RecordBlock(T0 + 1, 101, 2, {2, 20}) +
                    RecordBlock(T0 + 2, 1.5f, 2, {3, 30}) +  // too shallow
                    RecordBlock(T0 + 3, 100.5f, 2, {4, 40}) +  // drops 101
                    RecordBlock(T0 + 4, 102, 2, {5});  // one value: the other reads 0
    dir.WriteBytes("1.realdep", s);
    TMeasuresFile f(dir.Path("1.realdep"));
    // The correction has to be switched on before the load, because it acts on records as they are
    // read.
    f.SetAutoCorrect(true);
    f.LoadFromFile();
    // The depths arrive as 100, 101, 1.5, 100.5 and 102. The record at 1.5 is refused and 100.5
    // removes 101, which leaves 100, 100.5 and 102.
    ASSERT_EQ(f.MeasuresCount(), 3);
    EXPECT_FLOAT_EQ(f.GetHeight(1), 100.5f);
    EXPECT_EQ(f.GetMeasure(0).Measures, (std::vector<float>{1, 10}));
    EXPECT_EQ(f.GetMeasure(1).Measures, (std::vector<float>{4, 40}));
    // The second value has to be cleared explicitly: a slot used by a dropped record could
    // otherwise show an old 20 or 30 here.
    EXPECT_EQ(f.GetMeasure(2).Measures, (std::vector<float>{5, 0}));
    EXPECT_EQ(f.GetUnixTime(2), T0 + 4);
}

// An unknown type in a block that is not empty stops the load with an exception, and the records
// read before it stay in the model. A block that merely runs past the end of the file is no error:
// it is left out and the load finishes normally.
TEST(NewFormat, UnknownBlockTypeFailsKeepingWhatWasRead) {
    TTestDir dir;
    std::string s = ColumnBlock(Columns({"a"})) + RecordBlock(T0, 100, 2, {1}) + Block(7, "x") +
                    RecordBlock(T0 + 1, 101, 2, {1});
    dir.WriteBytes("1.realtim", s);
    TMeasuresFile f(dir.Path("1.realtim"));
    try {
        f.LoadFromFile();
        FAIL();
    } catch (const EMeasuresFileError&) {
        FAIL() << "not the subsystem's error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Битый файл!");
    }
    EXPECT_EQ(f.MeasuresCount(), 1);
    EXPECT_EQ(f.GetParamByName("время_начала"), nullptr);  // Loaded did not run

    // a block cut off by the end of the file is left out
    size_t bad = s.find('\7');
    // Three bytes before the unknown block lies the tail of the record block, so that record is
    // incomplete and no measure remains.
    dir.WriteBytes("2.realtim", s.substr(0, bad - 3));
    EXPECT_EQ(Load(dir.Path("2.realtim"))->MeasuresCount(), 0);
    // A block head is three bytes. The first cut leaves only two of them, the second leaves the
    // whole head but no body. In both cases the unknown type is not reported and the record before
    // it survives.
    for (size_t cut : {bad + 2, bad + 3}) {
        dir.WriteBytes("3.realtim", s.substr(0, cut));
        EXPECT_EQ(Load(dir.Path("3.realtim"))->MeasuresCount(), 1);
    }
}

TEST(NewFormat, SaveAndLoadAgainGiveTheSameFile) {
    TTestDir dir;
    dir.WriteAnsi("inpgti.ini", "[x]\nномер=15\n");
    // The note's time lies between the records at T0 and T0 + 2, otherwise the load would not
    // attach it. Its height has a decimal comma and is expected back as 1.5 with a point.
    dir.WriteAnsi("Примечания.rem", "1,5 2 " + std::to_string(T0 + 1) + " 255 \"две строки\" 1 0 9\n");
    auto cs = Columns({"вес", "давление_на_входе", "обороты"});
    dir.WriteBytes("5.realtim", ParamBlock({"скважина=\"15\"", "мастер=\"Иванов И.И.\""}) + ColumnBlock(cs) +
                                    RecordBlock(T0, 100.25f, 2, {1.5f, 2, 3}) +
                                    RecordBlock(T0 + 2, 100.5f, 3, {4, 5, 6}));
    auto a = Load(dir.Path("5.realtim"));
    // The change is made after loading and before saving, so it has to replace the value that came
    // from the file's own parameter block.
    a->SetParam("мастер", "Петров");
    a->SaveToFile();
    auto b = Load(dir.Path("5.realtim"));
    ASSERT_EQ(b->ParamCount(), a->ParamCount());
    for (int i = 0; i < a->ParamCount(); ++i) {
        EXPECT_EQ(b->GetParamRec(i)->VarName, a->GetParamRec(i)->VarName);
        EXPECT_EQ(b->GetParamRec(i)->value, a->GetParamRec(i)->value);
    }
    EXPECT_EQ(b->GetParam("мастер"), "Петров");
    ASSERT_EQ(b->ColumnCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b->GetColumn(k)->Name, cs[size_t(k)].Name);
        EXPECT_EQ(b->GetColumn(k)->Units, cs[size_t(k)].Units);
        EXPECT_EQ(b->GetColumn(k)->ShortName, cs[size_t(k)].ShortName);
        EXPECT_EQ(b->GetColumn(k)->VarName, cs[size_t(k)].VarName);
        EXPECT_EQ(b->GetColumn(k)->min, cs[size_t(k)].min);
        EXPECT_EQ(b->GetColumn(k)->max, cs[size_t(k)].max);
    }
    ASSERT_EQ(b->MeasuresCount(), 2);
    for (int i = 0; i < 2; ++i) {
        TMeasureRec x = a->GetMeasure(i), y = b->GetMeasure(i);
        EXPECT_EQ(x.Measures, y.Measures);
        EXPECT_EQ(x.Height, y.Height);
        EXPECT_EQ(x.UnixTime, y.UnixTime);
        EXPECT_EQ(x.Operation, y.Operation);
        EXPECT_EQ(x.RaceNumber, y.RaceNumber);
    }
    EXPECT_EQ(NoteLines(*b), NoteLines(*a));
    EXPECT_EQ(NoteLines(*b),
              std::vector<std::string>{"1.5 2 " + std::to_string(T0 + 1) + " 255 \"две строки\" 1 0 9"});
    EXPECT_EQ(b->HoleName(), "15");

    // The bytes of a second save are the bytes of the first.
    std::string first = ReadFileBytes(dir.Path("5.realtim"));
    // This save starts from the reloaded model, not from the first one, so equal bytes mean that a
    // load and a save together change nothing in the file.
    b->SaveToFile();
    EXPECT_EQ(TBytes(ReadFileBytes(dir.Path("5.realtim"))), TBytes(first));
}

TEST(NewFormat, OldRunConvertedToNewFormatKeepsItsValues) {
    TTestDir dir;
    std::string nbl;
    for (const auto& c : Columns({"вес", "момент"})) nbl += NblDescriptor(c);
    dir.WriteBytes("inpgti.nbl", nbl);
    dir.WriteAnsi("3.rac", "[архивные_данные]\nскважина=\"15\"\n");
    dir.WriteBytes("3.tim", OldRecord(2, T0, 10, {1, 2}) + OldRecord(4, T0 + 5, 11, {3, 4}));
    auto old = Load(dir.Path("3.tim"));
    // The extension of the file name selects the format, so renaming the loaded old run is all the
    // conversion needs. Columns from the nbl file and parameters from the rac file then go into
    // the run file itself.
    old->SetFileName(dir.Path("3.realtim"));
    old->SaveToFile();
    auto converted = Load(dir.Path("3.realtim"));
    ASSERT_EQ(converted->MeasuresCount(), 2);
    EXPECT_EQ(converted->GetMeasure(1).Measures, (std::vector<float>{3, 4}));
    EXPECT_EQ(converted->GetOperation(1), 4);
    EXPECT_EQ(converted->GetHeight(1), 11);
    EXPECT_EQ(converted->GetParam("скважина"), "15");
    EXPECT_EQ(converted->GetColumn(1)->VarName, "момент");
    // The value is again a gap between records, from T0 to T0 + 5, so it also shows that times and
    // operations survived the conversion.
    EXPECT_EQ(converted->TimePromyv(), 5u);
}

TEST(NewFormat, WhatDoesNotFitIsRefusedBeforeWriting) {
    TTestDir dir;
    TMeasuresFile f(dir.Path("1.realtim"));
    f.AddColumn(std::make_unique<TColumnRec>("a", "", "", "a"));
    TMeasureRec r;
    r.Height = 1;
    // The number of values is stored in one byte, which holds at most 255, so 256 values are one
    // too many.
    r.Measures.assign(256, 1.0f);
    f.AddMeasure(r);
    EXPECT_EQ(ErrorOf([&] { f.SaveToFile(); }), "Данные не помещаются в формат файла");
    // The refusal has to come before the target is created, so a failed save leaves no file at
    // all.
    EXPECT_FALSE(FileExists(dir.Path("1.realtim")));
    TMeasuresFile p(dir.Path("2.realtim"));
    // A block length has two bytes and ends at 65535, which a parameter of 70000 characters
    // exceeds.
    p.SetParam("длинный", std::string(70000, 'x'));
    EXPECT_EQ(ErrorOf([&] { p.SaveToFile(); }), "Данные не помещаются в формат файла");
}

// A run bigger than the writer's buffer, so that saving it streams several chunks.
void FillBigRun(TMeasuresFile& f) {
    f.SetParam("скважина", "15");
    for (int k = 0; k < 57; ++k) {
        std::string id = "п" + std::to_string(k);
        f.AddColumn(std::make_unique<TColumnRec>(id, "ед", id, id));
    }
    TMeasureRec r;
    r.Measures.resize(57);
    for (int i = 0; i < 20000; ++i) {  // about 5 MB
        r.UnixTime = T0 + uint32_t(i);
        r.Height = 100 + float(i) * 0.01f;
        r.Operation = uint8_t(i % 5);
        // Steps of 1/64 keep each value exact in a float: 19999 needs 15 bits and the fraction 6,
        // well inside the 24 available. Tests can therefore compare with ==, for example 19999 +
        // 56/64 = 19999.875.
        for (size_t k = 0; k < r.Measures.size(); ++k) r.Measures[k] = float(i) + float(k) / 64;
        f.AddMeasure(r);
    }
}

TEST(NewFormat, SavingStreamsTheBytesOfSaveToStream) {
    TTestDir dir;
    TMeasuresFile f(dir.Path("1.realtim"));
    FillBigRun(f);
    std::string inMemory;
    f.SaveToStream(inMemory);
    // Guards the purpose of the test: if the run fitted into one chunk, the comparison below would
    // say nothing about joining chunks.
    ASSERT_GT(inMemory.size(), TAtomicFileWriter::kChunkSize);
    f.SaveToFile();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both multi-megabyte strings.
    EXPECT_TRUE(ReadFileBytes(dir.Path("1.realtim")) == inMemory);
    auto back = Load(dir.Path("1.realtim"));
    ASSERT_EQ(back->MeasuresCount(), 20000);
    EXPECT_EQ(back->GetMeasures(19999, 56), 19999 + 56.0f / 64);
}

// A small valid run is already on disk and a run of about 5 MB is saved over it. When the write
// fails partway, the old bytes must still be there and the directory must hold that one file only.
TEST(NewFormat, WriteFailingMidwayLeavesTheRunFileIntact) {
    TTestDir dir;
    dir.WriteBytes("1.realtim", ColumnBlock(Columns({"вес"})) + RecordBlock(T0, 100, 2, {1.5f}));
    std::string before = ReadFileBytes(dir.Path("1.realtim"));
    TMeasuresFile f(dir.Path("1.realtim"));
    FillBigRun(f);
    {
        // The limit object lives only inside this block, so it is gone before the checks below
        // read the directory.
        TFileSizeLimit limit(1 << 20);  // the disk fills after the first megabyte
        EXPECT_EQ(ErrorOf([&] { f.SaveToFile(); }),
                  "Не удаётся записать файл \"" + dir.Path("1.realtim") + "\": File too large");
    }
    EXPECT_TRUE(ReadFileBytes(dir.Path("1.realtim")) == before);
    EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);  // no temporary file left behind
}

// ---- notes ----

TEST(Notes, TokenizerAndNoteLine) {
    // Fields lists what successive calls of Next return. A trailing "" in a row means that the
    // line is used up, since Next then gives an empty string, while the leading "" in the third
    // row is a real field written as a pair of quotes.
    struct Case {
        std::string Line;
        std::vector<std::string> Fields;
    } cases[] = {
        {"  a   b ", {"a", "b", ""}},
        {"\"two words\" x", {"two words", "x"}},
        {"\"\" y", {"", "y"}},
        {"a\"b c\"d e", {"a\"b c\"d", "e"}},  // quotes inside group; only end quotes go
        {"\"open to the end", {"open to the end", ""}},
    };
    for (const auto& c : cases) {
        TNoteTokenizer t(c.Line);
        for (const auto& f : c.Fields) EXPECT_EQ(t.Next(), f) << c.Line;
    }
    // The fields are two heights, time, colour, text, vertical, indices and font size, in that
    // order. Either a point or a comma is accepted in the heights.
    TNoteRec n = ParseNoteLine("12.5 13,5 1700000005 255 \"две строки\" 0 1 9");
    EXPECT_EQ(n.Name, "Примечания");
    EXPECT_EQ(n.Height1, 12.5);
    EXPECT_EQ(n.Height2, 13.5);
    EXPECT_EQ(n.UnixTime, 1700000005u);
    EXPECT_EQ(n.Color, 255);
    EXPECT_EQ(n.text, "две строки");
    EXPECT_FALSE(n.vertical);
    EXPECT_TRUE(n.indices);
    EXPECT_EQ(n.FontSize, 9);
    // The flags are judged by their lowest eight bits: 256 leaves 0 and reads as false, 257 leaves
    // 1 and reads as true.
    EXPECT_TRUE(ParseNoteLine("0 0 0 1 x 256 257 1").indices);  // low byte
    EXPECT_FALSE(ParseNoteLine("0 0 0 1 x 256 257 1").vertical);
    EXPECT_FALSE(ParseNoteLine("junk").GetValid());
    // This time is above 2147483647, the largest signed 32-bit value, so it has to be parsed as
    // unsigned. The line also stops after three fields, which does not hinder reading the time.
    EXPECT_EQ(ParseNoteLine("1 2 3000000000").UnixTime, 3000000000u);
}

// Notes are taken from the rem files beside the run when their time lies from T0 to T0 + 20, both
// ends included. T0 - 1 and T0 + 21 fall outside, and the line that is no note is passed over.
TEST(Notes, OnlyNotesInsideTheRecordsSpanOfATimeFile) {
    TTestDir dir;
    auto note = [](uint32_t t, const char* text) {
        return "1 2 " + std::to_string(t) + " 0 \"" + text + "\" 0 0 9\n";
    };
    dir.WriteAnsi("a.rem", note(T0 - 1, "до") + note(T0, "первая") + "мусор\n" + note(T0 + 20, "последняя"));
    dir.WriteAnsi("b.REM", note(T0 + 21, "после") + note(T0 + 5, "вторая"));
    std::string s =
        ColumnBlock(Columns({"a"})) + RecordBlock(T0, 100, 2, {1}) + RecordBlock(T0 + 20, 101, 2, {1});
    dir.WriteBytes("1.realtim", s);
    dir.WriteBytes("1.realdep", s);
    auto f = Load(dir.Path("1.realtim"));
    std::vector<std::string> texts;
    for (int i = 0; i < f->NotesCount(); ++i) texts.push_back(f->GetNoteRec(i)->text);
    // The order is file by file and then line by line, not by time: "вторая" at T0 + 5 comes after
    // "последняя" at T0 + 20 because it stands in the second file.
    EXPECT_EQ(texts, (std::vector<std::string>{"первая", "последняя", "вторая"}));
    // The depth run has the very same bytes, so the extension alone decides that it gets no notes.
    EXPECT_EQ(Load(dir.Path("1.realdep"))->NotesCount(), 0);
}

// Names that differ only in case share one file, named as the first of them is spelled: "A" and
// "a" both go to A.rem in the order they were added, and "b" gets its own file.
TEST(Notes, SavingGroupsNotesByNameIgnoringCase) {
    TTestDir dir;
    TMeasuresFile f(dir.Path("1.realtim"));
    f.AddColumn(std::make_unique<TColumnRec>("a", "", "", "a"));
    for (const char* name : {"A", "b", "a"}) {
        auto n = std::make_unique<TNoteRec>();
        n->Name = name;
        // The lines expected below show this height as 1, so its last decimals do not survive the
        // save.
        n->Height1 = 1.005;
        n->Height2 = 20;
        n->UnixTime = 5;
        n->text = name;
        n->vertical = true;
        f.AddNote(std::move(n));
    }
    // The separator is a global setting, so it is put back right after the save; later tests would
    // otherwise run with a comma.
    FormatSettings().DecimalSeparator = ",";
    f.SaveToFile();
    FormatSettings().DecimalSeparator = ".";
    EXPECT_EQ(FileLines(dir.Path("A.rem")),
              (std::vector<std::string>{"1 20 5 0 \"A\" 1 0 0", "1 20 5 0 \"a\" 1 0 0"}));
    EXPECT_EQ(FileLines(dir.Path("b.rem")), std::vector<std::string>{"1 20 5 0 \"b\" 1 0 0"});
    EXPECT_FALSE(FileExists(dir.Path("a.rem")));

    f.SetNeedSaveNotes(false);
    // With the file removed first, its absence after the next save shows that note saving was
    // really skipped.
    std::remove(dir.Path("b.rem").c_str());
    f.SaveToFile();
    EXPECT_FALSE(FileExists(dir.Path("b.rem")));
}

TEST(Notes, RewritingANoteFileKeepsTheNotesOfOtherRuns) {
    // Two runs of one hole share "Примечания.rem"; saving one must not lose the
    // notes of the other.
    TTestDir dir;
    // Unlike the helper of the previous note tests, this one adds no line feed, so its result can
    // also be compared with the lines that FileLines returns.
    auto note = [](uint32_t t, const char* text) {
        return "1 2 " + std::to_string(t) + " 0 \"" + text + "\" 0 0 9";
    };
    dir.WriteAnsi("Примечания.rem", note(T0 + 5, "рейс 1") + "\n" + note(T0 + 1005, "рейс 2") + "\n");
    dir.WriteAnsi("другие.rem", note(T0 + 6, "рейс 1, второй файл") + "\n");
    auto cs = Columns({"a"});
    dir.WriteBytes("1.realtim",
                   ColumnBlock(cs) + RecordBlock(T0, 1, 2, {1}) + RecordBlock(T0 + 10, 2, 2, {1}));
    dir.WriteBytes("2.realtim",
                   ColumnBlock(cs) + RecordBlock(T0 + 1000, 1, 2, {1}) + RecordBlock(T0 + 1010, 2, 2, {1}));

    auto run1 = Load(dir.Path("1.realtim"));
    // Run 1 covers T0 to T0 + 10 and takes one note from each file, at T0 + 5 and T0 + 6. The note
    // at T0 + 1005 belongs to run 2, which covers T0 + 1000 to T0 + 1010.
    ASSERT_EQ(run1->NotesCount(), 2);
    run1->GetNoteRec(0)->text = "рейс 1, исправлено";
    auto added = std::make_unique<TNoteRec>();
    added->Name = "Примечания";
    added->UnixTime = T0 + 7;
    added->text = "новая";
    run1->AddNote(std::move(added));
    run1->SaveToFile();
    run1->SaveToFile();  // saving twice changes nothing more

    auto run2 = Load(dir.Path("2.realtim"));
    ASSERT_EQ(run2->NotesCount(), 1);
    EXPECT_EQ(run2->GetNoteRec(0)->text, "рейс 2");
    // Now the roles are reversed: run 2 rewrites the shared file and has to keep the edited and
    // the added note of run 1.
    run2->SaveToFile();

    auto again = Load(dir.Path("1.realtim"));
    std::vector<std::string> texts;
    for (int i = 0; i < again->NotesCount(); ++i) texts.push_back(again->GetNoteRec(i)->text);
    // Sorting makes this check independent of the order in which the two note files are read.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"новая", "рейс 1, второй файл", "рейс 1, исправлено"}));
    // The edited note replaces its old line instead of standing beside it. The added note, which
    // left its other fields at their defaults, is written with zeros and stands between the two by
    // time.
    EXPECT_EQ(FileLines(dir.Path("Примечания.rem")),
              (std::vector<std::string>{note(T0 + 5, "рейс 1, исправлено"),
                                        "0 0 " + std::to_string(T0 + 7) + " 0 \"новая\" 0 0 0",
                                        note(T0 + 1005, "рейс 2")}));
}

// ---- hole parameters and pore list ----

TEST(PoreList, ItemsFromHoleParameters) {
    TTestDir dir;
    dir.WriteAnsi("inpgti.ini",
                  "[Конструкция]\nsize=6\n"
                  "item1='Кондуктор,0,350.5,324,1,\"в цементе\"'\n"
                  "item2=\"Направление 0 30 426 0\"\n"  // blanks separate unquoted fields
                  "ITEM3=\n"  // empty: no item
                  "item4=Хвостовик,1200\n"
                  "item04=лишний\n"
                  "item5=\"a,,x,,2,\"\n"
                  "item7=за пределами\n"
                  "item5=второй\n");
    std::string s = ColumnBlock(Columns({"a"})) + RecordBlock(T0, 1, 2, {1});
    dir.WriteBytes("1.realtim", s);
    auto f = Load(dir.Path("1.realtim"));
    TPoreInfo* p = f->PoreInfo();
    // The four are items 1, 2, 4 and 5. The empty item3 and "item04" add none, and the fourth
    // caption below is "a" because the first line for item5 wins over the second.
    ASSERT_EQ(p->Count(), 4);
    EXPECT_EQ(p->Items(0)->Caption, "Кондуктор");
    EXPECT_EQ(p->Items(0)->Length, 350.5f);
    EXPECT_EQ(p->Items(0)->Diameter, 324.0f);
    EXPECT_TRUE(p->Items(0)->Used);
    EXPECT_EQ(p->Items(0)->Comment, "в цементе");
    EXPECT_EQ(p->Items(1)->Caption, "Направление");
    EXPECT_EQ(p->Items(1)->Start, 0);
    EXPECT_EQ(p->Items(1)->Length, 30);
    EXPECT_FALSE(p->Items(1)->Used);
    EXPECT_EQ(p->Items(2)->Caption, "Хвостовик");
    EXPECT_EQ(p->Items(2)->Start, 1200);
    EXPECT_EQ(p->Items(2)->Diameter, 0);
    EXPECT_EQ(p->Items(3)->Caption, "a");
    EXPECT_EQ(p->Items(3)->Length, 0);  // "x" reads 0
    // The used flag is 2 here, so a number other than 1 also counts as true.
    EXPECT_TRUE(p->Items(3)->Used);
    EXPECT_EQ(p->Items(3)->Comment, "");

    // A new load replaces the hole parameters; without "inpgti.ini" there are none.
    std::remove(dir.Path("inpgti.ini").c_str());
    f->LoadFromFile();
    EXPECT_TRUE(f->HoleParams().empty());
    EXPECT_EQ(f->PoreInfo()->Count(), 0);

    // The size is only an upper bound for item numbers: two billion with a single item line still
    // gives one entry.
    TPoreInfo huge;
    huge.Load({"size=2000000000", "item1999999999=x"});
    EXPECT_EQ(huge.Count(), 1);
}

// ---- the golden hole ----

// A number as the tables below write it: "%g", a decimal point.
std::string Num(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

// Columns of a file as "identifier/display name/units/short name/pos/min/max".
std::vector<std::string> ColumnsOf(const TMeasuresFile& f) {
    std::vector<std::string> cs;
    for (int k = 0; k < f.ColumnCount(); ++k) {
        const TColumnRec* c = f.GetColumn(k);
        cs.push_back(c->VarName + "/" + c->Name + "/" + c->Units + "/" + c->ShortName + "/" +
                     std::to_string(c->pos) + "/" + Num(c->min) + "/" + Num(c->max));
    }
    return cs;
}

// Records of a file as "time depth operation: values".
std::vector<std::string> RecordsOf(const TMeasuresFile& f) {
    std::vector<std::string> rs;
    for (int i = 0; i < f.MeasuresCount(); ++i) {
        // The time goes through std::to_string rather than Num, because "%g" would turn 1700000030
        // into 1.7e+09 and hide differences between records.
        std::string r = std::to_string(f.GetUnixTime(i)) + " " + Num(f.GetMeasure(i).Height) + " " +
                        std::to_string(f.GetOperation(i)) + ":";
        for (float v : f.GetMeasure(i).Measures) r += " " + Num(v);
        rs.push_back(r);
    }
    return rs;
}

// The golden hole's runs as the measurements-file model reads them, with the
// parameters of their run files and the one note inside each run's time.
TEST(OldFormat, GoldenRun) {
    TTestDir dir;
    // CopyGoldenHole returns a directory prefix to which the run's name is appended. The whole
    // hole is loaded from, so the run finds its companions there.
    auto f = Load(CopyGoldenHole(dir) + "1.tim");
    EXPECT_EQ(ColumnsOf(*f), (std::vector<std::string>{"вес_на_крюке/Вес на крюке/т/Вес/0/0/200",
                                                       "давление_на_входе/Давление/атм/Дав/1/0/250",
                                                       "тальблок/Тальблок/м/Тб/2/0/40"}));
    EXPECT_EQ(RecordsOf(*f),
              (std::vector<std::string>{"1700000000 100 2: 50 2 10", "1700000030 100.5 2: 60 3 12",
                                        "1700000090 101 1: 70 0.5 11"}));
    EXPECT_EQ(f->GetRaceNumber(0), 1);
    EXPECT_EQ(f->GetParam("рейс"), "1");
    EXPECT_EQ(f->GetParam("долото"), "III 215,9");
    // The records span 1700000000 to 1700000090, which takes in the note at 1700000030. The note
    // of run 2, at 1700003630, lies outside.
    ASSERT_EQ(f->NotesCount(), 1);
    const TNoteRec* n = f->GetNoteRec(0);
    EXPECT_EQ(n->text, "две слова");
    EXPECT_EQ(n->Name, "Примечания");
    EXPECT_EQ(n->UnixTime, 1700000030u);
    EXPECT_EQ(n->Height1, 100.25);  // written with a decimal comma
    EXPECT_EQ(n->Height2, 100.5);
    EXPECT_EQ(n->Color, 255);
    EXPECT_FALSE(n->vertical);
    EXPECT_TRUE(n->indices);
    EXPECT_EQ(n->FontSize, 9);
}

TEST(NewFormat, GoldenRun) {
    TTestDir dir;
    auto f = Load(CopyGoldenHole(dir) + "2.realtim");
    EXPECT_EQ(ColumnsOf(*f), (std::vector<std::string>{"вес_на_крюке/Вес на крюке/т/Вес/0/0/200",
                                                       "давление_на_входе/Давление/атм/Дав/1/0/250",
                                                       "ходы_насоса/Ходы/ход/мин/Ход/2/0/120"}));
    // B's count byte says 2: its third value is not read. The notes block ends
    // nothing here, and D after it is a record too.
    EXPECT_EQ(RecordsOf(*f),
              (std::vector<std::string>{"1700003600 200 2: 80 2.5 60", "1700003630 200.25 2: 81 3 0",
                                        "1700003660 200.5 4: 82 0.5 0", "1700003690 201 2: 83 4 62"}));
    EXPECT_EQ(f->GetParam("рейс"), "2");
    EXPECT_EQ(f->GetParam("долото"), "PDC 215,9");
    ASSERT_EQ(f->NotesCount(), 1);
    EXPECT_EQ(f->GetNoteRec(0)->text, "рейс 2");
    EXPECT_EQ(f->GetNoteRec(0)->UnixTime, 1700003630u);
    EXPECT_TRUE(f->GetNoteRec(0)->vertical);
}

// The faulty variants: the model keeps the records before the fault, refuses
// a block of unknown type with "Битый файл!" (the records before it stay), and
// never crashes.
TEST(NewFormat, FaultyGoldenRuns) {
    // The two records that precede the fault in several of the damaged files. The second ends in 0
    // because its count byte covers two values only.
    const std::vector<std::string> ab = {"1700003600 200 2: 80 2.5 60", "1700003630 200.25 2: 81 3 0"};
    // Each row names the damaged file to put into the hole, the run to load, and what the model
    // holds afterwards. A damaged column list costs its last column, so the records in those rows
    // have two values instead of three.
    const struct {
        const char* faulty;
        const char* run;
        std::vector<std::string> records;
        int columns;
        const char* error;  // empty: none
    } cases[] = {
        {"2-cut-record.realtim", "2.realtim", ab, 3, ""},
        {"2-cut-head.realtim", "2.realtim", ab, 3, ""},
        {"2-length-past-end.realtim", "2.realtim", ab, 3, ""},
        {"2-unknown-block.realtim", "2.realtim", ab, 3, "Битый файл!"},
        {"2-count-above-room.realtim",
         "2.realtim",
         {"1700003600 200 2: 80 2.5 60", "1700003630 200.25 2: 81 3 0", "1700003660 200.5 4: 82 0.5 0",
          "1700003690 201 2: 83 4 62"},
         3,
         ""},
        {"2-cut-column-list.realtim",
         "2.realtim",
         {"1700003600 200 2: 80 2.5", "1700003630 200.25 2: 81 3", "1700003660 200.5 4: 82 0.5",
          "1700003690 201 2: 83 4"},
         2,
         ""},
        {"2-empty.realtim", "2.realtim", {}, 0, ""},
        {"1-cut-record.tim", "1.tim", {"1700000000 100 2: 50 2 10"}, 3, ""},
        {"inpgti-cut-descriptor.nbl",
         "1.tim",
         {"1700000000 100 2: 50 2", "1700000030 100.5 2: 60 3", "1700000090 101 1: 70 0.5"},
         2,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faulty);
        // A fresh directory for each row keeps the damage of one case out of the next.
        TTestDir dir;
        TMeasuresFile f(CopyGoldenHole(dir, {c.faulty}) + c.run);
        // The object is created outside the guarded call so that it survives an error, and the
        // checks after it see the records and columns read up to that point.
        EXPECT_EQ(ErrorOf([&] { f.LoadFromFile(); }), c.error);
        EXPECT_EQ(RecordsOf(f), c.records);
        EXPECT_EQ(f.ColumnCount(), c.columns);
    }
}
