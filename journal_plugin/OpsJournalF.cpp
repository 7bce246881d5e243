#include "OpsJournalF.h"

#include "BasePlugin.h"
#include "GeoObj.h"
#include "Ops.h"
#include "OpsPlugin.h"
#include "OpsReport.h"
#include "RFlatEdit.h"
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

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Tr(std::string_view source) { return Q(_(source)); }

// ---- date-times between the journal and the pickers ----

QDate ToQDate(TDateTime d) {
    int y, m, day, h, n, s, ms;
    DecodeDateTime(d, y, m, day, h, n, s, ms);
    return QDate(y, m, day);
}

QTime ToQTime(TDateTime d) {
    int y, m, day, h, n, s, ms;
    DecodeDateTime(d, y, m, day, h, n, s, ms);
    return QTime(h, n, s, ms);
}

TDateTime FromQDate(QDate d) { return EncodeDateTime(d.year(), d.month(), d.day()); }
TDateTime TimeOfDay(QTime t) { return t.msecsSinceStartOfDay() / 86400000.0; }
TDateTime Midnight(TDateTime d) { return std::floor(d); }

TDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    return FromQDate(now.date()) + TimeOfDay(now.time());
}

// The editor's date-time from its two pickers. A part the user left as shown
// keeps the exact value it had, so that pickers showing milliseconds do not
// round the journal's times.
TDateTime Combine(TDateTime old, QDate date, QTime time) {
    TDateTime day = date == ToQDate(old) ? Midnight(old) : FromQDate(date);
    TDateTime clock = time == ToQTime(old) ? old - Midnight(old) : TimeOfDay(time);
    return day + clock;
}

QString ListTime(TDateTime d) { return Q(FormatDateTime("yyyy-mm-dd, hh:nn", d)); }

// Notes keep the Windows line ends of the station's files; the memo shows "\n".
QString NoteToMemo(const std::string& note) { return Q(note).replace("\r\n", "\n"); }
std::string MemoToNote(const QString& memo) {
    QString s = memo;
    return s.replace("\n", "\r\n").toStdString();
}

// The short date format of the user's settings as a Qt pattern.
QString PickerDateFormat() {
    const TFormatSettings& fs = FormatSettings();
    QString f;
    for (char c : fs.ShortDateFormat) {
        if (c == 'm')
            f += 'M';
        else if (c == '/')
            f += Q(fs.DateSeparator);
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

// Kind choices of the editor: the entry's position is the kind code.
// clang-format off
constexpr std::array<const char*, 14> kKindChoices{
    N_("Прочее"), N_("СПО"), N_("Бурение"), N_("Проработка"), N_("Промывка"), N_("Простой"), N_("ГИС"),
    N_("Ремонт"), N_("Наращивание"), N_("Расширка"), N_("Крепление скважины"), N_("ОЗЦ"), N_("Спуск ОК"),
    N_("ПЗР")};
// clang-format on

const QColor kDrillingBackground(221, 221, 255);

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

TOpsListModel::TOpsListModel(const TOpsJournalFilter& AFilter, QObject* parent)
    : QAbstractTableModel(parent), FFilter(AFilter) {}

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

QVariant TOpsListModel::data(const QModelIndex& index, int role) const {
    const TOperations* ops = FFilter.Operations();
    int pos = FFilter.PositionOfRow(index.row());
    if (!ops || !index.isValid() || pos < 0 || pos >= ops->Count()) return {};
    const TOperation& op = ops->Items()[size_t(pos)];
    bool drilling = op.Kind() == 2;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColStart: return ListTime(op.Start());
        case ColStop: return ListTime(op.Stop());
        case ColKind: return Q(_(OperationName(op.Kind())));
        default: return NoteToMemo(op.Text()).replace('\n', ' ');
        }
    case Qt::DecorationRole:
        if (index.column() != ColStart) return {};
        // Rows without an icon keep its place free, so that the times align.
        if (QIcon icon = KindIcon(op.Kind()); !icon.isNull()) return icon;
        return BlankIcon();
    case Qt::FontRole:
        if (drilling) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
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
    FModel = new TOpsListModel(FFilter, this);
    List = new QTableView(this);
    List->setObjectName("List");
    List->setModel(FModel);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    int timeWidth = wide.horizontalAdvance("0000-00-00, 00:00") + 14;
    header->resizeSection(TOpsListModel::ColStart, std::max(140, timeWidth + List->iconSize().width() + 6));
    header->resizeSection(TOpsListModel::ColStop, std::max(140, timeWidth));
    header->resizeSection(TOpsListModel::ColKind,
                          std::max(100, wide.horizontalAdvance(Tr("Наращивание")) + 14));
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(List->viewport()->mapToGlobal(p)); });
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListChange(); });
    middle->addWidget(List, 1);
    middle->addWidget(CreateRightPanel());
    layout->addLayout(middle, 1);

    auto* status = new QWidget(this);
    CreateStatusBar(status);
    layout->addWidget(status);

    SetModified(false);
    ShowInEditor(nullptr);
    UpdateStatusBar();
}

