// Closes a chart window when the program's main window closes. A filter sees
// the main window's Close before the main window decides, and it may refuse
// (changes not saved); a close that goes through hides the main window right
// after, inside the same close, and that hide closes the chart. A minimised
// main window's hide comes from the window system and is left alone. The
// chart also closes on Ctrl+W, and on Esc once no text field of it holds text.
#pragma once

#include <QObject>

class QWidget;

class TMainWindowWatch : public QObject {
public:
    // Watches `mainWindow` (may be null) for `chart`, whose child it becomes.
    TMainWindowWatch(QWidget* chart, QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* FChart;
    QWidget* FMain;
    // The main window was asked to close and has not been shown since.
    bool FMainClosing = false;
};
