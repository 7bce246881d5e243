// The translation state shared by the core, the program and plug-ins: gettext
// catalogues of the text domain "default" in locale/<code>/LC_MESSAGES/.
#pragma once

#include "qdexport.h"

#include <string>
#include <string_view>
#include <vector>

// The translation of a Russian source text in the current language; the text
// itself when there is none (Russian needs no catalogue).
QD_API std::string _(std::string_view source);
// Marks a Russian source text for the catalogue where the code names it (a
// table, a constant) when it is translated later, where it is shown, by _.
constexpr const char* N_(const char* source) { return source; }
// Switches the language ("en", "ru", ...); an unknown code leaves texts untranslated.
QD_API void UseLanguage(const std::string& code);
QD_API std::string CurrentLanguage();
// Codes of the languages that have a catalogue of `domain`, sorted.
QD_API std::vector<std::string> GetListOfLanguages(const std::string& domain = "default");
// Directory of the catalogues; defaults to "locale/" beside the program.
QD_API void SetLocaleDir(const std::string& dir);
QD_API std::string LocaleDir();
