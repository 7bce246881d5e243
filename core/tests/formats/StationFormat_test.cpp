// The station layouts against tables of bytes written by hand from the layouts
// (old 145-byte record, column descriptors of both layouts, the head of a new
// record): the decoders read them, and the writers give the same bytes.
#include "StationFormat.h"

#include "Bytes.h"
#include "CodePage.h"
#include "GoldenFiles.h"
#include "StationFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace fixtures;

namespace {

// ---------------------------------------------------------------- records

// An old record: operation 2 at 1700000000, depth 100.5, slot k holding k + 1.
TBytes OldRecordTable() {
    return ByteTable({
        {0x02},  // 0: operation 2
        {0x00, 0xF1, 0x53, 0x65},  // 1: time 1700000000 (0x6553F100)
        {0x00, 0x00, 0xC9, 0x42},  // 5: depth 100.5
        {0x00, 0x80, 0xC9, 0x42},  // 9: second depth 100.75, not read
        {0x00, 0x00, 0x80, 0x3F},  // 13: slot 0, 1
        {0x00, 0x00, 0x00, 0x40},  // 17: slot 1, 2
        {0x00, 0x00, 0x40, 0x40},  // 21: slot 2, 3
        {0x00, 0x00, 0x80, 0x40},  // 25: slot 3, 4
        {0x00, 0x00, 0xA0, 0x40},  // 29: slot 4, 5
        {0x00, 0x00, 0xC0, 0x40},  // 33: slot 5, 6
        {0x00, 0x00, 0xE0, 0x40},  // 37: slot 6, 7
        {0x00, 0x00, 0x00, 0x41},  // 41: slot 7, 8
        {0x00, 0x00, 0x10, 0x41},  // 45: slot 8, 9
        {0x00, 0x00, 0x20, 0x41},  // 49: slot 9, 10
        {0x00, 0x00, 0x30, 0x41},  // 53: slot 10, 11
        {0x00, 0x00, 0x40, 0x41},  // 57: slot 11, 12
        {0x00, 0x00, 0x50, 0x41},  // 61: slot 12, 13
        {0x00, 0x00, 0x60, 0x41},  // 65: slot 13, 14
        {0x00, 0x00, 0x70, 0x41},  // 69: slot 14, 15
        {0x00, 0x00, 0x80, 0x41},  // 73: slot 15, 16
        {0x00, 0x00, 0x88, 0x41},  // 77: slot 16, 17
        {0x00, 0x00, 0x90, 0x41},  // 81: slot 17, 18
        {0x00, 0x00, 0x98, 0x41},  // 85: slot 18, 19
        {0x00, 0x00, 0xA0, 0x41},  // 89: slot 19, 20
        {0x00, 0x00, 0xA8, 0x41},  // 93: slot 20, 21
        {0x00, 0x00, 0xB0, 0x41},  // 97: slot 21, 22
        {0x00, 0x00, 0xB8, 0x41},  // 101: slot 22, 23
        {0x00, 0x00, 0xC0, 0x41},  // 105: slot 23, 24
        {0x00, 0x00, 0xC8, 0x41},  // 109: slot 24, 25
        {0x00, 0x00, 0xD0, 0x41},  // 113: slot 25, 26
        {0x00, 0x00, 0xD8, 0x41},  // 117: slot 26, 27
        {0x00, 0x00, 0xE0, 0x41},  // 121: slot 27, 28
        {0x00, 0x00, 0xE8, 0x41},  // 125: slot 28, 29
        {0x00, 0x00, 0xF0, 0x41},  // 129: slot 29, 30
        {0x00, 0x00, 0xF8, 0x41},  // 133: slot 30, 31
        {0x00, 0x00, 0x00, 0x42},  // 137: slot 31, 32
        {0x00, 0x00, 0x80, 0xBF},  // 141: a float not read, -1
    });
}

TEST(StationFormat, OldRecordIsReadAndWrittenAsTheLayoutSays) {
    const TBytes table = OldRecordTable();
    ASSERT_EQ(table.size(), kOldRecordSize);
    TStoredRecord rec = TStoredRecord::Old(table.Data);
    EXPECT_EQ(int(rec.Operation), 2);
    EXPECT_EQ(rec.Time, 1700000000u);
    EXPECT_EQ(rec.Height, 100.5f);
    ASSERT_EQ(rec.Count(), kOldSlotCount);
    for (int k = 0; k < kOldSlotCount; ++k) EXPECT_EQ(rec.Value(k), float(k + 1)) << k;
    EXPECT_EQ(rec.Value(kOldSlotCount), 0.0f);  // the float after the slots is none
    EXPECT_EQ(rec.Value(-1), 0.0f);
    // A record cut short reads 0 for what is missing.
    TStoredRecord cut = TStoredRecord::Old(std::string_view(table.Data).substr(0, 7));
    EXPECT_EQ(cut.Time, 1700000000u);
    EXPECT_EQ(cut.Height, 0.0f);
    EXPECT_EQ(cut.Value(0), 0.0f);

    TOldMeasureRec fields{};
    fields.operation = 2;
    fields.time = 1700000000;
    fields.height = 100.5f;
    fields.height2 = 100.75f;
    for (int k = 0; k < kOldSlotCount; ++k) fields.measures[k] = float(k + 1);
    fields.time2 = -1;
    std::string written = "x";  // appends after what is there
    WriteOldRecord(written, fields);
    EXPECT_EQ(TBytes(std::string_view(written).substr(1)), table);
}

// The data of a type 1 block: time 1000, depth 12.5, operation 2, the count
// byte, then `values` values 1, 2, 3...
TBytes NewRecordTable(uint8_t countByte, int values) {
    TBytes b = ByteTable({
        {0xE8, 0x03, 0x00, 0x00},  // 0: time 1000
        {0x00, 0x00, 0x48, 0x41},  // 4: depth 12.5
        {0x00, 0x00, 0x48, 0x41},  // 8: second depth, the same
        {0x02},  // 12: operation 2
        {0x02, 0x02, 0x02, 0x02},  // 13: reserved, four copies of the operation
        {countByte},  // 17: count of values
    });
    const TByteRow value[] = {
        {0x00, 0x00, 0x80, 0x3F},  // 18: value 0, 1
        {0x00, 0x00, 0x00, 0x40},  // 22: value 1, 2
        {0x00, 0x00, 0x40, 0x40},  // 26: value 2, 3
    };
    for (int k = 0; k < values; ++k) b.Data += value[k].Bytes;
    return b;
}

TEST(StationFormat, NewRecordIsWrittenAsTheLayoutSays) {
    const float values[] = {1, 2, 3};
    std::string written;
    WriteMeasureRecord(written, 1000, 12.5f, 2, values, 3);
    EXPECT_EQ(TBytes(written), NewRecordTable(3, 3));
    written.clear();
    WriteMeasureRecord(written, 1000, 12.5f, 2, values, 2, 3);  // a count byte of its own
    EXPECT_EQ(TBytes(written), NewRecordTable(3, 2));
}

TEST(StationFormat, CountByteRules) {
    const struct {
        uint8_t countByte;
        int values;  // room the length leaves
        int reject, takeSmaller;  // values read under each rule, -1: no record
        const char* what;
    } cases[] = {
        {3, 3, 3, 3, "count matches the length"},   {2, 3, -1, 2, "count below the room"},
        {5, 3, -1, 3, "count above the room"},      {0, 0, 0, -1, "no room, count 0"},
        {0, 2, -1, 0, "count 0 with room for two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TBytes bytes = NewRecordTable(c.countByte, c.values);
        TStoredRecord rec;
        const std::pair<TCountByteRule, int> rules[] = {{TCountByteRule::Reject, c.reject},
                                                        {TCountByteRule::TakeSmaller, c.takeSmaller}};
        for (auto [rule, want] : rules) {
            bool taken = TStoredRecord::New(bytes.Data, rule, rec);
            ASSERT_EQ(taken, want >= 0);
            if (!taken) continue;
            EXPECT_EQ(rec.Count(), want);
            EXPECT_EQ(rec.Time, 1000u);
            EXPECT_EQ(rec.Height, 12.5f);
            EXPECT_EQ(rec.Operation, 2);
            for (int k = 0; k < want; ++k) EXPECT_EQ(rec.Value(k), float(k + 1)) << k;
            EXPECT_EQ(rec.Value(want), 0.0f);  // past the count
        }
    }
    // Shorter than a header: (17 - 18) / 4 truncates to 0 values, which the
    // missing count byte (read as 0) matches; 10 bytes leave -2.
    TStoredRecord rec;
    EXPECT_TRUE(TStoredRecord::New(std::string(17, '\0'), TCountByteRule::Reject, rec));
    EXPECT_EQ(rec.Count(), 0);
    EXPECT_FALSE(TStoredRecord::New(std::string(17, '\0'), TCountByteRule::TakeSmaller, rec));
    EXPECT_FALSE(TStoredRecord::New(std::string(10, '\0'), TCountByteRule::Reject, rec));
}

TEST(Layouts, FixtureRecordsMatchTheLayout) {
    Record rec{1000, 12.5f, 7, {1, 2, 3}};
    const std::string old = OldRecord(rec);  // the decoder reads the bytes where they lie
    TStoredRecord o = TStoredRecord::Old(old);
    EXPECT_EQ(o.Operation, 7);
    EXPECT_EQ(o.Time, 1000u);
    EXPECT_EQ(o.Height, 12.5f);
    EXPECT_EQ(o.Value(2), 3.0f);
    EXPECT_EQ(o.Value(31), 0.0f);

    std::string data = NewRecord(rec);
    TByteReader h(data);
    EXPECT_EQ(h.U32At(0), 1000u);
    EXPECT_EQ(h.F32At(8), 12.5f);  // the second depth
    EXPECT_EQ(h.U8At(12), 7);
    EXPECT_EQ(h.U8At(16), 7);  // the last reserved byte
    EXPECT_EQ(h.U8At(17), 3);
}

TEST(Blocks, FileAndBufferGiveTheSameBlocks) {
    // Enough blocks of varying length to cross the file reader's chunk boundaries.
    std::string stream;
    for (int i = 0; i < 3000; ++i) {
        stream += Block(uint8_t(1 + i % 4), std::string(size_t(i % 200), char(i)));
        if (i % 7 == 0) stream += Block(uint8_t(i % 9), "");  // empty: passed over
    }
    stream += Block(btMeasure, std::string(65535, 'x'));
    TTestDir dir;
    std::string path = dir.WriteBytes("1.realtim", stream);
    std::string cut = stream.substr(0, stream.size() - 100);
    for (bool truncated : {false, true}) {
        TByteSource mem = TByteSource::FromBytes(truncated ? cut : stream);
        TByteSource file = TByteSource::FromFile(truncated ? dir.WriteBytes("2.realtim", cut) : path, 1);
        TBlockReader a(mem), b(file);
        TStationBlock x, y;
        int count = 0;
        for (;;) {
            bool more = a.Next(x);
            ASSERT_EQ(more, b.Next(y));
            if (!more) break;
            ++count;
            ASSERT_EQ(x.Type, y.Type);
            ASSERT_EQ(TBytes(x.Data), TBytes(y.Data));
            ASSERT_FALSE(x.Data.empty());
        }
        EXPECT_EQ(count, truncated ? 2985 : 2986);  // 15 of the 3000 are empty
        EXPECT_EQ(a.Truncated(), truncated);
        EXPECT_EQ(b.Truncated(), truncated);
    }
}

TEST(Blocks, LengthRunningPastTheEnd) {
    std::string one = Block(btMeasure, "abc");
    std::string stream = one + std::string("\x01\xFF\xFF", 3) + "short";
    TByteSource src = TByteSource::FromBytes(stream);
    TBlockReader r(src);
    TStationBlock b;
    ASSERT_TRUE(r.Next(b));
    EXPECT_EQ(b.Data, "abc");
    EXPECT_FALSE(r.Next(b));
    EXPECT_TRUE(r.Truncated());
    EXPECT_FALSE(r.Next(b));

    TByteSource lone = TByteSource::FromBytes("\x01\x05");
    TBlockReader r2(lone);
    EXPECT_FALSE(r2.Next(b));
    EXPECT_TRUE(r2.Truncated());
    TByteSource none = TByteSource::FromBytes("");
    TBlockReader r3(none);
    EXPECT_FALSE(r3.Next(b));
    EXPECT_FALSE(r3.Truncated());
}

// ---------------------------------------------------------------- column lists

// An old descriptor of "Вес" in "т", short name "В", identifier
// "вес_на_крюке", from -1.5 to 250; the bytes no reader reads hold `unread`.
TBytes OldDescriptorTable(uint8_t unread) {
    return ByteTable({
        {0xC2, 0xE5, 0xF1, 0x00},  // display name "Вес" in Windows-1251, zero byte
        {0xF2, 0x00},  // units "т"
        {0xC2, 0x00},  // short name "В"
        {0xE2, 0xE5, 0xF1, 0x5F, 0xED, 0xE0, 0x5F, 0xEA, 0xF0, 0xFE, 0xEA, 0xE5, 0x00},  // "вес_на_крюке"
        Fill(12, unread),  // not read
        {0x00, 0x00, 0xC0, 0xBF},  // min -1.5
        {0x00, 0x00, 0x7A, 0x43},  // max 250
        Fill(5, unread),  // not read
    });
}

// A new column list of two descriptors: the same column, and "Д" without units
// or short name, identifier "x", from 0 to 1.
TBytes NewColumnListTable() {
    return ByteTable({
        {0x02},  // count of descriptors
        {0xC2, 0xE5, 0xF1, 0x00},  // display name "Вес"
        {0xF2, 0x00},  // units "т"
        {0xC2, 0x00},  // short name "В"
        {0xE2, 0xE5, 0xF1, 0x5F, 0xED, 0xE0, 0x5F, 0xEA, 0xF0, 0xFE, 0xEA, 0xE5, 0x00},  // "вес_на_крюке"
        {0x00, 0x00, 0xC0, 0xBF},  // min -1.5
        {0x00, 0x00, 0x7A, 0x43},  // max 250
        {0xC4, 0x00},  // display name "Д"
        {0x00},  // no units
        {0x00},  // no short name
        {0x78, 0x00},  // identifier "x"
        {0x00, 0x00, 0x00, 0x00},  // min 0
        {0x00, 0x00, 0x80, 0x3F},  // max 1
    });
}

const TStationColumn kWeight{"Вес", "т", "В", "вес_на_крюке", -1.5f, 250};

void ExpectWeight(const TColumnDescriptor& d) {
    EXPECT_EQ(AnsiToUtf8(d.Name), "Вес");
    EXPECT_EQ(AnsiToUtf8(d.Units), "т");
    EXPECT_EQ(AnsiToUtf8(d.ShortName), "В");
    EXPECT_EQ(AnsiToUtf8(d.VarName), "вес_на_крюке");
    EXPECT_EQ(d.Min, -1.5f);
    EXPECT_EQ(d.Max, 250.0f);
}

TEST(StationFormat, OldColumnDescriptorIsReadAndWrittenAsTheLayoutSays) {
    const TBytes table = OldDescriptorTable(0xEE);  // whatever the station left there
    TByteReader r(table.Data);
    TColumnDescriptor d;
    ASSERT_TRUE(ReadColumnDescriptor(r, true, d));
    ExpectWeight(d);
    EXPECT_TRUE(r.AtEnd());

    std::string written;
    WriteColumnDescriptor(written, kWeight, true);
    EXPECT_EQ(TBytes(written), OldDescriptorTable(0x00));
    EXPECT_EQ(TBytes(OldColumnList({kWeight, kWeight})), TBytes(written + written));
}

TEST(StationFormat, NewColumnListIsReadAndWrittenAsTheLayoutSays) {
    const TBytes table = NewColumnListTable();
    TByteReader r(table.Data);
    ASSERT_TRUE(r.Skip(1));  // the count byte
    TColumnDescriptor d;
    ASSERT_TRUE(ReadColumnDescriptor(r, false, d));
    ExpectWeight(d);
    ASSERT_TRUE(ReadColumnDescriptor(r, false, d));
    EXPECT_EQ(AnsiToUtf8(d.Name), "Д");
    EXPECT_EQ(d.Units, "");
    EXPECT_EQ(d.ShortName, "");
    EXPECT_EQ(d.VarName, "x");
    EXPECT_EQ(d.Min, 0.0f);
    EXPECT_EQ(d.Max, 1.0f);
    EXPECT_TRUE(r.AtEnd());

    EXPECT_EQ(TBytes(NewColumnList({kWeight, {"Д", "", "", "x", 0, 1}})), table);
}

// A descriptor cut anywhere, by the end of a file or of a block, is not read
// and nothing of it is consumed, so that a reader keeps what came before.
TEST(StationFormat, DescriptorCutAtAnyLengthIsNotRead) {
    for (bool old : {true, false}) {
        const TBytes whole = old ? OldDescriptorTable(0x00) : TBytes(NewColumnListTable().Data.substr(1, 29));
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE((old ? "old, " : "new, ") + std::to_string(n) + " bytes");
            TByteReader r(std::string_view(whole.Data).substr(0, n));
            TColumnDescriptor d;
            EXPECT_FALSE(ReadColumnDescriptor(r, old, d));
            EXPECT_EQ(r.Pos(), 0u);
        }
        TByteReader r(whole.Data);
        TColumnDescriptor d;
        EXPECT_TRUE(ReadColumnDescriptor(r, old, d));
    }
}

// ---------------------------------------------------------------- golden files

// The blocks of a stream as "type@offset+length", empty ones passed over, and
// whether the stream ends inside a block.
struct TBlockList {
    std::vector<std::string> Blocks;
    bool Truncated = false;
};
TBlockList BlocksOf(std::string_view bytes) {
    TByteSource source = TByteSource::FromBytes(bytes);
    TBlockReader r(source);
    TBlockList list;
    TStationBlock b;
    while (r.Next(b)) {
        const size_t end = bytes.size() - size_t(r.Left());
        list.Blocks.push_back(std::to_string(b.Type) + "@" +
                              std::to_string(end - b.Data.size() - kBlockHeadSize) + "+" +
                              std::to_string(b.Data.size()));
    }
    list.Truncated = r.Truncated();
    return list;
}

// The data of the block that starts at `at`.
std::string_view BlockData(std::string_view bytes, size_t at) {
    TByteReader r(bytes);
    return bytes.substr(at + kBlockHeadSize, r.U16At(at + 1));
}

// Display name and identifier (in UTF-8) of each descriptor that reads whole,
// and where the reading stopped.
std::vector<std::string> DescriptorsOf(std::string_view list, bool old, size_t* stop = nullptr) {
    TByteReader r(list);
    if (!old) r.Skip(1);
    std::vector<std::string> names;
    for (TColumnDescriptor d; ReadColumnDescriptor(r, old, d);)
        names.push_back(AnsiToUtf8(d.Name) + "/" + AnsiToUtf8(d.VarName));
    if (stop) *stop = r.Pos();
    return names;
}

const std::vector<std::string> kGoldenBlocks = {"3@0+31",   "2@37+121", "1@161+30", "1@194+30",
                                                "1@227+30", "4@260+1",  "1@264+30"};

// The golden hole's station files, read by the layouts' decoders: what its
// README says of every block, descriptor and record.
TEST(StationFormat, GoldenFilesReadAsTheirReadmeSays) {
    const std::string nbl = GoldenBytes("hole/inpgti.nbl");
    size_t stop = 0;
    EXPECT_EQ(DescriptorsOf(nbl, true, &stop),
              (std::vector<std::string>{"Вес на крюке/вес_на_крюке", "Давление/давление_на_входе",
                                        "Тальблок/тальблок", "\n/"}));
    EXPECT_EQ(stop, nbl.size());

    const std::string tim = GoldenBytes("hole/1.tim");
    ASSERT_EQ(tim.size(), 3 * kOldRecordSize + 10);
    const struct {
        uint8_t operation;
        uint32_t time;
        float depth, slots[3];
    } old[] = {{2, 1700000000, 100.0f, {50, 2, 10}},
               {2, 1700000030, 100.5f, {60, 3, 12}},
               {1, 1700000090, 101.0f, {70, 0.5f, 11}}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("old record " + std::to_string(i));
        TStoredRecord rec =
            TStoredRecord::Old(std::string_view(tim).substr(i * kOldRecordSize, kOldRecordSize));
        EXPECT_EQ(rec.Operation, old[i].operation);
        EXPECT_EQ(rec.Time, old[i].time);
        EXPECT_EQ(rec.Height, old[i].depth);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rec.Value(k), old[i].slots[k]) << k;
        EXPECT_EQ(rec.Value(3), 0.0f);
    }

