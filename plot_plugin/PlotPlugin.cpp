/*
 * Offers two verbs on objects of the data tree and opens a chart window for each call. The plug-in
 * remembers its windows through guarded pointers that turn null when a window is destroyed, so
 * windows may go at any time. The list serves to retranslate open windows and to delete them with
 * the plug-in.
 */
#include "PlotPlugin.h"

#include "GeoObj.h"
#include "PlotWindow.h"
#include "TimeDepthWindow.h"
#include "Translate.h"

#include <QApplication>
#include <QMainWindow>

#include <typeinfo>

// Chart windows are main windows to Qt as well; without the two class names one chart could be
// tied to another and close with it.
QWidget* ProgramMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && !w->inherits("TPlotWindow") && !w->inherits("TTimeDepthWindow"))
            return w;
    return nullptr;
}

TPlotPlugin::~TPlotPlugin() {
    // A window already gone has left a null pointer, and deleting null does nothing.
    for (auto& w : FWindows) delete w.data();
}

std::vector<QMainWindow*> TPlotPlugin::Windows() const {
    std::vector<QMainWindow*> open;
    for (const auto& w : FWindows)
        if (w) open.push_back(w.data());
    return open;
}

// Each verb names the objects it takes (a departure from the single verb of
// a report plug-in).
bool TPlotPlugin::GetCanHandle(int32_t verb, TGeoObject* Obj) {
    if (!Obj) return false;
    // Compares exact classes, so an object of a derived class is not taken. The null test above
    // must come first, as typeid of a null object throws.
    const std::type_info& cls = typeid(*Obj);
    if (verb == 1) return cls == typeid(THole) || cls == typeid(TSquare);
    return cls == typeid(TRace) || cls == typeid(THole);
}

std::string TPlotPlugin::GetVerbName(int32_t index) {
    return index == 1 ? _("Время–глубина") : _("Диаграмма параметров");
}

int32_t TPlotPlugin::GetVerbCount() { return 2; }

void TPlotPlugin::DoExecute(int32_t verb, TGeoObject* Obj) {
    auto* race = dynamic_cast<TRace*>(Obj);
    auto* hole = dynamic_cast<THole*>(Obj);
    auto* area = dynamic_cast<TSquare*>(Obj);
    // Past this check one of the casts has succeeded for the verb, so below a null area means a
    // hole, and so does a null race.
    if (!GetCanHandle(verb, Obj)) return;
    // Widgets need a QApplication; in a console program the instance is null or of another class.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception(
            _("Диаграмма открывается только в программе с окнами; на бумагу её выводит qdtool plot."));
    // Forgets windows closed since the last call, so the list does not grow with every chart.
    std::erase_if(FWindows, [](const auto& w) { return w.isNull(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QMainWindow* w = nullptr;
    try {
        // The time-depth window reads its holes on other threads and opens at once.
        if (verb == 1)
            w = area ? TTimeDepthWindow::ForArea(area, ProgramMainWindow())
                     : TTimeDepthWindow::ForHole(hole, ProgramMainWindow());
        else
            w = race ? TPlotWindow::ForRace(race, ProgramMainWindow())
                     : TPlotWindow::ForHole(hole, ProgramMainWindow());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (auto* chart = qobject_cast<TPlotWindow*>(w)) chart->SetReportsDir(Host()->SavePath());
    if (auto* chart = qobject_cast<TTimeDepthWindow*>(w)) chart->SetReportsDir(Host()->SavePath());
    FWindows.emplace_back(w);
    w->show();
    w->raise();
    w->activateWindow();
}

// The catalogue must change first, because Retranslate looks its texts up in it.
void TPlotPlugin::DoSetLang(const std::string& Lang) {
    TBasePlugin::DoSetLang(Lang);
    for (QMainWindow* w : Windows()) {
        if (auto* chart = qobject_cast<TPlotWindow*>(w)) chart->Retranslate();
        if (auto* chart = qobject_cast<TTimeDepthWindow*>(w)) chart->Retranslate();
    }
}
