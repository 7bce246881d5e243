#include "OpsJournalF.h"

#include "BasePlugin.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "Ops.h"
#include "OpsPlugin.h"
#include "OpsProposal.h"
#include "OpsProposalPanel.h"
#include "OpsReport.h"
#include "PartTyping.h"
#include "QtDates.h"
#include "QtText.h"
#include "RFlatEdit.h"
#include "ScreenFit.h"
#include "Translate.h"
#include "misc.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

// The icons live in a static library, whose resources are registered by hand.
static void InitOpsResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(OpsIcons);
        return true;
    }();
    (void)done;
}

// A label that shows as much of its text as fits, cut in the middle; the whole
// text is its tooltip.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    void SetFullText(const QString& text) {
        FFull = text;
        setToolTip(text);
        Elide();
    }
    const QString& FullText() const { return FFull; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide() { setText(fontMetrics().elidedText(FFull, Qt::ElideMiddle, std::max(0, width() - 4))); }
    QString FFull;
};

namespace {

// ---- date-times between the journal and the pickers ----

TDateTime Midnight(TDateTime d) { return std::floor(d); }

TDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    return FromQDate(now.date()) + TimeOfDay(now.time());
}

bool SameClockMinute(QTime time, TDateTime d) {
    QTime t = ToQTime(d);
    return time.hour() == t.hour() && time.minute() == t.minute();
}

// The editor's date-time from its two pickers, which show minutes. A part the
// user left as shown keeps the exact value it had (its seconds too); a time
// typed as the other end shows it is that end's exact time, so that seconds
// nobody sees never put a stop before its start; any other time typed is the
// time shown, to the minute.
TDateTime Combine(TDateTime old, TDateTime otherEnd, QDate date, QTime time) {
    TDateTime day = date == ToQDate(old) ? Midnight(old) : FromQDate(date);
    if (SameClockMinute(time, old)) return day + (old - Midnight(old));
    if (date == ToQDate(otherEnd) && SameClockMinute(time, otherEnd)) return otherEnd;
    return day + TimeOfDay(QTime(time.hour(), time.minute()));
}

QString ListTime(TDateTime d) { return ToQ(ShownDateTime(d)); }

// The widest a shown date-time gets, for the widths of columns and panels.
QString ShownDateTimeSample() {
    QString s = ListTime(EncodeDateTime(2000, 12, 28, 20, 0));
    for (QChar& c : s)
        if (c.isDigit()) c = '0';
    return s;
}

// Notes keep the Windows line ends of the station's files; the memo shows "\n".
QString NoteToMemo(const std::string& note) { return ToQ(note).replace("\r\n", "\n"); }
std::string MemoToNote(const QString& memo) {
    QString s = memo;
    return s.replace("\n", "\r\n").toStdString();
}

// The shown date pattern as a Qt pattern (both quote literal text alike).
QString PickerDateFormat() {
    QString f;
    bool quoted = false;
    for (char c : ShownDatePattern()) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == 'm')
            f += 'M';
        else if (!quoted && c == '/')
            f += ToQ(FormatSettings().DateSeparator);
        else
            f += QChar(c);
    }
    return f;
}

// An SVG of the plug-in's resources drawn at `size` and twice that.
QIcon RenderSvgIcon(const QString& name, int size) {
    InitOpsResources();
    QSvgRenderer renderer(":/ops/" + name + ".svg");
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        renderer.render(&p);
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Each icon is drawn once for the life of the program.
QIcon SvgIcon(const QString& name, int size) {
    static QHash<QString, QIcon> drawn;
    QString key = name + '@' + QString::number(size);
    auto it = drawn.find(key);
    if (it == drawn.end()) it = drawn.insert(key, RenderSvgIcon(name, size));
    return *it;
}

// Kind choices of the editor: the entry's position is the kind code. Kind 0
// reads as the list, the report and qdtool name it.
// clang-format off
constexpr std::array<const char*, 14> kKindChoices{
    N_("Неизвестно"), N_("СПО"), N_("Бурение"), N_("Проработка"), N_("Промывка"), N_("Простой"), N_("ГИС"),
    N_("Ремонт"), N_("Наращивание"), N_("Расширка"), N_("Крепление скважины"), N_("ОЗЦ"), N_("Спуск ОК"),
    N_("ПЗР")};
// clang-format on

// The desktop's inactive-caption colour, as the main window's pane captions
// take it: the theme's highlight softened towards its window colour.
QColor InactiveCaption(const QPalette& p) {
    QColor h = p.color(QPalette::Active, QPalette::Highlight);
    QColor w = p.color(QPalette::Active, QPalette::Window);
    auto mix = [](int a, int b) { return (a * 2 + b * 3) / 5; };
    return QColor(mix(h.red(), w.red()), mix(h.green(), w.green()), mix(h.blue(), w.blue()));
}

// Whether `popup` (a drop-down list, a calendar, a menu) belongs to `owner`.
bool PopupOf(const QWidget* owner, const QWidget* popup) {
    for (const QWidget* w = popup; w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}

const QColor kDrillingBackground(221, 221, 255);
const QColor kOverlapBackground(255, 222, 173);

// Sets a flag for the life of a scope.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

}  // namespace

// ================================================================ list model

TOpsListModel::TOpsListModel(const TOpsJournalFilter& AFilter, const std::vector<bool>& overlaps,
                             QObject* parent)
    : QAbstractTableModel(parent), FFilter(AFilter), FOverlaps(overlaps) {}

int TOpsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FFilter.Count();
}

int TOpsListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColCount; }

QIcon TOpsListModel::KindIcon(int32_t kind) {
    static const QIcon icons[3] = {SvgIcon("kind_tripping", 16), SvgIcon("kind_drilling", 16),
                                   SvgIcon("kind_idle", 16)};
    switch (kind) {
    case 1: return icons[0];
    case 2: return icons[1];
    case 5: return icons[2];
    default: return {};
    }
}

QIcon TOpsListModel::BlankIcon() {
    static const QIcon blank = [] {
        QPixmap empty(16, 16);
        empty.fill(Qt::transparent);
        return QIcon(empty);
    }();
    return blank;
}

QIcon TOpsListModel::OverlapIcon() { return SvgIcon("overlap", 16); }

QVariant TOpsListModel::data(const QModelIndex& index, int role) const {
    const TOperations* ops = FFilter.Operations();
    int pos = FFilter.PositionOfRow(index.row());
    if (!ops || !index.isValid() || pos < 0 || pos >= ops->Count()) return {};
    const TOperation& op = ops->Items()[size_t(pos)];
    bool drilling = op.Kind() == 2;
    bool overlaps = size_t(pos) < FOverlaps.size() && FOverlaps[size_t(pos)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColStart: return ListTime(op.Start());
        case ColStop: return ListTime(op.Stop());
        case ColKind: return ToQ(_(OperationName(op.Kind())));
        default: return NoteToMemo(op.Text()).replace('\n', ' ');
        }
    case Qt::DecorationRole:
        if (index.column() == ColNote && overlaps) return OverlapIcon();
        if (index.column() != ColStart) return {};
        // Rows without an icon keep its place free, so that the times align.
        if (QIcon icon = KindIcon(op.Kind()); !icon.isNull()) return icon;
        return BlankIcon();
    case Qt::ToolTipRole:
        if (overlaps) return Tr("Операция перекрывает соседнюю");
        return {};
    case Qt::FontRole:
        if (drilling) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (overlaps) return kOverlapBackground;
        if (drilling) return kDrillingBackground;
        return {};
    case Qt::ForegroundRole: return QApplication::palette().color(QPalette::WindowText);
    default: return {};
    }
}

QVariant TOpsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static constexpr const char* titles[ColCount] = {N_("Начало"), N_("Окончание"), N_("Операция"),
                                                     N_("Комментарий")};
    return section >= 0 && section < ColCount ? Tr(titles[section]) : QVariant();
}

void TOpsListModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TOpsListModel::RowChanged(int row) {
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, ColCount - 1));
}

// ================================================================ window

TOpsJournalForm::TOpsJournalForm(QWidget* parent) : QDialog(parent) {
    setObjectName("OpsJournalForm");
    resize(792, 469);
    CreateActions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateTopBar());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    FModel = new TOpsListModel(FFilter, FOverlaps, this);
    List = new QTableView(this);
    List->setObjectName("List");
    List->setModel(FModel);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list (the arrows walk its rows) for the editor.
    List->setTabKeyNavigation(false);
    List->setShowGrid(true);
    List->setWordWrap(false);
    List->setIconSize(QSize(16, 16));
    List->verticalHeader()->hide();
    // Rows of one fixed height: the view never measures them, so a journal of
    // any length opens and scrolls at once.
    List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 6);
    QHeaderView* header = List->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // The designed widths, or wider where the desktop's font needs it (bold
    // drilling rows, the icon before the start).
    QFont bold = List->font();
    bold.setBold(true);
    QFontMetrics wide(bold);
    int timeWidth = wide.horizontalAdvance(ShownDateTimeSample()) + 14;
    header->resizeSection(TOpsListModel::ColStart, std::max(140, timeWidth + List->iconSize().width() + 6));
    header->resizeSection(TOpsListModel::ColStop, std::max(140, timeWidth));
    header->resizeSection(TOpsListModel::ColKind,
                          std::max(100, wide.horizontalAdvance(Tr("Наращивание")) + 14));
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(List->viewport()->mapToGlobal(p)); });
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListChange(); });
    middle->addWidget(List, 1);
    // The proposed journal, beside the real one, while ActionProposed is on.
    FProposalPanel = new TOpsProposalPanel(this);
    FProposalPanel->AcceptAction()->setIcon(SvgIcon("accept", 16));
    FProposalPanel->hide();
    connect(FProposalPanel, &TOpsProposalPanel::AcceptRequested, this,
            [this](const TOperation& op) { Guarded([&] { AcceptProposed(op); }); });
    connect(FProposalPanel, &TOpsProposalPanel::ProposalReady, this, [this] { UpdateProposal(); });
    middle->addWidget(FProposalPanel, 1);
    middle->addWidget(CreateRightPanel());
    layout->addLayout(middle, 1);

    auto* status = new QWidget(this);
    CreateStatusBar(status);
    layout->addWidget(status);

    SetTabOrder();
    // Esc of an open drop-down list or calendar is its own (see eventFilter).
    qApp->installEventFilter(this);

    SetModified(false);
    ShowInEditor(nullptr);
    UpdateStatusBar();
    // At a large scale factor the screen may be smaller than the window.
    layout->activate();
    FitToScreen(this);
}