TOpsJournalForm::~TOpsJournalForm() {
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
    ActionSave = make("ActionSave", N_("Сохранить"), N_("Сохранить изменения"), {}, "save",
                      [this] { ActionSaveExecute(); });
    ActionReport = make("ActionReport", N_("Отчёт"), N_("Отчёт"), Qt::Key_F5, "report",
                        [this] { ActionReportExecute(); });
    ActionClose = make("ActionClose", N_("Закрыть"), N_("Закрыть окно"), Qt::Key_Escape, "close",
                       [this] { ActionCloseExecute(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addAction(ActionAdd);
    PopupMenu1->addAction(ActionDelete);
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
    tools->addSeparator();
    tools->addAction(ActionSave);
    tools->addSeparator();
    tools->addAction(ActionReport);
    tools->addSeparator();
    row->addWidget(tools);

    // A panel in the inactive-caption colour with a bold caption and a list.
    auto panel = [bar, row](const char* name, const char* caption, TRFlatComboBox*& combo, int chars) {
        auto* p = new QWidget(bar);
        p->setObjectName(name);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, QColor(191, 205, 219));
        p->setPalette(pal);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(6, 0, 6, 0);
        l->setSpacing(6);
        auto* label = new QLabel(Tr(caption), p);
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
        l->addWidget(combo);
        row->addWidget(p);
    };
    panel("DatePanel", N_("Дата"), cbDate, 12);
    cbDate->setObjectName("cbDate");
    connect(cbDate, &QComboBox::currentIndexChanged, this,
            [this](int i) { Guarded([&] { cbDateChange(i); }); });
    panel("RacePanel", N_("Рейс"), cbRace, 10);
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

    col->addWidget(new QLabel(Tr("Операция"), RightPanel));
    OpCombo = new TRFlatComboBox(RightPanel);
    OpCombo->setObjectName("OpCombo");
    OpCombo->setMaxVisibleItems(30);
    for (const char* kind : kKindChoices) OpCombo->addItem(Tr(kind));
    col->addWidget(OpCombo);

    auto pickers = [this, col](const char* caption, const char* dateName, const char* timeName,
                               QDateEdit*& date, QTimeEdit*& time) {
        col->addSpacing(4);
        col->addWidget(new QLabel(Tr(caption), RightPanel));
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        date = new QDateEdit(RightPanel);
        date->setObjectName(dateName);
        date->setCalendarPopup(true);
        date->setDisplayFormat(PickerDateFormat());
        time = new QTimeEdit(RightPanel);
        time->setObjectName(timeName);
        time->setDisplayFormat("HH:mm:ss");
        row->addWidget(date, 3);
        row->addWidget(time, 2);
        col->addLayout(row);
    };
    pickers(N_("Начало"), "dtpStartDate", "dtpStartTime", dtpStartDate, dtpStartTime);
    pickers(N_("Окончание"), "dtpStopDate", "dtpStopTime", dtpStopDate, dtpStopTime);
    connect(dtpStartDate, &QDateEdit::dateChanged, this, &TOpsJournalForm::StartPickersChanged);
    connect(dtpStartTime, &QTimeEdit::timeChanged, this, &TOpsJournalForm::StartPickersChanged);
    connect(dtpStopDate, &QDateEdit::dateChanged, this, &TOpsJournalForm::StopPickersChanged);
    connect(dtpStopTime, &QTimeEdit::timeChanged, this, &TOpsJournalForm::StopPickersChanged);

    col->addSpacing(4);
    Memo1 = new QPlainTextEdit(RightPanel);
    Memo1->setObjectName("Memo1");
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoadingEditor) FEditNote = MemoToNote(Memo1->toPlainText());
    });
    col->addWidget(Memo1, 1);
    return RightPanel;
}

