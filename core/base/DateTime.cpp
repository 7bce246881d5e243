/*
 * Converts between calendar fields, text and TDateTime, a count of days whose fraction is the time
 * of day. DaysFromCivil and CivilFromDays do the calendar arithmetic from 1970-01-01, and
 * EncodeDateTime and DecodeDateTime shift it to the TDateTime epoch. The text readers pass one
 * position through small scanners that move it forward, and accept a text only when the position
 * reaches its end. Reading and formatting follow the shared FormatSettings unless a caller of
 * FormatDateTime gives its own. Spans in hours and minutes and millisecond ticks are handled
 * separately.
 */
#include "DateTime.h"

#include "FormatSettings.h"
#include "Numbers.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ---- calendar (days since 1899-12-30) ----
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year that starts in March: 1 March gives 0, and 1 January gives (153 * 10 + 2) /
    // 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;  // days since 1970-01-01
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Taking out the leap days first lets the division by 365 give the year within the 400-year
    // era. For 1970-01-01 doe is 135080, and (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

constexpr int64_t kDelphiEpochShift = 25569;  // 1970-01-01 as a TDateTime

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads digits at pos; false if none.
bool ScanNumber(std::string_view s, size_t& pos, int& value, int& len) {
    // At most nine digits are taken, so the value fits an int; further digits are left at pos for
    // the caller to trip over.
    size_t start = pos;
    int64_t v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 9) v = v * 10 + (s[pos++] - '0');
    len = int(pos - start);
    value = int(v);
    return len > 0;
}

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
}

// Blanks are allowed on both sides of the separator. On failure pos may already be past the
// leading blanks, and an empty separator never matches.
bool ScanSeparator(std::string_view s, size_t& pos, const std::string& sep) {
    SkipBlanks(s, pos);
    if (!sep.empty() && s.substr(pos, sep.size()) == sep) {
        pos += sep.size();
        SkipBlanks(s, pos);
        return true;
    }
    return false;
}

// Order of day, month and year in the short date format: "DMY", "MDY" or "YMD".
std::string DateOrder() {
    std::string order;
    for (char c : FormatSettings().ShortDateFormat) {
        char l = AsciiLower(c);
        char k = l == 'd' ? 'D' : l == 'm' ? 'M' : l == 'y' ? 'Y' : 0;
        if (k && order.find(k) == std::string::npos) order += k;
    }
    return order.size() == 3 ? order : "DMY";
}

bool ScanDate(std::string_view s, size_t& pos, TDateTime& out) {
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    const std::string& sep = FormatSettings().DateSeparator;
    SkipBlanks(s, pos);
    if (!ScanNumber(s, pos, n[0], len[0]) || !ScanSeparator(s, pos, sep) || !ScanNumber(s, pos, n[1], len[1]))
        return false;
    int count = 2;
    // A separator with no number after it is handed back: with "." as separator, "5.3." keeps its
    // last dot unread and the callers refuse the text.
    size_t save = pos;
    if (ScanSeparator(s, pos, sep)) {
        if (ScanNumber(s, pos, n[2], len[2]))
            count = 3;
        else
            pos = save;
    }
    std::string order = DateOrder();
    int y = 0, m = 0, d = 0, yLen = 0;
    if (count == 2) {  // the year is left out: this year
        y = CurrentYear();
        yLen = 4;
        if (order == "YMD" || order == "MDY") {
            m = n[0];
            d = n[1];
        } else {
            d = n[0];
            m = n[1];
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            if (order[i] == 'Y') y = n[i], yLen = len[i];
            if (order[i] == 'M') m = n[i];
            if (order[i] == 'D') d = n[i];
        }
    }
    if (yLen <= 2) y = FullYear(y);
    return TryEncodeDateTime(y, m, d, 0, 0, 0, out);
}

bool ScanTime(std::string_view s, size_t& pos, TDateTime& out) {
    const std::string& sep = FormatSettings().TimeSeparator;
    int h = 0, mi = 0, sec = 0, ms = 0, len = 0;
    SkipBlanks(s, pos);
    if (!ScanNumber(s, pos, h, len)) return false;
    if (ScanSeparator(s, pos, sep)) {
        if (!ScanNumber(s, pos, mi, len)) return false;
        if (ScanSeparator(s, pos, sep)) {
            if (!ScanNumber(s, pos, sec, len)) return false;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                ++pos;
                // The fraction is brought to three digits: "5" becomes 500 and "1234" becomes 123.
                if (!ScanNumber(s, pos, ms, len)) return false;
                while (len > 3) ms /= 10, --len;
                while (len < 3) ms *= 10, ++len;
            }
        }
    }
    // Trailing blanks are taken here, so callers can compare pos with the text's length directly.
    // No lower bounds are tested below, because ScanNumber reads no sign.
    SkipBlanks(s, pos);
    if (h > 23 || mi > 59 || sec > 59) return false;
    out = (h * 3600000.0 + mi * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
    return true;
}

