/*
 * Checks how numbers, dates, time spans and file names are turned into text and back, with the
 * separators and patterns of a Russian machine. The format settings are shared state: the fixture
 * saves them before each test, sets known values and puts the old ones back, so a test may change
 * them freely, but one that depends on them has to use the fixture. Readers of typed text report a
 * refusal by a bool or by a fallback value, never as a plain 0. The test of names stands outside
 * the fixture and works on real files.
 */
#include "misc.h"

#include "CodePage.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Russian number and date formats, as on the stations' machines.
class MiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FormatSettings();
        FormatSettings().DecimalSeparator = ",";
        FormatSettings().DateSeparator = ".";
        // The slashes stand for DateSeparator, so 7 March 2026 comes out as 07.03.2026.
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        FormatSettings().LongTimeFormat = "hh:nn:ss";
    }
    void TearDown() override { FormatSettings() = saved; }
    TFormatSettings saved;
};

TEST_F(MiscTest, StrToFloatDefAcceptsEitherSeparatorAndNothingElse) {
    // -9999993 is a fallback that none of the readable texts gives, so a refusal cannot pass for a
    // number. "inf", "nan" and "0x10" are in the list because the C library's own parsers accept
    // them.
    struct Case {
        const char* text;
        long double expected;
    } cases[] = {
        {"2.5", 2.5},          {"2,5", 2.5},        {" -1.5e3 ", -1500}, {"+7", 7},
        {"1e-2", 0.01},        {".5", 0.5},         {"", -9999993},      {"abc", -9999993},
        {"1.234,5", -9999993}, {"1 000", -9999993}, {"inf", -9999993},   {"nan", -9999993},
        {"0x10", -9999993},    {"1e", -9999993},    {"-", -9999993},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(double(StrToFloatDef(c.text, -9999993)), double(c.expected)) << c.text;
}

// What people type into a number field: grouped digits and the field's unit
// are accepted, anything else is refused rather than read as 0.
TEST_F(MiscTest, TypedNumbersTakeGroupingAndTheUnit) {
    // Blanks, no-break and thin spaces may group digits, but each group after the first needs
    // exactly three and the first at most three: "32 50" and "1234 567" are refused. The unit may
    // follow with or without a blank and in either letter case, while "км" does not pass for "м"
    // although it ends in it.
    struct Case {
        const char* text;
        const char* unit;
        bool reads;
        long double expected;
    } cases[] = {
        {"3 250,5", "м", true, 3250.5},
        {"3\u00A0250,5", "м", true, 3250.5},
        {"3\u2009250.5", "", true, 3250.5},
        {"1 000 000", "", true, 1e6},
        {"-12 345", "", true, -12345},
        {"3250,5 м", "м", true, 3250.5},
        {"3250,5м", "м", true, 3250.5},
        {"3 250,5 М", "м", true, 3250.5},
        {" 2,5 г/см3 ", "г/см3", true, 2.5},
        {"1.5", "", true, 1.5},
        {"abc", "м", false, 0},
        {"", "м", false, 0},
        {"м", "м", false, 0},
        {"3250,5 км", "м", false, 0},
        {"3250,5 м", "", false, 0},
        {"32 50", "", false, 0},
        {"1 2", "", false, 0},
        {"1234 567", "", false, 0},
        {"1 234,5 6", "", false, 0},
    };
    for (const auto& c : cases) {
        long double v = -1;
        EXPECT_EQ(TryTypedNumber(c.text, c.unit, v), c.reads) << c.text;
        // The value is compared only after a success; what a refusal leaves in v is not fixed
        // here.
        if (c.reads) EXPECT_DOUBLE_EQ(double(v), double(c.expected)) << c.text;
    }
}

TEST_F(MiscTest, SmartFloatToStrChoosesDecimalsByMagnitude) {
    // The number of decimals grows as the value shrinks: one from 10 up, two from 1, three for
    // 0.5, four for 0.05. It is chosen before rounding, so 9.999 gets two and shows as "10,00",
    // while 10 shows as "10,0".
    struct Case {
        double x;
        const char* expected;
    } cases[] = {
        {0, "0"},         {0.00005, "0,0000500"}, {123.456, "123,5"},   {9.999, "10,00"}, {-0.5, "-0,500"},
        {0.05, "0,0500"}, {0.005, "0,00500"},     {0.0005, "0,000500"}, {1, "1,00"},      {10, "10,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(SmartFloatToStr(c.x), c.expected) << c.x;
}

// The same cases as in Text_test.cpp, as are the two tests that follow, so a change of behaviour
// has to be made in both places.
TEST_F(MiscTest, TextHelpers) {
    EXPECT_EQ(RemoveBackSlash("c:\\data\\\\"), "c:\\data\\");
    EXPECT_EQ(RemoveBackSlash(""), "");
    EXPECT_EQ(StripQuote("\""), "\"");
    EXPECT_EQ(StripQuote("\"abc'"), "abc");
    EXPECT_EQ(StripQuote("''"), "");
    EXPECT_EQ(StripQuote("\"\"x\"\""), "\"x\"");
    EXPECT_TRUE(SameText("ПлОщАдь", "площадь"));
    EXPECT_TRUE(SameText("INPGTI.INI", "inpgti.ini"));
    EXPECT_FALSE(SameText("площадь", "площадь2"));
    EXPECT_EQ(FormatText("«%s» и «%s»", "а", std::string("б")), "«а» и «б»");
    EXPECT_EQ(FormatText("%s: %s", "a"), "a: %s");
    EXPECT_LT(CompareText("Скважина 10", "Скважина 9"), 0);  // plain text order, no numeric ordering
    EXPECT_EQ(CompareText("СЕВЕРНОЕ", "северное"), 0);
    EXPECT_EQ(UpperCase("рейс"), "РЕЙС");
}

TEST_F(MiscTest, TextIndexSearchesDownwardsFromHigh) {
    std::vector<std::string> table{"a", "b", "Слово", "c", "d", "слово"};
    EXPECT_EQ(TextIndex("СЛОВО", table, 5), 5);
    EXPECT_EQ(TextIndex("слово", table, 4), 2);
    EXPECT_EQ(TextIndex("x", table, 5), -1);
}

TEST_F(MiscTest, SplitCommaText) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitCommaText("Номер скважины,скважина,0,Строка"),
              (V{"Номер", "скважины", "скважина", "0", "Строка"}));
    EXPECT_EQ(SplitCommaText("\"Номер скважины\",скважина,0,Строка"),
              (V{"Номер скважины", "скважина", "0", "Строка"}));
    EXPECT_EQ(SplitCommaText("a,,b,"), (V{"a", "", "b", ""}));
    EXPECT_EQ(SplitCommaText("\"say \"\"hi\"\", ok\""), (V{"say \"hi\", ok"}));
    EXPECT_EQ(SplitCommaText("  "), V{});
}

TEST_F(MiscTest, HoursAndMinutes) {
    EXPECT_EQ(HhNn2Int("1:30"), 90);
    // Without a colon the number is taken as minutes, and hours that cannot be read count as 0.
    EXPECT_EQ(HhNn2Int("90"), 90);
    EXPECT_EQ(HhNn2Int(""), 0);
    EXPECT_EQ(HhNn2Int("x:30"), 30);
    EXPECT_EQ(Int2HhNn(90), "01:30");
    EXPECT_EQ(Int2HhNn(5), "00:05");
    EXPECT_EQ(Int2HhNn(6000), "100:00");
    // A sign before the hours applies to the whole span, both ways.
    EXPECT_EQ(HhNn2Int("-1:30"), -90);
    EXPECT_EQ(Int2HhNn(-90), "-01:30");
    EXPECT_EQ(Int2HhNn(-5), "-00:05");
    // The hours are 0 here, so the sign has to be taken from the text: the number -0 would have
    // lost it.
    EXPECT_EQ(HhNn2Int(Int2HhNn(-5)), -5);
    // Typed spans: "h:mm" with an optional minus, nothing else.
    struct Case {
        // Stricter than HhNn2Int: a bare "90" is refused, and the minutes need two digits below
        // 60. The hours have no upper limit, 135:05 being 135 * 60 + 5 = 8105 minutes.
        const char* text;
        bool reads;
        int minutes;
    } typed[] = {{"1:30", true, 90}, {" 135:05 ", true, 8105}, {"-1:30", true, -90}, {"0:00", true, 0},
                 {"1.5", false, 0},  {"2 ч", false, 0},        {"90", false, 0},     {"1:60", false, 0},
                 {"1:5", false, 0},  {"", false, 0},           {"-", false, 0},      {"1:30:00", false, 0}};
    for (const auto& c : typed) {
        int m = -1;
        EXPECT_EQ(TryTypedHhNn(c.text, m), c.reads) << c.text;
        if (c.reads) EXPECT_EQ(m, c.minutes) << c.text;
    }
    // The argument is in days, so 1.5 gives 36 hours, and the text begins with an apostrophe.
    EXPECT_EQ(TimeAsHH_MM(1.5), "'36:00");
    EXPECT_EQ(TimeAsHH_MM(30.0 / 1440), "'00:30");
}

TEST_F(MiscTest, StationSeconds) {
    // Second 0 is 31 December 1969, one day before the usual Unix epoch, so 86400 is 1 January
    // 1970.
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(0), EncodeDateTime(1969, 12, 31));
    EXPECT_EQ(DateTimeToUnixTime(EncodeDateTime(1969, 12, 31)), 0);
    EXPECT_DOUBLE_EQ(UnixTimeToDateTime(86400), EncodeDateTime(1970, 1, 1));
    // 4000000000 does not fit a signed 32-bit integer; the result keeps the same 32 bits and reads
    // as -294967296.
    EXPECT_EQ(DateTimeToUnixTime(UnixTimeToDateTime(4000000000u)), int32_t(4000000000u));
}

