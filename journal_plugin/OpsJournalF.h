// The journal window: a modal editor of one hole's operations journal with a
// day and a run filter, an editor panel for the selected operation, adding,
// deleting, undo and redo, saving and the journal report.
#pragma once

#include "DateTime.h"
#include "OpsJournalEdit.h"
#include "OpsJournalFilter.h"
#include "OpsReport.h"
#include "ProgramSettings.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QTimeEdit;
class QWidget;
class THole;
class TOperation;
class TOperations;
class TOpsPlugin;
class TPluginHost;
class TRace;
class TRFlatComboBox;
class QToolButton;
class TElidedLabel;
class TOpsProposalPanel;

// The rows of the journal in view, asked for on demand: row r is the journal
// operation at position r + StartIndex of the filter. Rows whose operation
// overlaps another (`overlaps`, by journal position) are marked.
class TOpsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { ColStart, ColStop, ColKind, ColNote, ColCount };
    TOpsListModel(const TOpsJournalFilter& AFilter, const std::vector<bool>& overlaps,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row count follows the filter again.
    void Reset();
    void RowChanged(int row);
    // Icons of kinds 1, 2 and 5 (OperationsImages); none for other kinds.
    static QIcon KindIcon(int32_t kind);
    // What rows of other kinds show in the icon's place.
    static QIcon BlankIcon();
    // The mark before the note of a row that overlaps another.
    static QIcon OverlapIcon();

private:
    const TOpsJournalFilter& FFilter;
    const std::vector<bool>& FOverlaps;
};

class TOpsJournalForm : public QDialog {
    Q_OBJECT
public:
    explicit TOpsJournalForm(QWidget* parent = nullptr);
    // Releases the plug-in's spreadsheet.
    ~TOpsJournalForm() override;

    // Opens the hole: its journal is loaded (or rebuilt) if it has none, the
    // lists are filled, no filter is in force and row 0 is selected. A journal
    // that could not be written after a rebuild is shown with its error.
    void SetHole(THole* AHole);
    THole* Hole() const { return FFilter.Hole(); }
    void SetPlugin(TOpsPlugin* APlugin) { FPlugin = APlugin; }
    TOpsPlugin* Plugin() const { return FPlugin; }
    TPluginHost* Host() const;
    TOperations* Operations() const { return FFilter.Operations(); }
    const TOpsJournalFilter& Filter() const { return FFilter; }

    // Chooses the run in the run filter, when it is listed.
    void SelectRace(TRace* ARace);

    // The selected row; when none is selected and there are rows, row 0 is
    // selected and taken. -1 without rows.
    int SelectedIndex();
    // Selects row i (0 <= i < Count) and loads it into the editor.
    void SetSelectedIndex(int i);
    TOperation* SelectedOperation();
    // Selects the row of the operation at a journal position.
    void SetSelectedOperation(int position);
    // Journal position of the operation the editor shows, -1 for none.
    int LoadedIndex() const { return FLoadedIndex; }

    // The editor's start and stop: the date of the date picker with the time
    // of day of the time picker.
    TDateTime StartDateTime() const { return FEditStart; }
    TDateTime StopDateTime() const { return FEditStop; }
    void SetStartDateTime(TDateTime value);
    void SetStopDateTime(TDateTime value);

    bool Filtered() const { return FFilter.Filtered(); }
    int StartIndex() const { return FFilter.StartIndex(); }
    int StopIndex() const { return FFilter.StopIndex(); }
    int Count() const { return FFilter.Count(); }
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    const TOpsEditHistory& History() const { return FHistory; }

    // Every verb stores the editor first (see StoreEditor) and does nothing
    // when that was refused or the user kept the neighbours.
    void ActionAddExecute();
    // Deletes the selected operation, closing only its own gap; the editor's
    // values of that operation are dropped with it.
    void ActionDeleteExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    // False, with the error shown and Modified kept, when the journal could
    // not be written.
    bool ActionSaveExecute();
    // The journal report of the rows in view; a saved report is named in the
    // status bar with buttons to open it and its folder.
    void ActionReportExecute();
    void ActionCloseExecute();

    // The status bar's message line over its panels, shown while it has a
    // text: a note such as why the journal could not be written, or the saved
    // report with its two buttons.
    void ShowStatusMessage(const std::string& text);
    void ShowReportSaved(const std::string& file);
    QString StatusMessage() const;
    const std::string& ReportFile() const { return FReportFile; }

    // What the last report of the window produced.
    const TOpsReportResult& LastReport() const { return FLastReport; }

