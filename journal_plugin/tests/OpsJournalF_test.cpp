// The journal window on real hole directories, offscreen: filters, the editor,
// adding, deleting, saving, closing with its question, and bad input.
#include "OpsJournalF.h"

#include "ConsoleHost.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "Ops.h"
#include "OpsPlugin.h"
#include "QtModelCheck.h"
#include "QtTestApp.h"
#include "SourceTree.h"
#include "misc.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace fixtures;

namespace {

// Five operations on 5 and 6 Jan 2021; run 1 overlaps the first, run 2 the
// third and fourth.
const std::vector<Op> kJournal{{Jan(5, 22), Jan(6, 2), 2},
                               {Jan(6, 2), Jan(6, 4), 1},
                               {Jan(6, 4), Jan(6, 5), 2},
                               {Jan(6, 5), Jan(6, 7), 20, "цементаж"},
                               {Jan(6, 7), Jan(6, 9), 5}};

class JournalFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }

    void SetUp() override {
        FormatSettings().ShortMonthNames[0] = "янв";
        dir.WriteText("d/h/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Тест\r\n");
        dir.Write("d/h/1.realtim", NewRunFile({}, {{"вес_на_крюке"}}, RecordsBetween(Jan(5, 21), Jan(6, 1))));
        dir.Write("d/h/2.realtim",
                  NewRunFile({}, {{"вес_на_крюке"}}, RecordsBetween(Jan(6, 4, 30), Jan(6, 6))));
        plugin.Init(&host);
    }
    void TearDown() override {
        qtest::DropPendingAnswers();
        form.reset();
        FormatSettings() = TFormatSettings();
    }

    std::string JournalFile() const { return dir.Path("d/h/opers.bin"); }

    // Opens the window on the hole, as the verb does, and shows it.
    void Open(const std::vector<Op>* journal = &kJournal) {
        if (journal) WriteJournal(JournalFile(), *journal);
        root = std::make_unique<TRoot>(dir.Dir("d"));
        hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
        ASSERT_NE(hole, nullptr);
        form = std::make_unique<TOpsJournalForm>();
        form->SetPlugin(&plugin);
        form->SetHole(hole);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <class T> T* Child(const char* name) const {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView* List() const { return Child<QTableView>("List"); }
    QAction* Action(const char* name) const { return Child<QAction>(name); }

    QString Cell(int row, int col) const { return List()->model()->index(row, col).data().toString(); }
    QString Status(int panel) const {
        return Child<QLabel>(("StatusPanel" + std::to_string(panel)).c_str())->text();
    }
    // A click on a row, as the user selects it; the selection may be refused.
    void Click(int row) {
        QTableView* list = List();
        QModelIndex index = list->model()->index(row, 1);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    void ClickRow(int row) {
        Click(row);
        ASSERT_EQ(form->SelectedIndex(), row);
    }
    std::vector<Op> Journal() const { return Content(*hole->Operations()); }

    // ---- the keyboard: keys go to the focused widget, as a user types them

    // The window's shortcuts and mnemonics reach an active window only.
    void Activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Where keys go: an open pop-up takes them, else the focused widget.
    static QWidget* Focused() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Focused(), key, mods); }
    // One key event per character (Cyrillic included).
    static void Type(const QString& text) {
        for (QChar c : text) {
            Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, Focused(), key, QString(c), {});
        }
    }
    // The list's popup menu over its current row, as the Menu key asks the
    // focused list for it, or a right click its rows.
    void ListMenu(QContextMenuEvent::Reason reason) const {
        QPoint at = List()->visualRect(List()->currentIndex()).center();
        QContextMenuEvent menu(reason, at, List()->viewport()->mapToGlobal(at));
        QWidget* to = reason == QContextMenuEvent::Keyboard ? List() : List()->viewport();
        QApplication::sendEvent(to, &menu);
    }
    // Where the focus is: the widget's name, and in a date or time picker the
    // part selected ("dtpStartTime/mm").
    static std::string Where() {
        QWidget* w = Focused();
        if (!w) return "none";
        std::string name = w->objectName().toStdString();
        if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
            switch (picker->currentSection()) {
            case QDateTimeEdit::DaySection: return name + "/dd";
            case QDateTimeEdit::MonthSection: return name + "/MM";
            case QDateTimeEdit::YearSection: return name + "/yyyy";
            case QDateTimeEdit::HourSection: return name + "/HH";
            case QDateTimeEdit::MinuteSection: return name + "/mm";
            default: return name + "/?";
            }
        }
        return name;
    }

    TempDir dir;
    std::ostringstream hostOut;
    TConsoleHost host{{}, hostOut};
    TOpsPlugin plugin;
    std::unique_ptr<TRoot> root;
    THole* hole = nullptr;
    std::unique_ptr<TOpsJournalForm> form;
};

