// The operation catalogue and the operations journal with its file "opers.bin".
#include "Ops.h"

#include "Bytes.h"
#include "FileIO.h"
#include "GoldenFiles.h"
#include "TestDir.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// ---- catalogue ----

TEST(OpsCatalogue, TableTextsAndCategories) {
    // One expected row of the catalogue: texts, category number and category name for a code.
    struct Case {
        int32_t code;
        const char* name;
        const char* sname;
        int32_t group;
        const char* groupName;
    };
    // The rows reach all seven categories and both ends of the table: 53 is the last known code
    // and 54 the first unknown one. Unknown codes, negative ones included, fall into category 6
    // and carry their number in the name; INT32_MIN checks that the smallest number is also
    // printed whole.
    const Case cases[] = {
        {0, "Неизвестно", "неизв", 0, "Проходка"},
        {2, "Бурение", "бур", 0, "Проходка"},
        {5, "Простой", "прост", 6, "Прочее"},
        {7, "Ремонт", "рем", 6, "Прочее"},
        {12, "Спуск ОК", "спо обс", 2, "Крепление"},
        {13, "ПЗР", "пзр", 1, "Вспомогательные работы"},
        {33, "гис", "гис", 3, "Осложнения"},
        {42, "рем", "рем", 4, "Брак"},
        {53, "гис", "гис", 5, "Аварии"},
        {54, "Неизв.(54)", "неизв", 6, "Прочее"},
        {100, "Неизв.(100)", "неизв", 6, "Прочее"},
        {-1, "Неизв.(-1)", "неизв", 6, "Прочее"},
        {INT32_MIN, "Неизв.(-2147483648)", "неизв", 6, "Прочее"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(OperationName(c.code), c.name);
        EXPECT_EQ(OperationShortName(c.code), c.sname);
        EXPECT_EQ(OperationGroup(c.code), c.group);
        EXPECT_EQ(OperationGroupName(c.code), c.groupName);
    }
}

// An unknown code's name in another language: the pattern comes from the
// catalogue, and the callers' translation of the name leaves it as it is.
TEST(OpsCatalogue, UnknownCodeInEnglish) {
    // The language is shared state, so it is put back at the end. The last check expects the
    // Russian name again, so the test relies on Russian being set when it starts.
    const std::string before = CurrentLanguage();
    UseLanguage("en");
    EXPECT_EQ(OperationName(54), "Unknown (54)");
    EXPECT_EQ(_(OperationName(-1)), "Unknown (-1)");
    // Code 0 is in the table, so its name is translated here by the caller, unlike the names of
    // unknown codes above.
    EXPECT_EQ(_(OperationName(0)), "Unknown");
    UseLanguage(before);
    EXPECT_EQ(OperationName(54), "Неизв.(54)");
}

TEST(OpsCatalogue, TableShape) {
    // The loops below depend on this size, so a mismatch has to stop the test; 54 rows mean codes
    // 0 to 53.
    ASSERT_EQ(AllOperations.size(), 54u);
    int perCategory[7] = {};
    for (const TDrillOP& row : AllOperations) {
        // The category is used as an index into the seven counters, so both bounds are asserted
        // before the increment.
        ASSERT_GE(row.tepgroup, 0);
        ASSERT_LE(row.tepgroup, 6);
        ++perCategory[row.tepgroup];
    }
    // The counts add up to the whole table: 5 + 8 + 9 + 10 + 10 + 10 + 2 = 54.
    EXPECT_EQ((std::vector<int>(perCategory, perCategory + 7)), (std::vector<int>{5, 8, 9, 10, 10, 10, 2}));
    // Complications, defects and accidents repeat one set of activities, named
    // by their short names.
    for (int code = 24; code < 54; ++code)
        EXPECT_EQ(AllOperations[code].name, AllOperations[code].sname) << code;
    EXPECT_EQ(AllOperations[29].typegroup, 16);
    EXPECT_EQ(AllOperations[0].typegroup, 10);
}

// Gives the codes in the group's own order, so comparing the result also checks the order of
// joining, such as 13, 4, 3 for "ВСПМ".
std::vector<int32_t> Codes(const TOperationGroup* g) {
    std::vector<int32_t> codes;
    for (int i = 0; i < g->Count(); ++i) codes.push_back(g->Operations(i)->Code());
    return codes;
}

TEST(OpsCatalogue, GroupsAfterConstruction) {
    // This is the shared list, so the counts hold only while no other test adds to it. The 19
    // groups named below match 6 + 13. They contain seven different codes; the eighth operation is
    // code 0, "Прочее", which belongs to none of them.
    TOperationsList& list = OpList();
    EXPECT_EQ(list.TepGroupCount(), 6);
    EXPECT_EQ(list.OperGroupCount(), 13);
    EXPECT_EQ(list.OperationCount(), 8);
    EXPECT_EQ(Codes(list.Groups("ОСН")), (std::vector<int32_t>{1, 2, 8, 9}));
    EXPECT_EQ(Codes(list.Groups("ВСПМ")), (std::vector<int32_t>{13, 4, 3}));
    for (const char* empty : {"КРЕП", "ОСЛ", "БРАК", "АВАР", "ПГР", "ЦЕМ", "ОЗЦ", "ТЕХР", "РЕМ", "ГИС"})
        EXPECT_EQ(list.Groups(empty)->Count(), 0) << empty;
    // The explicit pair in the first element fixes the type for the bare braces after it.
    for (auto [group, code] :
         {std::pair{"СПО", 1}, {"БУР", 2}, {"НАР", 8}, {"РАСШ", 9}, {"ПЗР", 13}, {"ПРОМ", 4}, {"ПРР", 3}})
        EXPECT_EQ(Codes(list.Groups(group)), std::vector<int32_t>{code}) << group;
}

TEST(OpsCatalogue, LookupsIgnoreCaseAndUseShortNames) {
    TOperationsList& list = OpList();
    // Asserted before use because a failed lookup returns null, and the next line follows the
    // pointer.
    ASSERT_NE(list.GetGroupByName("осн"), nullptr);
    EXPECT_EQ(list.GetGroupByName("осн")->Name(), "Проходка основного ствола");
    ASSERT_NE(list.GetGroupByName("спо"), nullptr);
    EXPECT_EQ(list.GetGroupByName("спо")->Name(), "СПО");
    // The search goes by short name, so a word from a group's full name finds nothing.
    EXPECT_EQ(list.GetGroupByName("Проходка"), nullptr);
    ASSERT_NE(list.GetOpByName("прочее"), nullptr);
    EXPECT_EQ(list.GetOpByName("прочее")->Code(), 0);
    // This list calls code 0 "Прочее", whereas OperationName(0) gives "Неизвестно": the two sets
    // of names are separate.
    EXPECT_EQ(list.GetOpByName("прочее")->Name(), "Прочее");
    ASSERT_NE(list.Opers("бур"), nullptr);
    EXPECT_EQ(list.Opers("бур")->Name(), "Бурение");
    EXPECT_EQ(list.Opers("Бурение"), nullptr);
    EXPECT_EQ(list.Opers(""), nullptr);
}

TEST(OpsCatalogue, GroupMembersAreUniqueAndKeysRejectDuplicates) {
    // A list of its own, because the additions below would otherwise change the shared list and
    // break the counts checked above.
    TOperationsList list;
    TOperationGroup* g = list.GetGroupByName("РЕМ");
    // "РЕМ" and "рем" name the same group, so the operation joins it once; the unknown group name
    // is passed over without an error.
    TSingleOperation* op = list.AddOp(7, "Ремонт", "рем", {"РЕМ", "рем", "нет такой"});
    EXPECT_EQ(Codes(g), std::vector<int32_t>{7});
    op->Join(g);
    EXPECT_EQ(g->Count(), 1);
    // Short names must differ by more than case among operations, and likewise among groups. The
    // two kinds do not clash with each other: operation "рем" was accepted above beside group
    // "РЕМ".
    EXPECT_THROW(list.AddOp(5, "Простой", "РЕМ", {}), Exception);
    EXPECT_THROW(list.AddOperGroup("Другая", "рем"), Exception);
    EXPECT_THROW(g->Operations(1), Exception);
}

// ---- journal ----

TDateTime T(int h, int m = 0) { return EncodeDateTime(2024, 3, 1, h, m); }

// Builds the 22 bytes that open a journal file: a 10-byte signature, the version, the record count
// and four zero bytes. The signature's length is given explicitly because its last byte is a zero,
// which a plain string literal conversion would drop. Numbers are copied as they lie in memory.
std::string Pilot(int32_t version = 4, int32_t count = 0, std::string signature = {"OPERS_LOG\0", 10}) {
    std::string b = signature;
    b.append(reinterpret_cast<const char*>(&version), 4);
    b.append(reinterpret_cast<const char*>(&count), 4);
    b.append(4, '\0');
    return b;
}

// Builds one record: start, stop and kind take 8 + 8 + 4 = 20 bytes, then come the note and its
// closing zero. The note's bytes are written as given, so callers spell Russian text in
// Windows-1251 codes. Passing false for the last argument leaves the note open, as at the end of a
// cut file.
std::string Record(double start, double stop, int32_t kind, std::string_view ansiNote = {},
                   bool terminated = true) {
    std::string b;
    b.append(reinterpret_cast<const char*>(&start), 8);
    b.append(reinterpret_cast<const char*>(&stop), 8);
    b.append(reinterpret_cast<const char*>(&kind), 4);
    b.append(ansiNote);
    if (terminated) b += '\0';
    return b;
}

// A plain value for comparing journals. Equality is exact, times included, so a start or stop that
// changed by the smallest step in saving or loading would be noticed.
struct Op {
    TDateTime start, stop;
    int32_t kind;
    std::string note;
    bool operator==(const Op&) const = default;
};

// GoogleTest uses this to print operations in failure messages; without it a mismatch would show
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const Op& op) {
    return os << "[" << DateTimeToIso(op.start) << " - " << DateTimeToIso(op.stop) << " kind " << op.kind
              << " \"" << op.note << "\"]";
}