    // The journal the sensors propose, beside the real one (ActionProposed):
    // taken from the hole's records with these thresholds (the program's
    // settings by default).
    void SetRigStateSettings(const TRigStateSettings& settings) { FRigSettings = settings; }
    void ShowProposal(bool shown);
    TOpsProposalPanel* ProposalPanel() const { return FProposalPanel; }
    // Takes a proposed operation into the journal as one edit: the editor is
    // stored first, the operations it overlaps give way, undo takes it back,
    // and nothing is written before Save.
    void AcceptProposed(const TOperation& proposed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Closing goes through FormClose: the editor is stored and unsaved changes
    // are saved, discarded or the window stays, as the user answers.
    void done(int r) override;

private:
    void CreateActions();
    QWidget* CreateTopBar();
    QWidget* CreateRightPanel();
    void CreateStatusBar(QWidget* bar);
    // Filters, list, editor fields top down, note.
    void SetTabOrder();
    void TranslateTexts();

    void FillLists();
    void cbDateChange(int index);
    void cbRaceChange(int index);
    void FilterChanged();
    void SetFiltered(bool value);
    // Row count from the filter, status bar, repaint; the proposal's rows
    // and marks follow.
    void RefreshList();
    void UpdateProposal();
    void UpdateStatusBar();
    void ListChange();
    // After an edit, undo or redo: Modified, the rows in view and the marks of
    // overlaps follow the journal.
    void JournalChanged();

    // The selection into the editor (the previous operation's edits stored
    // first; when that is refused the selection goes back).
    void LoadSelection();
    // Selects the row of a journal position, or the nearest row in view; with
    // no rows the editor shows nothing.
    void SelectPosition(int position);
    // Marks a row selected and current without loading it.
    void SelectRowQuietly(int row);
    void ShowInEditor(const TOperation* op);
    // The editor's values into the loaded operation, as one step of the
    // history. Refused (false, with a message) for a stop before the start or
    // a note the station's code page cannot hold; overlapped neighbours are
    // trimmed only when the user agrees (false when not). After a refusal the
    // editor keeps the user's values and the loaded row stays selected.
    // `follow`, a journal position, moves along with its operation.
    bool StoreEditor(int* follow = nullptr);
    // The operation the editor shows, if any.
    const TOperation* LoadedOperation() const;
    // What the editor would store into `op`.
    TOpValues EditorValues(const TOperation& op) const;
    // The editor differs from the loaded operation.
    bool EditorChanged() const;
    // Save is offered while the journal or the editor holds changes.
    void UpdateSaveAction();
    // StoreEditor for a verb: the stored operation stays selected and loaded.
    bool StoreEditorFirst();
    // One step back (undo) or forth (redo) in the history, the editor stored first.
    void WalkHistory(bool back);
    bool FormClose();
    void ShowError(const std::string& message);
    void ShowWarning(const std::string& message);
    void OpenReport();
    void OpenReportFolder();
    // Runs a handler of the user's input; a failure is shown, not thrown into
    // the event loop.
    void Guarded(const std::function<void()>& handler);
    void UpdateActions();

    void StartPickersChanged();
    void StopPickersChanged();

    TOpsJournalFilter FFilter;
    TOpsEditHistory FHistory;
    // Per journal position: the operation overlaps another.
    std::vector<bool> FOverlaps;
    TOpsPlugin* FPlugin = nullptr;
    int FLoadedIndex = -1;
    bool FModified = false;
    std::string FReportFile;  // the last report saved, named in the status bar
    TOpsReportResult FLastReport;
    // The editor's values as they will be stored: the loaded operation's own
    // until the user changes a picker or the note, so that selecting a row
    // and leaving it changes nothing.
    TDateTime FEditStart = 0;
    TDateTime FEditStop = 0;
    std::string FEditNote;
    bool FLoadingEditor = false;

    TOpsListModel* FModel = nullptr;
    QTableView* List = nullptr;
    QWidget* RightPanel = nullptr;
    TRFlatComboBox* cbDate = nullptr;
    TRFlatComboBox* cbRace = nullptr;
    TRFlatComboBox* OpCombo = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QTimeEdit* dtpStartTime = nullptr;
    QDateEdit* dtpStopDate = nullptr;
    QTimeEdit* dtpStopTime = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* StatusPanels[4] = {};
    QFrame* StatusMessageRow = nullptr;
    TElidedLabel* StatusMessageLabel = nullptr;
    QToolButton* OpenReportButton = nullptr;
    QToolButton* OpenFolderButton = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ActionAdd = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionReport = nullptr;
    QAction* ActionClose = nullptr;
    QAction* ActionProposed = nullptr;
    TOpsProposalPanel* FProposalPanel = nullptr;
    TRigStateSettings FRigSettings = LoadProgramSettings().States;
};
