// A plug-in whose only verb fails with a message for the user.
#include "BasePlugin.h"
#include "misc.h"

namespace {

class TExecuteThrowsPlugin : public TBasePlugin {
protected:
    int32_t GetVerbCount() override { return 1; }
    std::string GetVerbName(int32_t) override { return "Отчёт"; }
    void DoExecute(int32_t, TGeoObject*) override { throw Exception("Нет данных для отчёта по рейсу"); }
};

}  // namespace

TBasePlugin* CreatePlugin() { return new TExecuteThrowsPlugin; }