// Keeps the journal's own order and does not sort, so the checks also cover positions.
std::vector<Op> Content(const TOperations& ops) {
    std::vector<Op> v;
    for (const TOperation& o : ops.Items()) v.push_back({o.Start(), o.Stop(), o.Kind(), o.Text()});
    return v;
}

// Adds the operations exactly as listed. Neither sorting nor exchanging start and stop happens
// here, which lets tests begin with unsorted or reversed journals.
TOperations Journal(const std::vector<Op>& ops) {
    TOperations j;
    for (const Op& o : ops) j.AddOperation(o.start, o.stop, o.kind)->SetText(o.note);
    return j;
}

TEST(OpsJournalFile, BadPilotRecords) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each entry spoils one thing: the length by a single byte, the version, or the signature. All
    // ten signature bytes count, so the closing zero must be there and an early zero does not end
    // the comparison. In the entry with a record, the wrong version must stop loading before that
    // record is read.
    const Case cases[] = {
        {"empty file", ""},
        {"21 bytes", Pilot().substr(0, 21)},
        {"version 3", Pilot(3)},
        {"version 3 with records", Pilot(3, 1) + Record(T(10), T(11), 2)},
        {"other signature", Pilot(4, 0, {"OPERS_LOX\0", 10})},
        {"signature without its zero", Pilot(4, 0, {"OPERS_LOGS", 10})},
        {"short signature", Pilot(4, 0, {"OPERS\0LOG\0", 10})},
    };
    TTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.bytes);
        TOperations fromStream;
        // The two ways of loading differ: a stream reports the bad pilot to its caller, while
        // loading from a file ends quietly with an empty journal.
        EXPECT_THROW(fromStream.LoadFromStream(in), EBadPilot);
        EXPECT_EQ(fromStream.Count(), 0);

        TOperations fromFile;
        fromFile.AddOperation(T(1), T(2), 1);  // replaced by the file's content
        std::string file = dir.WriteBytes("opers.bin", c.bytes);
        EXPECT_NO_THROW(fromFile.LoadFromFile(file));
        EXPECT_EQ(fromFile.Count(), 0);
        // The name is kept even though the content was refused.
        EXPECT_EQ(fromFile.FileName(), file);
    }
    try {
        TOperations::BadPilot();
    } catch (const EBadPilot& e) {
        EXPECT_STREQ(e.what(), "bad pilot in opers.bin");
    }
}

