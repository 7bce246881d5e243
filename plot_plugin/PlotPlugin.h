// The chart plug-in: the verbs "Диаграмма параметров" for runs and holes and
// "Время–глубина" for holes and areas, each opening a chart window beside the
// main window. Unlike a report verb it returns at once and leaves the window
// open; several may be open at a time.
#pragma once

#include "BasePlugin.h"

#include <QPointer>

#include <vector>

class QMainWindow;
class QWidget;

class TPlotPlugin : public TBasePlugin {
public:
    // Destroys the chart windows still open: their code lives in the library
    // that is closed after this object.
    ~TPlotPlugin() override;
    // The chart windows open now, of both kinds.
    std::vector<QMainWindow*> Windows() const;

protected:
    bool GetCanHandle(int32_t verb, TGeoObject* Obj) override;
    std::string GetVerbName(int32_t index) override;
    int32_t GetVerbCount() override;
    // Opens a chart window and returns: verb 0 on a copy of the run's (or the
    // hole's runs') records, verb 1 on the hole's or the area's time-depth
    // curves; any other object is ignored.
    void DoExecute(int32_t verb, TGeoObject* Obj) override;
    // Switches the catalogue, then retranslates the open windows.
    void DoSetLang(const std::string& Lang) override;

private:
    std::vector<QPointer<QMainWindow>> FWindows;
};

// The program's main window, which chart windows close with; null when there is none.
QWidget* ProgramMainWindow();
