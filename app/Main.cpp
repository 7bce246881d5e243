#include "Main.h"

#include "AboutF.h"
#include "Colors.h"
#include "GeoObj.h"
#include "LanguageMenu.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "Places.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QdPluginHost.h"
#include "QtText.h"
#include "RaceSpanLoader.h"
#include "RigKpiLoader.h"
#include "ScreenFit.h"
#include "TreeFind.h"
#include "TreeLoader.h"
#include "hhelp.h"
#include "plugins.h"
#include "uLocalizeManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <unordered_map>

namespace {

constexpr int kSplitterWidth = 6;
// Each side of the window keeps this much width at the window's minimum size;
// the panes one above the other keep this much height.
constexpr int kPaneMinimumWidth = 150;
constexpr int kPaneMinimumHeight = 50;
// The reports list shows this many rows of this height at least.
constexpr int kReportRowHeight = 32;
constexpr int kReportRowsShown = 2;
// How long loading the tree waits for the search before the window goes on:
// a small data directory shows at once, a big one is searched meanwhile.
constexpr int kQuickLoadMs = 20;
constexpr int kSearchCountMs = 100;

// The long part of a hint: the text after the first "|", or all of it.
QString LongHint(const QString& hint) {
    int bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Entries of the reports list: rows of one height, the hot entry under the
// pointer underlined, the keyboard focus framed.
class TReportsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kReportRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        opt.state &= ~QStyle::State_HasFocus;
        if (option.state & QStyle::State_MouseOver) opt.font.setUnderline(true);
        QStyledItemDelegate::paint(painter, opt, index);
        if (option.state & QStyle::State_HasFocus) colors::DrawFocusFrame(painter, option);
    }
};

// A widget of `top` over `body`, which takes the height left.
QWidget* Stacked(QWidget* top, QWidget* body) {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(body, 1);
    return w;
}

}  // namespace

// ---------------------------------------------------------------- application

TQdApplication::TQdApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQdApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorBox(activeWindow(), ToQ(e.what()));
    } catch (...) {
        ShowErrorBox(activeWindow(), Tr("Неизвестная ошибка"));
    }
    return false;
}

QString ApplicationTitle() { return Tr("Quendel - Отчеты"); }

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, Tr("Ошибка:"), message, QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.exec();
}

// ---------------------------------------------------------------- creation

TMainForm::TOptions TMainForm::TOptions::Program() {
    TOptions o;
    o.SettingsFile = SettingsFileName();
    o.PluginsDir = ::PluginsDir();
    o.PluginsFallbackDir = ::PluginsFallbackDir();
    o.Defaults = DefaultProgramSettings();
    o.SpanMode = TRaceSpanLoader::smWorker;
    o.HelpDir = ::HelpDir();
    // The language of messages: LANGUAGE, LC_ALL, LC_MESSAGES or LANG.
    o.DesktopLocale = FromQ(QLocale::system().uiLanguages().value(0));
    return o;
}

TProgramSettings TMainForm::StartSettings() const {
    if (FileExists(FOptions.SettingsFile))
        return ReadProgramSettings(FOptions.SettingsFile, FOptions.Defaults);
    // A first start speaks the desktop's language when there is a catalogue
    // for it, and makes reports with LibreOffice, which this platform has.
    TProgramSettings s = FOptions.Defaults;
    if (!FOptions.DesktopLocale.empty())
        s.Language = TLocalizeManager::Instance().DesktopLanguage(FOptions.DesktopLocale);
    s.Excel = 1;
    return s;
}

TMainForm::TMainForm(const TOptions& options) : FOptions(options) {
    setObjectName("MainForm");
    // Wheel events of every widget of the window pass the window first.
    qApp->installEventFilter(this);
    FPropForm = new TPropForm(this);
    FProgressForm = std::make_unique<TProgressForm>(this);
    CreateViews();
    CreateMenu();

    // OK in the settings dialog saves the shown object first; when that fails
    // the dialog stays open and nothing is taken over.
    FPropForm->SetAcceptCheck([this] { return CommitAndSave(); });
    ApplySettings(StartSettings());
    UseLanguage(FLang);
    Retranslate();
    FillLanguageMenu(FLanguageMenu, TLocalizeManager::Instance(), FLang, [this](const std::string& code) {
        if (code != FLang) ApplyLanguage(code);
    });

    FPluginsHost = std::make_unique<TqdPluginHost>(this);
    FPlugins = LoadProgramPlugins(FPluginsHost.get(), FOptions.PluginsDir, FOptions.PluginsFallbackDir);
    ApplyLanguage(FLang);
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    FLoader->Cancel();
    FKpi->Cancel();
    FSearchTimer.stop();
    FSelTimer.stop();
    FSpans->Clear();
    FInspector->Clear();
    FTreeModel->SetRoot(nullptr);
    // Plug-ins go before the tree whose objects they may have seen, and before
    // the host they were given.
    FPlugins.reset();
    FRoot.reset();
}