TEST_F(JournalFormTest, OpensOnTheWholeJournal) {
    Open();
    EXPECT_EQ(form->windowTitle().toStdString(), "Журнал операций - Скважина 7");
    EXPECT_EQ(form->Count(), 5);
    EXPECT_EQ(List()->model()->rowCount(), 5);
    EXPECT_EQ(Status(0).toStdString(), "Всего: 5");
    // Unfiltered, the journal's own first start and last stop.
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 05.01.2021 22:00 - 06.01.2021 09:00");
    EXPECT_EQ(Cell(0, 0).toStdString(), "05.01.2021 22:00");
    EXPECT_EQ(Cell(0, 1).toStdString(), "06.01.2021 02:00");
    EXPECT_EQ(Cell(0, 2).toStdString(), "Бурение");
    EXPECT_EQ(Cell(3, 3).toStdString(), "цементаж");
    // Row 0 is selected and in the editor.
    EXPECT_EQ(form->SelectedIndex(), 0);
    EXPECT_EQ(form->LoadedIndex(), 0);
    EXPECT_TRUE(Child<QWidget>("RightPanel")->isEnabled());
    EXPECT_EQ(form->StartDateTime(), Jan(5, 22));
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentIndex(), 2);
    EXPECT_FALSE(Action("ActionSave")->isEnabled());
    EXPECT_TRUE(Action("ActionAdd")->isEnabled());
    EXPECT_TRUE(Action("ActionReport")->isEnabled());
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
    EXPECT_FALSE(Action("ActionRedo")->isEnabled());
    EXPECT_EQ(form->StatusMessage(), "");
    // Undo and redo follow Delete on the toolbar and in the popup menu.
    auto names = [](const QList<QAction*>& actions) {
        QStringList n;
        for (QAction* a : actions)
            if (!a->isSeparator()) n << a->objectName();
        return n.join(' ').toStdString();
    };
    EXPECT_EQ(names(Child<QWidget>("ToolBar1")->actions()),
              "ActionAdd ActionDelete ActionUndo ActionRedo ActionSave ActionReport ActionProposed");
    EXPECT_EQ(names(Child<QWidget>("PopupMenu1")->actions()),
              "ActionAdd ActionDelete ActionUndo ActionRedo ActionReport ActionClose");

    auto* days = Child<QComboBox>("cbDate");
    ASSERT_EQ(days->count(), 3);
    EXPECT_EQ(days->itemText(0).toStdString(), "Все дни");
    EXPECT_EQ(days->itemText(2).toStdString(), "06-янв-2021");
    auto* races = Child<QComboBox>("cbRace");
    ASSERT_EQ(races->count(), 3);
    EXPECT_EQ(races->itemText(1).toStdString(), "Рейс 1");
}

// The list's model without a window, checked by Qt's model tester through
// what the window puts it through: the day and run filters, an operation
// stored, added and deleted, the journal reloaded.
TEST_F(JournalFormTest, ListModelStaysSoundThroughFiltersAndEdits) {
    WriteJournal(JournalFile(), kJournal);
    root = std::make_unique<TRoot>(dir.Dir("d"));
    hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
    ASSERT_NE(hole, nullptr);
    TOpsJournalFilter filter;
    filter.SetHole(hole);
    std::vector<bool> overlaps = OverlapFlags(*filter.Operations());
    TOpsListModel model(filter, overlaps);
    TModelCheck check(&model);
    ASSERT_EQ(model.rowCount(), 5);
    // As the window refreshes its list after every change.
    auto changed = [&] {
        filter.Refresh();
        overlaps = OverlapFlags(*filter.Operations());
        model.Reset();
    };

    filter.ChooseDay(2);  // 6 Jan
    model.Reset();
    EXPECT_EQ(model.rowCount(), 5);
    filter.ChooseDay(1);  // 5 Jan
    model.Reset();
    EXPECT_EQ(model.rowCount(), 1);
    filter.ChooseRace(2);  // run 2: the third and fourth operations
    model.Reset();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, TOpsListModel::ColNote).data().toString(), "цементаж");
    filter.ChooseRace(0);
    model.Reset();
    ASSERT_EQ(model.rowCount(), 5);

    TOperations& ops = *filter.Operations();
    StoreOperation(ops, 1, {Jan(6, 2), Jan(6, 3), 1, "спуск"}, false);
    model.RowChanged(1);
    ops.AddOperation(Jan(6, 3), Jan(6, 4), 5);  // a new one in the gap
    ops.Sort();
    changed();
    EXPECT_EQ(model.rowCount(), 6);
    DeleteOperation(ops, 0);
    changed();
    EXPECT_EQ(model.rowCount(), 5);

    hole->ReloadOperations();  // the edits given up
    changed();
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(JournalFormTest, RowLooks) {
    Open();
    QAbstractItemModel* m = List()->model();
    struct Case {
        int row;
        bool drilling;
        bool icon;
    };
    for (Case c : {Case{0, true, true}, Case{1, false, true}, Case{3, false, false}, Case{4, false, true}}) {
        SCOPED_TRACE(c.row);
        QModelIndex first = m->index(c.row, 0), note = m->index(c.row, 3);
        EXPECT_EQ(first.data(Qt::FontRole).value<QFont>().bold(), c.drilling);
        EXPECT_EQ(note.data(Qt::FontRole).value<QFont>().bold(), c.drilling);
        EXPECT_EQ(note.data(Qt::BackgroundRole).value<QColor>() == QColor(221, 221, 255), c.drilling);
        QIcon icon = first.data(Qt::DecorationRole).value<QIcon>();
        QIcon expected =
            c.icon ? TOpsListModel::KindIcon(Journal()[size_t(c.row)].kind) : TOpsListModel::BlankIcon();
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(icon.cacheKey(), expected.cacheKey());
        EXPECT_TRUE(note.data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    EXPECT_TRUE(TOpsListModel::KindIcon(3).isNull());
    EXPECT_NE(TOpsListModel::KindIcon(1).cacheKey(), TOpsListModel::KindIcon(5).cacheKey());
    // Kind 20 shows its own name in the list.
    EXPECT_EQ(Cell(3, 2).toStdString(), OperationName(20));
}

TEST_F(JournalFormTest, RunFilterAndDayFilterResetEachOther) {
    Open();
    form->SelectRace(hole->Race(1));  // run 2: operations 2 and 3
    auto* days = Child<QComboBox>("cbDate");
    auto* races = Child<QComboBox>("cbRace");
    EXPECT_EQ(races->currentIndex(), 2);
    EXPECT_TRUE(form->Filtered());
    EXPECT_EQ(form->Count(), 2);
    EXPECT_EQ(form->StartIndex(), 2);
    EXPECT_EQ(Cell(0, 0).toStdString(), "06.01.2021 04:00");
    EXPECT_FALSE(Action("ActionAdd")->isEnabled());
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 06.01.2021 04:30 - 06.01.2021 06:00");

    days->setCurrentIndex(1);  // 5 Jan: operation 0
    EXPECT_EQ(races->currentIndex(), 0);
    EXPECT_EQ(form->Count(), 1);
    EXPECT_EQ(Status(0).toStdString(), "Всего: 1");

    races->setCurrentIndex(1);  // run 1
    EXPECT_EQ(days->currentIndex(), 0);
    EXPECT_EQ(form->Count(), 1);

    races->setCurrentIndex(0);  // "Все рейсы"
    EXPECT_FALSE(form->Filtered());
    EXPECT_EQ(form->Count(), 5);
    EXPECT_TRUE(Action("ActionAdd")->isEnabled());
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 05.01.2021 22:00 - 06.01.2021 09:00");
}

// A run without records has no span: the filter by it says so instead of
// showing the day count's zero as 30.12.1899.
TEST_F(JournalFormTest, RunWithoutRecordsShowsNoInterval) {
    dir.Write("d/h/3.realtim", NewRunFile({}, {{"вес_на_крюке"}}, {}));
    Open();
    ASSERT_EQ(hole->ItemCount(), 3);
    form->SelectRace(hole->Race(2));
    EXPECT_EQ(form->Count(), 0);
    EXPECT_EQ(Status(2).toStdString(), "Интервал: нет записей");
    Child<QComboBox>("cbRace")->setCurrentIndex(0);
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 05.01.2021 22:00 - 06.01.2021 09:00");
}

TEST_F(JournalFormTest, EditsReachTheJournalWhenAnotherRowIsSelected) {
    Open();
    ClickRow(1);
    Child<QComboBox>("OpCombo")->setCurrentIndex(4);
    Child<QPlainTextEdit>("Memo1")->setPlainText("две\nстроки");
    Child<QTimeEdit>("dtpStopTime")->setTime(QTime(3, 30));
    EXPECT_FALSE(form->Modified());  // nothing stored yet
    ClickRow(2);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->windowTitle().toStdString(), "Журнал операций - Скважина 7 [изменён]");
    EXPECT_TRUE(Action("ActionSave")->isEnabled());
    EXPECT_EQ(Journal()[1], (Op{Jan(6, 2), Jan(6, 3, 30), 4, "две\r\nстроки"}));
    EXPECT_EQ(Cell(1, 2).toStdString(), "Промывка");
    EXPECT_EQ(Cell(1, 3).toStdString(), "две строки");
}

TEST_F(JournalFormTest, SelectingRowsWithoutEditsChangesNothing) {
    // Times with milliseconds the pickers round, and kind 20 that the kind
    // choice does not offer: both kept as they are.
    std::vector<Op> journal = kJournal;
    journal[3].start += 0.4 / 86400000.0;
    Open(&journal);
    ClickRow(3);
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentIndex(), -1);
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentText(), "");
    ClickRow(4);
    ClickRow(0);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(Journal(), journal);
}

