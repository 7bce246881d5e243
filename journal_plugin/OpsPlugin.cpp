#include "OpsPlugin.h"

#include "GeoObj.h"
#include "OpsJournalF.h"
#include "Translate.h"

#include <QApplication>

#include <typeinfo>

bool TOpsPlugin::GetCanHandle(int32_t verb, TGeoObject* Obj) {
    // The object's own class, as its class name would tell: a run or a hole.
    if (!Obj) return false;
    const std::type_info& cls = typeid(*Obj);
    return cls == typeid(TRace) || cls == typeid(THole);
}

std::string TOpsPlugin::GetVerbName(int32_t index) { return _("Журнал операций"); }

int32_t TOpsPlugin::GetVerbCount() { return 1; }

void TOpsPlugin::DoExecute(int32_t verb, TGeoObject* Obj) {
    auto* race = dynamic_cast<TRace*>(Obj);
    THole* hole = race ? race->Hole() : dynamic_cast<THole*>(Obj);
    if (!hole) return;
    // The window needs the program's desktop; a caller without one (a
    // command-line tool) gets an error instead of a crash.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception(_("Журнал операций открывается только в программе с окнами."));
    TOpsJournalForm form(QApplication::activeWindow());
    form.SetPlugin(this);
    form.SetHole(hole);
    if (race) form.SelectRace(race);
    form.exec();
}
