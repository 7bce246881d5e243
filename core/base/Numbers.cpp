/*
 * Converts between text and numbers with std::from_chars and std::to_chars, which ignore the C
 * locale, so the decimal separator is handled here. Reading trims the text, brings it to a form
 * from_chars takes and succeeds only when the whole text is used up; the Def functions turn a
 * failure into the caller's default. Writing produces a decimal point first and swaps in the
 * separator from FormatSettings as the last step, which the Point variants leave out.
 */
#include "Numbers.h"

#include "FormatSettings.h"
#include "Text.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

// Checks the shape sign? digits [sep digits] [e sign? digits] with at least one
// digit in the mantissa; returns the text with sep replaced by '.'.
bool NormalizeNumber(std::string_view s, char sep, std::string& out) {
    // The scan also keeps out words that from_chars would take, such as "inf" and "nan". With sep
    // ',' the text "+1,5e+3" becomes "1.5e+3": the leading plus is dropped because from_chars
    // rejects it, while one in the exponent is allowed.
    size_t i = 0, n = s.size();
    out.clear();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') out += '-';
        ++i;
    }
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') out += s[i++], ++digits;
    if (i < n && s[i] == sep) {
        out += '.';
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') out += s[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') out += s[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool ParseNumber(std::string_view s, char sep, long double& v) {
    std::string norm;
    if (!NormalizeNumber(s, sep, norm)) return false;
    const char* b = norm.data();
    auto r = std::from_chars(b, b + norm.size(), v);
    // A value too large for long double sets r.ec, so it is refused rather than returned as
    // infinity.
    return r.ec == std::errc() && r.ptr == b + norm.size();
}

// Length of a digit-group separator at s[i]: a blank, a no-break space
// (U+00A0), a thin space (U+2009) or a narrow no-break space (U+202F); 0 if none.
size_t GroupSeparatorAt(std::string_view s, size_t i) {
    for (std::string_view sep : {" ", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF"})
        if (s.substr(i, sep.size()) == sep) return sep.size();
    return 0;
}

// Removes digit-group separators from "[sign]d{1,3}(sep ddd)+[rest]"; a text
// without them stays as it is; false when groups are not of three digits.
bool Ungrouped(std::string_view s, std::string& out) {
    out.clear();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    size_t run = 0;
    bool grouped = false;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') {
            out += s[i++];
            ++run;
            continue;
        }
        size_t sep = GroupSeparatorAt(s, i);
        if (!sep) break;
        // The first group may have one to three digits, later ones exactly three. "3 250,5" has
        // runs of 1 and 3, then the comma ends the loop and ",5" is appended, giving "3250,5";
        // "1234 567" fails here, and "12 34" at the check after the loop.
        if (run == 0 || run > 3 || (grouped && run != 3)) return false;
        grouped = true;
        run = 0;
        i += sep;
    }
    if (grouped && run != 3) return false;
    out.append(s.substr(i));
    return true;
}

std::string NonFinite(double x) { return std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF"); }

}  // namespace

// ---- numbers ----

bool TryStrToFloat(std::string_view s, long double& out) {
    std::string t = Trim(s);
    // A comma fails the shape check of the first attempt, so "1,234" reads as 1.234, not as a
    // thousand.
    return ParseNumber(t, '.', out) || ParseNumber(t, ',', out);
}

bool TryTypedNumber(std::string_view s, std::string_view unit, long double& out) {
    std::string t = Trim(s);
    if (!unit.empty() && t.size() > unit.size() &&
        SameText(std::string_view(t).substr(t.size() - unit.size()), unit))
        t = Trim(std::string_view(t).substr(0, t.size() - unit.size()));
    std::string plain;
    return Ungrouped(t, plain) && TryStrToFloat(plain, out);
}

long double StrToFloatDef(std::string_view s, long double def) {
    long double v;
    return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToInt64(std::string_view s, int64_t& out) {
    std::string t = Trim(s);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    // from_chars stops at the first character it cannot use, so "12.5" is refused here, though out
    // already holds 12.
    return r.ec == std::errc() && r.ptr == e;
}

bool TryStrToInt(std::string_view s, int32_t& out) {
    int64_t v;
    if (!TryStrToInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

std::string LocalDecimalSeparator(std::string s) {
    const std::string& sep = FormatSettings().DecimalSeparator;
    if (sep == ".") return s;
    auto p = s.find('.');
    if (p != std::string::npos) s.replace(p, 1, sep);
    return s;
}

std::string FormatFixedPoint(double x, int decimals) {
    if (!std::isfinite(x)) return NonFinite(x);
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // -0.001 with two decimals gives "-0.00"; the sign of a text that shows only zeros is dropped.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string FormatFixed(double x, int decimals) {
    return LocalDecimalSeparator(FormatFixedPoint(x, decimals));
}

std::string FormatMaxDecimalsPoint(double x, int decimals) {
    std::string s = FormatFixedPoint(x, decimals);
    auto p = s.rfind('.');
    // Without a point nothing is stripped, so the zeros of "100" survive.
    if (p == std::string::npos || s.find_first_not_of("0123456789", p + 1) != std::string::npos) return s;
    while (s.size() > p + 1 && s.back() == '0') s.pop_back();
    if (s.size() == p + 1) s.erase(p);
    return s;
}

std::string FormatFloatMaxDecimals(double x, int decimals) {
    return LocalDecimalSeparator(FormatMaxDecimalsPoint(x, decimals));
}

std::string FloatToStr(double x) {
    if (!std::isfinite(x)) return NonFinite(x);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    return LocalDecimalSeparator(std::string(buf, r.ptr));
}

std::string SmartFloatToStr(double x) {
    if (x == 0) return "0";
    double a = std::fabs(x);
    // Smaller values get more decimals: 0.01234 gets four and shows 0.0123, 12.34 gets one and
    // shows 12.3. NaN fails every comparison, gets one decimal and comes out of FormatFixed as
    // "NAN".
    int decimals = a < 0.0001 ? 7 : a < 0.001 ? 6 : a < 0.01 ? 5 : a < 0.1 ? 4 : a < 1 ? 3 : a < 10 ? 2 : 1;
    return FormatFixed(x, decimals);
}
