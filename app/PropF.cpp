/*
 * Builds a two-tab settings dialog and the directory field it uses twice, a line with a browse
 * button. The dialog neither loads nor stores settings: the caller fills it through the setters,
 * shows it, and reads the values back through the getters. OK passes through accept, where a check
 * supplied by the caller can keep the dialog open. Captions are set in Retranslate alone, which
 * the constructor calls last and a language change calls again, leaving the entered values as they
 * are.
 */
#include "PropF.h"

#include "QtText.h"
#include "ScreenFit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- directory field

TDirectoryEdit::TDirectoryEdit(const QString& name, QWidget* parent) : QWidget(parent) {
    // The parts take their names from the field's: "DataDir" gives "DataDirLine" and
    // "DataDirBrowse".
    setObjectName(name);
    FLine = new QLineEdit(this);
    FLine->setObjectName(name + "Line");
    FBrowse = new QToolButton(this);
    FBrowse->setObjectName(name + "Browse");
    FBrowse->setText("...");
    connect(FBrowse, &QToolButton::clicked, this, &TDirectoryEdit::BrowseClicked);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLine, 1);
    layout->addWidget(FBrowse);
    Retranslate();
}

QString TDirectoryEdit::Text() const { return FLine->text(); }

void TDirectoryEdit::SetText(const QString& text) { FLine->setText(text); }

void TDirectoryEdit::Retranslate() {
    FBrowse->setToolTip(Tr("Обзор..."));
    FBrowse->setStatusTip(Tr("Обзор..."));
}

void TDirectoryEdit::BrowseClicked() {
    // The chooser starts in FInitialDir, not in the directory typed in the line. Cancelling
    // returns an empty string, and the line then keeps its text.
    QString dir = QFileDialog::getExistingDirectory(this, Tr("Обзор..."), FInitialDir);
    if (!dir.isEmpty()) FLine->setText(dir);
}

// ---------------------------------------------------------------- dialog

TPropForm::TPropForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PropForm");
    FTabs = new QTabWidget(this);
    FTabs->setObjectName("PropTabs");

    // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
    FPlacesTab = new QWidget;
    FDataLabel = new QLabel(FPlacesTab);
    FDataDir = new TDirectoryEdit("DataDir", FPlacesTab);
    FReportsLabel = new QLabel(FPlacesTab);
    FReportsDir = new TDirectoryEdit("ReportsDir", FPlacesTab);
    // The label's mnemonic, the letter after "&" in its caption, moves the focus to the line.
    FDataLabel->setBuddy(FDataDir->Line());
    FReportsLabel->setBuddy(FReportsDir->Line());
    auto* places = new QVBoxLayout(FPlacesTab);
    places->addWidget(FDataLabel);
    places->addWidget(FDataDir);
    places->addSpacing(8);
    places->addWidget(FReportsLabel);
    places->addWidget(FReportsDir);
    places->addStretch();

    FReportsTab = new QWidget;
    FAppBox = new QGroupBox(FReportsTab);
    FAppBox->setObjectName("rgExcelApp");
    rgExcelApp = new QButtonGroup(this);
    FExcel = new QRadioButton(FAppBox);
    FExcel->setObjectName("ExcelRadio");
    FCalc = new QRadioButton(FAppBox);
    FCalc->setObjectName("CalcRadio");
    // The ids 0 and 1 are the values that ExcelApp and SetExcelApp exchange with the caller.
    rgExcelApp->addButton(FExcel, 0);
    rgExcelApp->addButton(FCalc, 1);
    // One button is checked from the start, and the exclusive group keeps it so. showEvent relies
    // on this when it uses checkedButton() without a null test.
    FExcel->setChecked(true);
    auto* box = new QVBoxLayout(FAppBox);
    box->addWidget(FExcel);
    box->addWidget(FCalc);
    FDayStartLabel = new QLabel(FReportsTab);
    FDayStart = new QSpinBox(FReportsTab);
    FDayStart->setObjectName("DayStartSpin");
    FDayStart->setRange(0, 23);
    FDayStartLabel->setBuddy(FDayStart);
    auto* dayStart = new QHBoxLayout;
    dayStart->addWidget(FDayStartLabel);
    dayStart->addWidget(FDayStart);
    dayStart->addStretch();
    auto* reports = new QVBoxLayout(FReportsTab);
    reports->addWidget(FAppBox);
    reports->addSpacing(8);
    reports->addLayout(dayStart);
    reports->addStretch();

    // The order matters: Retranslate captions the tabs by their indexes 0 and 1.
    FTabs->addTab(FPlacesTab, QString());
    FTabs->addTab(FReportsTab, QString());

    FOk = new QPushButton(this);
    FOk->setObjectName("PropOk");
    // Enter in a directory line then presses OK.
    FOk->setDefault(true);
    FCancel = new QPushButton(this);
    FCancel->setObjectName("PropCancel");
    // accept is virtual, so this reaches TPropForm::accept and its check, although the base class
    // is named.
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs, 1);
    layout->addLayout(buttons);
    setMinimumSize(400, 300);
    resize(480, 300);
    // Comes last because it uses the labels, buttons and tabs made above.
    Retranslate();
}

