/*
 * Closes a chart together with the main window by watching the main window's events, and gives the
 * chart its closing shortcuts. One flag carries the state: a Close event raises it, a Show lowers
 * it, and a hide made by the program while it is raised closes the chart.
 */
#include "MainWindowWatch.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

TMainWindowWatch::TMainWindowWatch(QWidget* chart, QWidget* mainWindow)
    : QObject(chart), FChart(chart), FMain(mainWindow) {
    // Without a main window only the shortcuts work. Qt drops the filter by itself when this
    // object is destroyed with its chart.
    if (mainWindow) mainWindow->installEventFilter(this);
    auto* close = new QAction(chart);
    close->setObjectName("ActionCloseChart");
    close->setShortcuts(QKeySequence::keyBindings(QKeySequence::Close));  // Ctrl+F4, Ctrl+W
    connect(close, &QAction::triggered, chart, &QWidget::close);
    chart->addAction(close);
    // Esc first empties the text field being typed in, as in the main window's
    // find field, and closes the chart when there is none.
    auto* escape = new QAction(chart);
    escape->setObjectName("ActionEscapeChart");
    escape->setShortcut(Qt::Key_Escape);
    connect(escape, &QAction::triggered, chart, [chart] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (edit && chart->isAncestorOf(edit) && !edit->text().isEmpty())
            edit->clear();
        else
            chart->close();
    });
    chart->addAction(escape);
}

bool TMainWindowWatch::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FMain) {
        if (e->type() == QEvent::Close) FMainClosing = true;
        if (e->type() == QEvent::Show) FMainClosing = false;
        if (e->type() == QEvent::Hide && !e->spontaneous() && FMainClosing) FChart->close();
    }
    // The events are only observed and go on to the main window.
    return QObject::eventFilter(watched, e);
}
