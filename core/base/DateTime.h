// Date-times as days since 1899-12-30, station seconds, hours and minutes,
// formatting and reading in the user's formats, and millisecond ticks.
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// Origin of the station's second counts: 1969-12-31 00:00.
inline constexpr TDateTime a1970Date = 25568.0;
inline constexpr TDateTime a60STime = 1.0 / 1440.0;  // one minute
inline constexpr TDateTime a10STime = 1.0 / 8640.0;  // ten seconds

// ---- hours and minutes ----
QD_API int HhNn2Int(std::string_view s);
QD_API std::string Int2HhNn(int n);
// A span typed as "h:mm" or "-h:mm" (minutes 00 to 59) in minutes; false for
// any other text.
QD_API bool TryTypedHhNn(std::string_view s, int& minutes);
QD_API std::string TimeAsHH_MM(TDateTime d);

// ---- date and time ----
// Inline: decoders call it for every record.
inline constexpr double kSecondsPerDay = 86400.0;  // in a date-time's day
inline TDateTime UnixTimeToDateTime(uint32_t t) { return a1970Date + t / kSecondsPerDay; }
QD_API int32_t DateTimeToUnixTime(TDateTime d);
QD_API TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                int msec = 0);
// EncodeDateTime of a valid date and time of day (year 1 to 9999); false otherwise.
QD_API bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, TDateTime& out);
QD_API void DecodeDateTime(TDateTime d, int& year, int& month, int& day, int& hour, int& minute, int& second,
                           int& msec);
// Delphi-style pattern: d dd ddd? m mm mmm yy yyyy h hh n nn s ss z zzz, "/" and ":"
// give the current separators, text in quotes is copied. "c" gives the short date
// and, unless midnight, the long time; "ddddd" the short date; "t"/"tt" short/long time.
QD_API std::string FormatDateTime(std::string_view pattern, TDateTime d);
// The same with the given formats in place of the process-wide ones.
struct TFormatSettings;
QD_API std::string FormatDateTime(std::string_view pattern, TDateTime d, const TFormatSettings& fs);
// "YYYY-MM-DD hh:mm:ss", independent of the user's formats (command-line output).
QD_API std::string DateTimeToIso(TDateTime d);
QD_API bool TryStrToDate(std::string_view s, TDateTime& out);
QD_API bool TryStrToTime(std::string_view s, TDateTime& out);
QD_API bool TryStrToDateTime(std::string_view s, TDateTime& out);
QD_API TDateTime StrToDateDef(std::string_view s);
QD_API TDateTime StrToTimeDef(std::string_view s);
QD_API TDateTime StrToDateTimeDef(std::string_view s);
// This year, and a two-digit year taken within 50 years of it.
QD_API int CurrentYear();
QD_API int FullYear(int twoDigitYear);

// ---- ticks ----
QD_API uint32_t GetTickCount();
QD_API int32_t TicksBetween(uint32_t a, uint32_t b);