// Reads s with the user's format first, then as a count of station seconds.
template <class Try> TDateTime StrToSomethingDef(std::string_view s, Try tryUserFormat) {
    TDateTime d;
    // The order settles texts that fit both readings: as a time, "7" is 07:00, while "100" fails
    // the hour test and is read as 100 seconds. The number -1 and unreadable text both end at
    // a1970Date.
    if (tryUserFormat(s, d)) return d;
    int32_t n;
    if (TryStrToInt(s, n) && n != -1) return UnixTimeToDateTime(uint32_t(n));
    return a1970Date;
}

}  // namespace

// ---- hours and minutes ----

// A minus before the hours makes the whole span negative: "-1:30" is -90.
int HhNn2Int(std::string_view s) {
    auto colon = s.find(':');
    if (colon == std::string_view::npos) return StrToIntDef(s, 0);
    std::string hours = Trim(s.substr(0, colon));
    int minutes = StrToIntDef(s.substr(colon + 1), 0);
    int whole = StrToIntDef(hours, 0) * 60;
    // The sign comes from the text and not from whole, because "-0:30" has a whole of 0 and must
    // still give -30.
    return !hours.empty() && hours[0] == '-' ? whole - minutes : whole + minutes;
}

std::string Int2HhNn(int n) {
    char buf[40];
    // The wider type can hold the magnitude of the lowest int, which int itself cannot. -90 gives
    // "-01:30".
    long long m = n;
    std::snprintf(buf, sizeof buf, "%s%.2lld:%.2lld", m < 0 ? "-" : "", std::llabs(m) / 60,
                  std::llabs(m) % 60);
    return buf;
}

bool TryTypedHhNn(std::string_view s, int& minutes) {
    std::string t = Trim(s);
    size_t colon = t.find(':');
    if (colon == std::string::npos || t.size() - colon != 3) return false;
    std::string_view hours = std::string_view(t).substr(t[0] == '-' ? 1 : 0, colon - (t[0] == '-' ? 1 : 0));
    int h, m;
    // The limit of six digits keeps the sum within int: 999999 hours and 59 minutes are 59999999
    // minutes.
    if (hours.empty() || hours.size() > 6 ||
        !std::all_of(hours.begin(), hours.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (!std::isdigit(uint8_t(t[colon + 1])) || !std::isdigit(uint8_t(t[colon + 2]))) return false;
    h = StrToIntDef(hours, 0);
    m = (t[colon + 1] - '0') * 10 + (t[colon + 2] - '0');
    if (m > 59) return false;
    minutes = (t[0] == '-' ? -1 : 1) * (h * 60 + m);
    return true;
}

std::string TimeAsHH_MM(TDateTime d) {
    // Rounds to the nearest minute. Hours do not wrap at 24, so 1.5 days give "'36:00".
    double m = std::nearbyint(d * 1440.0);
    long long mm = std::isfinite(m) ? static_cast<long long>(m) : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "'%.2lld:%.2lld", mm / 60, mm % 60);
    return buf;
}

// ---- date and time ----

int32_t DateTimeToUnixTime(TDateTime d) {
    double s = std::nearbyint((d - a1970Date) * 86400.0);
    if (!std::isfinite(s) || std::fabs(s) > 9e18) return 0;
    // Going through uint32_t wraps seconds from 2^31 on into negative numbers; StrToSomethingDef
    // casts back to uint32_t when it reads such a count.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(s)));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    double days = double(DaysFromCivil(year, unsigned(month), unsigned(day)) + kDelphiEpochShift);
    double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    // Before the epoch the time still counts away from zero: 1899-12-29 06:00 is -1 - 0.25 =
    // -1.25, not -0.75. DecodeDateTime matches this by splitting with trunc and fabs.
    return days >= 0 ? days + time : days - time;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, TDateTime& out) {
    // The month is tested before the day because DaysInMonth needs a valid one. out is left alone
    // on failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    out = EncodeDateTime(year, month, day, hour, minute, second);
    return true;
}

void DecodeDateTime(TDateTime d, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
    // Values that are not finite or lie too far off are taken as day 0, 1899-12-30, which keeps
    // the conversions to int64_t below defined.
    if (!std::isfinite(d) || std::fabs(d) > 3e6) d = 0;
    double whole = std::trunc(d);
    // Round to the millisecond first so that 23:59:59.9999 does not show as 23:59:59.
    int64_t ms = static_cast<int64_t>(std::nearbyint(std::fabs(d - whole) * 86400000.0));
    // Rounding can reach a full day: 2.9999999999 gives 86400000 ms, which is carried over into
    // day 3 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += d >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<int64_t>(whole) - kDelphiEpochShift, year, month, day);
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    return FormatDateTime(pattern, dt, FormatSettings());
}

std::string FormatDateTime(std::string_view pattern, TDateTime dt, const TFormatSettings& fs) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    std::string out;
    auto num = [&](int v, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        out += buf;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char l = AsciiLower(c);
        size_t j = i;
        while (j < pattern.size() && AsciiLower(pattern[j]) == l) ++j;
        size_t run = j - i;
        if (c == '"' || c == '\'') {
            size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos) close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        switch (l) {
        case 'y':
            if (run >= 3)
                num(y, 4);
            else
                num(y % 100, 2);
            break;
        // m is the month wherever it stands, so "hh:mm" would print the month; minutes are "n".
        case 'm':
            if (run >= 3)
                out += fs.ShortMonthNames[size_t(mo - 1)];
            else
                num(mo, int(run));
            break;
        case 'd':
            // The settings' own formats are expanded by a recursive call, so they must not contain
            // the code that refers to them, or the recursion would not end.
            if (run >= 5)
                out += FormatDateTime(fs.ShortDateFormat, dt, fs);
            else
                num(d, run >= 2 ? 2 : 1);
            break;
        case 'h': num(h, run >= 2 ? 2 : 1); break;
        case 'n': num(mi, run >= 2 ? 2 : 1); break;
        case 's': num(s, run >= 2 ? 2 : 1); break;
        case 'z': num(ms, run >= 3 ? 3 : 1); break;
        case 'c':
            out += FormatDateTime(fs.ShortDateFormat, dt, fs);
            if (h || mi || s || ms) out += " " + FormatDateTime(fs.LongTimeFormat, dt, fs);
            break;
        case 't': out += FormatDateTime(run >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, dt, fs); break;
        case '/':
            out += fs.DateSeparator;
            run = 1;
            break;
        case ':':
            out += fs.TimeSeparator;
            run = 1;
            break;
        default:
            out += c;
            run = 1;
            break;
        }
        i += run;
    }
    return out;
}