TEST_F(JournalFormTest, AddInsertsBeforeTheLoadedOperation) {
    Open();
    ClickRow(2);
    Child<QPlainTextEdit>("Memo1")->setPlainText("правка");
    form->ActionAddExecute();
    EXPECT_EQ(form->Count(), 6);
    EXPECT_EQ(Journal()[2], (Op{Jan(6, 4), Jan(6, 4), 0}));
    EXPECT_EQ(Journal()[3], (Op{Jan(6, 4), Jan(6, 5), 2, "правка"}));  // the editor was stored first
    EXPECT_EQ(form->SelectedIndex(), 2);
    EXPECT_EQ(form->LoadedIndex(), 2);
    // Kind 0, named in the editor as in the list.
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentText().toStdString(), "Неизвестно");
    EXPECT_EQ(Cell(2, 2).toStdString(), "Неизвестно");
    EXPECT_TRUE(form->Modified());
}

TEST_F(JournalFormTest, EmptyJournalAddsAtTheCurrentTime) {
    const std::vector<Op> empty;
    Open(&empty);
    EXPECT_EQ(form->Count(), 0);
    EXPECT_EQ(Status(0).toStdString(), "Всего: 0");
    EXPECT_EQ(Status(2).toStdString(), "");  // no dates without operations
    EXPECT_FALSE(Child<QWidget>("RightPanel")->isEnabled());
    EXPECT_EQ(form->SelectedIndex(), -1);
    form->ActionDeleteExecute();  // nothing to delete
    EXPECT_FALSE(form->Modified());

    TDateTime before = EncodeDateTime(QDate::currentDate().year(), QDate::currentDate().month(),
                                      QDate::currentDate().day()) +
                       QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    form->ActionAddExecute();
    ASSERT_EQ(form->Count(), 1);
    EXPECT_NEAR(Journal()[0].start, before, 5.0 / 86400);
    EXPECT_EQ(Journal()[0].start, Journal()[0].stop);
    EXPECT_EQ(form->LoadedIndex(), 0);
    EXPECT_TRUE(Child<QWidget>("RightPanel")->isEnabled());
    EXPECT_EQ(Status(0).toStdString(), "Всего: 1");
}

TEST_F(JournalFormTest, DeleteMergesItsNeighboursAndSelectsTheMergedRow) {
    Open();
    ClickRow(1);  // tripping between two drilling operations
    form->ActionDeleteExecute();
    EXPECT_EQ(Journal(), (std::vector<Op>{{Jan(5, 22), Jan(6, 5), 2}, kJournal[3], kJournal[4]}));
    EXPECT_EQ(form->SelectedIndex(), 0);
    EXPECT_EQ(form->LoadedIndex(), 0);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(Action("ActionUndo")->isEnabled());

    ClickRow(2);  // the last row
    form->ActionDeleteExecute();
    EXPECT_EQ(form->Count(), 2);
    EXPECT_EQ(form->SelectedIndex(), 1);
    EXPECT_EQ(form->LoadedIndex(), 1);

    form->ActionDeleteExecute();
    form->ActionDeleteExecute();
    EXPECT_EQ(form->Count(), 0);
    EXPECT_EQ(form->LoadedIndex(), -1);
    EXPECT_FALSE(Child<QWidget>("RightPanel")->isEnabled());
}

TEST_F(JournalFormTest, SaveWritesTheJournalFile) {
    Open();
    ClickRow(4);
    form->ActionDeleteExecute();
    ASSERT_TRUE(form->ActionSaveExecute());
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->windowTitle().toStdString(), "Журнал операций - Скважина 7");
    EXPECT_FALSE(Action("ActionSave")->isEnabled());
    std::vector<Op> expected(kJournal.begin(), kJournal.end() - 1);
    EXPECT_EQ(FileContent(JournalFile()), expected);
    // The runs cut their slices again.
    EXPECT_EQ(hole->Race(1)->GetOperations()->Count(), 2);
}

