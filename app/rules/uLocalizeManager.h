// The languages the program offers: Russian, its source language, first, then
// every language that has a translation catalogue, each with the display name
// of its locale; and the language in effect.
#pragma once

#include <string>
#include <vector>

class TLocalizeManager {
public:
    // The one instance, filled on first use.
    static TLocalizeManager& Instance();

    // Fills the lists again: "Русский (default)" with "ru", then the code of
    // each catalogue of the text domain "default" with the display name of the
    // locale filed under it (the code itself when no locale is).
    void Fill();

    const std::string& ActiveLanguage() const { return FActiveLang; }
    // Stores the code and puts it into effect for every translated text.
    void SetActiveLanguage(const std::string& code);
    const std::vector<std::string>& LangNames() const { return FNames; }
    const std::vector<std::string>& LangCodes() const { return FCodes; }
    // The language a first start takes from the desktop's locale name
    // ("en_US", "en-GB", "de"): its language when one is offered, else
    // Russian.
    std::string DesktopLanguage(const std::string& localeName) const;

private:
    TLocalizeManager();

    std::string FActiveLang;
    std::vector<std::string> FNames;
    std::vector<std::string> FCodes;
};
