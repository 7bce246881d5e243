// The settings dialog "Параметры": the data and reports directories, the
// preferred spreadsheet application and the hour at which the days of the
// balance of calendar time begin.
#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// A directory field: a line and a browse button that opens the folder dialog
// at the field's initial directory.
class TDirectoryEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryEdit(const QString& name, QWidget* parent = nullptr);
    QString Text() const;
    void SetText(const QString& text);
    void SetInitialDir(const QString& dir) { FInitialDir = dir; }
    QString InitialDir() const { return FInitialDir; }
    void Retranslate();
    QLineEdit* Line() const { return FLine; }
    QToolButton* Browse() const { return FBrowse; }

private:
    void BrowseClicked();

    QLineEdit* FLine;
    QToolButton* FBrowse;
    QString FInitialDir;
};

// One instance lives from start-up to exit and holds the current settings in
// its controls: the fields keep what the user typed even when the dialog is
// cancelled, and the radio group is itself the preferred-application setting.
class TPropForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropForm(QWidget* parent = nullptr);

    // Shows both directories, each also as its field's initial browsing directory.
    void SetDirs(const QString& dataDir, const QString& reportsDir);
    QString DataDir() const;
    QString ReportsDir() const;
    // 0 Microsoft Excel (LibreOffice Calc on this platform), 1 OpenOffice/LibreOffice.
    int ExcelApp() const;
    void SetExcelApp(int index);
    // The hour 0..23 at which the balance's days begin.
    int DayStart() const;
    void SetDayStart(int hour);
    void Retranslate();
    // Asked on OK before the dialog closes: false keeps it open with the
    // user's entries (the asker has told why).
    void SetAcceptCheck(std::function<bool()> check) { FAcceptCheck = std::move(check); }
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* FTabs;
    QWidget* FPlacesTab;
    QWidget* FReportsTab;
    QLabel* FDataLabel;
    QLabel* FReportsLabel;
    TDirectoryEdit* FDataDir;
    TDirectoryEdit* FReportsDir;
    QGroupBox* FAppBox;
    QButtonGroup* rgExcelApp;
    QPushButton* FOk;
    QPushButton* FCancel;
    QRadioButton* FExcel;
    QRadioButton* FCalc;
    QLabel* FDayStartLabel;
    QSpinBox* FDayStart;
    std::function<bool()> FAcceptCheck;
};
