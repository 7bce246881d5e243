/*
 * Computes a hole's operations from its records on a worker thread and lists them in a table,
 * tinting the rows that differ from the journal. Start clears the old state and queues the work;
 * the result returns through the event loop to Taken, which stores it and has Update filter, mark
 * and show it. The model holds a pointer to the panel's proposal plus row-to-position and
 * agreement lists, so rows must be set again after the proposal, the journal or the time window
 * changes. A shared cancel flag ties each result to the request that began it.
 */
#include "OpsProposalPanel.h"

#include "DateForms.h"
#include "OpsProposal.h"
#include "QtText.h"
#include "Translate.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kDiffersBackground(255, 236, 200);

}  // namespace

// ================================================================ model

void TOpsProposedModel::Set(const TOperations* proposal, std::vector<int> positions,
                            std::vector<bool> agrees) {
    // The proposal is kept by pointer, not copied, so it must live until the next Set. Both lists
    // run by row and need equal length: a row beyond the agreement list counts as differing.
    beginResetModel();
    FProposal = proposal;
    FPositions = std::move(positions);
    FAgrees = std::move(agrees);
    endResetModel();
}

int TOpsProposedModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FPositions.size());
}

int TOpsProposedModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount;
}

QVariant TOpsProposedModel::data(const QModelIndex& index, int role) const {
    // A row out of range gives -1, so an invalid index ends at the next check instead of reading
    // the operations.
    const int pos = Position(index.row());
    if (!FProposal || pos < 0 || pos >= FProposal->Count()) return {};
    const TOperation& op = FProposal->Items()[size_t(pos)];
    const bool agrees = Agrees(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColStart: return ToQ(ShownDateTime(op.Start()));
        case ColStop: return ToQ(ShownDateTime(op.Stop()));
        default: return ToQ(_(OperationName(op.Kind())));
        }
    case Qt::ToolTipRole: return agrees ? Tr("Журнал говорит то же") : Tr("Журнал говорит иное");
    case Qt::BackgroundRole: return agrees ? QVariant() : QVariant(kDiffersBackground);
    case Qt::ForegroundRole:
        return QApplication::palette().color(agrees ? QPalette::PlaceholderText : QPalette::WindowText);
    default: return {};
    }
}

QVariant TOpsProposedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static constexpr const char* titles[ColCount] = {N_("Начало"), N_("Окончание"), N_("Операция")};
    return section >= 0 && section < ColCount ? Tr(titles[section]) : QVariant();
}

// ================================================================ panel

TOpsProposalPanel::TOpsProposalPanel(QWidget* parent) : QWidget(parent), FModel(new TOpsProposedModel(this)) {
    setObjectName("ProposalPanel");
    // With one thread, work for a new hole waits until the work for the previous one has ended.
    FWorker.setMaxThreadCount(1);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 2, 4, 2);
    col->setSpacing(2);
    auto* top = new QHBoxLayout;
    FTitle = new QLabel(this);
    FTitle->setObjectName("ProposalTitle");
    FTitle->setWordWrap(true);
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    top->addWidget(FTitle, 1);
    FAccept = new QAction(this);
    FAccept->setObjectName("ActionAccept");
    FAccept->setShortcut(Qt::Key_Return);
    // Enter works while the focus is in the panel or its children, so the key stays free elsewhere
    // in the window.
    FAccept->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FAccept);
    FAcceptButton = new QToolButton(this);
    FAcceptButton->setObjectName("AcceptButton");
    FAcceptButton->setDefaultAction(FAccept);
    FAcceptButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->addWidget(FAcceptButton);
    col->addLayout(top);

    FList = new QTableView(this);
    FList->setObjectName("ProposedList");
    FList->setModel(FModel);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setWordWrap(false);
    FList->verticalHeader()->hide();
    FList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FList->verticalHeader()->setDefaultSectionSize(FList->fontMetrics().height() + 6);
    FList->horizontalHeader()->setStretchLastSection(true);
    FList->horizontalHeader()->setSectionsClickable(false);
    const int timeWidth = FList->fontMetrics().horizontalAdvance("00.00.0000 00:00") + 14;
    FList->horizontalHeader()->resizeSection(TOpsProposedModel::ColStart, timeWidth);
    FList->horizontalHeader()->resizeSection(TOpsProposedModel::ColStop, timeWidth);
    col->addWidget(FList, 1);

    // The signal carries a reference into FProposal, good until the proposal is cleared or
    // replaced. With no current row nothing is emitted.
    connect(FAccept, &QAction::triggered, this, [this] {
        if (const TOperation* op = RowOperation(CurrentRow())) emit AcceptRequested(*op);
    });
    connect(FList, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (const TOperation* op = RowOperation(i.row())) emit AcceptRequested(*op);
    });
    Retranslate();
}

TOpsProposalPanel::~TOpsProposalPanel() {
    // The worker's task posts to this object, so the destructor raises the cancel flag and then
    // waits for the task to end before the members go.
    Reset();
    FWorker.waitForDone();
}

void TOpsProposalPanel::Retranslate() {
    FAccept->setText(Tr("Принять"));
    FAccept->setToolTip(Tr("Внести выбранную операцию в журнал (Enter)"));
    ShowTitle();
}