    const std::string run = GoldenBytes("hole/2.realtim");
    TBlockList blocks = BlocksOf(run);
    EXPECT_EQ(blocks.Blocks, kGoldenBlocks);
    EXPECT_FALSE(blocks.Truncated);
    std::vector<std::string> header;
    ForEachHeaderLine(BlockData(run, 0), [&](std::string_view n, std::string_view v) {
        header.push_back(std::string(n) + "=" + std::string(v));
    });
    EXPECT_EQ(header, (std::vector<std::string>{"рейс=\"2\"", "долото=\"PDC 215,9\""}));
    EXPECT_EQ(uint8_t(BlockData(run, 37)[0]), 3);  // the count byte
    EXPECT_EQ(DescriptorsOf(BlockData(run, 37), false),
              (std::vector<std::string>{"Вес на крюке/вес_на_крюке", "Давление/давление_на_входе",
                                        "Ходы/ходы_насоса"}));
    const struct {
        size_t at;
        uint32_t time;
        float depth;
        uint8_t operation;
        int reject, takeSmaller;  // values under each rule, -1: no record
        float last;  // the last value the smaller rule reads
    } records[] = {{161, 1700003600, 200.0f, 2, 3, 3, 60},
                   {194, 1700003630, 200.25f, 2, -1, 2, 3},  // B: count byte 2, room for 3
                   {227, 1700003660, 200.5f, 4, 3, 3, 0},
                   {264, 1700003690, 201.0f, 2, 3, 3, 62}};
    for (const auto& r : records) {
        SCOPED_TRACE("record at " + std::to_string(r.at));
        TStoredRecord rec;
        EXPECT_EQ(TStoredRecord::New(BlockData(run, r.at), TCountByteRule::Reject, rec), r.reject >= 0);
        ASSERT_TRUE(TStoredRecord::New(BlockData(run, r.at), TCountByteRule::TakeSmaller, rec));
        EXPECT_EQ(rec.Count(), r.takeSmaller);
        EXPECT_EQ(rec.Time, r.time);
        EXPECT_EQ(rec.Height, r.depth);
        EXPECT_EQ(rec.Operation, r.operation);
        EXPECT_EQ(rec.Value(rec.Count() - 1), r.last);
    }
}