TEST_F(JournalFormTest, CloseAsksAndFollowsTheAnswer) {
    Open();
    form->ActionCloseExecute();  // nothing changed: no question
    EXPECT_FALSE(form->isVisible());

    Open();
    ClickRow(0);
    Child<QPlainTextEdit>("Memo1")->setPlainText("несохранённое");
    QString question;
    qtest::AnswerNextBox(QMessageBox::Cancel, &question);
    form->ActionCloseExecute();
    EXPECT_EQ(question.toStdString(), "Журнал операций изменён. Сохранить изменения?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(Journal()[0].note, "несохранённое");
    // The editor goes on with the row: a further edit is not lost.
    Child<QPlainTextEdit>("Memo1")->setPlainText("ещё правка");
    ClickRow(1);
    EXPECT_EQ(Journal()[0].note, "ещё правка");

    qtest::AnswerNextBox(QMessageBox::No);
    form->ActionCloseExecute();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Journal(), kJournal);  // read from the file again
    EXPECT_EQ(FileContent(JournalFile()), kJournal);

    Open();
    ClickRow(0);
    Child<QPlainTextEdit>("Memo1")->setPlainText("сохранить");
    qtest::AnswerNextBox(QMessageBox::Yes);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(FileContent(JournalFile())[0].note, "сохранить");
}

// ---------------------------------------------------------------- bad input

TEST_F(JournalFormTest, GarbageJournalOpensEmpty) {
    dir.Write("d/h/opers.bin", "this is not a journal at all");
    Open(nullptr);
    EXPECT_EQ(form->Count(), 0);
    EXPECT_FALSE(form->Modified());
}

TEST_F(JournalFormTest, UnreadableRunsOpenWithWhatCouldBeRead) {
    dir.Write("d/h/1.realtim", std::string(300, '\xff'));
    dir.Write("d/h/2.realtim", "");
    Open();
    EXPECT_EQ(form->Count(), 5);
    form->SelectRace(hole->Race(0));  // a run without records: an empty span
    EXPECT_EQ(form->Count(), 0);
}

TEST_F(JournalFormTest, FailedSaveKeepsEditsAndTheWindow) {
    Open();
    ClickRow(4);
    form->ActionDeleteExecute();
    std::string before = ReadFileBytes(JournalFile());
    QString error;
    {
        TFileSizeLimit limit(10);  // the file cannot grow past its pilot record
        qtest::AnswerNextBox(QMessageBox::Ok, &error);
        EXPECT_FALSE(form->ActionSaveExecute());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(form->Modified());

        // Closing with "Yes" when the save fails keeps the window and the edits.
        QStringList texts;
        qtest::AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &texts);
        form->ActionCloseExecute();
        EXPECT_EQ(texts.size(), 2);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->Count(), 4);
    EXPECT_EQ(ReadFileBytes(JournalFile()), before);  // nothing half-written
    EXPECT_EQ(FileContent(JournalFile()), kJournal);

    ASSERT_TRUE(form->ActionSaveExecute());  // room again
    EXPECT_EQ(FileContent(JournalFile()).size(), 4u);
}

