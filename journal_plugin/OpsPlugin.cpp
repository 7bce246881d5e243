#include "OpsPlugin.h"

#include "GeoObj.h"
#include "OpsJournalF.h"
#include "TepReport.h"
#include "TimeDepthPaper.h"
#include "Translate.h"

#include <QApplication>

#include <typeinfo>

bool TOpsPlugin::GetCanHandle(int32_t verb, TGeoObject* Obj) {
    // The object's own class, as its class name would tell.
    if (!Obj) return false;
    const std::type_info& cls = typeid(*Obj);
    if (verb == vbBalance) return cls == typeid(THole) || cls == typeid(TSquare);
    return cls == typeid(TRace) || cls == typeid(THole);
}

std::string TOpsPlugin::GetVerbName(int32_t index) {
    return index == vbBalance ? _("Баланс времени и ТЭП") : _("Журнал операций");
}

int32_t TOpsPlugin::GetVerbCount() { return 2; }

void TOpsPlugin::DoExecute(int32_t verb, TGeoObject* Obj) {
    if (verb == vbBalance) {
        if (!GetCanHandle(verb, Obj)) return;
        TTepReport report(*this, *Obj);
        report.SetChartPainter(WriteTimeDepthPicture);  // the chart plug-in's, without a window
        report.Execute();
        return;
    }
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
