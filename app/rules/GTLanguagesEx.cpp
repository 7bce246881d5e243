/*
 * Walks ICU's locales once to fill two code lists and a map of catalogue names, all pointing to
 * the same identifiers, and answers code and catalogue lookups from them; display names are asked
 * of ICU again when needed. The code lists keep ICU's order and may repeat a code, so a search
 * returns the first match, while the map holds each name once.
 */
#include "GTLanguagesEx.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// Language and country codes are ASCII.
std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The locale's name in its own language, beginning with a capital as a menu
// item does ("Русский", "Français").
std::string DisplayName(const icu::Locale& locale) {
    icu::UnicodeString name;
    locale.getDisplayName(locale, name);
    if (!name.isEmpty()) {
        // Moves by one code point, not one UTF-16 unit, so a surrogate pair is never split. The
        // capital may differ in length, which replace allows.
        const int32_t first = name.moveIndex32(0, 1);
        icu::UnicodeString head(name, 0, first);
        name.replace(0, first, head.toUpper(locale));
    }
    std::string utf8;
    name.toUTF8String(utf8);
    return utf8;
}

// A code of at most three letters, as the catalogues and ISO name them.
bool ReadCode(const char* code, std::string& out) {
    out = code ? code : "";
    return !out.empty() && out.size() <= 3;
}

}  // namespace

TLanguagesEx::TLanguagesEx() {
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    FCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const icu::Locale& locale = locales[i];
        const TLocaleID id = i + 1;
        std::string country, language;
        const bool hasCountry = ReadCode(locale.getCountry(), country);
        if (hasCountry) FISO3166.emplace_back(country, id);
        // Such a locale gets no language or catalogue entry, but its country has been filed
        // already.
        if (!ReadCode(locale.getLanguage(), language)) continue;
        FISO639.emplace_back(language, id);
        // try_emplace leaves an existing entry alone, so ICU's order decides who owns a name. The
        // script is not part of it: sr_Cyrl_RS and sr_Latn_RS both make "sr_RS", which stays with
        // the one listed first.
        FGetText.try_emplace(Lower(language), language, id);
        if (!hasCountry) continue;
        const std::string both = language + "_" + country;
        FGetText.try_emplace(Lower(both), both, id);
    }
}

std::string TLanguagesEx::NameFromLocaleID(TLocaleID id) const {
    if (id < 1 || id > FCount) return {};
    int32_t count = 0;
    return DisplayName(icu::Locale::getAvailableLocales(count)[id - 1]);
}

TLocaleID TLanguagesEx::FirstID(const TTaggedList& list, const std::string& name) {
    const std::string key = Lower(name);
    for (const auto& [text, id] : list)
        if (Lower(text) == key) return id;
    return 0;
}

std::string TLanguagesEx::FirstName(const TTaggedList& list, TLocaleID id) {
    for (const auto& [text, tag] : list)
        if (tag == id) return text;
    return {};
}

TLocaleID TLanguagesEx::GetGNUGetTextID(const std::string& Name) const {
    auto it = FGetText.find(Lower(Name));
    return it == FGetText.end() ? 0 : it->second.second;
}

// Walks the map in key order, so "de" comes before "de_at" if one locale owns both. A locale whose
// names all went to earlier ones yields an empty text.
std::string TLanguagesEx::GetGNUGetTextNames(TLocaleID ID) const {
    for (const auto& [key, entry] : FGetText)
        if (entry.second == ID) return entry.first;
    return {};
}

TLocaleID TLanguagesEx::GetIDFromFromISO639Name(const std::string& ISO639Name) const {
    return FirstID(FISO639, ISO639Name);
}

TLocaleID TLanguagesEx::GetIDFromISO3166Name(const std::string& ISO3166Name) const {
    return FirstID(FISO3166, ISO3166Name);
}

std::string TLanguagesEx::GetISO639NameFromID(TLocaleID ID) const { return FirstName(FISO639, ID); }

std::string TLanguagesEx::GetISO3166NameFromID(TLocaleID ID) const { return FirstName(FISO3166, ID); }

TLanguagesEx& LanguagesEx() {
    static TLanguagesEx table;
    return table;
}