TEST_F(JournalFormTest, JournalThatCannotBeReadIsRebuiltAndSaysSoInTheStatusBar) {
    // A FIFO in place of the journal: the window opens on the journal rebuilt
    // from the runs, says why in its status bar (no box to answer), and leaves
    // the FIFO as it is.
    ASSERT_EQ(mkfifo(JournalFile().c_str(), 0644), 0);
    Open(nullptr);
    QString line = form->StatusMessage();
    EXPECT_TRUE(line.contains("opers.bin")) << line.toStdString();
    EXPECT_TRUE(line.contains("не сохранён")) << line.toStdString();
    EXPECT_EQ(form->Count(), 2);
    EXPECT_FALSE(form->Modified());
    struct stat st {};
    ASSERT_EQ(lstat(JournalFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// While it lives, the hole directory cannot be written, also by root: the
// mode bits are taken away and a root process acts as "nobody" meanwhile.
class TReadOnlyDir {
public:
    explicit TReadOnlyDir(const std::string& dir) : FDir(dir) {
        // "nobody" has to reach the files to read them: the directories up to
        // the temporary directory are opened to all.
        const std::filesystem::path top = std::filesystem::temp_directory_path();
        for (std::filesystem::path d = dir; d != top && d.has_relative_path(); d = d.parent_path())
            chmod(d.c_str(), 0755);
        chmod(dir.c_str(), 0555);
        FWasRoot = geteuid() == 0;
        if (FWasRoot && setegid(65534) == 0 && seteuid(65534) != 0) setegid(0);
    }
    ~TReadOnlyDir() {
        if (FWasRoot) {
            if (seteuid(0) != 0) std::abort();
            setegid(0);
        }
        chmod(FDir.c_str(), 0755);
    }
    // Whether a file can be created in the directory after all.
    bool Writable() const {
        std::string probe = PathJoin(FDir, "probe");
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        close(fd);
        unlink(probe.c_str());
        return true;
    }

private:
    std::string FDir;
    bool FWasRoot = false;
};

TEST_F(JournalFormTest, ReadOnlyHoleShowsTheRebuiltJournalWithItsListsAndKeepsEditsItCannotSave) {
    // No journal file, and a hole directory that cannot be written: the
    // journal rebuilt from the runs is shown with both lists filled, one line
    // in the status bar says it was not saved, and a later save says why and
    // keeps the edits.
    {
        TReadOnlyDir readOnly(dir.Path("d/h"));
        ASSERT_FALSE(readOnly.Writable()) << "the hole directory could not be made read-only";
        Open(nullptr);
        EXPECT_EQ(form->Count(), 2);  // one operation from the records of each run
        EXPECT_FALSE(form->Modified());
        EXPECT_TRUE(form->StatusMessage().contains("не сохранён")) << form->StatusMessage().toStdString();
        EXPECT_EQ(Child<QComboBox>("cbDate")->count(), 3);  // "Все дни", 5 and 6 Jan
        EXPECT_EQ(Child<QComboBox>("cbRace")->count(), 3);

        ClickRow(1);
        form->ActionDeleteExecute();
        QString error;
        qtest::AnswerNextBox(QMessageBox::Ok, &error);
        EXPECT_FALSE(form->ActionSaveExecute());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(form->Count(), 1);
    }
    EXPECT_FALSE(FileExists(JournalFile()));
    ASSERT_TRUE(form->ActionSaveExecute());  // writable again
    EXPECT_EQ(FileContent(JournalFile()).size(), 1u);
    EXPECT_EQ(form->StatusMessage(), "");
}

// ---------------------------------------------------------------- the editor's checks

TEST_F(JournalFormTest, StopBeforeStartIsRefusedAndTheEditorKeepsItsValues) {
    Open();
    ClickRow(1);  // 6 Jan 02:00 - 04:00
    Child<QTimeEdit>("dtpStopTime")->setTime(QTime(1, 0));
    QString text;
    qtest::AnswerNextBox(QMessageBox::Ok, &text);
    Click(2);
    EXPECT_EQ(text.toStdString(),
              "Операция не сохранена: её окончание (06.01.2021 01:00) раньше начала (06.01.2021 02:00).");
    EXPECT_EQ(form->SelectedIndex(), 1);
    EXPECT_EQ(form->LoadedIndex(), 1);
    EXPECT_EQ(form->StopDateTime(), Jan(6, 1));
    EXPECT_EQ(Child<QTimeEdit>("dtpStopTime")->time(), QTime(1, 0));
    EXPECT_EQ(Journal(), kJournal);
    EXPECT_FALSE(form->Modified());

    // Corrected (03:00 leaves a gap, nothing to ask), it goes in with the
    // next selection.
    Child<QTimeEdit>("dtpStopTime")->setTime(QTime(3, 0));
    ClickRow(2);
    EXPECT_EQ(Journal()[1].stop, Jan(6, 3));
    EXPECT_EQ(form->SelectedIndex(), 2);
}

TEST_F(JournalFormTest, ANoteTheCodePageLacksIsRefusedBeforeAnythingIsWritten) {
    Open();
    ClickRow(3);
    Child<QPlainTextEdit>("Memo1")->setPlainText("закачано 12 м³");
    QString text;
    qtest::AnswerNextBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(form->ActionSaveExecute());
    EXPECT_TRUE(text.contains("«³»")) << text.toStdString();
    EXPECT_EQ(FileContent(JournalFile()), kJournal);
    EXPECT_EQ(Journal(), kJournal);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText().toStdString(), "закачано 12 м³");
    EXPECT_EQ(form->LoadedIndex(), 3);
}

TEST_F(JournalFormTest, OverlapAsksAndFollowsTheAnswer) {
    struct Case {
        const char* name;
        int row;
        QTime stop;
        QMessageBox::StandardButton answer;
        const char* question;
        std::vector<Op> journal;
        int selected;  // after the click on row 4
    };
    const Case cases[] = {
        {"Нет: nothing stored, the editor keeps its values on its row", 1, QTime(4, 30), QMessageBox::No,
         "Операция перекрывает соседнюю (04:00–05:00). Обрезать соседнюю?", kJournal, 1},
        {"Да: the next begins at the new stop",
         1,
         QTime(4, 30),
         QMessageBox::Yes,
         "Операция перекрывает соседнюю (04:00–05:00). Обрезать соседнюю?",
         {kJournal[0],
          {Jan(6, 2), Jan(6, 4, 30), 1},
          {Jan(6, 4, 30), Jan(6, 5), 2},
          kJournal[3],
          kJournal[4]},
         4},
        {"Да on a neighbour covered completely: removed, its note appended",
         2,
         QTime(7, 0),
         QMessageBox::Yes,
         "Операция перекрывает соседнюю (05:00–07:00). Обрезать соседнюю?",
         {kJournal[0], kJournal[1], {Jan(6, 4), Jan(6, 7), 2, "цементаж"}, kJournal[4]},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ClickRow(c.row);
        Child<QTimeEdit>("dtpStopTime")->setTime(c.stop);
        QString question;
        qtest::AnswerNextBox(c.answer, &question);
        Click(4);
        EXPECT_EQ(question.toStdString(), c.question);
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_EQ(form->SelectedIndex(), c.selected);
        EXPECT_EQ(form->Modified(), c.answer == QMessageBox::Yes);
        if (c.answer == QMessageBox::No) {
            EXPECT_EQ(form->StopDateTime(), Jan(6, 4, 30));
        }
        form.reset();
    }
}

TEST_F(JournalFormTest, OverlapsInALoadedJournalAreMarked) {
    std::vector<Op> journal = kJournal;
    journal[1].stop = Jan(6, 4, 30);  // into the drilling of row 2
    Open(&journal);
    QAbstractItemModel* m = List()->model();
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        bool marked = row == 1 || row == 2;
        QModelIndex note = m->index(row, TOpsListModel::ColNote);
        EXPECT_EQ(note.data(Qt::BackgroundRole).value<QColor>() == QColor(255, 222, 173), marked);
        EXPECT_EQ(note.data(Qt::DecorationRole).value<QIcon>().cacheKey() ==
                      TOpsListModel::OverlapIcon().cacheKey(),
                  marked);
        EXPECT_EQ(m->index(row, 0).data(Qt::ToolTipRole).toString().toStdString(),
                  marked ? "Операция перекрывает соседнюю" : "");
    }
    // Cut back by a delete of the drilling row, the mark goes.
    ClickRow(2);
    form->ActionDeleteExecute();
    EXPECT_FALSE(m->index(1, 0).data(Qt::ToolTipRole).isValid());
}

// ---------------------------------------------------------------- undo and redo

TEST_F(JournalFormTest, UndoAndRedoByKeysAndActions) {
    Open();
    // The window's shortcuts reach an active window only.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickRow(1);
    form->ActionDeleteExecute();
    const std::vector<Op> deleted = Journal();
    ClickRow(1);
    Child<QPlainTextEdit>("Memo1")->setPlainText("правка");
    ClickRow(0);  // stored
    const std::vector<Op> edited = Journal();
    ASSERT_EQ(edited[1].note, "правка");

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Journal(), deleted);
    EXPECT_EQ(form->SelectedIndex(), 1);  // the row the undone edit was on
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText().toStdString(), "цементаж");
    EXPECT_TRUE(form->Modified());
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Journal(), kJournal);
    // Back where it was opened: nothing to save.
    EXPECT_FALSE(form->Modified());
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
    EXPECT_TRUE(Action("ActionRedo")->isEnabled());

    QTest::keyClick(List(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Journal(), deleted);
    EXPECT_TRUE(form->Modified());
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Journal(), edited);
    EXPECT_FALSE(Action("ActionRedo")->isEnabled());

    // Edits still in the editor are stored first, and undone first.
    Child<QPlainTextEdit>("Memo1")->setPlainText("ещё");
    Action("ActionUndo")->trigger();
    EXPECT_EQ(Journal(), edited);
    EXPECT_TRUE(Action("ActionRedo")->isEnabled());

    // A save forgets the history.
    ASSERT_TRUE(form->ActionSaveExecute());
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
    EXPECT_FALSE(Action("ActionRedo")->isEnabled());
    EXPECT_EQ(FileContent(JournalFile()), edited);

    // So does "Нет" at closing.
    ClickRow(0);
    form->ActionDeleteExecute();
    qtest::AnswerNextBox(QMessageBox::No);
    form->ActionCloseExecute();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->History().CanUndo());
    EXPECT_EQ(Journal(), edited);
}