void TOpsJournalForm::SetTabOrder() {
    // The filters, the list, then the editor top down; the status bar's
    // buttons, when shown, after the note.
    const std::vector<QWidget*> order{cbDate,          cbRace,      List,        OpCombo, dtpStartDate,
                                      dtpStartTime,    dtpStopDate, dtpStopTime, Memo1,   OpenReportButton,
                                      OpenFolderButton};
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

bool TOpsJournalForm::eventFilter(QObject* watched, QEvent* event) {
    // While a pop-up of this window is open, Esc closes only the pop-up: the
    // window's own Esc (Закрыть) gives way to it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        PopupOf(this, QApplication::activePopupWidget())) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TOpsJournalForm::~TOpsJournalForm() {
    qApp->removeEventFilter(this);
    // FormDestroy: the day entries go with the filter; the spreadsheet of a
    // report is let go.
    if (FPlugin) FPlugin->KillExcel();
}

TPluginHost* TOpsJournalForm::Host() const { return FPlugin ? FPlugin->Host() : nullptr; }

void TOpsJournalForm::CreateActions() {
    auto make = [this](const char* name, const char* caption, const char* hint, QKeySequence key,
                       const char* icon, std::function<void()> handler) {
        auto* a = new QAction(SvgIcon(icon, 24), Tr(caption), this);
        a->setObjectName(name);
        a->setToolTip(Tr(hint));
        a->setStatusTip(Tr(hint));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        addAction(a);
        return a;
    };
    ActionAdd = make("ActionAdd", N_("Добавить"), N_("Добавить новую операцию"), Qt::Key_Insert, "add",
                     [this] { ActionAddExecute(); });
    ActionDelete = make("ActionDelete", N_("Удалить"), N_("Удалить"), Qt::Key_Delete, "delete",
                        [this] { ActionDeleteExecute(); });
    ActionUndo = make("ActionUndo", N_("Отменить"), N_("Отменить последнее изменение"),
                      QKeySequence(Qt::CTRL | Qt::Key_Z), "undo", [this] { ActionUndoExecute(); });
    ActionRedo =
        make("ActionRedo", N_("Повторить"), N_("Повторить отменённое изменение"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo", [this] { ActionRedoExecute(); });
    ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    ActionSave = make("ActionSave", N_("Сохранить"), N_("Сохранить изменения"), QKeySequence::Save, "save",
                      [this] { ActionSaveExecute(); });
    ActionReport = make("ActionReport", N_("Отчёт"), N_("Отчёт"), Qt::Key_F5, "report",
                        [this] { ActionReportExecute(); });
    ActionClose = make("ActionClose", N_("Закрыть"), N_("Закрыть окно"), Qt::Key_Escape, "close",
                       [this] { ActionCloseExecute(); });
    ActionProposed =
        make("ActionProposed", N_("По датчикам"), N_("Журнал, предложенный по датчикам, рядом с журналом"),
             QKeySequence(Qt::CTRL | Qt::Key_D), "proposal",
             [this] { ShowProposal(ActionProposed->isChecked()); });
    ActionProposed->setCheckable(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addAction(ActionAdd);
    PopupMenu1->addAction(ActionDelete);
    PopupMenu1->addAction(ActionUndo);
    PopupMenu1->addAction(ActionRedo);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActionReport);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActionClose);
}

QWidget* TOpsJournalForm::CreateTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("TopBar");
    bar->setFixedHeight(31);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto toolbar = [bar](const char* name) {
        auto* t = new QToolBar(bar);
        t->setObjectName(name);
        t->setIconSize(QSize(24, 24));
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
        t->setMovable(false);
        t->setFloatable(false);
        t->setStyleSheet("QToolButton { min-width: 27px; min-height: 26px; }");
        return t;
    };
    QToolBar* tools = toolbar("ToolBar1");
    tools->addAction(ActionAdd);
    tools->addAction(ActionDelete);
    tools->addAction(ActionUndo);
    tools->addAction(ActionRedo);
    tools->addSeparator();
    tools->addAction(ActionSave);
    tools->addSeparator();
    tools->addAction(ActionReport);
    tools->addSeparator();
    tools->addAction(ActionProposed);
    tools->addSeparator();
    row->addWidget(tools);

    // A panel in the inactive-caption colour with a bold caption (its
    // mnemonic goes to the list) and a list.
    auto panel = [bar, row](const char* name, const char* caption, TRFlatComboBox*& combo, int chars) {
        auto* p = new QWidget(bar);
        p->setObjectName(name);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, InactiveCaption(pal));
        p->setPalette(pal);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(6, 0, 6, 0);
        l->setSpacing(6);
        auto* label = new QLabel(Tr(caption), p);
        label->setObjectName(QString(name) + "Label");
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        l->addWidget(label);
        combo = new TRFlatComboBox(p);
        // Sized by a number of characters, not by its entries: a journal of
        // years has a thousand days.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(chars);
        combo->setMaxVisibleItems(20);
        label->setBuddy(combo);
        l->addWidget(combo);
        row->addWidget(p);
    };
    panel("DatePanel", N_("&Дата"), cbDate, 12);
    cbDate->setObjectName("cbDate");
    connect(cbDate, &QComboBox::currentIndexChanged, this,
            [this](int i) { Guarded([&] { cbDateChange(i); }); });
    panel("RacePanel", N_("&Рейс"), cbRace, 10);
    cbRace->setObjectName("cbRace");
    connect(cbRace, &QComboBox::currentIndexChanged, this,
            [this](int i) { Guarded([&] { cbRaceChange(i); }); });
    row->addStretch(1);

    QToolBar* close = toolbar("ToolBar2");
    close->addAction(ActionClose);
    row->addWidget(close);
    return bar;
}