void TOpsProposalPanel::Reset() {
    // The task holds its own share of the flag, so it still sees the cancellation after the panel
    // drops its share.
    if (FCancel) FCancel->store(true);
    FCancel.reset();
    FHoleDir.clear();
    FReady = FTaking = false;
    FProposal.Clear();
    FModel->Set(nullptr, {}, {});
    ShowTitle();
}

void TOpsProposalPanel::Start(const std::string& holeDir, const TRigStateSettings& settings) {
    // A failed reading also ends as ready, with an empty proposal, so the same hole is not read
    // again until Reset.
    if ((FReady || FTaking) && holeDir == FHoleDir) return;
    Reset();
    FHoleDir = holeDir;
    FTaking = true;
    FCancel = std::make_shared<std::atomic<bool>>(false);
    auto cancel = FCancel;
    ShowTitle();
    FWorker.start([this, holeDir, settings, cancel] {
        auto proposal = std::make_shared<TOperations>();
        try {
            *proposal = ProposeJournal(holeDir, settings, cancel.get());
        } catch (const std::exception&) {
            // Records that cannot be read propose nothing.
        }
        // To the window's thread, unless the proposal was given up meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, proposal, cancel] {
                // Runs on the panel's thread, as Reset does, so the two cannot interleave. If hole
                // B is started before A's result arrives, A's flag is no longer FCancel and its
                // result is dropped.
                if (cancel == FCancel && !cancel->load()) Taken(*proposal);
            },
            Qt::QueuedConnection);
    });
}

void TOpsProposalPanel::Taken(const TOperations& proposal) {
    FProposal = proposal;
    FTaking = false;
    FReady = true;
    // Update returns early unless FReady is set, so the flags change first. The journal and window
    // come from the last Update call, which may have come while the work ran.
    Update(FJournal, FFiltered, FFrom, FTo);
    emit ProposalReady();
}

void TOpsProposalPanel::Update(const TOperations* journal, bool filtered, TDateTime from, TDateTime to) {
    // The journal is kept by pointer and read again when a proposal arrives, so it must stay alive
    // until another Update replaces it.
    FJournal = journal;
    FFiltered = filtered;
    FFrom = from;
    FTo = to;
    if (!FReady) return;
    // Read before the model is set, because the model reset clears the view's current index.
    const int row = CurrentRow();
    const int kept = FModel->Position(row);
    std::vector<int> positions;
    const auto& items = FProposal.Items();
    // An operation stays if it overlaps the window; touching an edge is not enough. For a window
    // from 06:00, one of 05:30 to 06:00 is left out and one of 05:50 to 06:10 is kept.
    for (int i = 0; i < int(items.size()); ++i)
        if (!filtered || (items[size_t(i)].Stop() > from && items[size_t(i)].Start() < to))
            positions.push_back(i);
    // Flags are made for the whole proposal and then picked by position, so filtering does not
    // change a mark. Without a journal every operation counts as differing.
    std::vector<bool> all =
        journal ? AgreeFlags(*journal, FProposal) : std::vector<bool>(items.size(), false);
    std::vector<bool> agrees;
    for (int p : positions) agrees.push_back(all[size_t(p)]);
    FModel->Set(&FProposal, positions, agrees);
    // The operation chosen before stays chosen while it is in view.
    auto it = std::find(positions.begin(), positions.end(), kept);
    // If the chosen operation has left the view, the same row number is used, limited to the last
    // row: row 5 with 3 rows left becomes row 2. With no rows or no earlier choice the result is
    // -1, which SetCurrentRow ignores.
    SetCurrentRow(it != positions.end() ? int(it - positions.begin()) : std::min(row, Rows() - 1));
    ShowTitle();
}

const TOperation* TOpsProposalPanel::RowOperation(int row) const {
    const int pos = FModel->Position(row);
    return pos >= 0 && pos < FProposal.Count() ? &FProposal.Items()[size_t(pos)] : nullptr;
}

int TOpsProposalPanel::CurrentRow() const {
    return FList->currentIndex().isValid() ? FList->currentIndex().row() : -1;
}

void TOpsProposalPanel::SetCurrentRow(int row) {
    if (row < 0 || row >= Rows()) return;
    FList->setCurrentIndex(FModel->index(row, 0));
    FList->scrollTo(FModel->index(row, 0));
}

void TOpsProposalPanel::ShowTitle() {
    if (FTaking) {
        FTitle->setText(Tr("По датчикам: вычисляется по записям..."));
    } else if (FReady) {
        int differ = 0;
        // Counts the rows in view, not the whole proposal, so the title's numbers follow the
        // filter.
        for (int r = 0; r < Rows(); ++r) differ += FModel->Agrees(r) ? 0 : 1;
        FTitle->setText(ToQ(FormatText(_("По датчикам: %s, из них расходятся с журналом: %s"),
                                       std::to_string(Rows()), std::to_string(differ))));
    } else {
        FTitle->setText(Tr("По датчикам"));
    }
    FAccept->setEnabled(FReady && Rows() > 0);
}