QLabel* TMainForm::PaneTitle(const char* name) {
    auto* title = new QLabel;
    title->setObjectName(name);
    title->setFixedHeight(20);
    title->setAutoFillBackground(true);
    QPalette p = title->palette();
    p.setColor(QPalette::Window, colors::InactiveCaption(p));
    p.setColor(QPalette::WindowText, colors::WindowText(p));
    title->setPalette(p);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(12);
    title->setFont(f);
    title->setContentsMargins(4, 0, 4, 0);
    return title;
}

void TMainForm::CreateViews() {
    FSpans = new TRaceSpanLoader(this, TRaceSpanLoader::TMode(FOptions.SpanMode));
    FKpi = new TRigKpiLoader(this);
    connect(FKpi, &TRigKpiLoader::KpiReady, this, [this](TGeoObject* obj, const TRigKpi& kpi) {
        if (obj == FLoadedObj) FInspector->PutGroup(KpiGroup(kpi), FRaceInspectorState);
    });
    FLoader = new TTreeLoader(this);
    connect(FLoader, &TTreeLoader::Loaded, this, &TMainForm::TreeReady);
    FSearchTimer.setInterval(kSearchCountMs);
    connect(&FSearchTimer, &QTimer::timeout, this, &TMainForm::ShowSearchCount);
    FTreeModel = new TObjTreeModel(FSpans, this);
    FTree = new QTreeView;
    FTree->setObjectName("ObjectTree");
    FTree->setModel(FTreeModel);
    FTree->setItemDelegate(new TObjTreeDelegate(FTree));
    FTree->setUniformRowHeights(true);
    FTree->setIconSize(QSize(20, 20));
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setAllColumnsShowFocus(true);
    FTree->setExpandsOnDoubleClick(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QHeaderView* header = FTree->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    header->resizeSection(TObjTreeModel::colObject, 180);
    header->resizeSection(TObjTreeModel::colTime, 140);
    header->resizeSection(TObjTreeModel::colDepth, 71);
    connect(header, &QHeaderView::sectionResized, this, [header](int section, int, int size) {
        if (section == TObjTreeModel::colObject && size < 100) header->resizeSection(section, 100);
    });
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FSelTimer.start(); });
    FSelTimer.setInterval(FOptions.SelectionDelayMs);
    connect(&FSelTimer, &QTimer::timeout, this, &TMainForm::SelectionTick);

    FInspector = new TObjInspector;
    connect(FInspector, &TObjInspector::ValueWritten, this, &TMainForm::ValueWritten);

    FReports = new QListWidget;
    FReports->setObjectName("ReportsList");
    FReports->setViewMode(QListView::ListMode);
    FReports->setIconSize(QSize(32, 32));
    FReports->setSelectionMode(QAbstractItemView::SingleSelection);
    FReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FReports->setMouseTracking(true);
    FReports->viewport()->setCursor(Qt::PointingHandCursor);
    FReports->setItemDelegate(new TReportsDelegate(FReports));
    QFont font;
    font.setFamilies({"Comic Sans MS", "Comic Neue", "DejaVu Sans"});
    font.setPixelSize(16);
    FReports->setFont(font);
    QPalette rp = FReports->palette();
    rp.setColor(QPalette::Text, colors::ActiveCaption(rp));
    // The selection stays visible when the list loses focus.
    rp.setColor(QPalette::Inactive, QPalette::Highlight, rp.color(QPalette::Active, QPalette::Highlight));
    rp.setColor(QPalette::Inactive, QPalette::HighlightedText,
                rp.color(QPalette::Active, QPalette::HighlightedText));
    FReports->setPalette(rp);
    FReports->installEventFilter(this);
    connect(FReports, &QListWidget::itemClicked, this, [this] {
        FLastVerbRun.restart();
        RunSelectedVerb();
    });
    connect(FReports, &QListWidget::itemDoubleClicked, this, [this] {
        // The first click of a double click has run the verb already.
        if (FLastVerbRun.isValid() && FLastVerbRun.elapsed() < QApplication::doubleClickInterval()) return;
        RunSelectedVerb();
    });
    connect(FReports, &QListWidget::itemSelectionChanged, this, &TMainForm::UpdateActions);

    FTreeTitle = PaneTitle("TreeTitle");
    FParamsTitle = PaneTitle("ParamsTitle");
    FReportsTitle = PaneTitle("ReportsTitle");

    FVSplit = new QSplitter(Qt::Vertical);
    FVSplit->setObjectName("ParamsSplitter");
    FVSplit->addWidget(Stacked(FParamsTitle, FInspector));
    FVSplit->addWidget(Stacked(FReportsTitle, FReports));
    FHSplit = new QSplitter(Qt::Horizontal);
    FHSplit->setObjectName("TreeSplitter");
    FHSplit->addWidget(Stacked(FTreeTitle, CreateTreeBody()));
    FHSplit->addWidget(FVSplit);
    for (QSplitter* s : {FHSplit, FVSplit}) {
        s->setHandleWidth(kSplitterWidth);
        s->setChildrenCollapsible(false);
        for (int i = 0; i < 2; ++i) s->widget(i)->setMinimumSize(kPaneMinimumWidth, kPaneMinimumHeight);
    }
    // The tree keeps its width and the reports their height as the window
    // changes; the inspector takes what is left.
    FHSplit->setStretchFactor(0, 0);
    FHSplit->setStretchFactor(1, 1);
    FVSplit->setStretchFactor(0, 1);
    FVSplit->setStretchFactor(1, 0);
    FHSplit->widget(0)->setMinimumHeight(100);
    FVSplit->widget(0)->setMinimumHeight(100);
    // Until the user moves it, the reports pane is as high as its entries.
    connect(FVSplit, &QSplitter::splitterMoved, this, [this] { FReportsPaneMoved = true; });
    FVSplit->installEventFilter(this);
    // Until the user moves it, the tree pane widens with the window (a
    // maximised window) as far as its columns need.
    connect(FHSplit, &QSplitter::splitterMoved, this, [this] { FTreePaneMoved = true; });
    FHSplit->installEventFilter(this);
    setCentralWidget(FHSplit);

    FHintPanel = new QLabel;
    FHintPanel->setObjectName("HintPanel");
    FHintPanel->setFixedWidth(200);
    FPathPanel = new QLabel;
    FPathPanel->setObjectName("PathPanel");
    FPathPanel->setMinimumWidth(50);
    statusBar()->addWidget(FHintPanel);
    statusBar()->addWidget(FPathPanel, 1);
    FNoticePanel = new QLabel;
    FNoticePanel->setObjectName("NoticePanel");
    FNoticePanel->hide();
    statusBar()->addWidget(FNoticePanel, 1);
    FSearchPanel = new QLabel;
    FSearchPanel->setObjectName("SearchPanel");
    FSearchPanel->hide();
    statusBar()->addWidget(FSearchPanel, 1);
    FSkippedButton = new QToolButton;
    FSkippedButton->setObjectName("SkippedButton");
    FSkippedButton->setAutoRaise(true);
    FSkippedButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    FSkippedButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FSkippedButton->hide();
    connect(FSkippedButton, &QToolButton::clicked, this, &TMainForm::ShowSkipped);
    statusBar()->addPermanentWidget(FSkippedButton);
    setMinimumSize(400, 400);
}