TEST_F(JournalFormTest, AddStoreAndDeleteOnTheSampleHoleLoseNothing) {
    // Hole 2901 of the sample data: 18 operations, three "ПЗР" in a row (8 to
    // 10), the middle one with the note "Смена долота".
    std::filesystem::copy(
        SourcePath("sample/data/kedrovoe/well2901"), dir.Path("d/h"),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* run : {"1.realtim", "2.realtim"})
        std::filesystem::remove(dir.Path(std::string("d/h/") + run));
    Open(nullptr);
    const std::vector<Op> file = Journal();
    ASSERT_EQ(file.size(), 18u);
    ASSERT_EQ(file[9].note, "Смена долота");

    // A flush with a note added before row 12 and stretched over its
    // neighbours: both are trimmed once agreed.
    ClickRow(12);
    form->ActionAddExecute();
    const TDateTime start = file[11].stop - 10 * a60STime, stop = file[12].start + 2 * a60STime;
    form->SetStartDateTime(start);
    form->SetStopDateTime(stop);
    Child<QComboBox>("OpCombo")->setCurrentIndex(4);
    Child<QPlainTextEdit>("Memo1")->setPlainText("доливка");
    qtest::AnswerNextBox(QMessageBox::Yes);
    ClickRow(10);  // the last "ПЗР"
    ASSERT_EQ(Journal().size(), 19u);
    EXPECT_EQ(Journal()[12], (Op{start, stop, 4, "доливка"}));

    form->ActionDeleteExecute();
    std::vector<Op> expected = Journal();
    ASSERT_EQ(expected.size(), 18u);
    std::vector<Op> before = file;
    before[11].stop = start;
    before[12].start = stop;
    before.insert(before.begin() + 12, Op{start, stop, 4, "доливка"});
    before[9].stop = before[10].stop;  // "Смена долота" closes the gap
    before.erase(before.begin() + 10);
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(Journal()[9].note, "Смена долота");

    ASSERT_TRUE(form->ActionSaveExecute());
    EXPECT_EQ(FileContent(JournalFile()), before);
    EXPECT_EQ(form->Count(), 18);
}

// ---------------------------------------------------------------- the editor first

TEST_F(JournalFormTest, SaveAndReportStoreTheEditorFirst) {
    Open();
    ClickRow(2);
    Child<QPlainTextEdit>("Memo1")->setPlainText("на экране");
    ASSERT_TRUE(form->ActionSaveExecute());
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->windowTitle().toStdString(), "Журнал операций - Скважина 7");
    EXPECT_EQ(FileContent(JournalFile())[2].note, "на экране");
    EXPECT_EQ(form->LoadedIndex(), 2);  // still in the editor

    // The report reads the journal in memory: the note on screen is in it
    // before the report starts (which fails here, no template).
    TConsoleHost noTemplates{{dir.Path("reports"), dir.Dir("no-templates"), "ru", 1}, hostOut};
    plugin.Init(&noTemplates);
    Child<QPlainTextEdit>("Memo1")->setPlainText("для отчёта");
    QString error;
    qtest::AnswerNextBox(QMessageBox::Ok, &error);
    Action("ActionReport")->trigger();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Journal()[2].note, "для отчёта");
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->StatusMessage(), "");

    // A refused editor stops the verb: one box, and no report started.
    Child<QPlainTextEdit>("Memo1")->setPlainText("5 м³");
    hostOut.str("");
    QStringList texts;
    qtest::AnswerBoxes({QMessageBox::Ok, QMessageBox::Ok}, &texts);
    Action("ActionReport")->trigger();
    EXPECT_EQ(texts.size(), 1);
    EXPECT_TRUE(!texts.isEmpty() && texts[0].contains("³"));
    EXPECT_EQ(hostOut.str(), "");
    plugin.Init(&host);
}

// ---------------------------------------------------------------- the saved report