TEST(OpsJournalFile, PilotAloneAndMissingFileGiveEmptyJournals) {
    TTestDir dir;
    TOperations j;
    // The pilot promises 7 records and none follow. Loading runs to the end of the data and does
    // not take this for an error.
    std::istringstream in(Pilot(4, 7));  // the count is not relied upon
    EXPECT_NO_THROW(j.LoadFromStream(in));
    EXPECT_EQ(j.Count(), 0);
    // Gives the journal something to lose, so the check below shows that loading a missing file
    // clears it.
    j.AddOperation(T(1), T(2), 1);
    j.LoadFromFile(dir.Path("opers.bin"));
    EXPECT_EQ(j.Count(), 0);
}

TEST(OpsJournalFile, ShortLastRecordKeepsEarlierRecords) {
    // The third record is cut to 12 of its 20 fixed bytes: a whole start and half of a stop.
    std::string bytes = Pilot(4, 3) + Record(T(10), T(11), 2, "a") + Record(T(11), T(12), 1) +
                        Record(T(12), T(13), 4).substr(0, 12);
    const std::vector<Op> expected{{T(10), T(11), 2, "a"}, {T(11), T(12), 1, ""}};

    std::istringstream in(bytes);
    TOperations fromStream;
    // The bad pilot has its own handler ahead of the general one, so that the two errors are told
    // apart.
    try {
        fromStream.LoadFromStream(in);
        ADD_FAILURE() << "no error for a short record";
    } catch (const EBadPilot&) {
        ADD_FAILURE() << "a short record is not a bad pilot";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "bad operation");
    }
    // The exception does not undo the load: records read before the fault stay in the journal.
    EXPECT_EQ(Content(fromStream), expected);

    TTestDir dir;
    TOperations fromFile;
    fromFile.LoadFromFile(dir.WriteBytes("opers.bin", bytes));
    EXPECT_EQ(Content(fromFile), expected);
}

