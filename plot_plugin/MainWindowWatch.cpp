#include "MainWindowWatch.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

TMainWindowWatch::TMainWindowWatch(QWidget* chart, QWidget* mainWindow)
    : QObject(chart), FChart(chart), FMain(mainWindow) {
    if (mainWindow) mainWindow->installEventFilter(this);
    auto* close = new QAction(chart);
    close->setObjectName("ActionCloseChart");
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);  // Ctrl+F4, Ctrl+W
    keys.append(QKeySequence(Qt::Key_Escape));
    close->setShortcuts(keys);
    connect(close, &QAction::triggered, chart, &QWidget::close);
    chart->addAction(close);
}

bool TMainWindowWatch::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FMain) {
        if (e->type() == QEvent::Close) FMainClosing = true;
        if (e->type() == QEvent::Show) FMainClosing = false;
        if (e->type() == QEvent::Hide && !e->spontaneous() && FMainClosing) FChart->close();
    }
    return QObject::eventFilter(watched, e);
}
