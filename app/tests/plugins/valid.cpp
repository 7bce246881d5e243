// A working plug-in with two verbs. It reports what it is asked to do through
// the host, under the file name of its library, so that tests can follow it.
#include "BasePlugin.h"
#include "FileIO.h"

#include <dlfcn.h>

namespace {

std::string LibraryName() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&CreatePlugin), &info) || !info.dli_fname) return "?";
    return ExtractFileName(info.dli_fname);
}

class TValidPlugin : public TBasePlugin {
public:
    ~TValidPlugin() override {
        if (Host()) Host()->ShowMessage(LibraryName() + ": destroyed");
    }

protected:
    void DoInit() override { Host()->ShowMessage(LibraryName() + ": init"); }
    int32_t GetVerbCount() override { return 2; }
    std::string GetVerbName(int32_t index) override { return index == 0 ? "Сводка" : "Журнал"; }
    // The second verb needs an object.
    bool GetCanHandle(int32_t verb, TGeoObject* Obj) override { return verb == 0 || Obj != nullptr; }
    void DoExecute(int32_t verb, TGeoObject*) override {
        Host()->ShowMessage(LibraryName() + ": verb " + std::to_string(verb));
    }
};

}  // namespace

TBasePlugin* CreatePlugin() { return new TValidPlugin; }