TEST_F(MiscTest, DateTextReadersTryTheUserFormatThenSeconds) {
    const double dec1 = EncodeDateTime(2026, 12, 1);
    EXPECT_DOUBLE_EQ(StrToDateDef("01.12.2026"), dec1);
    EXPECT_DOUBLE_EQ(StrToDateDef("1.12.26"), dec1);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026 12:30"), dec1 + 0.5208333333333334);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026"), dec1);
    EXPECT_NEAR(StrToTimeDef("12:30"), 0.5208333, 1e-7);
    // The same reader takes 5 as an hour and 86400 as station seconds.
    EXPECT_DOUBLE_EQ(StrToTimeDef("5"), 5.0 / 24);  // a bare hour is a time of day
    EXPECT_DOUBLE_EQ(StrToTimeDef("86400"), EncodeDateTime(1970, 1, 1));
    EXPECT_DOUBLE_EQ(StrToDateDef("86400"), EncodeDateTime(1970, 1, 1));
    EXPECT_DOUBLE_EQ(StrToTimeDef("abc"), a1970Date);
    EXPECT_DOUBLE_EQ(StrToDateDef("-1"), a1970Date);
    // A day the month does not have is refused, not carried over into March. The fallback of these
    // readers is a1970Date.
    EXPECT_DOUBLE_EQ(StrToDateDef("31.02.2026"), a1970Date);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("01.12.2026 25:00"), a1970Date);
}