TEST(OpsJournalFile, RecordsAreDecodedAndSorted) {
    // Out of order, one with start after stop, notes in Windows-1251, the last
    // note running to the end of the file without its zero byte.
    std::string bytes = Pilot(4, 3) + Record(T(12), T(11), 1, "\xCF\xF0\xE8\xF5\xE2\xE0\xF2") +
                        Record(T(9), T(10), 2) + Record(T(13), T(14), 53, "end \xB9", false);
    // The first record, 12:00 to 11:00, is turned into 11:00 to 12:00 and takes its place after
    // the 9:00 one. The last note is accepted although the data ends where its zero should be; the
    // byte B9 is "№" in Windows-1251.
    TTestDir dir;
    TOperations j;
    j.LoadFromFile(dir.WriteBytes("OPERS.bin", bytes));
    EXPECT_EQ(
        Content(j),
        (std::vector<Op>{{T(9), T(10), 2, ""}, {T(11), T(12), 1, "Прихват"}, {T(13), T(14), 53, "end №"}}));
}

// The golden journal: three records, the third with its start after its stop
// (exchanged) and its note running to the end of the file.
const std::vector<Op> kGoldenJournal = {
    {45000.5, 45000.75, 2, "бурение"}, {45000.75, 45000.8, 1, ""}, {45000.9, 45001.0, 5, "конец"}};

// Both ways of loading must agree on sound data, including the exchange in the third record.
TEST(OpsJournalFile, GoldenJournal) {
    TOperations j;
    j.LoadFromFile(GoldenPath("hole/opers.bin"));
    EXPECT_EQ(Content(j), kGoldenJournal);
    std::istringstream in(GoldenBytes("hole/opers.bin"));
    TOperations fromStream;
    fromStream.LoadFromStream(in);
    EXPECT_EQ(Content(fromStream), kGoldenJournal);
}

// The faulty journals: a stream says what is wrong (a bad pilot, a cut record),
// a file keeps what came before the fault and throws nothing.
TEST(OpsJournalFile, FaultyGoldenJournals) {
    {
        std::istringstream in(GoldenBytes("faulty/opers-cut-record.bin"));
        TOperations j;
        EXPECT_THROW(j.LoadFromStream(in), Exception);
        // The range from begin to begin + 1 holds one operation: the second record is the one cut
        // short.
        EXPECT_EQ(Content(j), std::vector<Op>(kGoldenJournal.begin(), kGoldenJournal.begin() + 1));
        TOperations fromFile;
        EXPECT_NO_THROW(fromFile.LoadFromFile(GoldenPath("faulty/opers-cut-record.bin")));
        EXPECT_EQ(Content(fromFile), Content(j));
    }
    {
        // An older version is refused as a bad pilot, so none of its records are read.
        std::istringstream in(GoldenBytes("faulty/opers-old-version.bin"));
        TOperations j;
        EXPECT_THROW(j.LoadFromStream(in), EBadPilot);
        EXPECT_EQ(j.Count(), 0);
        TOperations fromFile;
        EXPECT_NO_THROW(fromFile.LoadFromFile(GoldenPath("faulty/opers-old-version.bin")));
        EXPECT_EQ(fromFile.Count(), 0);
    }
}