QWidget* TMainForm::CreateTreeBody() {
    FFilter = new QLineEdit;
    FFilter->setObjectName("TreeFilter");
    FFilter->setClearButtonEnabled(true);
    connect(FFilter, &QLineEdit::textChanged, this, &TMainForm::ApplyFind);
    FActionFind = new QAction(this);
    FActionFind->setObjectName("ActionFind");
    FActionFind->setShortcut(QKeySequence::Find);
    FActionFind->setShortcutContext(Qt::WindowShortcut);
    connect(FActionFind, &QAction::triggered, this, [this] {
        FFilter->setFocus(Qt::ShortcutFocusReason);
        FFilter->selectAll();
    });
    addAction(FActionFind);

    FTreeNote = new QLabel;
    FTreeNote->setObjectName("TreeNote");
    FTreeNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTreeNote->setWordWrap(true);
    FTreeNote->setMargin(8);
    FTreeNote->setTextFormat(Qt::RichText);
    FTreeNote->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // "Файл → Параметры" in the line opens the settings dialog.
    connect(FTreeNote, &QLabel::linkActivated, this, [this] { EditProperties(); });
    FTreeStack = new QStackedWidget;
    FTreeStack->setObjectName("TreeStack");
    FTreeStack->addWidget(FTree);
    FTreeStack->addWidget(FTreeNote);
    return Stacked(FFilter, FTreeStack);
}

void TMainForm::CreateMenu() {
    FFileMenu = menuBar()->addMenu(QString());
    FFileMenu->setObjectName("FileMenu");
    FActionProperties = FFileMenu->addAction(QIcon(":/artwork/settings.svg"), QString());
    FActionProperties->setObjectName("ActionProperties");
    connect(FActionProperties, &QAction::triggered, this, &TMainForm::EditProperties);
    FFileMenu->addSeparator();
    FFileExit = FFileMenu->addAction(QIcon(":/artwork/exit.svg"), QString());
    FFileExit->setObjectName("FileExit");
    // The program's own exit key and the desktop's.
    FFileExit->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    connect(FFileExit, &QAction::triggered, this, &QWidget::close);

    FReportMenu = menuBar()->addMenu(QString());
    FReportMenu->setObjectName("ReportMenu");
    FActionShowReport = FReportMenu->addAction(QIcon(":/artwork/make_report.svg"), QString());
    FActionShowReport->setObjectName("ActionShowReport");
    connect(FActionShowReport, &QAction::triggered, this, &TMainForm::RunSelectedVerb);
    FReportMenu->addSeparator();
    // Named in English whatever the language, so that anyone finds it.
    FLanguageMenu = FReportMenu->addMenu("Language");
    FLanguageMenu->setObjectName("LanguageMenu");

    FHelpMenu = menuBar()->addMenu(QString());
    FHelpMenu->setObjectName("HelpMenu");
    FActionHelp = FHelpMenu->addAction(QString());
    FActionHelp->setObjectName("ActionHelp");
    FActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(FActionHelp, &QAction::triggered, this, &TMainForm::ShowHelp);
    FHelpMenu->addSeparator();
    FActionAbout = FHelpMenu->addAction(QString());
    FActionAbout->setObjectName("ActionAbout");
    connect(FActionAbout, &QAction::triggered, this, &TMainForm::ShowAbout);
    // F10 opens the first menu, from which the arrow keys reach every other.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName("ActionMenuBar");
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(FFileMenu->menuAction()); });
    addAction(menuKey);
    UpdateActions();
}

