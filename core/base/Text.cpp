/*
 * Works on UTF-8 text, settling ASCII and Russian letters by hand and leaving the rest to ICU.
 * SameText joins the two ways: it steps through both strings with NextShort and FoldSimple until
 * one of them gives up. Splitting and trimming go byte by byte, which suits UTF-8 because an ASCII
 * byte never occurs inside a longer character.
 */
#include "Text.h"

#include "IcuUtf8.h"

#include <unicode/coll.h>

// ---- strings ----

std::string Trim(std::string_view s) {
    // The casts matter where char is signed: bytes of Cyrillic letters would be negative, count as
    // blanks and be cut off.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string StripQuote(const std::string& s) {
    auto q = [](char c) { return c == '"' || c == '\''; };
    // The two marks may differ in kind, and one pair at most is removed. A lone quote mark stays.
    if (s.size() >= 2 && q(s.front()) && q(s.back())) return s.substr(1, s.size() - 2);
    return s;
}

std::string RemoveBackSlash(const std::string& s) {
    if (!s.empty() && s.back() == '\\') return s.substr(0, s.size() - 1);
    return s;
}

namespace {

// Folds a code point of Latin or Russian letters to lower case; other code
// points give 0 so that the caller falls back to full Unicode case folding.
uint32_t FoldSimple(uint32_t c) {
    if (c < 0x80) return uint32_t(AsciiLower(char(c)));
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x430 && c <= 0x45F) return c;
    return 0;
}

// Next code point of valid two-byte-or-shorter UTF-8 at i; 0 for anything else.
uint32_t NextShort(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return ++i, b;
    if ((b >> 5) == 6 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) >> 6) == 2) {
        uint32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        i += 2;
        return c;
    }
    // Leaving i unmoved does no harm, as SameText then compares the whole strings afresh.
    return 0;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        uint32_t ca = FoldSimple(NextShort(a, i)), cb = FoldSimple(NextShort(b, j));
        // Must precede the mismatch test, since a 0 proves nothing: the long s, U+017F, gives 0
        // here but equals a plain s under full folding.
        if (ca == 0 || cb == 0) return FromUtf8(a).caseCompare(FromUtf8(b), U_FOLD_CASE_DEFAULT) == 0;
        if (ca != cb) return false;
    }
    return i == a.size() && j == b.size();
}

int CompareText(std::string_view a, std::string_view b) {
    // Built on the first call and kept for the process; if that fails, each comparison uses case
    // folding instead.
    static const icu::Collator* collator = [] {
        UErrorCode err = U_ZERO_ERROR;
        icu::Collator* c = icu::Collator::createInstance(icu::Locale("ru", "RU"), err);
        if (U_FAILURE(err) || !c) return static_cast<icu::Collator*>(nullptr);
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    if (!collator) return FromUtf8(a).caseCompare(FromUtf8(b), U_FOLD_CASE_DEFAULT);
    UErrorCode err = U_ZERO_ERROR;
    auto r = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                   icu::StringPiece(b.data(), int32_t(b.size())), err);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string UpperCase(std::string_view s) { return ToUtf8(FromUtf8(s).toUpper(icu::Locale("ru"))); }
std::string LowerCase(std::string_view s) { return ToUtf8(FromUtf8(s).toLower(icu::Locale("ru"))); }

int TextIndex(std::string_view s, const std::vector<std::string>& table, int high) {
    // high is inclusive and clamped: a table of 3 with high 10 starts at 2. Searching downwards,
    // duplicates give the highest index.
    if (high >= int(table.size())) high = int(table.size()) - 1;
    for (int i = high; i >= 0; --i)
        if (SameText(s, table[size_t(i)])) return i;
    return -1;
}

std::vector<std::string> SplitCommaText(std::string_view s) {
    std::vector<std::string> items;
    auto blank = [&](size_t p) { return p < s.size() && static_cast<unsigned char>(s[p]) <= ' '; };
    size_t p = 0;
    while (blank(p)) ++p;
    // The text a b,"c,d", gives a, then b, then c,d and an empty item for the final comma. An
    // unquoted item is empty only at a comma, which is then stepped over, so each pass advances.
    while (p < s.size()) {
        std::string item;
        if (s[p] == '"') {
            ++p;
            while (p < s.size()) {
                if (s[p] == '"') {
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            size_t start = p;
            while (p < s.size() && static_cast<unsigned char>(s[p]) > ' ' && s[p] != ',') ++p;
            item.assign(s.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (blank(p)) ++p;
        if (p < s.size() && s[p] == ',') {
            if (p + 1 == s.size()) items.emplace_back();
            do ++p;
            while (blank(p));
        }
    }
    return items;
}

std::string FormatTextList(std::string_view pattern, const std::vector<std::string>& texts) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next < texts.size()) {
            // Inserted text is not scanned again, so a %s inside it stays.
            out += texts[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