// Uses nothing from the settings, so the text is the same in every locale. Milliseconds are cut
// off, not rounded.
std::string DateTimeToIso(TDateTime d) {
    int y, mo, da, h, mi, s, ms;
    DecodeDateTime(d, y, mo, da, h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, da, h, mi, s);
    return buf;
}

bool TryStrToDate(std::string_view s, TDateTime& out) {
    size_t pos = 0;
    TDateTime d;
    if (!ScanDate(s, pos, d)) return false;
    SkipBlanks(s, pos);
    if (pos != s.size()) return false;
    out = d;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& out) {
    size_t pos = 0;
    TDateTime t;
    if (!ScanTime(s, pos, t) || pos != s.size()) return false;
    out = t;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& out) {
    size_t pos = 0;
    TDateTime d, t = 0;
    if (!ScanDate(s, pos, d)) return false;
    SkipBlanks(s, pos);
    // The time may be missing, and t then stays 0, but whatever follows the date must read as a
    // time up to the end.
    if (pos < s.size() && !(ScanTime(s, pos, t) && pos == s.size())) return false;
    out = d >= 0 ? d + t : d - t;
    return true;
}

TDateTime StrToDateDef(std::string_view s) { return StrToSomethingDef(s, TryStrToDate); }
TDateTime StrToTimeDef(std::string_view s) { return StrToSomethingDef(s, TryStrToTime); }
TDateTime StrToDateTimeDef(std::string_view s) { return StrToSomethingDef(s, TryStrToDateTime); }

int CurrentYear() {
    auto now = std::chrono::system_clock::now();
    int64_t days = std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    return y;
}

int FullYear(int twoDigitYear) {
    int today = CurrentYear();
    // The result lies from 49 years before this year to 50 after it: in 2024, 74 stays 2074 and 75
    // becomes 1975.
    int y = twoDigitYear + today - today % 100;
    if (y > today + 50) return y - 100;
    if (y <= today - 50) return y + 100;
    return y;
}

// ---- ticks ----

uint32_t GetTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast makes the count start again at 0 every 2^32 ms, about 49.7 days, so compare two
    // ticks through TicksBetween.
    return static_cast<uint32_t>(ms.count());
}

// Gives the distance whichever tick is later, also across the wrap: a = 5 and b = 4294967291 give
// 10, and the same when swapped. A distance of exactly 2^31 does not fit int32_t and is lowered by
// one.
int32_t TicksBetween(uint32_t a, uint32_t b) {
    uint32_t d = a - b;
    if (d > 0x80000000u) d = 0u - d;
    return static_cast<int32_t>(d == 0x80000000u ? 0x7FFFFFFF : d);
}
