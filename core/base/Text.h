// Text helpers: trimming, quotes, comparison ignoring letter case, comma texts.
#pragma once

#include "qdexport.h"

#include <string>
#include <string_view>
#include <vector>

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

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
// The pattern with each "%s" replaced by the next text in turn (a translated
// message with the names it speaks of); "%s" past the last text stays.
QD_API std::string FormatTextList(std::string_view pattern, const std::vector<std::string>& texts);
template <class... T> std::string FormatText(std::string_view pattern, const T&... texts) {
    return FormatTextList(pattern, std::vector<std::string>{std::string(texts)...});
}
