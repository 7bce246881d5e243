/*
 * Converts dates between text and TDateTime in two forms: a fixed one for station files and one
 * shown to people that depends on language. Both readers move a TDateScan cursor past the date,
 * let ScanStationTime take the rest of the text, and leave range checks to TryEncodeDateTime.
 * Shown dates are written and read from the same ShownDatePattern, so a change there affects both
 * directions. Results also depend on the process-wide FormatSettings(), read afresh at each call.
 */
#include "DateForms.h"

#include "FormatSettings.h"
#include "Numbers.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// A cursor over the text of a station date.
struct TDateScan {
    std::string_view S;
    size_t Pos = 0;

    bool AtEnd() const { return Pos == S.size(); }
    bool Take(char c) {
        if (Pos < S.size() && S[Pos] == c) return ++Pos, true;
        return false;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& value, int* digits = nullptr) {
        // Digits past maxDigits stay for the next step, and a failed read still leaves the cursor
        // moved, so a caller trying another form must restore Pos.
        size_t start = Pos;
        value = 0;
        while (Pos < S.size() && Pos - start < size_t(maxDigits) && S[Pos] >= '0' && S[Pos] <= '9')
            value = value * 10 + (S[Pos++] - '0');
        if (digits) *digits = int(Pos - start);
        return Pos - start >= size_t(minDigits);
    }
    void SkipBlanks() {
        while (Pos < S.size() && (S[Pos] == ' ' || S[Pos] == '\t')) ++Pos;
    }
};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "dd.mm.yyyy", "dd.mm.yy" or "yyyy-mm-dd".
bool ScanStationDate(TDateScan& in, int& y, int& m, int& d) {
    size_t start = in.Pos;
    int yearDigits = 0;
    if (in.Number(4, 4, y) && in.Take('-') && in.Number(1, 2, m) && in.Take('-') && in.Number(1, 2, d))
        return true;
    // For "02.01.2024" the four-digit read has already passed "02", so the second form must start
    // again from the saved position.
    in.Pos = start;
    if (!(in.Number(1, 2, d) && in.Take('.') && in.Number(1, 2, m) && in.Take('.') &&
          in.Number(2, 4, y, &yearDigits)))
        return false;
    if (yearDigits == 3) return false;
    if (yearDigits == 2) y = FullYear(y);
    return true;
}

// " hh:nn[:ss]" after the date, or nothing.
bool ScanStationTime(TDateScan& in, int& h, int& n, int& s) {
    // A date without a time means midnight. Values such as 25:70 pass here and are left to
    // TryEncodeDateTime.
    h = n = s = 0;
    in.SkipBlanks();
    if (in.AtEnd()) return true;
    if (!(in.Number(1, 2, h) && in.Take(':') && in.Number(2, 2, n))) return false;
    // Once a second colon is taken, two digits must follow: "10:15:" is refused.
    if (in.Take(':') && !in.Number(2, 2, s)) return false;
    in.SkipBlanks();
    return in.AtEnd();
}

bool English(std::string_view lang) { return lang.substr(0, 2) == "en"; }

std::string Language(std::string_view lang) { return lang.empty() ? CurrentLanguage() : std::string(lang); }

// The abbreviated month names of a language, looked up once per language.
const std::array<std::string, 12>& MonthNamesOf(const std::string& lang) {
    // The returned reference outlives the lock: map nodes do not move on insertion, and entries
    // are never changed or erased.
    static std::mutex lock;
    static std::map<std::string, std::array<std::string, 12>> made;
    std::lock_guard guard(lock);
    auto it = made.find(lang);
    if (it == made.end()) it = made.emplace(lang, ShortMonthNamesOf(lang)).first;
    return it->second;
}

// The desktop's short date pattern with a four-digit year.
std::string LocaleDatePattern() {
    std::string out;
    for (char c : FormatSettings().ShortDateFormat)
        if (c != 'y' && c != 'Y')
            out += c;
        else if (out.empty() || (out.back() != 'y'))
            out += "yyyy";
    return out;
}

// Reads a date by a FormatDateTime pattern of d, m, y, literals and "/".
bool ScanPatternDate(TDateScan& in, std::string_view pattern, int& y, int& m, int& d) {
    // A field the pattern lacks stays 0.
    y = m = d = 0;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        // A run of one letter is a single field, so "dd" also accepts "1".
        size_t j = i;
        while (j < pattern.size() && pattern[j] == c) ++j;
        if (c == '\'' || c == '"') {
            size_t close = pattern.find(c, i + 1);
            // An unclosed quote makes the rest of the pattern literal, and i then passes the end
            // and stops the loop.
            if (close == std::string_view::npos) close = pattern.size();
            for (char lit : pattern.substr(i + 1, close - i - 1))
                if (!in.Take(lit)) return false;
            i = close + 1;
            continue;
        }
        int digits = 0;
        if (c == 'd' && !in.Number(1, 2, d)) return false;
        if (c == 'm' && !in.Number(1, 2, m)) return false;
        if (c == 'y') {
            if (!in.Number(2, 4, y, &digits) || digits == 3) return false;
            if (digits == 2) y = FullYear(y);
        }
        if (c == '/') {
            for (char lit : FormatSettings().DateSeparator)
                if (!in.Take(lit)) return false;
        } else if (c != 'd' && c != 'm' && c != 'y') {
            for (size_t k = i; k < j; ++k)
                if (!in.Take(c)) return false;
        }
        i = j;
    }
    // Text may remain after the date; ScanStationTime decides whether it is acceptable.
    return true;
}

}  // namespace