QWidget* TOpsJournalForm::CreateRightPanel() {
    RightPanel = new QWidget(this);
    RightPanel->setObjectName("RightPanel");
    RightPanel->setFixedWidth(203);
    auto* col = new QVBoxLayout(RightPanel);
    col->setContentsMargins(6, 4, 6, 4);
    col->setSpacing(3);

    // Each caption's mnemonic goes to the field below it.
    auto caption = [this, col](const char* name, const char* text, QWidget* buddy) {
        auto* label = new QLabel(Tr(text), RightPanel);
        label->setObjectName(name);
        label->setBuddy(buddy);
        col->addWidget(label);
    };
    OpCombo = new TRFlatComboBox(RightPanel);
    OpCombo->setObjectName("OpCombo");
    OpCombo->setMaxVisibleItems(30);
    for (const char* kind : kKindChoices) OpCombo->addItem(Tr(kind));
    caption("OpLabel", N_("&Операция"), OpCombo);
    col->addWidget(OpCombo);

    // Dates and times typed part by part; the journal is kept in minutes.
    auto pickers = [this, col, caption](const char* label, const char* text, const char* dateName,
                                        const char* timeName, QDateEdit*& date, QTimeEdit*& time) {
        col->addSpacing(4);
        date = new QDateEdit(RightPanel);
        date->setObjectName(dateName);
        date->setCalendarPopup(true);
        date->setDisplayFormat(PickerDateFormat());
        TPartTyping::Install(date);
        time = new QTimeEdit(RightPanel);
        time->setObjectName(timeName);
        time->setDisplayFormat("HH:mm");
        TPartTyping::Install(time);
        caption(label, text, date);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(date, 3);
        row->addWidget(time, 2);
        col->addLayout(row);
    };
    pickers("StartLabel", N_("&Начало"), "dtpStartDate", "dtpStartTime", dtpStartDate, dtpStartTime);
    pickers("StopLabel", N_("Оконч&ание"), "dtpStopDate", "dtpStopTime", dtpStopDate, dtpStopTime);
    connect(dtpStartDate, &QDateEdit::dateChanged, this, &TOpsJournalForm::StartPickersChanged);
    connect(dtpStartTime, &QTimeEdit::timeChanged, this, &TOpsJournalForm::StartPickersChanged);
    connect(dtpStopDate, &QDateEdit::dateChanged, this, &TOpsJournalForm::StopPickersChanged);
    connect(dtpStopTime, &QTimeEdit::timeChanged, this, &TOpsJournalForm::StopPickersChanged);

    col->addSpacing(4);
    Memo1 = new QPlainTextEdit(RightPanel);
    Memo1->setObjectName("Memo1");
    // Notes are lines of text: Tab goes on to the next field.
    Memo1->setTabChangesFocus(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (FLoadingEditor) return;
        FEditNote = MemoToNote(Memo1->toPlainText());
        UpdateSaveAction();
    });
    connect(OpCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoadingEditor) UpdateSaveAction();
    });
    col->addWidget(Memo1, 1);
    return RightPanel;
}