TEST(OpsJournalFile, SaveWritesTheLayoutAndLoadsBack) {
    TTestDir dir;
    // Deliberately out of order, because saving writes the list as it stands and sorting happens
    // on loading. Hence the expected bytes start with the 11:00 operation and the journal read
    // back starts with the 9:00 one.
    TOperations j = Journal({{T(11), T(12), 1, "Прихват"}, {T(9), T(10), 2, ""}, {T(10), T(11), 7, "日本"}});
    j.SetFileName(dir.Path("opers.bin"));
    dir.WriteBytes("opers.bin", "old content");
    j.Save();
    // The count in the pilot is the real number of operations. The two Japanese characters have no
    // place in Windows-1251, so each becomes a question mark and the loss is permanent.
    std::string expected = Pilot(4, 3) + Record(T(11), T(12), 1, "\xCF\xF0\xE8\xF5\xE2\xE0\xF2") +
                           Record(T(9), T(10), 2) + Record(T(10), T(11), 7, "??");
    EXPECT_EQ(TBytes(ReadFileBytes(j.FileName())), TBytes(expected));
    // A default directory iterator marks the end, so the distance is the number of entries: the
    // journal alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left

    TOperations back;
    back.LoadFromFile(j.FileName());
    EXPECT_EQ(Content(back),
              (std::vector<Op>{{T(9), T(10), 2, ""}, {T(10), T(11), 7, "??"}, {T(11), T(12), 1, "Прихват"}}));

    std::ostringstream stream;
    j.SaveToStream(stream);
    EXPECT_EQ(stream.str(), expected);
}

TEST(OpsJournalFile, ZeroCharacterInANoteCannotShiftLaterRecords) {
    // The length 5 is needed to get the zero into the string. Written whole, the note would end
    // for a reader at "ab", and "cd" with its zero would be taken as the start of the next record.
    // Saving therefore cuts the note at the first zero.
    TOperations j = Journal({{T(9), T(10), 2, std::string("ab\0cd", 5)}, {T(10), T(11), 1, ""}});
    std::istringstream in(j.SaveToBytes());
    TOperations back;
    back.LoadFromStream(in);
    EXPECT_EQ(Content(back), (std::vector<Op>{{T(9), T(10), 2, "ab"}, {T(10), T(11), 1, ""}}));
}

TEST(OpsJournalFile, SaveFailuresReachTheCallerAndKeepTheFile) {
    TTestDir dir;
    TOperations j = Journal({{T(9), T(10), 2, ""}});
    // Save does not create the folder; the failure comes back as an exception, unlike the quiet
    // handling in LoadFromFile.
    j.SetFileName(dir.Path("missing/opers.bin"));
    EXPECT_THROW(j.Save(), Exception);
    // A journal that was given no file name cannot be saved.
    TOperations unnamed = Journal({{T(9), T(10), 2, ""}});
    EXPECT_THROW(unnamed.Save(), Exception);
}

TEST(OpsJournalFile, SingleOperationStreams) {
    TOperation op(T(12), T(11), 3, "Заметка");
    std::stringstream s;
    op.SaveToStream(s);
    // Saving does not put start and stop in order; the exchange belongs to loading, as the check
    // after it shows.
    EXPECT_EQ(s.str(), Record(T(12), T(11), 3, "\xC7\xE0\xEC\xE5\xF2\xEA\xE0"));  // written as is
    s << "rest";
    TOperation back;
    back.LoadFromStream(s);
    EXPECT_EQ(back, TOperation(T(11), T(12), 3, "Заметка"));  // start after stop exchanged
    std::string rest;
    s >> rest;
    EXPECT_EQ(rest, "rest");  // the record ends at its zero byte
    // 19 bytes are one short of the fixed part, so the kind is incomplete and the record is
    // refused.
    std::istringstream shortRecord(Record(T(1), T(2), 3).substr(0, 19));
    EXPECT_THROW(back.LoadFromStream(shortRecord), Exception);
}

