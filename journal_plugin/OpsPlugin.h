// The journal plug-in: two verbs. "Журнал операций", for holes and runs,
// opens the journal window of the hole; "Баланс времени и ТЭП", for holes and
// areas, makes the report of the balance of calendar time and the drilling
// indicators.
#pragma once

#include "BasePlugin.h"

class TOpsPlugin : public TBasePlugin {
public:
    enum TVerb : int32_t { vbJournal = 0, vbBalance = 1 };

protected:
    // The journal (verb 0, and any verb the plug-in does not have): an object
    // of class TRace or THole. The balance (verb 1): a hole or an area.
    bool GetCanHandle(int32_t verb, TGeoObject* Obj) override;
    std::string GetVerbName(int32_t index) override;
    int32_t GetVerbCount() override;
    // The journal: opens the journal window modally on the hole of Obj (a run
    // preselects itself in the run filter). The balance: makes, saves and
    // opens the report of Obj. Any other object is ignored.
    void DoExecute(int32_t verb, TGeoObject* Obj) override;
};
