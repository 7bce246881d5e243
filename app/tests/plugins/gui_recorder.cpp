// A plug-in for the window tests, built twice: one that refuses holes and one
// that takes only holes (QD_TAKES_HOLES). Each run of its verb is appended to
// the file named by QD_TEST_PLUGIN_LOG as "<name>: verb <n> <caption>"; the
// verb for holes reads the hole's journal.
#include "BasePlugin.h"
#include "GeoObj.h"

#include <cstdlib>
#include <fstream>

namespace {

class TRecorderPlugin : public TBasePlugin {
protected:
    int32_t GetVerbCount() override { return 1; }
    std::string GetVerbName(int32_t) override { return QD_TAKES_HOLES ? "Для скважин" : "Не для скважин"; }
    bool GetCanHandle(int32_t, TGeoObject* Obj) override {
        return (dynamic_cast<THole*>(Obj) != nullptr) == bool(QD_TAKES_HOLES);
    }
    void DoExecute(int32_t verb, TGeoObject* Obj) override {
        // As the journal's verb does, the hole's journal is read.
        if (auto* hole = dynamic_cast<THole*>(Obj)) hole->GetOperations();
        if (const char* log = std::getenv("QD_TEST_PLUGIN_LOG"))
            std::ofstream(log, std::ios::app) << (QD_TAKES_HOLES ? "holes" : "others") << ": verb " << verb
                                              << " " << Obj->Caption() << "\n";
    }
};

}  // namespace

TBasePlugin* CreatePlugin() { return new TRecorderPlugin; }
