/*
 * Turns 8-bit text in two code pages, and UTF-16 text that carries a byte-order mark, into UTF-8,
 * and turns UTF-8 back into 8-bit bytes. Both directions start from one 128-entry table per page
 * for the bytes 0x80 to 0xFF: decoding copies ready-made UTF-8 from TUtf8Of, encoding looks the
 * code point up in TReverse, and ASCII passes through unchanged. These tables are function-local
 * statics, built on first use and only read afterwards, so no setup call is needed.
 */
#include "CodePage.h"

#include "CodePageTables.inc"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The lead byte holds the length and the top bits, each further byte six more bits under 0x80:
// U+0416 gives 0xD0 (0xC0 | 0x10) and 0x96 (0x80 | 0x16).
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-8 of each upper-half byte, so decoding is a table copy per byte.
struct TUtf8Of {
    std::array<uint8_t, 128> Length{};
    std::array<std::array<char, 4>, 128> Bytes{};
    explicit TUtf8Of(const char16_t* upper) {
        for (int i = 0; i < 128; ++i) {
            std::string s;
            AppendUtf8(s, upper[i]);
            Length[i] = uint8_t(s.size());
            std::copy(s.begin(), s.end(), Bytes[i].begin());
        }
    }
};

const TUtf8Of& Utf8Of(TCodePage cp) {
    static const TUtf8Of ansi(qd_codepage::kWindows1251);
    static const TUtf8Of oem(qd_codepage::kCP866);
    return cp == TCodePage::Oem866 ? oem : ansi;
}

// Reverse table: code point (below 0x2600, which covers both pages) -> byte, 0 = none.
struct TReverse {
    std::array<uint8_t, 0x2600> Bytes{};
    explicit TReverse(const char16_t* upper) {
        for (int i = 0; i < 128; ++i) {
            char16_t c = upper[i];
            // When two bytes share a character the lower byte wins, since a filled slot is not
            // overwritten.
            if (c < Bytes.size() && Bytes[c] == 0) Bytes[c] = uint8_t(0x80 + i);
        }
    }
};

const TReverse& Reverse(TCodePage cp) {
    static const TReverse ansi(qd_codepage::kWindows1251);
    static const TReverse oem(qd_codepage::kCP866);
    return cp == TCodePage::Oem866 ? oem : ansi;
}

// Next code point of UTF-8 text at i; invalid sequences give 0xFFFFFFFF and skip a byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = uint8_t(s[i]);
    // The lead byte's top bits give the length: 110 is two, 1110 three, 11110 four. A stray
    // continuation byte, or 0xF8 and above, gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // i must lie inside the text. Testing the length here keeps s[i + k] below in bounds when the
    // last character is cut off.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFFFFFF;
    }
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto cb = uint8_t(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible start of the next character.
            ++i;
            return 0xFFFFFFFF;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    i += len;
    return c;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t k) -> uint32_t {
        auto a = uint8_t(bytes[2 * k]), b = uint8_t(bytes[2 * k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t k = 0; k < n; ++k) {
        uint32_t c = unit(k);
        if (c >= 0xD800 && c < 0xDC00 && k + 1 < n) {
            uint32_t d = unit(k + 1);
            if (d >= 0xDC00 && d < 0xE000) {
                // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra ++k steps over
                // the second unit.
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                ++k;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::string DecodeCodePage(std::string_view bytes, TCodePage cp) {
    const TUtf8Of& utf8 = Utf8Of(cp);
    size_t size = bytes.size();
    // This pass finds the exact size, because the next one writes through a raw pointer with no
    // bounds check. A byte with a two-byte form adds 1.
    for (char b : bytes)
        if (uint8_t(b) >= 0x80) size += utf8.Length[uint8_t(b) - 0x80] - 1;
    std::string out(size, '\0');
    char* o = out.data();
    for (char b : bytes) {
        if (uint8_t(b) < 0x80) {
            *o++ = b;
            continue;
        }
        const int k = uint8_t(b) - 0x80;
        for (int j = 0; j < utf8.Length[k]; ++j) *o++ = utf8.Bytes[k][j];
    }
    return out;
}

std::string EncodeCodePage(std::string_view utf8, TCodePage cp) {
    const TReverse& rev = Reverse(cp);
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // ASCII runs are copied whole and do not reach the reverse table, so its 0 can mean "none"
        // without clashing with a NUL character.
        size_t run = i;
        while (run < utf8.size() && uint8_t(utf8[run]) < 0x80) ++run;
        out.append(utf8.data() + i, run - i);
        i = run;
        if (i >= utf8.size()) break;
        uint32_t c = NextCodePoint(utf8, i);
        uint8_t b = c < rev.Bytes.size() ? rev.Bytes[c] : 0;
        out += b ? char(b) : '?';
    }
    return out;
}

std::string FirstUnencodable(std::string_view utf8, TCodePage cp) {
    const TReverse& rev = Reverse(cp);
    for (size_t i = 0; i < utf8.size();) {
        if (uint8_t(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t start = i;
        uint32_t c = NextCodePoint(utf8, i);
        if (c >= rev.Bytes.size() || !rev.Bytes[c]) return std::string(utf8.substr(start, i - start));
    }
    return {};
}

bool HasByteOrderMark(std::string_view bytes) {
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" ||
           bytes.substr(0, 2) == "\xFE\xFF";
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = int64_t(bytes.size());
    for (int64_t i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        // ICU's macro moves i on by itself and sets c negative for an ill-formed sequence.
        U8_NEXT(s, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::string Utf8OrAnsi(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

std::string DecodeText(std::string_view bytes, TCodePage cp) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
    return DecodeCodePage(bytes, cp);
}

// Appends to lines without clearing it. "a\r\n\r\nb" adds "a", "" and "b": the LF after a CR is
// stepped over, so the pair ends one line, not two.
void SplitLines(std::string_view text, std::vector<std::string>& lines) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
}
