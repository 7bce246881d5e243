// The station layouts: writers give bytes that the readers take back unchanged,
// and the record decoder applies its count-byte rules to hand-written bytes.
#include "StationFormat.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

TEST(StationFormat, ColumnDescriptorsOfBothLayoutsReadBack) {
    const TStationColumn col{"Вес на крюке", "т", "Вес", "вес_на_крюке", -1.5f, 250};
    for (bool old : {true, false}) {
        SCOPED_TRACE(old ? "old" : "new");
        std::string bytes;
        WriteColumnDescriptor(bytes, col, old);
        WriteColumnDescriptor(bytes, {"Давление", "атм", "", "давление_на_входе", 0, 100}, old);
        const size_t texts = Utf8ToAnsi(col.Name + col.Units + col.ShortName + col.VarName).size() + 4;
        TByteReader r(bytes);
        TColumnDescriptor d;
        ASSERT_TRUE(ReadColumnDescriptor(r, old, d));
        EXPECT_EQ(r.Pos(), texts + (old ? kOldDescriptorTail : kNewDescriptorTail));
        EXPECT_EQ(AnsiToUtf8(d.Name), col.Name);  // Windows-1251 on disk
        EXPECT_EQ(AnsiToUtf8(d.Units), "т");
        EXPECT_EQ(AnsiToUtf8(d.ShortName), "Вес");
        EXPECT_EQ(AnsiToUtf8(d.VarName), "вес_на_крюке");
        EXPECT_EQ(d.Min, -1.5f);
        EXPECT_EQ(d.Max, 250.0f);
        ASSERT_TRUE(ReadColumnDescriptor(r, old, d));
        EXPECT_EQ(AnsiToUtf8(d.VarName), "давление_на_входе");
        EXPECT_TRUE(r.AtEnd());
    }
    EXPECT_EQ(OldColumnList({col}).size(),
              Utf8ToAnsi(col.Name + col.Units + col.ShortName + col.VarName).size() + 4 + kOldDescriptorTail);
}

TEST(StationFormat, OldRecordReadsBack) {
    TOldMeasureRec rec{};
    rec.operation = 8;
    rec.time = 1700000123;
    rec.height = 1534.25f;
    rec.height2 = 1534.5f;
    for (int k = 0; k < kOldSlotCount; ++k) rec.measures[k] = float(k) * 1.5f - 3;
    rec.time2 = 7;
    std::string bytes = "x";  // appends after what is there
    WriteOldRecord(bytes, rec);
    ASSERT_EQ(bytes.size(), 1 + kOldRecordSize);
    TStoredRecord back = TStoredRecord::Old(std::string_view(bytes).substr(1));
    EXPECT_EQ(int(back.Operation), 8);
    EXPECT_EQ(back.Time, 1700000123u);
    EXPECT_EQ(back.Height, 1534.25f);
    ASSERT_EQ(back.Count(), kOldSlotCount);
    for (int k = 0; k < kOldSlotCount; ++k) EXPECT_EQ(back.Value(k), float(k) * 1.5f - 3) << k;
    EXPECT_EQ(back.Value(kOldSlotCount), 0.0f);
    EXPECT_EQ(back.Value(-1), 0.0f);
    // A record cut short reads 0 for what is missing.
    TStoredRecord cut = TStoredRecord::Old(std::string_view(bytes).substr(1, 7));
    EXPECT_EQ(cut.Time, 1700000123u);
    EXPECT_EQ(cut.Height, 0.0f);
    EXPECT_EQ(cut.Value(0), 0.0f);
}

// A type 1 block's data: time 1000, depth 12.5 (0x41480000) twice, operation 2
// and its four copies, then the count byte and the values given.
std::string RecordBytes(uint8_t countByte, int values) {
    std::string b = {'\xE8', '\x03', 0, 0, 0, 0, '\x48', '\x41', 0, 0, '\x48', '\x41', 2, 2, 2, 2, 2};
    b += char(countByte);
    for (int k = 1; k <= values; ++k) {  // the values 1, 2, 3...
        float v = float(k);
        char f[4];
        std::memcpy(f, &v, 4);
        b.append(f, 4);
    }
    return b;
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
        std::string bytes = RecordBytes(c.countByte, c.values);
        TStoredRecord rec;
        const std::pair<TCountByteRule, int> rules[] = {{TCountByteRule::Reject, c.reject},
                                                        {TCountByteRule::TakeSmaller, c.takeSmaller}};
        for (auto [rule, want] : rules) {
            bool taken = TStoredRecord::New(bytes, rule, rec);
            ASSERT_EQ(taken, want >= 0);
            if (!taken) continue;
            EXPECT_EQ(rec.Count(), want);
            EXPECT_EQ(rec.Time, 1000u);
            EXPECT_EQ(rec.Height, 12.5f);
            EXPECT_EQ(rec.Operation, 2);
            if (want > 1) EXPECT_NE(rec.Value(1), 0.0f);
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

}  // namespace
