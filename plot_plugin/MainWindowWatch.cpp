#include "MainWindowWatch.h"

#include <QEvent>
#include <QWidget>

TMainWindowWatch::TMainWindowWatch(QWidget* chart, QWidget* mainWindow)
    : QObject(chart), FChart(chart), FMain(mainWindow) {
    if (mainWindow) mainWindow->installEventFilter(this);
}

bool TMainWindowWatch::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FMain) {
        if (e->type() == QEvent::Close) FMainClosing = true;
        if (e->type() == QEvent::Show) FMainClosing = false;
        if (e->type() == QEvent::Hide && !e->spontaneous() && FMainClosing) FChart->close();
    }
    return QObject::eventFilter(watched, e);
}