void TMainForm::ApplySettings(const TProgramSettings& s) {
    FLang = s.Language;
    FPath = s.DataPath;
    FSavePath = s.ReportsPath;
    FPropForm->SetDirs(DisplayName(FPath), DisplayName(FSavePath));
    FPropForm->SetExcelApp(s.Excel != 0 ? 1 : 0);
    FPropForm->SetDayStart(s.DayStart);
    // A size the screen cannot hold is shrunk to it, and written back as it
    // was stored unless the user changes it: a start at a large scale factor
    // does not shrink the next one.
    FStoredSize = QSize(std::max(s.Width, 400), std::max(s.Height, 400));
    // The stored corner is the frame's, as pos() gives it at exit: moved
    // before the window exists, the window manager puts the frame there
    // (setGeometry would put the inner corner there, and each start would
    // creep up by the title bar).
    resize(FStoredSize);
    move(s.Left, s.Top);
    FitToScreen(this);
    FFittedSize = size();
    FHSplit->setSizes(
        {s.TreeWidth, std::max(width() - s.TreeWidth - kSplitterWidth, int(kPaneMinimumWidth))});
    FVSplit->setSizes({s.ParamsHeight, std::max(height() - s.ParamsHeight, int(kPaneMinimumHeight))});
    FitReportsPane();
}

void TMainForm::FitReportsPane() {
    if (FReportsPaneMoved) return;
    const int rows = std::max(FReports->count(), kReportRowsShown);
    const int reports = FReportsTitle->height() + 2 * FReports->frameWidth() + rows * kReportRowHeight;
    const int total = FVSplit->sizes().value(0) + FVSplit->sizes().value(1);
    // At most half the right side: the inspector keeps the other half.
    const int shown = std::min(reports, total / 2);
    FVSplit->setSizes({total - shown, shown});
}

TProgramSettings TMainForm::CurrentSettings() const {
    TProgramSettings s;
    s.Language = FLang;
    s.DataPath = FPath;
    s.ReportsPath = FSavePath;
    // The frame's corner and the inner size; a maximised window's normal
    // place is an inner rectangle, moved out by the frame.
    const bool maximised = isMaximized() || isFullScreen();
    QRect frame = QRect(pos(), size());
    if (maximised) {
        const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        frame = normalGeometry().translated(-margins.left(), -margins.top());
    }
    s.Left = frame.left();
    s.Top = frame.top();
    const QSize kept = frame.size() == FFittedSize ? FStoredSize : frame.size();
    s.Width = kept.width();
    s.Height = kept.height();
    s.TreeWidth = FHSplit->sizes().value(0, s.TreeWidth);
    s.ParamsHeight = FVSplit->sizes().value(0, s.ParamsHeight);
    // A maximised window's panes are written for the size it opens at next,
    // in the same proportion: the whole screen's tree pane would leave the
    // other side a sliver.
    if (maximised && width() > 0 && height() > 0) {
        s.TreeWidth = int(std::lround(double(s.TreeWidth) * frame.width() / width()));
        s.ParamsHeight = int(std::lround(double(s.ParamsHeight) * frame.height() / height()));
    }
    s.Excel = FPropForm->ExcelApp();
    s.DayStart = FPropForm->DayStart();
    return s;
}

bool TMainForm::WriteSettings() {
    try {
        WriteProgramSettings(CurrentSettings(), FOptions.SettingsFile);
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(this, Tr("Не удалось сохранить настройки программы.") + "\n" + ToQ(e.what()));
        return false;
    }
}

// ---------------------------------------------------------------- language and texts

void TMainForm::ApplyLanguage(const std::string& code) {
    // Edits that cannot be written keep the language as it is, and the menu
    // shows it so.
    if (!CommitAndSave()) {
        for (QAction* item : FLanguageMenu->actions())
            if (item->objectName() == ToQ("Language_" + FLang)) item->setChecked(true);
        return;
    }
    // The tree is read again for its captions in the new language; the rows
    // open and the focused one stay.
    if (FRoot && !FLoader->Busy()) {
        FKeepTree = std::make_unique<TTreeState>();
        FKeepTree->Open = OpenRowKeys();
        if (TGeoObject* current = FTreeModel->Object(FTree->currentIndex()))
            FKeepTree->Current = TreeKey(current);
    }
    FLang = code;
    TLocalizeManager::Instance().SetActiveLanguage(code);
    UseQtTranslations(code);
    // Each window retranslates itself on the change (changeEvent).
    RetranslateWindows();
    for (int i = 0; i < FPlugins->Count(); ++i) FPlugins->GetPlugin(i)->SetLang(code);
    FTemplatesPath = TemplatesDir(code);
    LoadTree();
}