// ---- editing rules ----

struct EditCase {
    const char* what;
    std::vector<Op> before;
    std::vector<Op> after;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. A new journal
// is built for each case, which keeps one edit from affecting the next.
void RunEditCases(const std::vector<EditCase>& cases, void (*edit)(TOperations&)) {
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOperations j = Journal(c.before);
        edit(j);
        EXPECT_EQ(Content(j), c.after);
    }
}

// After sorting by start, an operation's stop is moved to the next one's start, forwards over a
// gap or back over an overlap. In the unsorted case 9:00 to 10:00 grows to 10:30, and 10:30 to
// 11:00 grows to 12:00. Operations left without length disappear, and neighbours of one kind merge
// under the first note. A single operation has no neighbour and is left alone, even reversed.
TEST(OpsJournalEdit, MakeContinuous) {
    RunEditCases(
        {
            {"gap between one kind",
             {{T(10), T(11), 2, "a"}, {T(11, 30), T(12), 2, "b"}},
             {{T(10), T(12), 2, "a"}}},
            {"overlap cuts back",
             {{T(10), T(11), 2, ""}, {T(10, 30), T(12), 1, ""}},
             {{T(10), T(10, 30), 2, ""}, {T(10, 30), T(12), 1, ""}}},
            {"same start: the first becomes empty",
             {{T(10), T(11), 2, "first"}, {T(10), T(12), 1, "second"}},
             {{T(10), T(12), 1, "second"}}},
            {"unsorted with a gap",
             {{T(12), T(13), 4, ""}, {T(9), T(10), 2, ""}, {T(10, 30), T(11), 1, ""}},
             {{T(9), T(10, 30), 2, ""}, {T(10, 30), T(12), 1, ""}, {T(12), T(13), 4, ""}}},
            {"one operation stays even reversed", {{T(12), T(10), 2, ""}}, {{T(12), T(10), 2, ""}}},
            {"empty", {}, {}},
        },
        [](TOperations& j) { j.MakeContinuous(); });
}

// Time of the removed kind goes to the kind before it: with 4, 2, 1 in a row, kind 4 grows to 9:00
// to 11:00. A stretch at the very start has nothing before it and takes the kind that follows, so
// 2, 1, 2 becomes one operation of kind 1. If no other kind exists, the journal stays as it was.
TEST(OpsJournalEdit, RemoveOp) {
    RunEditCases(
        {
            {"stretch takes the kind before it",
             {{T(9), T(10), 2, ""}, {T(10), T(11), 1, ""}, {T(11), T(12), 2, ""}},
             {{T(9), T(12), 1, ""}}},
            {"all of the removed kind",
             {{T(9), T(10), 2, ""}, {T(10), T(11), 2, ""}},
             {{T(9), T(10), 2, ""}, {T(10), T(11), 2, ""}}},
            {"between two others",
             {{T(9), T(10), 4, ""}, {T(10), T(11), 2, ""}, {T(11), T(12), 1, ""}},
             {{T(9), T(11), 4, ""}, {T(11), T(12), 1, ""}}},
            {"empty", {}, {}},
        },
        [](TOperations& j) { j.RemoveOp(2); });
}

TEST(OpsJournalEdit, PackReplaceAndRemoveEmpty) {
    // Neighbours of one kind merge even when time lies between them, so the gaps 10:00 to 11:00
    // and 12:00 to 13:00 become part of the operation.
    RunEditCases(
        {{"pack merges across gaps, keeps the first note",
          {{T(9), T(10), 2, "a"}, {T(11), T(12), 2, "b"}, {T(13), T(14), 2, "c"}, {T(14), T(15), 1, ""}},
          {{T(9), T(14), 2, "a"}, {T(14), T(15), 1, ""}}}},
        [](TOperations& j) { j.Pack(); });
    // The first note wins even if it is empty: the "x" of the last operation is lost.
    RunEditCases(
        {{"remove duplicates is the same merge",
          {{T(9), T(10), 2, "a"}, {T(11), T(12), 2, "b"}, {T(12), T(13), 1, ""}, {T(13), T(14), 1, "x"}},
          {{T(9), T(12), 2, "a"}, {T(12), T(14), 1, ""}}}},
        [](TOperations& j) { j.RemoveDuplicates(); });
    // Replacing kind 3 by 2 leaves three neighbours of one kind, which must then merge into one.
    RunEditCases({{"replace then merge",
                   {{T(9), T(10), 3, ""}, {T(10), T(11), 2, ""}, {T(11), T(12), 3, ""}},
                   {{T(9), T(12), 2, ""}}}},
                 [](TOperations& j) { j.ReplaceOp(3, 2); });
    // An operation stays only if its stop is later than its start; 9:00 to 9:00 and 12:00 to 11:00
    // both go.
    RunEditCases({{"empty and reversed go",
                   {{T(9), T(9), 3, ""}, {T(10), T(11), 2, ""}, {T(12), T(11), 3, ""}},
                   {{T(10), T(11), 2, ""}}}},
                 [](TOperations& j) { j.RemoveEmptyOperations(); });
}

