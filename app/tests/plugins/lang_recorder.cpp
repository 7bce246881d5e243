// A plug-in for the language tests, built twice under two names. Each SetLang
// is appended to the file named by QD_TEST_PLUGIN_LOG as
// "<name>: SetLang <code> <the language then in effect>"; its verb is named
// in the current language.
#include "BasePlugin.h"
#include "Translate.h"

#include <cstdlib>
#include <fstream>

namespace {

class TLangRecorder : public TBasePlugin {
protected:
    int32_t GetVerbCount() override { return 1; }
    std::string GetVerbName(int32_t) override { return _("Создать отчет"); }
    void DoSetLang(const std::string& Lang) override {
        TBasePlugin::DoSetLang(Lang);
        if (const char* log = std::getenv("QD_TEST_PLUGIN_LOG"))
            std::ofstream(log, std::ios::app)
                << QD_RECORDER_NAME << ": SetLang " << Lang << " " << CurrentLanguage() << "\n";
    }
};

}  // namespace

TBasePlugin* CreatePlugin() { return new TLangRecorder; }
