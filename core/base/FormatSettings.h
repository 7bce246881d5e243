// The process-wide number and date formats of the user interface.
#pragma once

#include "qdexport.h"

#include <array>
#include <string>

// Filled from the user's locale by LoadLocaleFormatSettings; tests and settings
// may overwrite it.
struct TFormatSettings {
    std::string Language;  // of the locale the formats come from ("en", "ru"); empty for C and POSIX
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
// The abbreviated month names of a language ("ru", "en"), without a final dot.
QD_API std::array<std::string, 12> ShortMonthNamesOf(const std::string& language);