std::string ShownDateOrDateTime(TDateTime d, std::string_view lang) {
    return d == std::floor(d) ? ShownDate(d, lang) : ShownDateTime(d, lang);
}

bool TryShownStrToDateTime(std::string_view s, TDateTime& out, std::string_view lang) {
    TDateScan in{Trimmed(s)};
    int y, m, d, h, n, sec;
    return ScanPatternDate(in, ShownDatePattern(lang), y, m, d) && ScanStationTime(in, h, n, sec) &&
           TryEncodeDateTime(y, m, d, h, n, sec, out);
}

bool TryStationStrToDateTime(std::string_view s, TDateTime& out) {
    s = Trimmed(s);
    if (s.empty()) return false;
    int32_t seconds;
    // Plain numbers are tried before dates: "86400" gives 25569.0. -1 is refused, while other
    // negatives are taken as unsigned 32-bit counts.
    if (TryStrToInt(s, seconds)) {
        if (seconds == -1) return false;
        out = UnixTimeToDateTime(uint32_t(seconds));
        return true;
    }
    TDateScan in{s};
    int y, m, d, h, n, sec;
    return ScanStationDate(in, y, m, d) && ScanStationTime(in, h, n, sec) &&
           TryEncodeDateTime(y, m, d, h, n, sec, out);
}

std::string StationDateText(TDateTime d) { return FormatDateTime("dd'.'mm'.'yyyy", d); }

std::string StationDateTimeText(TDateTime d) {
    int y, mo, da, h, mi, s, ms;
    DecodeDateTime(d, y, mo, da, h, mi, s, ms);
    // Milliseconds are ignored here, so half a second past midnight still gives the date alone.
    if (!h && !mi && !s) return StationDateText(d);
    // The quoted colon stays ":" whatever the current TimeSeparator is.
    return FormatDateTime(s ? "dd'.'mm'.'yyyy hh':'nn':'ss" : "dd'.'mm'.'yyyy hh':'nn", d);
}

// ScanPatternDate reads months as digits and ShownDayMonth looks for "yyyy", so patterns returned
// here must suit both.
std::string ShownDatePattern(std::string_view lang) {
    if (!English(Language(lang))) return "dd'.'mm'.'yyyy";
    return FormatSettings().Language == "en" ? LocaleDatePattern() : "yyyy'-'mm'-'dd";
}

std::string ShownDate(TDateTime d, std::string_view lang) {
    return FormatDateTime(ShownDatePattern(lang), d);
}

std::string ShownDayMonth(TDateTime d, std::string_view lang) {
    // The pattern without "yyyy" and the separator (a character, or a quoted
    // literal) on its inner side.
    std::string p = ShownDatePattern(lang);
    const size_t y = p.find("yyyy");
    if (y == std::string::npos) return FormatDateTime(p, d);
    // Year last: in "dd'.'mm'.'yyyy" the year is at 10 and the opening quote before it at 7, so
    // erasing from 7 leaves "dd'.'mm".
    if (y + 4 == p.size()) {
        size_t cut = y;
        if (cut >= 2 && p[cut - 1] == '\'')
            cut = std::min(p.rfind('\'', cut - 2), cut);
        else if (cut > 0)
            --cut;
        p.erase(cut);
    } else {
        // Otherwise the separator after the year goes: "yyyy'-'mm'-'dd" has its closing quote at
        // 6, so seven characters are erased, leaving "mm'-'dd".
        const size_t close = p[y + 4] == '\'' ? p.find('\'', y + 5) : y + 4;
        p.erase(y, close == std::string::npos ? 4 : close + 1 - y);
    }
    return FormatDateTime(p, d);
}

std::string ShownDateTime(TDateTime d, std::string_view lang) {
    return ShownDate(d, lang) + FormatDateTime(" hh':'nn", d);
}

std::string FormatDateTimeIn(std::string_view pattern, TDateTime d, std::string_view lang) {
    // Works on a copy, so the process-wide month names stay unchanged and the separators remain
    // the current ones.
    TFormatSettings fs = FormatSettings();
    fs.ShortMonthNames = MonthNamesOf(Language(lang));
    return FormatDateTime(pattern, d, fs);
}