TEST_F(JournalFormTest, SavedReportIsNamedInTheStatusBarWithOpenAndOpenFolder) {
    TOpenerLog opener(dir.Path("bin"));
    Open();
    auto* open = Child<QToolButton>("OpenReport");
    auto* folder = Child<QToolButton>("OpenReportFolder");
    EXPECT_FALSE(open->isVisible());
    const std::string report = dir.Path("reports/Тест - Скважина 7 - Журнал операций.xls");
    form->ShowReportSaved(report);
    EXPECT_EQ(form->StatusMessage().toStdString(), "Отчёт сохранён: " + report);
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(folder->isVisible());
    EXPECT_EQ(open->text().toStdString(), "Открыть");
    EXPECT_EQ(folder->text().toStdString(), "Открыть папку");
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(folder, Qt::LeftButton);
    EXPECT_EQ(ReadFileBytes(opener.Log), report + "\n" + dir.Path("reports") + "\n");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // nothing to answer
}

// ---------------------------------------------------------------- the keyboard

TEST_F(JournalFormTest, TabWalksFiltersListAndEditorPartByPartBothWays) {
    Open();
    Activate();
    // Every place Tab stops at, from the day filter to the note.
    // clang-format off
    const std::vector<std::string> stops{
        "cbDate", "cbRace", "List", "OpCombo",
        "dtpStartDate/dd", "dtpStartDate/MM", "dtpStartDate/yyyy", "dtpStartTime/HH", "dtpStartTime/mm",
        "dtpStopDate/dd", "dtpStopDate/MM", "dtpStopDate/yyyy", "dtpStopTime/HH", "dtpStopTime/mm",
        "Memo1"};
    // clang-format on
    // Where the focus is, and then after each press.
    auto walk = [](Qt::Key key, Qt::KeyboardModifiers mods, size_t presses) {
        std::vector<std::string> walked{Where()};
        while (walked.size() <= presses) {
            Key(key, mods);
            walked.push_back(Where());
        }
        return walked;
    };
    Child<QComboBox>("cbDate")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> forward = stops;
    forward.push_back("cbDate");  // and round again
    EXPECT_EQ(walk(Qt::Key_Tab, {}, stops.size()), forward);

    // Shift+Tab the same way back from the note.
    Child<QPlainTextEdit>("Memo1")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(Qt::Key_Backtab, Qt::ShiftModifier, stops.size() - 1),
              std::vector<std::string>(stops.rbegin(), stops.rend()));
    EXPECT_EQ(Journal(), kJournal);  // walking changes nothing
    EXPECT_FALSE(form->Modified());
}

TEST_F(JournalFormTest, EditedFromOpeningToSaveWithKeysOnly) {
    Open();
    Activate();
    ASSERT_EQ(Where(), "cbDate");  // the window opens on the first filter
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Where(), "List");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    ASSERT_EQ(form->LoadedIndex(), 2);  // 6 Jan 04:00 - 05:00, drilling
    Key(Qt::Key_Tab);
    Key(Qt::Key_Down);  // kind 3 after 2
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentText().toStdString(), "Проработка");
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Tab);  // day, month, year of the start date, on to its time
    ASSERT_EQ(Where(), "dtpStartTime/HH");
    Type("04");  // the picker moves on to the minutes by itself...
    Key(Qt::Key_Tab);  // ... and Tab stays there
    Type("15");
    Key(Qt::Key_Tab);
    ASSERT_EQ(Where(), "dtpStopDate/dd");
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(Where(), "dtpStopTime/HH");
    Type("0445");  // without Tab between the parts
    Key(Qt::Key_Tab);
    ASSERT_EQ(Where(), "Memo1");
    Type("по ключам");
    EXPECT_TRUE(Action("ActionSave")->isEnabled());  // the editor's changes can be saved
    Key(Qt::Key_S, Qt::ControlModifier);

    std::vector<Op> expected = kJournal;
    expected[2] = {Jan(6, 4, 15), Jan(6, 4, 45), 3, "по ключам"};
    EXPECT_EQ(FileContent(JournalFile()), expected);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->LoadedIndex(), 2);
    EXPECT_EQ(Where(), "Memo1");
}

TEST_F(JournalFormTest, MnemonicsOfTheCaptionsFocusTheirFields) {
    Open();
    Activate();
    struct Case {
        const char* label;
        const char* text;
        char16_t letter;
        const char* field;
    };
    const Case cases[] = {
        {"DatePanelLabel", "&Дата", u'Д', "cbDate"},      {"RacePanelLabel", "&Рейс", u'Р', "cbRace"},
        {"OpLabel", "&Операция", u'О', "OpCombo"},        {"StartLabel", "&Начало", u'Н', "dtpStartDate"},
        {"StopLabel", "Оконч&ание", u'А', "dtpStopDate"},
    };
    List()->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* label = Child<QLabel>(c.label);
        EXPECT_EQ(label->text().toStdString(), c.text);
        EXPECT_EQ(label->buddy(), Child<QWidget>(c.field));
        QTest::sendKeyEvent(QTest::Click, Focused(), Qt::Key(c.letter), QString(QChar(c.letter)).toLower(),
                            Qt::AltModifier);
        EXPECT_EQ(Focused(), Child<QWidget>(c.field));
    }
}