void TOpsJournalForm::CreateStatusBar(QWidget* bar) {
    bar->setObjectName("StatusBar1");
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(2, 1, 2, 1);
    rows->setSpacing(1);
    // A message line over the panels, as wide as the window, shown while it
    // has a text: why the journal could not be written, or where the report
    // went, with buttons that open it and its folder.
    StatusMessageRow = new QFrame(bar);
    StatusMessageRow->setObjectName("StatusMessageRow");
    StatusMessageRow->setFrameShape(QFrame::Panel);
    StatusMessageRow->setFrameShadow(QFrame::Sunken);
    auto* line = new QHBoxLayout(StatusMessageRow);
    line->setContentsMargins(2, 0, 2, 0);
    line->setSpacing(2);
    StatusMessageLabel = new TElidedLabel(StatusMessageRow);
    StatusMessageLabel->setObjectName("StatusMessage");
    StatusMessageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(StatusMessageLabel, 1);
    auto button = [this, line](const char* name, const char* caption, void (TOpsJournalForm::*open)()) {
        auto* b = new QToolButton(StatusMessageRow);
        b->setObjectName(name);
        b->setText(Tr(caption));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, open] { Guarded([this, open] { (this->*open)(); }); });
        line->addWidget(b);
        return b;
    };
    OpenReportButton = button("OpenReport", N_("Открыть"), &TOpsJournalForm::OpenReport);
    OpenFolderButton = button("OpenReportFolder", N_("Открыть папку"), &TOpsJournalForm::OpenReportFolder);
    StatusMessageRow->hide();
    rows->addWidget(StatusMessageRow);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    QFontMetrics fm = bar->fontMetrics();
    const int widths[4] = {
        std::max(100, fm.horizontalAdvance(Tr("Всего: %d").replace("%d", "000000")) + 12), 20,
        std::max(300,
                 fm.horizontalAdvance(Tr("Интервал: %s - %s").replace("%s", ShownDateTimeSample())) + 12),
        50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFrameShape(i == 1 ? QFrame::NoFrame : QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        if (i < 3) panel->setFixedWidth(widths[i]);
        StatusPanels[i] = panel;
        row->addWidget(panel, i == 3 ? 1 : 0);
    }
    rows->addLayout(row);
}

void TOpsJournalForm::ShowStatusMessage(const std::string& text) {
    FReportFile.clear();
    StatusMessageLabel->SetFullText(ToQ(text));
    OpenReportButton->hide();
    OpenFolderButton->hide();
    StatusMessageRow->setVisible(!text.empty());
}

void TOpsJournalForm::ShowReportSaved(const std::string& file) {
    ShowStatusMessage(FormatText(_("Отчёт сохранён: %s"), file));
    FReportFile = file;
    OpenReportButton->show();
    OpenFolderButton->show();
}

QString TOpsJournalForm::StatusMessage() const { return StatusMessageLabel->FullText(); }

// Both open through the plug-in's opener, which tells the user when it fails.
void TOpsJournalForm::OpenReport() {
    if (FPlugin && !FReportFile.empty()) FPlugin->Launch(FReportFile);
}

void TOpsJournalForm::OpenReportFolder() {
    if (FPlugin && !FReportFile.empty()) FPlugin->Launch(ExtractFileDir(FReportFile));
}

// ---------------------------------------------------------------- the hole

void TOpsJournalForm::SetHole(THole* AHole) {
    FLoadedIndex = -1;
    FHistory.Clear();
    FProposalPanel->Reset();
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FFilter.SetHole(AHole);
        // A journal file that could not be read or written, or a run missing
        // from the rebuild: the journal is shown all the same, and a save
        // tries again.
        if (AHole) error = AHole->JournalError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    QApplication::restoreOverrideCursor();
    ShowStatusMessage(error);
    SetModified(false);
    FillLists();
    SetFiltered(false);
    SetSelectedIndex(0);
}

void TOpsJournalForm::FillLists() {
    QSignalBlocker blockDate(cbDate), blockRace(cbRace);
    QStringList days;
    days.reserve(qsizetype(FFilter.Days().size()));
    for (const TDateRecCls& day : FFilter.Days()) days.append(ToQ(day.Text));
    cbDate->clear();
    cbDate->addItems(days);
    cbDate->setCurrentIndex(FFilter.DayIndex());
    cbRace->clear();
    for (const TRaceRec& race : FFilter.Races()) cbRace->addItem(ToQ(race.Text));
    cbRace->setCurrentIndex(FFilter.RaceIndex());
}

void TOpsJournalForm::SelectRace(TRace* ARace) {
    if (FFilter.SelectRace(ARace)) FilterChanged();
}

// A filter chosen while the editor cannot be stored is taken back.
void TOpsJournalForm::cbDateChange(int index) {
    if (StoreEditorFirst()) FFilter.ChooseDay(index);
    FilterChanged();
}

void TOpsJournalForm::cbRaceChange(int index) {
    if (StoreEditorFirst()) FFilter.ChooseRace(index);
    FilterChanged();
}

