/*
 * Checks two families of date text: the station's fixed day-first form, which must not change with
 * the desktop locale, and the form shown to the user, which depends on the interface language and
 * the locale together. Tests that depend on the desktop switch it through
 * LoadLocaleFormatSettings, which changes settings shared by the whole process, so a locale stays
 * in force until the next load or the end of the test. Text written by one function is also read
 * back by its counterpart, which ties the two directions to each other.
 */
#include "DateForms.h"

#include "FormatSettings.h"
#include "Translate.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the formats of a desktop locale and restores the
// process-wide formats and language afterwards.
class DateForms : public ::testing::Test {
protected:
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so a broken
    // test does not pass its locale on to the next one.
    void TearDown() override {
        FormatSettings() = saved;
        UseLanguage(language);
    }
    // Copied while the fixture is constructed, before the test body can load a locale. GoogleTest
    // makes a new fixture for each test, so the copy is taken anew every time.
    TFormatSettings saved = FormatSettings();
    std::string language = CurrentLanguage();
};

// The station's form is read the same way under every desktop locale.
TEST_F(DateForms, StationTextIsReadWhateverTheLocale) {
    // A bare whole number is read as station seconds, so "86400" is one day's worth and gives 1
    // January 1970. The refused rows mark the limits: hours stop at 23, an hour needs its minutes,
    // a year has two or four digits, and nothing may follow the time. Their expected value of 0 is
    // not compared.
    struct Case {
        const char* text;
        bool reads;
        TDateTime expected;
    } cases[] = {
        {"14.06.2024", true, EncodeDateTime(2024, 6, 14)},
        {" 14.06.2024 ", true, EncodeDateTime(2024, 6, 14)},
        {"4.6.2024", true, EncodeDateTime(2024, 6, 4)},
        {"14.06.2024 07:44", true, EncodeDateTime(2024, 6, 14, 7, 44)},
        {"14.06.2024 7:44:05", true, EncodeDateTime(2024, 6, 14, 7, 44, 5)},
        {"14.06.24", true, EncodeDateTime(2024, 6, 14)},
        {"14.06.24 23:59", true, EncodeDateTime(2024, 6, 14, 23, 59)},
        {"2024-06-14", true, EncodeDateTime(2024, 6, 14)},
        {"2024-06-14 07:44:05", true, EncodeDateTime(2024, 6, 14, 7, 44, 5)},
        {"86400", true, EncodeDateTime(1970, 1, 1)},
        {"0", true, a1970Date},
        {"-1", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"12/31/69", false, 0},  // a US short date is not the station's
        {"31.02.2024", false, 0},
        {"14.06.2024 24:00", false, 0},
        {"14.06.2024 07", false, 0},
        {"14.06.2024 07:44 x", false, 0},
        {"14.06.202", false, 0},
        {"2024-6", false, 0},
    };
    for (const char* locale : {"C", "en_US", "ru_RU", "de_DE"}) {
        LoadLocaleFormatSettings(locale);
        for (const Case& c : cases) {
            // The value is compared only for text that reads; what a refused text leaves in d is
            // not fixed by this test.
            TDateTime d = -1;
            EXPECT_EQ(TryStationStrToDateTime(c.text, d), c.reads) << locale << ": " << c.text;
            if (c.reads) {
                EXPECT_DOUBLE_EQ(d, c.expected) << locale << ": " << c.text;
            }
        }
    }
}

TEST_F(DateForms, TwoDigitYearsFallWithinFiftyYearsOfToday) {
    // The expected years are worked out from today's, so the test does not age. If the year were
    // 2030, "40" would mean 2040, ten years ahead, while "90" would be sixty years ahead and so
    // means 1990.
    const int year = CurrentYear();
    EXPECT_EQ(FullYear((year + 10) % 100), year + 10);
    EXPECT_EQ(FullYear((year + 60) % 100), year - 40);
    TDateTime d;
    // Adding 100 and cutting the first digit pads the year to two digits: 5 becomes "105" and then
    // "05". The ASSERT stops the test before d, which has no initial value, could be compared.
    ASSERT_TRUE(TryStationStrToDateTime("01.01." + std::to_string(100 + (year + 60) % 100).substr(1), d));
    EXPECT_DOUBLE_EQ(d, EncodeDateTime(year - 40, 1, 1));
}