void TMainForm::Retranslate() {
    setWindowTitle(Tr("Отчеты"));
    FFileMenu->setTitle(Tr("&Файл"));
    FReportMenu->setTitle(Tr("&Отчет"));
    for (auto [action, text] :
         {std::pair{FActionProperties, Tr("Параметры")}, std::pair{FFileExit, Tr("Выход")},
          std::pair{FActionShowReport, Tr("Создать отчет")}, std::pair{FActionHelp, Tr("Справка")}}) {
        action->setText(text);
        action->setStatusTip(text);
    }
    FHelpMenu->setTitle(Tr("&Справка"));
    FActionAbout->setText(Tr("О программе..."));
    // Hint: a short part for tool tips, then after "|" the long part for the status bar.
    FActionAbout->setStatusTip(Tr("О программе...") + "|" + Tr("Информация об авторах"));
    FTreeTitle->setText(Tr("Объекты"));
    FFilter->setPlaceholderText(Tr("Найти в дереве (Ctrl+F)"));
    FFilter->setToolTip(
        Tr("Площади, скважины и рейсы с этим текстом в названии или имени папки; Esc очищает поле"));
    FActionFind->setText(Tr("Найти в дереве"));
    ShowSearchCount();
    UpdateTreeNote();
    if (FLoadedObj) {
        FParamsTitle->setText(Tr("Параметры: ") + ToQ(FLoadedObj->Caption()));
        FReportsTitle->setText(Tr("Отчеты: ") + ToQ(FLoadedObj->Caption()));
    } else if (FTreeLoaded) {
        FParamsTitle->setText(Tr("Параметры: "));
        FReportsTitle->setText(Tr("Отчеты: "));
    } else {
        FParamsTitle->setText(Tr("Параметры "));
        FReportsTitle->setText(Tr("Отчеты"));
    }
    const size_t skipped = FRoot ? FRoot->Skipped().size() : 0;
    FSkippedButton->setText(Tr("Пропущено при загрузке: %1").arg(skipped));
    FSkippedButton->setToolTip(Tr("Что из папки данных не прочитано и почему"));
    FSkippedButton->setVisible(skipped > 0);
    FTreeModel->Retranslate();
    FPropForm->Retranslate();
    FProgressForm->Retranslate();
}

void TMainForm::ShowSkipped() {
    if (!FRoot || FRoot->Skipped().empty()) return;
    // The first lines in the box, all of them under "Show Details...": a
    // directory full of unreadable holes must not make the box taller than the screen.
    constexpr size_t kShown = 10;
    QStringList shown, all;
    for (const auto& line : FRoot->Skipped()) {
        all << ToQ(line);
        if (size_t(shown.size()) < kShown) shown << ToQ(line);
    }
    if (all.size() > shown.size()) shown << "…";
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), Tr("Не всё в папке данных удалось прочитать:"),
                    QMessageBox::Ok, this);
    box.setObjectName("SkippedBox");
    box.setInformativeText(shown.join("\n"));
    box.setDetailedText(all.join("\n"));
    box.exec();
}

void TMainForm::ShowHelp() { ::ShowHelp(this, FLang, FOptions.HelpDir); }

void TMainForm::ShowAbout() {
    TAboutForm about(this);
    about.exec();
}

// ---------------------------------------------------------------- tree

void TMainForm::LoadTree() {
    // Edits that cannot be written are not thrown away with the old tree.
    if (!CommitAndSave()) {
        FKeepTree.reset();
        return;
    }
    ShowNoObject();
    FSelTimer.stop();
    FSpans->Clear();
    FTreeModel->SetRoot(nullptr);
    FFirstFound = nullptr;
    FSearchCancelled = false;
    // Nothing refers to the old tree any more: the worker lets go of it.
    FLoader->Start(FPath, std::move(FRoot));
    if (FLoader->Wait(kQuickLoadMs)) return;
    // A big directory: the window goes on while it is searched.
    ShowSearchCount();
    FSearchTimer.start();
    UpdateTreeNote();
}

bool TMainForm::TreeLoading() const { return FLoader->Busy(); }

void TMainForm::TreeReady() {
    std::unique_ptr<TTreeLoader::TTree> tree = FLoader->Take();
    if (!tree) return;
    FSearchTimer.stop();
    FSearchCancelled = !tree->Complete;
    ShowSearchCount();
    FTree->setUpdatesEnabled(false);
    FRoot = std::move(tree->Root);
    FTreeModel->SetRoot(FRoot.get(), std::move(tree->Index));
    FTreeColumns = FitTreeColumns();
    if (!FTreePaneSized) WidenTreePane();
    FTreeLoaded = true;
    FTree->setCurrentIndex({});
    FTree->selectionModel()->clearSelection();
    // The find stays over a reload; the rows open before the find are the
    // user's again when it is cleared.
    std::vector<TGeoObject*> open = FTreeModel->SetFind(FromQ(FFilter->text()), &FFirstFound);
    if (FKeepTree) {
        std::vector<TGeoObject*> kept = FTreeModel->Index().ObjectsOf(FKeepTree->Open);
        open.insert(open.end(), kept.begin(), kept.end());
        std::vector<TGeoObject*> current = FTreeModel->Index().ObjectsOf({FKeepTree->Current});
        OpenRows(open, current.empty() ? nullptr : current.front());
        FKeepTree.reset();
    } else {
        OpenRows(open, nullptr);
    }
    FTree->setUpdatesEnabled(true);
    FSelTimer.start();
    Retranslate();
    emit TreeLoaded();
    if (tree->Failed)
        QMessageBox::warning(
            this, ApplicationTitle(),
            Tr("Ошибка при загрузке данных") + "\r\n" + Tr("Проверьте правильность задания пути."));
}

