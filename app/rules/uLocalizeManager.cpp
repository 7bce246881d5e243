/*
 * Keeps the names and codes of the offered languages in two lists filled in step, so one index
 * serves both, and hands a chosen code on to the translation.
 */
#include "uLocalizeManager.h"

#include "GTLanguagesEx.h"
#include "Translate.h"

TLocalizeManager& TLocalizeManager::Instance() {
    static TLocalizeManager manager;
    return manager;
}

TLocalizeManager::TLocalizeManager() : FActiveLang(CurrentLanguage()) { Fill(); }

void TLocalizeManager::Fill() {
    FNames = {"Русский (default)"};  // untranslated: the language's own name
    FCodes = {"ru"};
    const TLanguagesEx& locales = LanguagesEx();
    for (const std::string& code : GetListOfLanguages("default")) {
        std::string name = locales.NameFromLocaleID(locales.GetGNUGetTextID(code));
        FNames.push_back(name.empty() ? code : name);
        FCodes.push_back(code);
    }
}

void TLocalizeManager::SetActiveLanguage(const std::string& code) {
    FActiveLang = code;
    UseLanguage(code);
}

std::string TLocalizeManager::DesktopLanguage(const std::string& localeName) const {
    // Cuts at the first separator, so "en_US" and "en-GB" both give "en"; "C" stays whole, matches
    // no code and ends as Russian.
    const std::string language = localeName.substr(0, localeName.find_first_of("_-.@"));
    for (const std::string& code : FCodes)
        if (!language.empty() && code == language) return code;
    return "ru";
}
