// Numbers read and written in the user's formats.
#include "Numbers.h"

#include "RussianFormats.h"

#include <gtest/gtest.h>

namespace {

// Russian number and date formats, as on the stations' machines.
class Numbers : public ::testing::Test {
    // The comma expected in the written numbers depends on these formats.
    TRussianFormats formats;
};

TEST_F(Numbers, StrToFloatDefAcceptsEitherSeparatorAndNothingElse) {
    // -9999993 is the default handed to the function, so a row that expects it is a refusal. That
    // covers "inf", "nan" and "0x10", which the C library's own conversion would accept, as well
    // as grouped digits.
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
TEST_F(Numbers, TypedNumbersTakeGroupingAndTheUnit) {
    // Digits may be grouped by a plain, no-break or thin space, but only in threes after a first
    // group of one to three: "32 50" and "1234 567" are refused. The unit may follow with or
    // without a space and in either letter case. A different unit, a unit without a number, or a
    // unit where the field has none is refused.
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
        // The long double is narrowed below because EXPECT_DOUBLE_EQ compares doubles.
        long double v = -1;
        EXPECT_EQ(TryTypedNumber(c.text, c.unit, v), c.reads) << c.text;
        if (c.reads) {
            EXPECT_DOUBLE_EQ(double(v), double(c.expected)) << c.text;
        }
    }
}

// Smaller numbers get more decimals: 123.456 and 10 have one, 1 has two, 0.5 three and 0.05 four.
// The choice is made before rounding, so 9.999 still gets two decimals and becomes "10,00", while
// 10 itself gives "10,0". The sign does not count, and zero is a bare "0".
TEST_F(Numbers, SmartFloatToStrChoosesDecimalsByMagnitude) {
    struct Case {
        double x;
        const char* expected;
    } cases[] = {
        {0, "0"},         {0.00005, "0,0000500"}, {123.456, "123,5"},   {9.999, "10,00"}, {-0.5, "-0,500"},
        {0.05, "0,0500"}, {0.005, "0,00500"},     {0.0005, "0,000500"}, {1, "1,00"},      {10, "10,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(SmartFloatToStr(c.x), c.expected) << c.x;
}

}  // namespace
