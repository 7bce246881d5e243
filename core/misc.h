// Text, number and time helpers shared by the core library, the program and plug-ins.
#pragma once

#include "qdexport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// Base of every failure the core reports; carries a message for the user.
class QD_API Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Origin of the station's second counts: 1969-12-31 00:00.
inline constexpr TDateTime a1970Date = 25568.0;
inline constexpr TDateTime a60STime = 1.0 / 1440.0;  // one minute
inline constexpr TDateTime a10STime = 1.0 / 8640.0;  // ten seconds

// Process-wide number and date formats of the user interface. Filled from the
// user's locale by LoadLocaleFormatSettings; tests and settings may overwrite it.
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

// ---- numbers ----
QD_API long double StrToFloatDef(std::string_view s, long double def);
// Whole decimal number (optional sign, digits, surrounding blanks); false if not one.
QD_API bool TryStrToInt(std::string_view s, int32_t& out);
QD_API int32_t StrToIntDef(std::string_view s, int32_t def);
QD_API std::string SmartFloatToStr(double x);
// x with a fixed number of decimals and the current decimal separator ("%.2f").
QD_API std::string FormatFixed(double x, int decimals);

// ---- strings ----
QD_API std::string StripQuote(const std::string& s);
QD_API std::string RemoveBackSlash(const std::string& s);
QD_API std::string Trim(std::string_view s);
// Equality ignoring letter case (Unicode case folding); ASCII fast path.
QD_API bool SameText(std::string_view a, std::string_view b);
// Case-insensitive, locale-aware order (Russian collation, secondary strength):
// <0, 0, >0.
QD_API int CompareText(std::string_view a, std::string_view b);
QD_API std::string UpperCase(std::string_view s);
QD_API std::string LowerCase(std::string_view s);
QD_API int TextIndex(std::string_view s, const std::vector<std::string>& table, int high);
// Splits a comma-separated text: commas separate; outside double quotes blanks and
// control characters also end an item; "..." items may hold commas, "" is a quote.
QD_API std::vector<std::string> SplitCommaText(std::string_view s);

// ---- hours and minutes ----
QD_API int HhNn2Int(std::string_view s);
QD_API std::string Int2HhNn(int n);
QD_API std::string TimeAsHH_MM(TDateTime d);

// ---- date and time ----
QD_API TDateTime UnixTimeToDateTime(uint32_t t);
QD_API int32_t DateTimeToUnixTime(TDateTime d);
QD_API TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0, int msec = 0);
QD_API void DecodeDateTime(TDateTime d, int& year, int& month, int& day, int& hour, int& minute,
                           int& second, int& msec);
// Delphi-style pattern: d dd ddd? m mm mmm yy yyyy h hh n nn s ss z zzz, "/" and ":"
// give the current separators, text in quotes is copied. "c" gives the short date
// and, unless midnight, the long time; "ddddd" the short date; "t"/"tt" short/long time.
QD_API std::string FormatDateTime(std::string_view pattern, TDateTime d);
// "YYYY-MM-DD hh:mm:ss", independent of the user's formats (command-line output).
QD_API std::string DateTimeToIso(TDateTime d);
QD_API bool TryStrToDate(std::string_view s, TDateTime& out);
QD_API bool TryStrToTime(std::string_view s, TDateTime& out);
QD_API bool TryStrToDateTime(std::string_view s, TDateTime& out);
QD_API TDateTime StrToDateDef(std::string_view s);
QD_API TDateTime StrToTimeDef(std::string_view s);
QD_API TDateTime StrToDateTimeDef(std::string_view s);

// ---- ticks ----
QD_API uint32_t GetTickCount();
QD_API int32_t TicksBetween(uint32_t a, uint32_t b);

// ---- files ----
// Names (without directory) of the files matching a mask such as "dir/*.rac";
// the mask is matched ignoring letter case. Directories are left out.
QD_API std::unique_ptr<std::vector<std::string>> FilesList(const std::string& mask);
// Destroys every object, the last first, then empties the list.
template <class T> void ClearList(std::vector<std::unique_ptr<T>>* list) {
    if (!list) return;
    while (!list->empty()) list->pop_back();
}
// "major.minor." of this build's version (the program's file version).
QD_API std::string CurrentFileInfo(const std::string& fileName);