// ---- searches, windows and totals ----

TEST(OpsJournalSearch, PointSearches) {
    TOperations j =
        Journal({{T(10), T(11), 2, ""}, {T(11), T(12), 1, ""}, {T(11), T(13), 4, ""}, {T(14), T(15), 0, ""}});
    // Both ends of an operation belong to it, so 11:00 lies in the first three.
    EXPECT_EQ(j.OpAt(T(11)), 0);  // a shared boundary finds the earlier operation
    EXPECT_EQ(j.OpAt(T(12, 30)), 2);
    EXPECT_EQ(j.OpAt(T(13, 30)), -1);
    // Left looks for the latest start strictly before the given time and Right for the earliest
    // one strictly after it. An operation that starts exactly then does not count, so Left at the
    // first start and Right at the last give -1.
    EXPECT_EQ(j.Left(T(12)), 1);  // two starts at 11:00: the lower position
    EXPECT_EQ(j.Left(T(10)), -1);
    EXPECT_EQ(j.Right(T(10)), 2);  // two starts at 11:00: the higher position
    EXPECT_EQ(j.Right(T(14)), -1);
    EXPECT_EQ(j.MinOperation(), 0);
    EXPECT_EQ(j.MaxOperation(), 4);
    TOperations negative = Journal({{T(1), T(2), -3, ""}});
    EXPECT_EQ(negative.MinOperation(), -3);
    // The greatest kind does not drop below zero: with -3 alone the answer is 0, the same as for
    // an empty journal.
    EXPECT_EQ(negative.MaxOperation(), 0);
    TOperations none;
    EXPECT_EQ(none.MinOperation(), 0);
    EXPECT_EQ(none.MaxOperation(), 0);
}

TEST(OpsJournalSearch, IntervalIndices) {
    TOperations j = Journal({{T(10), T(11), 2, ""}, {T(11), T(12), 1, ""}, {T(12), T(13), 4, ""}});
    // Set to 7 beforehand so that results left unwritten would be noticed.
    int a = 7, b = 7;
    j.CalcIntervalIndices(T(13), T(14), a, b);  // touches the last stop only
    // The pair 0, -1 is an empty range: a loop from the first index to the last does not run.
    EXPECT_EQ(std::pair(a, b), std::pair(0, -1));
    j.CalcIntervalIndices(T(10, 30), T(12, 30), a, b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 2));
    j.CalcIntervalIndices(T(11), T(12), a, b);
    // Operations that merely touch the interval are left out, so 11:00 to 12:00 gives the middle
    // one alone.
    EXPECT_EQ(std::pair(a, b), std::pair(1, 1));
}

