// The station layout writers give bytes that the readers take back unchanged.
#include "StationWriter.h"

#include "CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(StationWriter, ColumnDescriptorsOfBothLayoutsReadBack) {
    const TStationColumn col{"Вес на крюке", "т", "Вес", "вес_на_крюке", -1.5f, 250};
    for (bool old : {true, false}) {
        SCOPED_TRACE(old ? "old" : "new");
        std::string bytes;
        WriteColumnDescriptor(bytes, col, old);
        // A second descriptor follows directly, with an empty short name, so it reads correctly
        // only if the first read stops exactly at its own end.
        WriteColumnDescriptor(bytes, {"Давление", "атм", "", "давление_на_входе", 0, 100}, old);
        // Lengths are counted after encoding: "Вес" takes 6 bytes in UTF-8 but 3 in Windows-1251.
        // Each of the four texts costs one byte more than its characters.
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
        // The same d is filled again, so the second read has to replace what the first one left.
        ASSERT_TRUE(ReadColumnDescriptor(r, old, d));
        EXPECT_EQ(AnsiToUtf8(d.VarName), "давление_на_входе");
        EXPECT_TRUE(r.AtEnd());
    }
    // The old list is nothing but its descriptors; unlike NewColumnList it puts no count in front.
    EXPECT_EQ(OldColumnList({col}).size(),
              Utf8ToAnsi(col.Name + col.Units + col.ShortName + col.VarName).size() + 4 + kOldDescriptorTail);
}

TEST(StationWriter, OldRecordReadsBack) {
    TOldMeasureRec rec{};
    rec.operation = 8;
    rec.time = 1700000123;
    rec.height = 1534.25f;
    // The two heights differ, so a reader or writer that mixes them up is caught.
    rec.height2 = 1534.5f;
    // Each slot gets its own value: -3, -1.5, 0, 1.5 and so on. These are exact in a float, so the
    // check below can compare with ==.
    for (int k = 0; k < kOldSlotCount; ++k) rec.measures[k] = float(k) * 1.5f - 3;
    rec.time2 = 7;
    std::string bytes = "x";  // appends after what is there
    WriteOldRecord(bytes, rec);
    // A wrong size ends the test here, before the read below relies on a whole record after the
    // "x".
    ASSERT_EQ(bytes.size(), 1 + kOldRecordSize);
    TOldMeasureRec back = ReadOldMeasureRec(std::string_view(bytes).substr(1));
    EXPECT_EQ(int(back.operation), 8);  // packed fields are read by value
    EXPECT_EQ(uint32_t(back.time), 1700000123u);
    EXPECT_EQ(float(back.height), 1534.25f);
    EXPECT_EQ(float(back.height2), 1534.5f);
    for (int k = 0; k < kOldSlotCount; ++k) EXPECT_EQ(float(back.measures[k]), float(k) * 1.5f - 3) << k;
    EXPECT_EQ(float(back.time2), 7.0f);
}

}  // namespace