// The lists show what the filter chose, without change events of their own.
void TOpsJournalForm::FilterChanged() {
    {
        QSignalBlocker blockDate(cbDate), blockRace(cbRace);
        cbDate->setCurrentIndex(FFilter.DayIndex());
        cbRace->setCurrentIndex(FFilter.RaceIndex());
    }
    SetFiltered(FFilter.Filtered());
}

void TOpsJournalForm::SetFiltered(bool value) {
    FFilter.SetFiltered(value);
    UpdateActions();
    RefreshList();
    // The loaded operation stays selected while it is in view, else row 0.
    int row = FLoadedIndex >= 0 ? FFilter.RowOfPosition(FLoadedIndex) : -1;
    SelectPosition(FFilter.PositionOfRow(row >= 0 && row < Count() ? row : 0));
}

void TOpsJournalForm::UpdateActions() {
    ActionAdd->setEnabled(!Filtered() && Operations());
    UpdateSaveAction();
    ActionUndo->setEnabled(FHistory.CanUndo());
    ActionRedo->setEnabled(FHistory.CanRedo());
}

void TOpsJournalForm::RefreshList() {
    const TOperations* ops = Operations();
    FOverlaps = ops ? OverlapFlags(*ops) : std::vector<bool>();
    FModel->Reset();
    UpdateStatusBar();
    List->viewport()->update();
    UpdateProposal();
}

void TOpsJournalForm::UpdateProposal() {
    if (FProposalPanel->isVisible() || FProposalPanel->Ready())
        FProposalPanel->Update(Operations(), Filtered(), FFilter.FilterStart(), FFilter.FilterStop());
}

void TOpsJournalForm::ShowProposal(bool shown) {
    {
        QSignalBlocker block(ActionProposed);
        ActionProposed->setChecked(shown);
    }
    FProposalPanel->setVisible(shown);
    if (shown) {
        // Room for both lists, as far as the screen allows.
        resize(std::max(width(), 1180), height());
        FitToScreen(this);
    }
    if (shown && Hole()) {
        FProposalPanel->Start(Hole()->Path(), FRigSettings);
        UpdateProposal();
    }
}

void TOpsJournalForm::AcceptProposed(const TOperation& proposed) {
    TOperations* ops = Operations();
    if (!ops || !StoreEditorFirst()) return;
    const int at = FLoadedIndex;
    FLoadedIndex = -1;
    int pos = FHistory.Record(*ops, at, [&] { return ::AcceptProposed(*ops, proposed); });
    JournalChanged();
    SelectPosition(pos);
}

void TOpsJournalForm::UpdateStatusBar() {
    StatusPanels[0]->setText(QString::asprintf(_("Всего: %d").c_str(), Count()));
    // Unfiltered, the journal's own span; an empty journal has none, nor has
    // a run without records (its span is the day count's zero).
    TDateTime start = 0, stop = 0;
    QString interval;
    if (FFilter.ReportSpan(start, stop))
        interval = start == 0 && stop == 0
                       ? Tr("Интервал: нет записей")
                       : ToQ(FormatText(_("Интервал: %s - %s"), ShownDateTime(start), ShownDateTime(stop)));
    StatusPanels[2]->setText(interval);
}

void TOpsJournalForm::JournalChanged() {
    SetModified(!FHistory.AtSaved());
    FFilter.Refresh();
    RefreshList();
    UpdateActions();
}

// ---------------------------------------------------------------- selection

