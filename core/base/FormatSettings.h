// The process-wide number and date formats of the user interface.
#pragma once

#include "qdexport.h"

#include <array>
#include <string>

// Filled from the user's locale by LoadLocaleFormatSettings; tests and settings
// may overwrite it.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string DateSeparator = ".";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "dd/mm/yyyy";  // "/" stands for DateSeparator
    std::string ShortTimeFormat = "hh:nn";  // ":" stands for TimeSeparator
    std::string LongTimeFormat = "hh:nn:ss";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

QD_API TFormatSettings& FormatSettings();
// Fills FormatSettings() from an ICU locale name ("ru_RU", "en_US"); empty means
// the user's locale from the environment (LC_ALL, LC_TIME, LANG).
QD_API void LoadLocaleFormatSettings(const std::string& localeName = {});