TEST(OpsJournalSearch, SliceWindows) {
    struct Case {
        const char* what;
        std::vector<Op> journal;
        std::vector<Op> slice;
    };
    // The window is 11:00 to 12:00 in every case. Pieces are clipped to it and keep their kind and
    // note.
    const Case cases[] = {
        {"touching only", {{T(10), T(11), 2, ""}}, {}},
        {"clipped at the start", {{T(10), T(11, 30), 2, "n"}}, {{T(11), T(11, 30), 2, "n"}}},
        {"clipped at both ends", {{T(9), T(13), 1, ""}}, {{T(11), T(12), 1, ""}}},
        {"list order kept",
         {{T(11, 30), T(14), 1, ""}, {T(10), T(11, 30), 2, ""}},
         {{T(11, 30), T(12), 1, ""}, {T(11), T(11, 30), 2, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOperations j = Journal(c.journal);
        j.SetFileName("opers.bin");
        std::unique_ptr<TOperations> s = j.Slice(T(11), T(12));
        EXPECT_EQ(Content(*s), c.slice);
        // The slice has no file name, so saving it cannot overwrite the journal it came from.
        EXPECT_EQ(s->FileName(), "");
        // Changing the slice must not reach the journal, which shows that its operations are
        // copies.
        if (s->Count()) s->GetOperation(0)->SetKind(99);
        EXPECT_EQ(Content(j), c.journal);
    }
}

// A zero start or stop leaves that side of the window open. For kind 2 from 11:00 to 13:30 the sum
// is 1 hour up to 12:00 plus half an hour from 13:00, which makes 1.5. An operation that only
// touches the window adds nothing.
TEST(OpsJournalSearch, TimeOfWindows) {
    TOperations j = Journal({{T(10), T(12), 2, ""}, {T(12), T(13), 1, ""}, {T(13), T(14), 2, ""}});
    struct Case {
        int32_t kind;
        TDateTime start, stop;
        double hours;
    };
    const Case cases[] = {
        {2, 0, 0, 3},         {1, 0, 0, 1},         {7, 0, 0, 0},
        {2, T(11), 0, 2},     {2, 0, T(11), 1},     {2, T(11), T(13, 30), 1.5},
        {1, T(13), T(14), 0}, {2, T(15), T(16), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.start << " " << c.stop);
        // The result is in days, hence the factor 24; a small tolerance is needed because times
        // are floating-point fractions of a day.
        EXPECT_NEAR(j.TimeOf(c.kind, c.start, c.stop) * 24, c.hours, 1e-9);
    }
    TOperations two = Journal({{T(10), T(12), 2, ""}, {T(12), T(13), 1, ""}});
    EXPECT_NEAR(two.TimeOf(2, 0, 0), 1.0 / 12, 1e-9);
    EXPECT_EQ(TOperations().TimeOf(2, 0, 0), 0);
}

// ---- list access ----

TEST(OpsJournalList, AddInsertRemoveAndOwnership) {
    TOperations j;
    TOperation* fresh = j.Add();
    EXPECT_EQ(*fresh, TOperation());
    j.AddOperation(T(10), T(11), 2);
    // Goes in before the operation of kind 2, which moves from position 1 to 2.
    j.Insert(1)->SetKind(5);
    EXPECT_EQ(j.Count(), 3);
    EXPECT_EQ(j.GetOperation(1)->Kind(), 5);
    EXPECT_EQ(j.IndexOf(j.GetOperation(2)), 2);
    TOperation stranger;
    EXPECT_EQ(j.IndexOf(&stranger), -1);
    // Removing an operation that is not in the list returns -1 and changes nothing.
    EXPECT_EQ(j.Remove(&stranger), -1);

    std::unique_ptr<TOperation> taken;
    // The second argument takes over the removed operation, so it stays alive outside the journal
    // and can still be read below.
    EXPECT_EQ(j.Remove(j.GetOperation(2), &taken), 2);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Kind(), 2);
    EXPECT_EQ(j.Count(), 2);
    j.Delete(0);
    EXPECT_EQ(j.GetOperation(0)->Kind(), 5);
    // One operation is left, so 0 is the sole valid index. Bad positions throw and do not change
    // the list, as the count of 4 further down confirms.
    EXPECT_THROW(j.GetOperation(1), Exception);
    EXPECT_THROW(j.GetOperation(-1), Exception);
    EXPECT_THROW(j.Insert(3), Exception);
    EXPECT_THROW(j.Delete(1), Exception);

    TOperations other = Journal({{T(1), T(2), 1, "x"}});
    j.Append(other);
    // Appending a journal to itself must double it, from 2 to 4, and not chase its own growing
    // end.
    j.Append(j);
    // Append copies the operations, so the source still has its own.
    EXPECT_EQ(Content(other), (std::vector<Op>{{T(1), T(2), 1, "x"}}));
    EXPECT_EQ(j.Count(), 4);
    EXPECT_EQ(j.GetOperation(3)->Text(), "x");
    std::unique_ptr<TOperation> copy = j.GetOperation(3)->Copy();
    copy->SetText("changed");
    EXPECT_EQ(j.GetOperation(3)->Text(), "x");
}

}  // namespace