TEST_F(MiscTest, FormatDateTimePatterns) {
    const double t = EncodeDateTime(2026, 3, 7, 9, 5, 4);
    // Months are counted from 0, so index 2 is March. In the patterns mm is the month and nn the
    // minutes.
    FormatSettings().ShortMonthNames[2] = "мар";
    EXPECT_EQ(FormatDateTime("dd.mm.yy hh:nn", t), "07.03.26 09:05");
    EXPECT_EQ(FormatDateTime("yyyy-mmm-dd", t), "2026-мар-07");
    EXPECT_EQ(FormatDateTime("dd-mmm-yyyy", t), "07-мар-2026");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd, hh:nn", t), "2026-03-07, 09:05");
    EXPECT_EQ(FormatDateTime("dd.mm hh:nn", t), "07.03 09:05");
    EXPECT_EQ(FormatDateTime("c", t), "07.03.2026 09:05:04");
    // At midnight "c" leaves the time out.
    EXPECT_EQ(FormatDateTime("c", EncodeDateTime(2026, 3, 7)), "07.03.2026");
    EXPECT_EQ(DateTimeToIso(t), "2026-03-07 09:05:04");
    // Fractions of a second are cut, not rounded, otherwise this moment would show as midnight of
    // 8 March.
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2026, 3, 7, 23, 59, 59, 999) + 1e-9), "2026-03-07 23:59:59");
}

TEST_F(MiscTest, LocaleFormatSettings) {
    LoadLocaleFormatSettings("ru_RU");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
    EXPECT_EQ(FormatSettings().DateSeparator, ".");
    EXPECT_EQ(FormatDateTime(FormatSettings().ShortDateFormat, EncodeDateTime(2026, 3, 7)), "07.03.2026");
    LoadLocaleFormatSettings("en_US");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ".");
    EXPECT_EQ(FormatSettings().ShortMonthNames[0], "Jan");
}

TEST_F(MiscTest, Ticks) {
    EXPECT_EQ(TicksBetween(10, 3), 7);
    EXPECT_EQ(TicksBetween(3, 10), 7);
    // In unsigned 32-bit arithmetic 5 - 0xFFFFFFFE is 7, while the reverse difference is
    // 0xFFFFFFF9; the shorter one is expected, whichever reading comes first.
    EXPECT_EQ(TicksBetween(5, 0xFFFFFFFEu), 7);  // the counter wrapped between the readings
}

}  // namespace

TEST(Names, Utf8CheckAndShownPaths) {
    // The remarks at the line ends also speak of the line above them: C0 AF is the overlong slash,
    // ED A0 80 the surrogate, F4 90 80 80 the value past U+10FFFF and E2 82 the sequence cut
    // short.
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"Скв", true},
        {"\xD1\xEA\xE2", false},  // Windows-1251 "Скв"
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},  // overlong "/", a surrogate
        {"\xF4\x90\x80\x80", false},
        {"\xF0\x9F\x98\x80", true},
        {"\xE2\x82", false},  // past U+10FFFF, cut short
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    // Only the names that are not UTF-8 are decoded; the separators stay.
    EXPECT_EQ(DisplayPath("/данные/\xD1\xEA\xE2 1/x\x98.rac"), "/данные/Скв 1/x\xC2\x98.rac");

    TTestDir dir;
    std::string real = dir.WriteBytes("\xD1\xEA\xE2/\xC4\xE0.rac", "x");
    // The shown name no longer holds the raw bytes, so the way back depends on the names found on
    // disk.
    EXPECT_EQ(PathFromDisplay(DisplayPath(real)), real);
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/Да.rac")), real);
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/new.rac")),
              dir.Path("\xD1\xEA\xE2/new.rac"));  // a file to be made
    // Has to come last: once this file exists, the UTF-8 path names it exactly and no longer leads
    // to the Windows-1251 one.
    dir.WriteBytes("Скв/Да.rac", "y");  // a UTF-8 name that shows the same wins
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/Да.rac")), dir.Path("Скв/Да.rac"));
}