void TOpsJournalForm::CreateStatusBar(QWidget* bar) {
    bar->setObjectName("StatusBar1");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    QFontMetrics fm = bar->fontMetrics();
    const int widths[4] = {
        std::max(100, fm.horizontalAdvance(Tr("Всего: %d").replace("%d", "000000")) + 12), 20,
        std::max(300, fm.horizontalAdvance(Tr("Интервал: %s - %s").replace("%s", "0000-00-00, 00:00")) + 12),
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
}

// ---------------------------------------------------------------- the hole

void TOpsJournalForm::SetHole(THole* AHole) {
    FLoadedIndex = -1;
    SetModified(false);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::string error;
        try {
            FFilter.SetHole(AHole);
            // A journal file that could not be read, or a run missing from the
            // rebuild: the journal shown is rebuilt and was not written.
            if (AHole) error = AHole->JournalError();
        } catch (const std::exception& e) {
            // The journal was rebuilt from the runs but could not be written:
            // it is shown all the same, and a save tries again.
            error = e.what();
        }
        QApplication::restoreOverrideCursor();
        if (!error.empty()) ShowError(error);
    }
    SetModified(false);
    FillLists();
    SetFiltered(false);
    SetSelectedIndex(0);
}

void TOpsJournalForm::FillLists() {
    QSignalBlocker blockDate(cbDate), blockRace(cbRace);
    QStringList days;
    days.reserve(qsizetype(FFilter.Days().size()));
    for (const TDateRecCls& day : FFilter.Days()) days.append(Q(day.Text));
    cbDate->clear();
    cbDate->addItems(days);
    cbDate->setCurrentIndex(FFilter.DayIndex());
    cbRace->clear();
    for (const TRaceRec& race : FFilter.Races()) cbRace->addItem(Q(race.Text));
    cbRace->setCurrentIndex(FFilter.RaceIndex());
}

void TOpsJournalForm::SelectRace(TRace* ARace) {
    if (FFilter.SelectRace(ARace)) FilterChanged();
}

void TOpsJournalForm::cbDateChange(int index) {
    FFilter.ChooseDay(index);
    FilterChanged();
}

void TOpsJournalForm::cbRaceChange(int index) {
    FFilter.ChooseRace(index);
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
    int row = FLoadedIndex >= 0 ? FFilter.RowOfPosition(FLoadedIndex) : -1;
    SetSelectedIndex(row >= 0 && row < Count() ? row : 0);
}

void TOpsJournalForm::UpdateActions() {
    ActionAdd->setEnabled(!Filtered() && Operations());
    ActionSave->setEnabled(FModified);
}

void TOpsJournalForm::RefreshList() {
    FModel->Reset();
    UpdateStatusBar();
    List->viewport()->update();
}