TEST_F(DateForms, StationTextIsWrittenInTheStationsForm) {
    LoadLocaleFormatSettings("en_US");
    EXPECT_EQ(StationDateText(EncodeDateTime(2024, 6, 14, 7, 44)), "14.06.2024");
    // The time is written only as far as it is needed: midnight leaves the date alone, and zero
    // seconds are left out.
    EXPECT_EQ(StationDateTimeText(EncodeDateTime(2024, 6, 14)), "14.06.2024");
    EXPECT_EQ(StationDateTimeText(EncodeDateTime(2024, 6, 14, 7, 44)), "14.06.2024 07:44");
    EXPECT_EQ(StationDateTimeText(EncodeDateTime(2024, 6, 14, 7, 44, 5)), "14.06.2024 07:44:05");
    TDateTime back;
    ASSERT_TRUE(TryStationStrToDateTime(StationDateTimeText(EncodeDateTime(2024, 6, 14, 7, 44, 5)), back));
    EXPECT_DOUBLE_EQ(back, EncodeDateTime(2024, 6, 14, 7, 44, 5));
}

// The shown form follows the interface's language; English takes the
// desktop's short form only when the desktop itself is English.
TEST_F(DateForms, ShownFormFollowsTheLanguage) {
    // The 30 seconds are there to be lost: the shown form stops at minutes, so the text reads back
    // as 07:44:00 and not as t.
    const TDateTime t = EncodeDateTime(2025, 1, 2, 7, 44, 30);
    struct Case {
        const char* locale;
        const char* lang;
        const char* date;
        const char* dateTime;
        const char* dayMonth;  // a chart's day mark
    } cases[] = {
        {"ru_RU", "ru", "02.01.2025", "02.01.2025 07:44", "02.01"},
        {"C", "ru", "02.01.2025", "02.01.2025 07:44", "02.01"},
        {"en_US", "ru", "02.01.2025", "02.01.2025 07:44", "02.01"},
        {"en_US", "en", "1/2/2025", "1/2/2025 07:44", "1/2"},
        {"en_GB", "en", "02/01/2025", "02/01/2025 07:44", "02/01"},
        {"C", "en", "2025-01-02", "2025-01-02 07:44", "01-02"},
        {"ru_RU", "en", "2025-01-02", "2025-01-02 07:44", "01-02"},
    };
    // The time stays in 24-hour form even under en_US, and the day mark is the date without its
    // year, in the same order and with the same separator: "1/2/2025" gives "1/2".
    for (const Case& c : cases) {
        LoadLocaleFormatSettings(c.locale);
        EXPECT_EQ(ShownDate(t, c.lang), c.date) << c.locale << " " << c.lang;
        EXPECT_EQ(ShownDayMonth(t, c.lang), c.dayMonth) << c.locale << " " << c.lang;
        EXPECT_EQ(ShownDateTime(t, c.lang), c.dateTime) << c.locale << " " << c.lang;
        // Editors read back what they show.
        TDateTime back = 0;
        EXPECT_TRUE(TryShownStrToDateTime(c.dateTime, back, c.lang)) << c.locale << " " << c.lang;
        EXPECT_DOUBLE_EQ(back, EncodeDateTime(2025, 1, 2, 7, 44)) << c.locale << " " << c.lang;
        // The same reader must take a date without a time, which then means midnight.
        EXPECT_TRUE(TryShownStrToDateTime(c.date, back, c.lang)) << c.locale << " " << c.lang;
        EXPECT_DOUBLE_EQ(back, EncodeDateTime(2025, 1, 2)) << c.locale << " " << c.lang;
        EXPECT_FALSE(TryShownStrToDateTime("abc", back, c.lang));
    }
    // Under this locale English would give "2025-01-02", so the Russian form can only come from
    // the language set by UseLanguage.
    LoadLocaleFormatSettings("C");
    UseLanguage("ru");
    EXPECT_EQ(ShownDate(t), "02.01.2025");  // the interface's language by default
}

TEST_F(DateForms, MonthNamesAreThoseOfTheLanguage) {
    // The C locale has English month names, so "янв" has to come from the language argument.
    LoadLocaleFormatSettings("C");
    const TDateTime t = EncodeDateTime(2025, 1, 2);
    EXPECT_EQ(FormatDateTimeIn("dd-mmm-yyyy", t, "ru"), "02-янв-2025");
    EXPECT_EQ(FormatDateTimeIn("dd-mmm-yyyy", t, "en"), "02-Jan-2025");
}

}  // namespace