int TOpsJournalForm::SelectedIndex() {
    QModelIndexList rows = List->selectionModel()->selectedRows();
    if (!rows.isEmpty()) return rows.first().row();
    if (Count() == 0) return -1;
    QSignalBlocker block(List->selectionModel());
    List->selectionModel()->select(FModel->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return 0;
}

void TOpsJournalForm::SetSelectedIndex(int i) {
    if (i < 0 || i >= FModel->rowCount()) return;
    SelectRowQuietly(i);
    LoadSelection();
    List->viewport()->update();
}

void TOpsJournalForm::SelectRowQuietly(int row) {
    if (row < 0 || row >= FModel->rowCount()) return;
    QModelIndex index = FModel->index(row, 0);
    QSignalBlocker block(List->selectionModel());
    List->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    List->scrollTo(index);
}

void TOpsJournalForm::SelectPosition(int position) {
    if (Count() == 0) {
        List->selectionModel()->clearSelection();
        FLoadedIndex = -1;
        ShowInEditor(nullptr);
        return;
    }
    SetSelectedIndex(std::clamp(FFilter.RowOfPosition(position), 0, Count() - 1));
}

TOperation* TOpsJournalForm::SelectedOperation() {
    int row = SelectedIndex();
    TOperations* ops = Operations();
    if (row < 0 || !ops) return nullptr;
    int pos = FFilter.PositionOfRow(row);
    return pos < ops->Count() ? ops->GetOperation(pos) : nullptr;
}

void TOpsJournalForm::SetSelectedOperation(int position) {
    SetSelectedIndex(FFilter.RowOfPosition(position));
}

void TOpsJournalForm::ListChange() {
    UpdateStatusBar();
    if (List->selectionModel()->hasSelection()) LoadSelection();
}

void TOpsJournalForm::LoadSelection() {
    int row = SelectedIndex();
    TOperations* ops = Operations();
    int pos = row >= 0 && ops ? FFilter.PositionOfRow(row) : -1;
    if (pos >= 0 && pos == FLoadedIndex) return;
    // The chosen operation is followed through the store, which may move it.
    if (!StoreEditor(&pos)) return;
    row = pos >= 0 ? FFilter.RowOfPosition(pos) : -1;
    if (row < 0 || row >= Count()) pos = -1;
    FLoadedIndex = pos;
    SelectRowQuietly(row);
    ShowInEditor(pos >= 0 ? ops->GetOperation(pos) : nullptr);
}

// ---------------------------------------------------------------- editor

void TOpsJournalForm::SetStartDateTime(TDateTime value) {
    TFlagScope loading(FLoadingEditor);
    FEditStart = value;
    dtpStartDate->setDate(ToQDate(value));
    dtpStartTime->setTime(ToQTime(value));
}

void TOpsJournalForm::SetStopDateTime(TDateTime value) {
    TFlagScope loading(FLoadingEditor);
    FEditStop = value;
    dtpStopDate->setDate(ToQDate(value));
    dtpStopTime->setTime(ToQTime(value));
}

void TOpsJournalForm::StartPickersChanged() {
    if (FLoadingEditor) return;
    FEditStart = Combine(FEditStart, FEditStop, dtpStartDate->date(), dtpStartTime->time());
    UpdateSaveAction();
}

void TOpsJournalForm::StopPickersChanged() {
    if (FLoadingEditor) return;
    FEditStop = Combine(FEditStop, FEditStart, dtpStopDate->date(), dtpStopTime->time());
    UpdateSaveAction();
}

void TOpsJournalForm::ShowInEditor(const TOperation* op) {
    TFlagScope loading(FLoadingEditor);
    if (op) {
        SetStartDateTime(op->Start());
        SetStopDateTime(op->Stop());
        FEditNote = op->Text();
        Memo1->setPlainText(NoteToMemo(FEditNote));
        int kind = op->Kind();
        OpCombo->setCurrentIndex(kind >= 0 && kind < int(kKindChoices.size()) ? kind : -1);
    } else {
        TDateTime now = Now();
        SetStartDateTime(now);
        SetStopDateTime(now);
        FEditNote.clear();
        Memo1->clear();
        OpCombo->setCurrentIndex(-1);
    }
    RightPanel->setEnabled(op != nullptr);
    UpdateSaveAction();
}

const TOperation* TOpsJournalForm::LoadedOperation() const {
    const TOperations* ops = Operations();
    return ops && FLoadedIndex >= 0 && FLoadedIndex < ops->Count() ? ops->GetOperation(FLoadedIndex)
                                                                   : nullptr;
}

TOpValues TOpsJournalForm::EditorValues(const TOperation& op) const {
    // With no kind chosen, the operation keeps its own.
    int kind = OpCombo->currentIndex();
    return {FEditStart, FEditStop, kind >= 0 ? kind : op.Kind(), FEditNote};
}

bool TOpsJournalForm::EditorChanged() const {
    const TOperation* op = LoadedOperation();
    if (!op) return false;
    TOpValues values = EditorValues(*op);
    return values.Start != op->Start() || values.Stop != op->Stop() || values.Kind != op->Kind() ||
           values.Text != op->Text();
}

void TOpsJournalForm::UpdateSaveAction() {
    if (ActionSave) ActionSave->setEnabled(FModified || EditorChanged());
}

bool TOpsJournalForm::StoreEditor(int* follow) {
    TOperations* ops = Operations();
    if (!LoadedOperation()) {
        FLoadedIndex = -1;
        return true;
    }
    if (!EditorChanged()) return true;
    TOpValues values = EditorValues(*ops->GetOperation(FLoadedIndex));
    TStoreCheck check = CheckStore(*ops, FLoadedIndex, values);
    bool trim = !check.Overlapped.empty();
    bool agreed = true;
    if (!check.Refusal.empty()) {
        ShowWarning(check.Refusal);
        agreed = false;
    } else if (trim) {
        QMessageBox box(QMessageBox::Question, Tr("Запрос"), ToQ(check.Question),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName("OverlapQuery");
        agreed = box.exec() == QMessageBox::Yes;
    }
    if (!agreed) {
        // The editor keeps the user's values, on its own row.
        SelectRowQuietly(FFilter.RowOfPosition(FLoadedIndex));
        return false;
    }
    int pos = FLoadedIndex;
    FLoadedIndex = -1;
    FHistory.Record(*ops, pos, [&] { return StoreOperation(*ops, pos, values, trim, follow); });
    JournalChanged();
    return true;
}

bool TOpsJournalForm::StoreEditorFirst() {
    int pos = FLoadedIndex;
    if (!StoreEditor(&pos)) return false;
    if (FLoadedIndex < 0 && pos >= 0) SelectPosition(pos);
    return true;
}

// ---------------------------------------------------------------- actions

void TOpsJournalForm::ActionAddExecute() {
    TOperations* ops = Operations();
    if (Filtered() || !ops || !StoreEditorFirst()) return;
    const int at = FLoadedIndex;
    FLoadedIndex = -1;
    int pos = FHistory.Record(*ops, at, [&] {
        if (at >= 0 && at < ops->Count()) {
            // A zero-length operation before the loaded one, at its start.
            TDateTime start = ops->GetOperation(at)->Start();
            TOperation* op = ops->Insert(at);
            op->SetStart(start);
            op->SetStop(start);
            return at;
        }
        TDateTime now = Now();
        ops->AddOperation(now, now, 0);
        return ops->Count() - 1;
    });
    JournalChanged();
    SelectPosition(pos);
}

void TOpsJournalForm::ActionDeleteExecute() {
    int row = SelectedIndex();
    TOperations* ops = Operations();
    if (row < 0 || !ops) return;
    int pos = FFilter.PositionOfRow(row);
    // Edits of another loaded operation are stored first; the deleted one's
    // are dropped with it.
    if (FLoadedIndex != pos && !StoreEditor(&pos)) return;
    FLoadedIndex = -1;
    int select = FHistory.Record(*ops, pos, [&] { return DeleteOperation(*ops, pos); });
    JournalChanged();
    SelectPosition(select);
}

void TOpsJournalForm::ActionUndoExecute() { WalkHistory(true); }

void TOpsJournalForm::ActionRedoExecute() { WalkHistory(false); }

void TOpsJournalForm::WalkHistory(bool back) {
    TOperations* ops = Operations();
    if (!ops || !StoreEditorFirst() || !(back ? FHistory.CanUndo() : FHistory.CanRedo())) return;
    FLoadedIndex = -1;
    int select = back ? FHistory.Undo(*ops) : FHistory.Redo(*ops);
    JournalChanged();
    SelectPosition(select);
}

bool TOpsJournalForm::ActionSaveExecute() {
    THole* hole = Hole();
    if (!hole || !StoreEditorFirst()) return false;
    try {
        hole->SaveOperations();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    FHistory.Clear();
    SetModified(false);
    UpdateActions();
    // A note that the journal could not be written is over.
    if (FReportFile.empty()) ShowStatusMessage({});
    return true;
}

void TOpsJournalForm::ActionReportExecute() {
    // The report of the rows in view, from the journal as it is in memory.
    if (!FPlugin || !FPlugin->Host() || !StoreEditorFirst()) return;
    FLastReport = TOpsReport(*FPlugin, FFilter).Execute();
    if (FLastReport.Saved && !FLastReport.FileName.empty()) ShowReportSaved(FLastReport.FileName);
}

void TOpsJournalForm::ActionCloseExecute() { reject(); }

void TOpsJournalForm::SetModified(bool value) {
    FModified = value;
    QString title = Tr("Журнал операций - ");
    if (Hole()) title += ToQ(Hole()->Caption());
    if (FModified) title += Tr(" [изменён]");
    setWindowTitle(title);
    UpdateSaveAction();
}

// ---------------------------------------------------------------- closing

void TOpsJournalForm::done(int r) {
    if (FormClose()) QDialog::done(r);
}

bool TOpsJournalForm::FormClose() {
    // Editor values that cannot be stored keep the window open.
    if (!StoreEditorFirst()) return false;
    if (!FModified) return true;
    QMessageBox box(QMessageBox::Question, Tr("Запрос"), Tr("Журнал операций изменён. Сохранить изменения?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName("CloseQuery");
    int answer = box.exec();
    if (answer == QMessageBox::No) {
        try {
            Hole()->ReloadOperations();
            Hole()->UpdateOperations();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        FLoadedIndex = -1;
        FHistory.Clear();
        SetModified(false);
        FFilter.Refresh();
        RefreshList();
        UpdateActions();
        return true;
    }
    // Yes with a failed save stays open like Cancel: the edits are not lost,
    // and the editor goes on with the selected operation.
    return answer == QMessageBox::Yes && ActionSaveExecute();
}

void TOpsJournalForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TOpsJournalForm::ShowError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, Tr("Ошибка:"), ToQ(message), QMessageBox::Ok, this);
    box.setObjectName("ErrorBox");
    box.exec();
}

void TOpsJournalForm::ShowWarning(const std::string& message) {
    QMessageBox box(QMessageBox::Warning, Tr("Журнал операций"), ToQ(message), QMessageBox::Ok, this);
    box.setObjectName("StoreRefused");
    box.exec();
}