void TMainForm::ShowSearchCount() {
    const bool loading = FLoader->Busy();
    FSearchPanel->setVisible(loading || FSearchCancelled);
    if (loading)
        FSearchPanel->setText(Tr("Поиск: %1 папок").arg(FLoader->Dirs()));
    else if (FSearchCancelled)
        FSearchPanel->setText(Tr("Поиск прерван: %1 папок").arg(FLoader->Dirs()));
}

void TMainForm::UpdateTreeNote() {
    // "Файл → Параметры" as the menu shows it, a link to the dialog.
    const QString settings = QString("<a href=\"settings\">%1 → %2</a>").arg(Tr("Файл"), Tr("Параметры"));
    const QString dir = DisplayName(FPath).toHtmlEscaped();
    const QString other = "<br>" + Tr("Выберите другую папку: %1.").arg(settings);
    QString note;
    if (FLoader->Busy())
        note = Tr("Идёт поиск скважин в папке данных \"%1\".").arg(dir) + "<br>" +
               Tr("Esc прерывает поиск и показывает найденное.");
    else if (FPath.empty())
        note = Tr("Папка данных не задана.") + "<br>" + Tr("Выберите её: %1.").arg(settings);
    else if (!DirectoryExists(FPath))
        note = Tr("Папка данных \"%1\" не найдена.").arg(dir) + other;
    else if (FRoot && FRoot->ItemCount() == 0 && FSearchCancelled)
        note = Tr("Поиск в папке данных \"%1\" прерван, скважин не найдено.").arg(dir) + other;
    else if (FRoot && FRoot->ItemCount() == 0)
        note =
            Tr("В папке данных \"%1\" нет ни одной скважины (папки с файлом inpgti.ini).").arg(dir) + other;
    else if (FTreeModel->rowCount() == 0 && !FFilter->text().isEmpty())
        note = Tr("Ничего не найдено по \"%1\".").arg(FFilter->text().toHtmlEscaped()) + "<br>" +
               Tr("Esc в поле поиска очищает его.");
    FTreeNote->setText(note);
    FTreeStack->setCurrentWidget(note.isEmpty() ? static_cast<QWidget*>(FTree) : FTreeNote);
}

int TMainForm::FitTreeColumns() {
    // Each column as wide as its widest text, its title included; "Объект"
    // at least 100 pixels.
    QFont bold = FTree->font();
    bold.setBold(true);
    const QFontMetrics plain(FTree->font()), strong(bold), title(FTree->header()->font());
    const int indent = FTree->indentation(), image = FTree->iconSize().width(), margin = 16;
    auto titled = [&](int column, int width) {
        const QString text = FTreeModel->headerData(column, Qt::Horizontal).toString();
        return std::max(width, title.horizontalAdvance(text) + margin);
    };
    // A caption is as wide as its characters together (kerning only narrows
    // it): thousands of rows cost a few lookups each.
    std::unordered_map<char32_t, int> advance[2];
    auto width = [&](const std::string& caption, bool bold) {
        int w = 0;
        for (char32_t c : ToQ(caption).toUcs4()) {
            auto [at, added] = advance[bold].try_emplace(c, 0);
            if (added) at->second = (bold ? strong : plain).horizontalAdvance(QString::fromUcs4(&c, 1));
            w += at->second;
        }
        return w;
    };
    int object = 100;
    for (const TTreeIndex::TEntry& e : FTreeModel->Index().Entries()) {
        const bool bold = dynamic_cast<TRace*>(e.Obj) == nullptr;
        object = std::max(object, (e.Depth + 1) * indent + image + width(e.Caption, bold) + margin);
    }
    // The widest span of a run: every digit of the date and time at its widest.
    TRaceSpan widest{EncodeDateTime(2028, 12, 28, 23, 58), 0, 8888.88, 8888.88, 1};
    widest.Stop = widest.Start;
    const int widths[] = {
        titled(TObjTreeModel::colObject, object),
        titled(TObjTreeModel::colTime, plain.horizontalAdvance(ToQ(SpanTimeText(widest))) + margin),
        titled(TObjTreeModel::colDepth, plain.horizontalAdvance(ToQ(SpanDepthText(widest))) + margin)};
    int total = 0;
    for (int column = 0; column < TObjTreeModel::colCount; ++column) {
        FTree->header()->resizeSection(column, widths[column]);
        total += widths[column];
    }
    return total;
}

void TMainForm::WidenTreePane() {
    FTreePaneSized = true;
    // The pane shows the columns whole, with room for the scroll bar, up to
    // half the window; a pane already wider stays as it is.
    const int need = FTreeColumns + 2 * FTree->frameWidth() +
                     FTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FTree);
    const QList<int> sizes = FHSplit->sizes();
    const int stored = sizes.value(0), total = sizes.value(0) + sizes.value(1);
    const int widened = std::min(need, width() / 2);
    if (widened <= stored) return;
    FHSplit->setSizes({widened, std::max(total - widened, kPaneMinimumWidth)});
}

// ---------------------------------------------------------------- find in the tree

