// A plug-in that fails while it is initialised.
#include "BasePlugin.h"
#include "misc.h"

namespace {

class TInitThrowsPlugin : public TBasePlugin {
protected:
    void DoInit() override { throw Exception("Модуль не может работать"); }
    int32_t GetVerbCount() override { return 1; }
};

}  // namespace

TBasePlugin* CreatePlugin() { return new TInitThrowsPlugin; }
