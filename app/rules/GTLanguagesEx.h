// The table of locales behind the language menu: ICU's available locales, each
// with its identifier (its position in ICU's list plus one; 0 is none) and its
// display name in its own language, extended by its ISO 639 language code, its
// ISO 3166 country code and the names under which translation catalogues are
// filed ("de", "de_AT").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using TLocaleID = int32_t;

class TLanguagesEx {
public:
    // Fills the table from ICU's available locales.
    TLanguagesEx();

    // ---- the list of locales ----
    int Count() const { return FCount; }
    // The identifier of the entry at an index.
    TLocaleID ID(int index) const { return TLocaleID(index) + 1; }
    // The display name of a locale in its own language ("English", "Deutsch");
    // empty for an identifier that names no locale. Made when asked: most
    // names are never shown.
    std::string NameFromLocaleID(TLocaleID id) const;

    // ---- lookups; texts are compared ignoring letter case ----
    // The locale under which a catalogue name ("en", "pt_BR") is filed; 0 when none.
    TLocaleID GetGNUGetTextID(const std::string& Name) const;
    // The first catalogue name filed for a locale ("en" for English); empty when none.
    std::string GetGNUGetTextNames(TLocaleID ID) const;
    // The first locale of a language or country code; 0 when none.
    TLocaleID GetIDFromFromISO639Name(const std::string& ISO639Name) const;
    TLocaleID GetIDFromISO3166Name(const std::string& ISO3166Name) const;
    // A locale's language or country code; empty when it has none.
    std::string GetISO639NameFromID(TLocaleID ID) const;
    std::string GetISO3166NameFromID(TLocaleID ID) const;

private:
    using TTaggedList = std::vector<std::pair<std::string, TLocaleID>>;
    static TLocaleID FirstID(const TTaggedList& list, const std::string& name);
    static std::string FirstName(const TTaggedList& list, TLocaleID id);

    int FCount = 0;
    TTaggedList FISO639;
    TTaggedList FISO3166;
    // Catalogue names with their locales, sorted ignoring letter case (the
    // key is the lower-case name); a name keeps the first locale that carried it.
    std::map<std::string, std::pair<std::string, TLocaleID>> FGetText;
};

// The one table of the program, made on first use.
TLanguagesEx& LanguagesEx();