void TMainForm::ApplyFind() {
    const std::string text = FromQ(FFilter->text());
    if (text == FTreeModel->FindText()) return;
    // The focused row, else the object shown (its row may be hidden by the
    // find), stays focused when it is shown.
    TGeoObject* current = FTreeModel->Object(FTree->currentIndex());
    if (!current) current = FLoadedObj;
    if (FTreeModel->FindText().empty()) FOpenBeforeFind = OpenRowKeys();
    std::vector<TGeoObject*> open = FTreeModel->SetFind(text, &FFirstFound);
    // Cleared: the rows the user had open, and the way to the focused object.
    if (text.empty()) open = FTreeModel->Index().ObjectsOf(FOpenBeforeFind);
    OpenRows(open, current);
    if (!FTree->currentIndex().isValid() && FFirstFound) FTree->scrollTo(FTreeModel->IndexOf(FFirstFound));
    UpdateTreeNote();
}

void TMainForm::OpenRows(const std::vector<TGeoObject*>& objects, TGeoObject* current) {
    for (TGeoObject* obj : objects) FTree->expand(FTreeModel->IndexOf(obj));
    const QModelIndex at = FTreeModel->IndexOf(current);
    if (!at.isValid()) return;
    for (QModelIndex up = at.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(at);
    FTree->scrollTo(at);
}

std::vector<std::string> TMainForm::OpenRowKeys() const {
    std::vector<std::string> keys;
    for (const TTreeIndex::TEntry& e : FTreeModel->Index().Entries())
        if (e.Obj->ItemCount() > 0 && FTree->isExpanded(FTreeModel->IndexOf(e.Obj)))
            keys.push_back(TreeKey(e.Obj));
    return keys;
}

bool TMainForm::HandleFindKey(QObject* watched, int key) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    // Esc cancels a search going on, wherever the focus is.
    if (key == Qt::Key_Escape && FLoader->Busy()) {
        FLoader->Cancel();
        return true;
    }
    if (watched != FFilter) return false;
    if (key == Qt::Key_Escape && !FFilter->text().isEmpty()) {
        FFilter->clear();
        return true;
    }
    // Down or Enter goes on to the rows, at the first object found.
    if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        FTreeModel->rowCount() > 0) {
        if (!FTree->currentIndex().isValid()) {
            QModelIndex first = FTreeModel->IndexOf(FFirstFound);
            FTree->setCurrentIndex(first.isValid() ? first : FTreeModel->index(0, 0));
        }
        FTree->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TMainForm::SelectionTick() {
    if (FRunningVerb || FTellingFailure) return;
    TGeoObject* obj = FTreeModel->Object(FTree->currentIndex());
    if (!obj) return;
    try {
        ShowObject(obj);
    } catch (const std::exception&) {
        // The panes show what was reached; the next pick tries again.
    }
}

void TMainForm::FocusObject(TGeoObject* obj) {
    QModelIndex i = FTreeModel->IndexOf(obj);
    if (i.isValid()) FTree->setCurrentIndex(i);
}

void TMainForm::ValueWritten(TGeoObject* obj) {
    // A hole's caption follows its number at once.
    FTreeModel->ObjectChanged(obj);
    if (obj == FLoadedObj) Retranslate();
}

// ---------------------------------------------------------------- shown object

bool TMainForm::CommitAndSave() {
    if (!FLoadedObj) return true;
    FInspector->CommitEdit();
    if (FLoadedObj->Modified()) {
        try {
            FLoadedObj->Save();
        } catch (const std::exception& e) {
            FTellingFailure = true;
            // Over the settings dialog when its OK is saving.
            QWidget* modal = QApplication::activeModalWidget();
            ShowErrorBox(modal ? modal : this, Tr("Параметры не сохранены:") + " " +
                                                   ToQ(FLoadedObj->Caption()) + "\n" + ToQ(e.what()));
            FTellingFailure = false;
            return false;
        }
    }
    if (dynamic_cast<TRace*>(FLoadedObj)) FInspector->StoreGroupStates(FRaceInspectorState);
    return true;
}

void TMainForm::LeaveObject() {
    // A run that is no longer shown gives its records back; they are read
    // again when needed.
    if (auto* race = dynamic_cast<TRace*>(FLoadedObj)) race->DropMeasures();
    FLoadedObj = nullptr;
    FSpans->SetShownObject(nullptr);
    FKpi->Cancel();
}

void TMainForm::ShowNoObject() {
    LeaveObject();
    FInspector->Clear();
    FillReports(nullptr);
    FPathPanel->clear();
    FNoticePanel->hide();
    Retranslate();
}

void TMainForm::ShowObject(TGeoObject* obj) {
    if (obj == FLoadedObj) return;
    if (!CommitAndSave()) {
        // The object stays shown with its edits; the tree goes back to it so
        // that the next tick does not try again at once.
        FocusObject(FLoadedObj);
        return;
    }
    LeaveObject();
    FLoadedObj = obj;
    FSpans->SetShownObject(obj);
    FParamsTitle->setText(Tr("Параметры: ") + ToQ(obj->Caption()));
    FReportsTitle->setText(Tr("Отчеты: ") + ToQ(obj->Caption()));
    FPathPanel->setText(DisplayName(obj->Path()));
    FInspector->Fill(obj, FRaceInspectorState);
    // The flat-time figures come from a worker; the thresholds as the
    // settings file has them now.
    if (FKpi->Request(obj, ReadProgramSettings(FOptions.SettingsFile, FOptions.Defaults).States))
        FInspector->PutGroup(KpiGroupPending(), FRaceInspectorState);
    ShowJournalNotice(obj);
    FillReports(obj);
    emit ObjectShown(obj);
}

void TMainForm::ShowJournalNotice(TGeoObject* obj) {
    const std::string notice = UnsavedJournalNotice(obj);
    FNoticePanel->setText(ToQ(notice));
    FNoticePanel->setToolTip(ToQ(notice));
    FNoticePanel->setVisible(!notice.empty());
}

// ---------------------------------------------------------------- reports

void TMainForm::FillReports(TGeoObject* obj) {
    FReports->setUpdatesEnabled(false);
    FReports->clear();
    if (obj && FPlugins) {
        QIcon icon(":/artwork/report.svg");
        for (const TVerbEntry& e : VerbsFor(*FPlugins, obj)) {
            auto* item = new QListWidgetItem(icon, ToQ(e.Caption), FReports);
            item->setData(Qt::UserRole, e.Value);
        }
        if (FReports->count() > 0) FReports->setCurrentRow(0);
    }
    FReports->setUpdatesEnabled(true);
    FitReportsPane();
    UpdateActions();
}

void TMainForm::UpdateActions() {
    FActionShowReport->setEnabled(FReports->count() > 0 && !FReports->selectedItems().isEmpty());
}

void TMainForm::RunSelectedVerb() {
    QListWidgetItem* item = FReports->currentItem();
    TGeoObject* obj = FTreeModel->Object(FTree->currentIndex());
    if (!item || !item->isSelected() || !obj || FRunningVerb) return;
    uint32_t value = item->data(Qt::UserRole).toUInt();
    int pluginIndex = VerbPlugin(value), verb = VerbIndex(value);
    if (pluginIndex >= FPlugins->Count()) return;
    TBasePlugin* plugin = FPlugins->GetPlugin(pluginIndex);
    // The list belongs to the shown object; within the selection delay the
    // focus may already stand on an object the verb does not take.
    if (!plugin->CanHandle(verb, obj)) return;
    // A value still in the inspector's editor takes part in the report.
    FInspector->CommitEdit();

    FRunningVerb = true;
    FSpans->SetPaused(true);
    auto finish = [this] {
        FRunningVerb = false;
        FSpans->SetPaused(false);
        // A verb that stopped without closing its progress gives the window back.
        if (FProgressForm->isVisible() || !isEnabled()) FProgressForm->close();
        // A verb may have read the hole's journal, and found that it cannot
        // be saved.
        if (FLoadedObj) ShowJournalNotice(FLoadedObj);
    };
    try {
        plugin->Execute(verb, obj);
    } catch (const std::exception& e) {
        finish();
        ShowErrorBox(this, ToQ(e.what()));
        return;
    } catch (...) {
        finish();
        throw;  // the application's handler shows it
    }
    finish();
}

// ---------------------------------------------------------------- settings dialog

void TMainForm::EditProperties() {
    if (FPropForm->exec() != QDialog::Accepted) return;
    // A directory whose name is not UTF-8 is shown in Windows-1251 and found
    // again by those bytes.
    FPath = PathFromDisplay(RemoveTrailingSlash(FromQ(FPropForm->DataDir())));
    FSavePath = PathFromDisplay(RemoveTrailingSlash(FromQ(FPropForm->ReportsDir())));
    WriteSettings();
    LoadTree();
}

// ---------------------------------------------------------------- window events

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        FHintPanel->setText(LongHint(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QMainWindow::changeEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FRunningVerb) {
        event->ignore();
        return;
    }
    if (!CommitAndSave()) {
        auto answer =
            QMessageBox::question(this, ApplicationTitle(),
                                  Tr("Изменённые параметры не сохранены. Закрыть программу без сохранения?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    WriteSettings();
    FProgressForm->hide();
    // A search going on ends with the window.
    FLoader->Cancel();
    event->accept();
}

bool TMainForm::HandleWheel(QWidget* target, int delta) {
    if (delta == 0) return false;
    const int lines = delta < 0 ? 1 : -1;
    if (target == FInspector || FInspector->isAncestorOf(target)) {
        FInspector->ScrollLines(lines);
        return true;
    }
    if (target == FTree || FTree->isAncestorOf(target)) {
        FTree->verticalScrollBar()->setValue(FTree->verticalScrollBar()->value() + lines);
        return true;
    }
    return false;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FVSplit && event->type() == QEvent::Resize) FitReportsPane();
    if (watched == FHSplit && event->type() == QEvent::Resize && FTreePaneSized && !FTreePaneMoved)
        WidenTreePane();
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this)
            return HandleWheel(w, static_cast<QWheelEvent*>(event)->angleDelta().y());
    }
    if (event->type() == QEvent::KeyPress && HandleFindKey(watched, static_cast<QKeyEvent*>(event)->key()))
        return true;
    if (watched == FReports && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunSelectedVerb();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