void TOpsJournalForm::UpdateStatusBar() {
    StatusPanels[0]->setText(QString::asprintf(_("Всего: %d").c_str(), Count()));
    StatusPanels[2]->setText(QString::asprintf(
        _("Интервал: %s - %s").c_str(), FormatDateTime("yyyy-mm-dd, hh:nn", FFilter.FilterStart()).c_str(),
        FormatDateTime("yyyy-mm-dd, hh:nn", FFilter.FilterStop()).c_str()));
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
    QModelIndex index = FModel->index(i, 0);
    {
        QSignalBlocker block(List->selectionModel());
        List->selectionModel()->clearSelection();
        List->selectionModel()->select(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    List->scrollTo(index);
    LoadSelection();
    List->viewport()->update();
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
    StoreEditor();
    FLoadedIndex = pos;
    if (pos >= 0)
        List->selectionModel()->setCurrentIndex(FModel->index(row, 0), QItemSelectionModel::NoUpdate);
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
    if (!FLoadingEditor) FEditStart = Combine(FEditStart, dtpStartDate->date(), dtpStartTime->time());
}

void TOpsJournalForm::StopPickersChanged() {
    if (!FLoadingEditor) FEditStop = Combine(FEditStop, dtpStopDate->date(), dtpStopTime->time());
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
}

bool TOpsJournalForm::StoreEditor() {
    TOperations* ops = Operations();
    if (FLoadedIndex < 0 || !ops || FLoadedIndex >= ops->Count()) {
        FLoadedIndex = -1;
        return false;
    }
    TOperation* op = ops->GetOperation(FLoadedIndex);
    int kind = OpCombo->currentIndex();
    bool same = FEditStart == op->Start() && FEditStop == op->Stop() && (kind < 0 || kind == op->Kind()) &&
                FEditNote == op->Text();
    if (same) return false;
    SetModified(true);
    op->SetStart(FEditStart);
    op->SetStop(FEditStop);
    op->SetText(FEditNote);
    if (kind >= 0) op->SetKind(kind);
    FModel->RowChanged(FFilter.RowOfPosition(FLoadedIndex));
    FLoadedIndex = -1;
    return true;
}

// ---------------------------------------------------------------- actions

void TOpsJournalForm::ActionAddExecute() {
    TOperations* ops = Operations();
    if (Filtered() || !ops) return;
    int pos;
    if (FLoadedIndex >= 0 && FLoadedIndex < ops->Count()) {
        // A zero-length operation before the loaded one, at its start.
        pos = FLoadedIndex;
        TDateTime at = ops->GetOperation(pos)->Start();
        TOperation* op = ops->Insert(pos);
        op->SetStart(at);
        op->SetStop(at);
        ++FLoadedIndex;
    } else {
        TDateTime now = Now();
        ops->AddOperation(now, now, 0);
        pos = ops->Count() - 1;
    }
    SetModified(true);
    FFilter.Refresh();
    RefreshList();
    SetSelectedOperation(pos);
}

void TOpsJournalForm::ActionDeleteExecute() {
    int row = SelectedIndex();
    TOperations* ops = Operations();
    if (row < 0 || !ops) return;
    int pos = FFilter.PositionOfRow(row);
    // Edits of another loaded operation are kept before the list moves; the
    // deleted one's are dropped with it.
    if (FLoadedIndex != pos) StoreEditor();
    FLoadedIndex = -1;
    ops->Delete(pos);
    ops->MakeContinuous();
    SetModified(true);
    FFilter.Refresh();
    RefreshList();
    if (row >= Count()) --row;
    if (row >= 0) {
        SetSelectedIndex(row);
    } else {
        List->selectionModel()->clearSelection();
        ShowInEditor(nullptr);
    }
    List->viewport()->update();
}

bool TOpsJournalForm::ActionSaveExecute() {
    THole* hole = Hole();
    if (!hole) return false;
    try {
        hole->SaveOperations();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    SetModified(false);
    return true;
}

void TOpsJournalForm::ActionReportExecute() {
    // The report of the rows in view, from the journal as it is in memory.
    if (!FPlugin || !FPlugin->Host()) return;
    TOpsReport report(*FPlugin, FFilter);
    report.Execute();
    FProgress = report.FProgress;
    FMax = report.FMax;
    Percents = report.Percents;
    LastPercents = report.LastPercents;
}

void TOpsJournalForm::ActionCloseExecute() { reject(); }

void TOpsJournalForm::SetModified(bool value) {
    FModified = value;
    QString title = Tr("Журнал операций - ");
    if (Hole()) title += Q(Hole()->Caption());
    if (FModified) title += Tr(" [изменён]");
    setWindowTitle(title);
    if (ActionSave) ActionSave->setEnabled(FModified);
}

// ---------------------------------------------------------------- closing

void TOpsJournalForm::done(int r) {
    if (FormClose()) QDialog::done(r);
}

bool TOpsJournalForm::FormClose() {
    StoreEditor();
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
        FFilter.Refresh();
        RefreshList();
        return true;
    }
    // Yes with a failed save stays open like Cancel: the edits are not lost.
    if (answer == QMessageBox::Yes && ActionSaveExecute()) return true;
    // The editor goes on with the selected operation, so that further edits
    // reach the journal.
    FLoadedIndex = -1;
    LoadSelection();
    return false;
}

void TOpsJournalForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TOpsJournalForm::ShowError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, Tr("Ошибка:"), Q(message), QMessageBox::Ok, this);
    box.setObjectName("ErrorBox");
    box.exec();
}
