/*
 * Opens chart windows and keeps track of them without owning their life: a window deletes itself
 * on closing, and its QPointer in FWindows turns null. Code that walks the list therefore has to
 * expect nulls, and DoExecute clears them out before it adds a window.
 */
#include "PlotPlugin.h"

#include "GeoObj.h"
#include "PlotWindow.h"
#include "Translate.h"

#include <QApplication>
#include <QMainWindow>

#include <typeinfo>

QWidget* ProgramMainWindow() {
    // Chart windows are main windows too and must not become each other's parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && !w->inherits("TPlotWindow")) return w;
    return nullptr;
}

TPlotPlugin::~TPlotPlugin() {
    for (auto& w : FWindows) delete w.data();
}

std::vector<TPlotWindow*> TPlotPlugin::Windows() const {
    std::vector<TPlotWindow*> open;
    for (const auto& w : FWindows)
        if (w) open.push_back(w.data());
    return open;
}

bool TPlotPlugin::GetCanHandle(int32_t verb, TGeoObject* Obj) {
    if (!Obj) return false;
    // Compares the exact class, so objects of derived classes are not offered the verb.
    const std::type_info& cls = typeid(*Obj);
    return cls == typeid(TRace) || cls == typeid(THole);
}

std::string TPlotPlugin::GetVerbName(int32_t index) { return _("Диаграмма параметров"); }

int32_t TPlotPlugin::GetVerbCount() { return 1; }

void TPlotPlugin::DoExecute(int32_t verb, TGeoObject* Obj) {
    auto* race = dynamic_cast<TRace*>(Obj);
    auto* hole = dynamic_cast<THole*>(Obj);
    if (!race && !hole) return;
    // Widgets cannot be made under a plain QCoreApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception(
            _("Диаграмма открывается только в программе с окнами; на бумагу её выводит qdtool plot."));
    std::erase_if(FWindows, [](const auto& w) { return w.isNull(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TPlotWindow* w = nullptr;
    try {
        w = race ? TPlotWindow::ForRace(race, ProgramMainWindow())
                 : TPlotWindow::ForHole(hole, ProgramMainWindow());
    } catch (...) {
        // Override cursors stack, so each one set must be taken back, on failure too.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    FWindows.emplace_back(w);
    w->show();
    w->raise();
    w->activateWindow();
}

void TPlotPlugin::DoSetLang(const std::string& Lang) {
    TBasePlugin::DoSetLang(Lang);
    for (TPlotWindow* w : Windows()) w->Retranslate();
}
