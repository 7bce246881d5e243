/*
 * Derives the process-wide formats from ICU's data for a locale. LoadLocaleFormatSettings picks
 * the locale, translates ICU's short date and time patterns into the Delphi-style ones, and
 * collects everything in a local TFormatSettings that replaces the shared one at the end. A value
 * ICU does not supply keeps the default from the struct. Loading therefore overwrites earlier
 * changes to the shared settings, so adjustments must come after it.
 */
#include "FormatSettings.h"

#include "IcuUtf8.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <cctype>
#include <cstdlib>

namespace {

// ICU date pattern ("dd.MM.y") to the Delphi-style pattern used here ("dd/mm/yyyy").
void IcuDatePattern(const std::string& icu, std::string& pattern, std::string& sep) {
    pattern.clear();
    sep.clear();
    // Each step takes a run of equal characters. "dd.MM.y" becomes "dd", "/", "mm", "/", "yyyy"
    // with sep ".".
    for (size_t i = 0; i < icu.size();) {
        char c = icu[i];
        size_t j = i;
        while (j < icu.size() && icu[j] == c) ++j;
        size_t run = j - i;
        if (c == 'd')
            pattern += run >= 2 ? "dd" : "d";
        else if (c == 'M' || c == 'L')
            pattern += run >= 3 ? "mmm" : run == 2 ? "mm" : "m";
        else if (c == 'y')
            pattern += run == 2 ? "yy" : "yyyy";
        else if (c == '\'') {
        } else if (!std::isalpha(static_cast<unsigned char>(c))) {
            if (sep.empty() && c != ' ') sep = std::string(1, c);
            // The first separator found becomes "/" wherever it occurs; other punctuation and
            // blanks are copied as they are.
            pattern += c == sep[0] ? std::string("/") : std::string(run, c);
        }
        i = j;
    }
}

void IcuTimePattern(const std::string& icu, std::string& pattern) {
    pattern.clear();
    for (size_t i = 0; i < icu.size();) {
        char c = icu[i];
        size_t j = i;
        while (j < icu.size() && icu[j] == c) ++j;
        size_t run = j - i;
        // Minutes become "n" because "m" means the month in the target patterns. Other characters
        // are dropped: "h:mm a" gives "h:nn". A dot between the parts is turned into ":", and a
        // ":" left at the end is removed.
        if (c == 'H' || c == 'h' || c == 'k' || c == 'K')
            pattern += run >= 2 ? "hh" : "h";
        else if (c == 'm')
            pattern += run >= 2 ? "nn" : "n";
        else if (c == 's')
            pattern += run >= 2 ? "ss" : "s";
        else if (c == ':' || c == '.')
            pattern += ':';
        i = j;
    }
    while (!pattern.empty() && pattern.back() == ':') pattern.pop_back();
}

std::string EnvLocale() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to an empty string counts as unset. The encoding and modifier are cut
        // off, so "ru_RU.UTF-8" gives "ru_RU".
        if (v && *v) {
            std::string s(v);
            auto dot = s.find_first_of(".@");
            return s.substr(0, dot);
        }
    }
    return "ru_RU";
}

}  // namespace

// ---- format settings ----

std::array<std::string, 12> ShortMonthNamesOf(const std::string& language) {
    // Starts from the English defaults, which remain for a language ICU cannot load and for months
    // it leaves out.
    std::array<std::string, 12> names = TFormatSettings().ShortMonthNames;
    UErrorCode err = U_ZERO_ERROR;
    icu::DateFormatSymbols dfs(icu::Locale(language.c_str()), err);
    if (U_FAILURE(err)) return names;
    int32_t count = 0;
    const icu::UnicodeString* months = dfs.getShortMonths(count);
    for (int32_t i = 0; i < count && i < 12; ++i) {
        std::string m = ToUtf8(months[i]);
        if (!m.empty() && m.back() == '.') m.pop_back();
        names[size_t(i)] = m;
    }
    return names;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

void LoadLocaleFormatSettings(const std::string& localeName) {
    std::string name = localeName.empty() ? EnvLocale() : localeName;
    const bool plain = name == "C" || name == "POSIX";
    // These names describe no real language, so ICU is asked for en_US while Language stays empty.
    if (plain) name = "en_US";
    icu::Locale loc(name.c_str());
    TFormatSettings fs;
    fs.Language = plain ? "" : loc.getLanguage();
    UErrorCode err = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(loc, err);
    if (U_SUCCESS(err))
        fs.DecimalSeparator = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    // The create functions hand over ownership, so the formatter is deleted here. One that has no
    // pattern gives an empty string, and the caller then keeps the default.
    auto patternOf = [](icu::DateFormat* f) {
        std::string s;
        if (auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(f)) {
            icu::UnicodeString p;
            s = ToUtf8(sdf->toPattern(p));
        }
        delete f;
        return s;
    };
    std::string datePattern, sep;
    IcuDatePattern(patternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc)), datePattern,
                   sep);
    // Pattern and separator are taken together or not at all, since "/" in the pattern only has
    // meaning with its separator.
    if (!datePattern.empty() && !sep.empty()) {
        fs.ShortDateFormat = datePattern;
        fs.DateSeparator = sep;
    }
    std::string t;
    IcuTimePattern(patternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc)), t);
    if (!t.empty()) fs.ShortTimeFormat = t;
    IcuTimePattern(patternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc)), t);
    if (!t.empty()) fs.LongTimeFormat = t;
    fs.ShortMonthNames = ShortMonthNamesOf(name);
    FormatSettings() = fs;
}
