// The formats of numbers and dates taken from a desktop locale.
#include "FormatSettings.h"

#include "DateTime.h"
#include "RussianFormats.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide formats afterwards.
class FormatSettingsTest : public ::testing::Test {
    TRussianFormats formats;
};

TEST_F(FormatSettingsTest, LocaleFormatSettings) {
    LoadLocaleFormatSettings("ru_RU");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
    EXPECT_EQ(FormatSettings().DateSeparator, ".");
    EXPECT_EQ(FormatDateTime(FormatSettings().ShortDateFormat, EncodeDateTime(2026, 3, 7)), "07.03.2026");
    LoadLocaleFormatSettings("en_US");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ".");
    EXPECT_EQ(FormatSettings().ShortMonthNames[0], "Jan");
}

}  // namespace