// The faulty variants beside the golden files: the decoders keep what lies
// before the fault, tell where the data ends inside a block, and never read
// past the end.
TEST(StationFormat, FaultyGoldenFilesKeepWhatCameBefore) {
    const std::vector<std::string> beforeC(kGoldenBlocks.begin(), kGoldenBlocks.begin() + 4);
    const struct {
        const char* file;
        std::vector<std::string> blocks;
        bool truncated;
    } streams[] = {
        {"2-cut-record.realtim", beforeC, true},
        {"2-cut-head.realtim", beforeC, true},
        {"2-length-past-end.realtim", beforeC, true},
        // The block reader hands every type over; its readers judge them.
        {"2-unknown-block.realtim",
         {"3@0+31", "2@37+121", "1@161+30", "1@194+30", "7@227+4", "1@234+30", "4@267+1", "1@271+30"},
         false},
        {"2-cut-column-list.realtim",
         {"3@0+31", "2@37+94", "1@134+30", "1@167+30", "1@200+30", "4@233+1", "1@237+30"},
         false},
        {"2-count-above-room.realtim", kGoldenBlocks, false},
        {"2-empty.realtim", {}, false},
    };
    for (const auto& c : streams) {
        SCOPED_TRACE(c.file);
        TBlockList blocks = BlocksOf(GoldenBytes(std::string("faulty/") + c.file));
        EXPECT_EQ(blocks.Blocks, c.blocks);
        EXPECT_EQ(blocks.Truncated, c.truncated);
    }

    // A column list cut inside a descriptor gives the whole ones before it,
    // and the reading stops where the cut one begins.
    size_t stop = 0;
    EXPECT_EQ(DescriptorsOf(GoldenBytes("faulty/inpgti-cut-descriptor.nbl"), true, &stop),
              (std::vector<std::string>{"Вес на крюке/вес_на_крюке", "Давление/давление_на_входе"}));
    EXPECT_EQ(stop, 117u);
    const std::string cutList = GoldenBytes("faulty/2-cut-column-list.realtim");
    EXPECT_EQ(DescriptorsOf(BlockData(cutList, 37), false, &stop),
              (std::vector<std::string>{"Вес на крюке/вес_на_крюке", "Давление/давление_на_входе"}));
    EXPECT_EQ(stop, 84u);

    // A count byte above the room: no record for the run loader, the values
    // the length vouches for for the measurements-file model.
    const std::string above = GoldenBytes("faulty/2-count-above-room.realtim");
    TStoredRecord rec;
    EXPECT_FALSE(TStoredRecord::New(BlockData(above, 161), TCountByteRule::Reject, rec));
    ASSERT_TRUE(TStoredRecord::New(BlockData(above, 161), TCountByteRule::TakeSmaller, rec));
    EXPECT_EQ(rec.Count(), 3);
    EXPECT_EQ(rec.Value(2), 60.0f);

    // An old record file cut inside its second record: the first reads whole.
    const std::string tim = GoldenBytes("faulty/1-cut-record.tim");
    ASSERT_EQ(tim.size(), 200u);
    EXPECT_EQ(TStoredRecord::Old(std::string_view(tim).substr(0, kOldRecordSize)).Value(2), 10.0f);
}

}  // namespace
