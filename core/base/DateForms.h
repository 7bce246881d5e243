// The two forms of dates outside the program: the station's own, in which
// station files hold them whatever the desktop's locale, and the form shown to
// people, which follows the interface's language.
#pragma once

#include "DateTime.h"
#include "qdexport.h"

#include <string>
#include <string_view>

// ---- the station's form ----

// Reads a date or date-time as stations and earlier versions stored it:
// "dd.mm.yyyy[ hh:nn[:ss]]", "dd.mm.yy[ hh:nn[:ss]]" (a two-digit year taken
// within 50 years of today), "yyyy-mm-dd[ hh:nn[:ss]]" or a whole number of
// station seconds. False for any other text, the empty text included.
QD_API bool TryStationStrToDateTime(std::string_view s, TDateTime& out);
// "dd.mm.yyyy".
QD_API std::string StationDateText(TDateTime d);
// "dd.mm.yyyy hh:nn", with ":ss" when the seconds are not zero; the date alone
// at midnight.
QD_API std::string StationDateTimeText(TDateTime d);

// ---- the form shown to people ----
// Russian "dd.mm.yyyy"; English the desktop locale's short date form with a
// four-digit year when the locale's language is English, else "yyyy-mm-dd".
// Times are "hh:nn". `lang` empty means the interface's language.

// The date pattern of a language, for FormatDateTime and date editors.
QD_API std::string ShownDatePattern(std::string_view lang = {});
QD_API std::string ShownDate(TDateTime d, std::string_view lang = {});
// The date without its year, for marks along a time axis: "02.01", "1/2",
// "01-02".
QD_API std::string ShownDayMonth(TDateTime d, std::string_view lang = {});
// The date and "hh:nn".
QD_API std::string ShownDateTime(TDateTime d, std::string_view lang = {});
// The date alone at midnight, else the date and "hh:nn".
QD_API std::string ShownDateOrDateTime(TDateTime d, std::string_view lang = {});
// Reads what ShownDate or ShownDateTime show (seconds may follow the minutes).
QD_API bool TryShownStrToDateTime(std::string_view s, TDateTime& out, std::string_view lang = {});
// FormatDateTime with the language's month names for "mmm" (stored texts that
// carry a month name, such as a report's name, keep their own pattern).
QD_API std::string FormatDateTimeIn(std::string_view pattern, TDateTime d, std::string_view lang = {});
