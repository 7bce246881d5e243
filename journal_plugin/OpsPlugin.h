// The journal plug-in: one verb, "Журнал операций", for holes and runs, that
// opens the journal window of the hole.
#pragma once

#include "BasePlugin.h"

class TOpsPlugin : public TBasePlugin {
protected:
    // True for an object of class TRace or THole, whatever the verb.
    bool GetCanHandle(int32_t verb, TGeoObject* Obj) override;
    std::string GetVerbName(int32_t index) override;
    int32_t GetVerbCount() override;
    // Opens the journal window modally on the hole of Obj (a run preselects
    // itself in the run filter); any other object is ignored.
    void DoExecute(int32_t verb, TGeoObject* Obj) override;
};
