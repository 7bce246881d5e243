// The journal window's panel of the journal the sensors propose, beside the
// real one: taken on a worker from copies of the hole's files, each row
// marked where the journal says otherwise; the user takes the proposed
// operations over one at a time (the window does it, as an edit).
#pragma once

#include "DateTime.h"
#include "Ops.h"
#include "ProgramSettings.h"

#include <QAbstractTableModel>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QTableView;
class QToolButton;

// The proposed operations in view: row r is the proposal's operation at
// Positions[r]; those the journal does not agree with are marked.
class TOpsProposedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { ColStart, ColStop, ColKind, ColCount };
    using QAbstractTableModel::QAbstractTableModel;
    void Set(const TOperations* proposal, std::vector<int> positions, std::vector<bool> agrees);
    int Position(int row) const {
        return row >= 0 && row < int(FPositions.size()) ? FPositions[size_t(row)] : -1;
    }
    bool Agrees(int row) const { return row >= 0 && row < int(FAgrees.size()) && FAgrees[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TOperations* FProposal = nullptr;
    std::vector<int> FPositions;
    std::vector<bool> FAgrees;
};

class TOpsProposalPanel : public QWidget {
    Q_OBJECT
public:
    explicit TOpsProposalPanel(QWidget* parent = nullptr);
    ~TOpsProposalPanel() override;

    // Begins taking the proposal of the hole on a worker; nothing when it is
    // already being taken or taken for this hole.
    void Start(const std::string& holeDir, const TRigStateSettings& settings);
    // Gives up the proposal being taken and forgets the one taken.
    void Reset();
    bool Ready() const { return FReady; }
    const TOperations& Proposal() const { return FProposal; }
    // The journal and the window of time in view (the whole proposal when not
    // filtered): rows and marks follow them.
    void Update(const TOperations* journal, bool filtered, TDateTime from, TDateTime to);

    int Rows() const { return FModel->rowCount(); }
    // The proposed operation of a row in view; null for none.
    const TOperation* RowOperation(int row) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    bool RowAgrees(int row) const { return FModel->Agrees(row); }
    QTableView* List() const { return FList; }
    QAction* AcceptAction() const { return FAccept; }
    QLabel* Title() const { return FTitle; }
    void Retranslate();

signals:
    // The user takes the proposed operation over.
    void AcceptRequested(const TOperation& op);
    // The proposal is taken.
    void ProposalReady();

private:
    void Taken(const TOperations& proposal);
    void ShowTitle();

    TOpsProposedModel* FModel;
    QTableView* FList;
    QLabel* FTitle;
    QToolButton* FAcceptButton;
    QAction* FAccept;
    QThreadPool FWorker;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::string FHoleDir;
    bool FReady = false, FTaking = false;
    TOperations FProposal;
    const TOperations* FJournal = nullptr;
    bool FFiltered = false;
    TDateTime FFrom = 0, FTo = 0;
};
