// Date-times: station seconds, spans in hours and minutes, text in the user's
// formats.
#include "DateTime.h"

#include "RussianFormats.h"

#include <gtest/gtest.h>

namespace {

// Russian number and date formats, as on the stations' machines.
class DateTime : public ::testing::Test {
    // Lives as long as the fixture, so the Russian formats are in force for the whole body of each
    // test.
    TRussianFormats formats;
};

TEST_F(DateTime, HoursAndMinutes) {
    // This reader is lenient: text without a colon is a count of minutes, empty text is 0, and
    // hours that cannot be read count as 0 while the minutes are kept.
    EXPECT_EQ(HhNn2Int("1:30"), 90);
    EXPECT_EQ(HhNn2Int("90"), 90);
    EXPECT_EQ(HhNn2Int(""), 0);
    EXPECT_EQ(HhNn2Int("x:30"), 30);
    EXPECT_EQ(Int2HhNn(90), "01:30");
    EXPECT_EQ(Int2HhNn(5), "00:05");
    // Hours are a total and do not wrap at 24 or stop at two digits: 6000 / 60 = 100.
    EXPECT_EQ(Int2HhNn(6000), "100:00");
    // A sign before the hours applies to the whole span, both ways.
    EXPECT_EQ(HhNn2Int("-1:30"), -90);
    EXPECT_EQ(Int2HhNn(-90), "-01:30");
    EXPECT_EQ(Int2HhNn(-5), "-00:05");
    // With less than an hour the hours part is zero and cannot carry the sign as a number, so the
    // minus has to be taken from the text "-00:05".
    EXPECT_EQ(HhNn2Int(Int2HhNn(-5)), -5);
    // Typed spans: "h:mm" with an optional minus, nothing else.
    struct Case {
        const char* text;
        bool reads;
        int minutes;
    } typed[] = {{"1:30", true, 90}, {" 135:05 ", true, 8105}, {"-1:30", true, -90}, {"0:00", true, 0},
                 {"1.5", false, 0},  {"2 ч", false, 0},        {"90", false, 0},     {"1:60", false, 0},
                 {"1:5", false, 0},  {"", false, 0},           {"-", false, 0},      {"1:30:00", false, 0}};
    // Stricter than HhNn2Int: "90" is refused here, and minutes need two digits from 00 to 59.
    // Hours have no such limit: "135:05" is 135 * 60 + 5 = 8105.
    for (const auto& c : typed) {
        int m = -1;
        EXPECT_EQ(TryTypedHhNn(c.text, m), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(m, c.minutes) << c.text;
        }
    }
    // The argument is in days, so 1.5 is 36 hours and 30.0 / 1440 is half an hour. The text begins
    // with an apostrophe.
    EXPECT_EQ(TimeAsHH_MM(1.5), "'36:00");
    EXPECT_EQ(TimeAsHH_MM(30.0 / 1440), "'00:30");
}

TEST_F(DateTime, StationSeconds) {
    // Second 0 is 31 December 1969, one day before the usual Unix epoch. Both directions use this
    // shift, so 86400 lands on 1 January 1970.
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0), EncodeDateTime(1969, 12, 31));
    EXPECT_EQ(DateTimeToUnixTime(EncodeDateTime(1969, 12, 31)), 0);
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(86400), EncodeDateTime(1970, 1, 1));
    // 4000000000 does not fit a signed 32-bit integer; the result is the negative number with the
    // same 32 bits, -294967296.
    EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(4000000000u)), int32_t(4000000000u));
}

TEST_F(DateTime, DateTextReadersTryTheUserFormatThenSeconds) {
    const double dec1 = EncodeDateTime(2026, 12, 1);
    EXPECT_DOUBLE_EQ(StrToDateDef("01.12.2026"), dec1);
    EXPECT_DOUBLE_EQ(StrToDateDef("1.12.26"), dec1);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026 12:30"), dec1 + 0.5208333333333334);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026"), dec1);
    EXPECT_NEAR(StrToTimeDef("12:30"), 0.5208333, 1e-7);
    EXPECT_DOUBLE_EQ(StrToTimeDef("5"), 5.0 / 24);  // a bare hour is a time of day
    // A whole number has two meanings here: a small one such as 5 is an hour, a large one such as
    // 86400 is station seconds.
    EXPECT_DOUBLE_EQ(StrToTimeDef("86400"), EncodeDateTime(1970, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDateDef("86400"), EncodeDateTime(1970, 1, 1));
    // Text that cannot be read gives a1970Date, not an error.
    EXPECT_DOUBLE_EQ(StrToTimeDef("abc"), a1970Date);
    EXPECT_DOUBLE_EQ(StrToDateDef("-1"), a1970Date);
    EXPECT_DOUBLE_EQ(StrToDateDef("31.02.2026"), a1970Date);
    // A wrong time rejects the whole text; the valid date before it is not kept.
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026 25:00"), a1970Date);
}

TEST_F(DateTime, FormatDateTimePatterns) {
    const double t = EncodeDateTime(2026, 3, 7, 9, 5, 4);
    // The array counts from 0, so index 2 is March, the month of t.
    FormatSettings().ShortMonthNames[2] = "мар";
    // "mm" is the month and "nn" the minutes.
    EXPECT_EQ(FormatDateTime("dd.mm.yy hh:nn", t), "07.03.26 09:05");
    EXPECT_EQ(FormatDateTime("yyyy-mmm-dd", t), "2026-мар-07");
    EXPECT_EQ(FormatDateTime("dd-mmm-yyyy", t), "07-мар-2026");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd, hh:nn", t), "2026-03-07, 09:05");
    EXPECT_EQ(FormatDateTime("dd.mm hh:nn", t), "07.03 09:05");
    // "c" writes date and time with seconds, but leaves the time out at midnight, as the next case
    // shows.
    EXPECT_EQ(FormatDateTime("c", t), "07.03.2026 09:05:04");
    EXPECT_EQ(FormatDateTime("c", EncodeDateTime(2026, 3, 7)), "07.03.2026");
    EXPECT_EQ(DateTimeToIso(t), "2026-03-07 09:05:04");
    // The added 1e-9 day is about 0.09 ms, which puts the time just above 23:59:59.999. The
    // seconds must be cut, not rounded, or the text would move to the next day.
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2026, 3, 7, 23, 59, 59, 999) + 1e-9), "2026-03-07 23:59:59");
}

TEST_F(DateTime, Ticks) {
    EXPECT_EQ(TicksBetween(10, 3), 7);
    EXPECT_EQ(TicksBetween(3, 10), 7);
    // Two steps reach zero and five more follow, which makes 7; the plain unsigned difference the
    // other way round would be 4294967289.
    EXPECT_EQ(TicksBetween(5, 0xFFFFFFFEu), 7);  // the counter wrapped between the readings
}

}  // namespace