// Each directory is also where its browse button starts, so the chooser opens at the value set
// here even after the line has been edited.
void TPropForm::SetDirs(const QString& dataDir, const QString& reportsDir) {
    FDataDir->SetText(dataDir);
    FDataDir->SetInitialDir(dataDir);
    FReportsDir->SetText(reportsDir);
    FReportsDir->SetInitialDir(reportsDir);
}

QString TPropForm::DataDir() const { return FDataDir->Text(); }

QString TPropForm::ReportsDir() const { return FReportsDir->Text(); }

// Anything but id 1, including -1 for no checked button, reads as 0.
int TPropForm::ExcelApp() const { return rgExcelApp->checkedId() == 1 ? 1 : 0; }

// Any index other than 0 counts as 1, so button() is asked just for ids that exist.
void TPropForm::SetExcelApp(int index) { rgExcelApp->button(index != 0 ? 1 : 0)->setChecked(true); }

int TPropForm::DayStart() const { return FDayStart->value(); }

// The spin box limits the hour to its range: 24 becomes 23 and -1 becomes 0.
void TPropForm::SetDayStart(int hour) { FDayStart->setValue(hour); }

void TPropForm::accept() {
    // When the check returns false the dialog stays open with its entries intact. With no check
    // set, it closes as accepted at once.
    if (FAcceptCheck && !FAcceptCheck()) return;
    QDialog::accept();
}

void TPropForm::showEvent(QShowEvent* event) {
    // Runs at each showing, not just the first. The tab focus reason used below is what makes
    // QLineEdit select its whole text; on the other tab the focus goes to the checked radio
    // button.
    QDialog::showEvent(event);
    FitToScreen(this);
    // Each opening starts in the shown tab's first field, its text selected,
    // so that a new directory can be typed at once (the dialog is kept and
    // would otherwise keep the focus of its last use, often OK).
    if (FTabs->currentWidget() == FPlacesTab)
        FDataDir->Line()->setFocus(Qt::TabFocusReason);
    else
        rgExcelApp->checkedButton()->setFocus(Qt::TabFocusReason);
}

void TPropForm::changeEvent(QEvent* event) {
    // The base class still gets the event afterwards, as it does for other kinds of change.
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void TPropForm::Retranslate() {
    setWindowTitle(Tr("Параметры"));
    FTabs->setTabText(0, Tr("&Расположение"));
    FTabs->setTabText(1, Tr("&Генератор отчётов"));
    FDataLabel->setText(Tr("&Каталог данных"));
    FReportsLabel->setText(Tr("Каталог для &сохранения отчетов"));
    FDataDir->Retranslate();
    FReportsDir->Retranslate();
    FAppBox->setTitle(Tr("Предпочитаемое приложение"));
    FExcel->setText(Tr("Microsoft Excel (в Linux запускается LibreOffice Calc)"));
    FCalc->setText(Tr("Open Office/Libre Office"));
    FDayStartLabel->setText(Tr("&Начало суток в балансе времени, час:"));
    FDayStart->setToolTip(
        Tr("Сутки баланса времени начинаются с этого часа; журнал операций считает сутки с полуночи"));
    FOk->setText(Tr("Ok"));
    FCancel->setText(Tr("Отмена"));
}
