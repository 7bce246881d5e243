// The journal window on real hole directories, offscreen: filters, the editor,
// adding, deleting, saving, closing with its question, and bad input.
#include "OpsJournalF.h"

#include "ConsoleHost.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "Ops.h"
#include "OpsPlugin.h"
#include "QtTestApp.h"
#include "misc.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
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
    // A click on a row, as the user selects it.
    void ClickRow(int row) {
        QTableView* list = List();
        QModelIndex index = list->model()->index(row, 1);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        ASSERT_EQ(form->SelectedIndex(), row);
    }
    std::vector<Op> Journal() const { return Content(*hole->Operations()); }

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
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 1899-12-30, 00:00 - 1899-12-30, 00:00");
    EXPECT_EQ(Cell(0, 0).toStdString(), "2021-01-05, 22:00");
    EXPECT_EQ(Cell(0, 1).toStdString(), "2021-01-06, 02:00");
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

    auto* days = Child<QComboBox>("cbDate");
    ASSERT_EQ(days->count(), 3);
    EXPECT_EQ(days->itemText(0).toStdString(), "Все дни");
    EXPECT_EQ(days->itemText(2).toStdString(), "06-янв-2021");
    auto* races = Child<QComboBox>("cbRace");
    ASSERT_EQ(races->count(), 3);
    EXPECT_EQ(races->itemText(1).toStdString(), "Рейс 1");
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
    EXPECT_EQ(Cell(0, 0).toStdString(), "2021-01-06, 04:00");
    EXPECT_FALSE(Action("ActionAdd")->isEnabled());
    EXPECT_EQ(Status(2).toStdString(), "Интервал: 2021-01-06, 04:30 - 2021-01-06, 06:00");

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
    EXPECT_EQ(Child<QComboBox>("OpCombo")->currentText().toStdString(), "Прочее");
    EXPECT_TRUE(form->Modified());
}

TEST_F(JournalFormTest, EmptyJournalAddsAtTheCurrentTime) {
    const std::vector<Op> empty;
    Open(&empty);
    EXPECT_EQ(form->Count(), 0);
    EXPECT_EQ(Status(0).toStdString(), "Всего: 0");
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

TEST_F(JournalFormTest, DeleteMergesNeighboursAndSelectsTheNextRow) {
    Open();
    ClickRow(1);  // tripping between two drilling operations
    form->ActionDeleteExecute();
    EXPECT_EQ(Journal(), (std::vector<Op>{{Jan(5, 22), Jan(6, 5), 2}, kJournal[3], kJournal[4]}));
    EXPECT_EQ(form->SelectedIndex(), 1);
    EXPECT_EQ(form->LoadedIndex(), 1);
    EXPECT_TRUE(form->Modified());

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

TEST_F(JournalFormTest, RebuiltJournalThatCannotBeWrittenIsShown) {
    // No journal file: it is rebuilt from the runs, writing it fails, and the
    // window shows it with the error.
    QString error;
    {
        TFileSizeLimit limit(10);
        qtest::AnswerNextBox(QMessageBox::Ok, &error);
        Open(nullptr);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FileExists(JournalFile()));
    EXPECT_EQ(form->Count(), 2);  // one operation from the records of each run
    EXPECT_FALSE(form->Modified());
}

TEST_F(JournalFormTest, JournalThatCannotBeReadIsRebuiltAndSaysSo) {
    // A FIFO in place of the journal: the window opens on the journal rebuilt
    // from the runs, tells why, and leaves the FIFO as it is.
    ASSERT_EQ(mkfifo(JournalFile().c_str(), 0644), 0);
    QString error;
    qtest::AnswerNextBox(QMessageBox::Ok, &error);
    Open(nullptr);
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    EXPECT_TRUE(error.contains("not saved")) << error.toStdString();
    EXPECT_EQ(form->Count(), 2);
    EXPECT_FALSE(form->Modified());
    struct stat st {};
    ASSERT_EQ(lstat(JournalFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