TEST_F(JournalFormTest, EscClosesAnOpenPopUpOnlyAndThenTheWindow) {
    Open();
    Activate();
    // Each pop-up opened from the keyboard: F4 on a list or a date picker,
    // the menu of the list.
    const std::vector<std::pair<const char*, std::function<void()>>> popups{
        {"cbDate", [&] { Key(Qt::Key_F4); }},
        {"cbRace", [&] { Key(Qt::Key_F4); }},
        {"OpCombo", [&] { Key(Qt::Key_F4); }},
        {"dtpStartDate", [&] { Key(Qt::Key_F4); }},
        {"dtpStopDate", [&] { Key(Qt::Key_Down, Qt::AltModifier); }},
        {"List", [&] { ListMenu(QContextMenuEvent::Keyboard); }},
    };
    for (const auto& [name, open] : popups) {
        SCOPED_TRACE(name);
        Child<QWidget>(name)->setFocus();
        open();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        Key(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(Journal(), kJournal);
    // A day chosen in the calendar from the keyboard: the last operation
    // ends a day later.
    ClickRow(4);
    Child<QWidget>("dtpStopDate")->setFocus();
    Key(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(form->StopDateTime(), kJournal[4].stop + 1);
    EXPECT_TRUE(form->isVisible());

    Child<QWidget>("List")->setFocus();
    qtest::AnswerNextBox(QMessageBox::No);  // the changed stop is not kept
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(JournalFormTest, TimePickersShowMinutesAndTakeDigitsWhereClicked) {
    // The start of row 2 has seconds, which the pickers do not show.
    std::vector<Op> journal = kJournal;
    journal[2].start += 29 * a60STime / 60;
    Open(&journal);
    Activate();
    ClickRow(2);
    auto* start = Child<QTimeEdit>("dtpStartTime");
    auto* stop = Child<QTimeEdit>("dtpStopTime");
    EXPECT_EQ(start->displayFormat().toStdString(), "HH:mm");
    EXPECT_EQ(start->text().toStdString(), "04:00");

    // A single click into a part, then digits: the part under the cursor
    // takes them.
    auto clickAt = [](QTimeEdit* picker, int position) {
        auto* line = picker->findChild<QLineEdit*>();
        int x = 0;
        while (x < line->width() && line->cursorPositionAt(QPoint(x, line->height() / 2)) < position) ++x;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        QApplication::processEvents();
    };
    struct Case {
        const char* name;
        int position;  // of the cursor in "hh:mm"
        const char* digits;
        const char* stop;  // shown afterwards
    };
    const Case cases[] = {
        {"into the hours", 1, "03", "03:00"},
        {"into the minutes", 4, "45", "03:45"},
        {"one digit into the hours", 0, "7", "07:45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickAt(stop, c.position);
        Type(c.digits);
        EXPECT_EQ(stop->text().toStdString(), c.stop);
    }
    // Back to 05:00, the operation's own stop: only the note is changed, and
    // the start keeps its seconds.
    clickAt(stop, 1);
    Type("0500");
    Child<QPlainTextEdit>("Memo1")->setPlainText("только примечание");
    ClickRow(3);
    EXPECT_EQ(Journal()[2], (Op{journal[2].start, Jan(6, 5), 2, "только примечание"}));

    // A stop typed as the start shows is the start itself, its seconds too:
    // never a stop before its start by seconds nobody sees.
    ClickRow(2);
    clickAt(stop, 1);
    Type("0400");
    ClickRow(3);
    EXPECT_EQ(Journal()[2].stop, journal[2].start);
    ClickRow(2);
    clickAt(stop, 1);
    Type("0500");
    ClickRow(3);
    EXPECT_EQ(Journal()[2].stop, Jan(6, 5));

    // A start typed is the start shown: its seconds go.
    ClickRow(2);
    clickAt(start, 4);
    Type("10");
    ClickRow(3);
    EXPECT_EQ(Journal()[2].start, Jan(6, 4, 10));
}

TEST_F(JournalFormTest, FilterPanelsTakeTheThemesInactiveCaptionColour) {
    const QPalette saved = QApplication::palette();
    QPalette theme = saved;
    theme.setColor(QPalette::Highlight, QColor(0, 255, 0));
    theme.setColor(QPalette::Window, QColor(255, 255, 255));
    QApplication::setPalette(theme);
    Open();
    for (const char* panel : {"DatePanel", "RacePanel"}) {
        SCOPED_TRACE(panel);
        // Two fifths of the highlight over three fifths of the window colour.
        EXPECT_EQ(Child<QWidget>(panel)->palette().color(QPalette::Window), QColor(153, 255, 153));
    }
    form.reset();
    QApplication::setPalette(saved);
}

TEST_F(JournalFormTest, InsertDeleteAndF5KeysAndThePopupMenu) {
    // On row 3 (kind 20 between drilling and idle: a delete merges nothing),
    // with "ab" typed into its note and the cursor before the "a".
    auto popupMenu = [&](const char* action) {
        ListMenu(QContextMenuEvent::Mouse);
        auto* popup = Child<QMenu>("PopupMenu1");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(Action(action)).center());
    };
    struct Case {
        const char* name;
        const char* focus;
        std::function<void()> press;
        int count;  // rows afterwards
        const char* note;  // of row 3 afterwards
    };
    const Case cases[] = {
        {"Insert adds before the row, the note stored first", "List", [&] { Key(Qt::Key_Insert); }, 6, ""},
        {"Delete deletes the row", "List", [&] { Key(Qt::Key_Delete); }, 4, ""},
        {"Delete in the note deletes a character", "Memo1", [&] { Key(Qt::Key_Delete); }, 5, "b"},
        {"menu Добавить", "List", [&] { popupMenu("ActionAdd"); }, 6, ""},
        {"menu Удалить", "List", [&] { popupMenu("ActionDelete"); }, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Activate();
        ClickRow(3);
        auto* memo = Child<QPlainTextEdit>("Memo1");
        memo->setPlainText("ab");
        memo->moveCursor(QTextCursor::Start);
        Child<QWidget>(c.focus)->setFocus();
        c.press();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(form->Count(), c.count);
        EXPECT_EQ(form->SelectedIndex(), 3);
        EXPECT_EQ(memo->toPlainText().toStdString(), c.note);
        if (c.count == 6) {
            EXPECT_EQ(Journal()[4].note, "ab");
        }
        if (c.count == 4) {  // the drilling before closes the gap
            EXPECT_EQ(Journal(),
                      (std::vector<Op>{kJournal[0], kJournal[1], {Jan(6, 4), Jan(6, 7), 2}, kJournal[4]}));
        }
    }

    // F5 starts the report, the editor stored first (the report fails here
    // for want of a template, and says so in a box).
    TConsoleHost noTemplates{{dir.Path("reports"), dir.Dir("no-templates"), "ru", 1}, hostOut};
    plugin.Init(&noTemplates);
    Open();
    Activate();
    ClickRow(3);
    Child<QPlainTextEdit>("Memo1")->setPlainText("F5");
    List()->setFocus();
    QString error;
    qtest::AnswerNextBox(QMessageBox::Ok, &error);
    Key(Qt::Key_F5);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Journal()[3].note, "F5");
    plugin.Init(&host);
}

}  // namespace
