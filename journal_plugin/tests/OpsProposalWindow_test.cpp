// The journal window's proposed journal, offscreen, on a hole whose records
// show drilling, circulating and a trip while its journal says drilling
// throughout: taken on a worker, marked where the journal says otherwise,
// taken over one operation at a time as an edit that undoes, and written only
// by Save.
#include "OpsJournalF.h"

#include "ConsoleHost.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "OpsPlugin.h"
#include "OpsProposalPanel.h"
#include "QtTestApp.h"
#include "RigScript.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <sstream>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class ProposalWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }

    void SetUp() override {
        TRigScript s(1500);
        s.Drill(60, 0.05, 60).Move(1, 2, true, 30).Hold(60, true, 30);
        for (int i = 0; i < 6; ++i) s.Move(4, 25, true).Hold(2, false).Move(2, -25, false).Hold(1, false);
        first = s.TimeOf(0);
        last = s.TimeOf(s.Next() - 1);
        s.WriteHole(dir);
        WriteJournal(JournalFile(), {{first - 1.0 / 24, last, 2, "бурение"}});
        plugin.Init(&host);
        root = std::make_unique<TRoot>(dir.Path());
        hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
        ASSERT_NE(hole, nullptr);
        form = std::make_unique<TOpsJournalForm>();
        TRigStateSettings settings;
        settings.BlockWeight = 10;
        form->SetRigStateSettings(settings);
        form->SetPlugin(&plugin);
        form->SetHole(hole);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        qtest::DropPendingAnswers();
        form.reset();
    }

    std::string JournalFile() const { return dir.Path("h/opers.bin"); }
    TOpsProposalPanel* Panel() const { return form->ProposalPanel(); }
    bool Proposed() const {
        return QTest::qWaitFor([&] { return Panel()->Ready(); }, 10000);
    }

    TempDir dir;
    std::ostringstream hostOut;
    TConsoleHost host{{}, hostOut};
    TOpsPlugin plugin;
    std::unique_ptr<TRoot> root;
    THole* hole = nullptr;
    std::unique_ptr<TOpsJournalForm> form;
    TDateTime first = 0, last = 0;
};

}  // namespace

TEST_F(ProposalWindowTest, AcceptedOneAtATimeAsEditsWrittenBySaveOnly) {
    QAction* toggle = form->findChild<QAction*>("ActionProposed");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(Panel()->isVisible());
    toggle->trigger();
    EXPECT_TRUE(Panel()->isVisible());
    ASSERT_TRUE(Proposed());
    ASSERT_EQ(Panel()->Rows(), 3);
    EXPECT_EQ(Panel()->RowOperation(0)->Kind(), 2);
    EXPECT_EQ(Panel()->RowOperation(1)->Kind(), 4);
    EXPECT_EQ(Panel()->RowOperation(2)->Kind(), 1);
    EXPECT_TRUE(Panel()->RowAgrees(0));  // the journal says drilling there too
    EXPECT_FALSE(Panel()->RowAgrees(1));
    EXPECT_FALSE(Panel()->RowAgrees(2));
    EXPECT_EQ(Panel()->List()->model()->index(1, 2).data().toString(), QString("Промывка"));
    EXPECT_EQ(Panel()->Title()->text(), QString("По датчикам: 3, из них расходятся с журналом: 2"));
    const std::string before = ReadFileBytes(JournalFile());

    // The circulating, then the trip: each its own step.
    const TOperation circulating = *Panel()->RowOperation(1);
    Panel()->SetCurrentRow(1);
    Panel()->AcceptAction()->trigger();
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(Panel()->RowAgrees(1));
    ASSERT_EQ(hole->Operations()->Count(), 3);  // drilling split around it
    EXPECT_EQ(Content(*hole->Operations())[1], (Op{circulating.Start(), circulating.Stop(), 4}));
    EXPECT_EQ(form->SelectedOperation()->Kind(), 4);
    Panel()->SetCurrentRow(2);
    Panel()->AcceptAction()->trigger();
    EXPECT_TRUE(Panel()->RowAgrees(2));
    EXPECT_EQ(Panel()->Title()->text(), QString("По датчикам: 3, из них расходятся с журналом: 0"));
    EXPECT_EQ(ReadFileBytes(JournalFile()), before) << "nothing written before Save";

    form->ActionUndoExecute();
    EXPECT_FALSE(Panel()->RowAgrees(2));
    EXPECT_TRUE(Panel()->RowAgrees(1));
    form->ActionUndoExecute();
    EXPECT_FALSE(Panel()->RowAgrees(1));
    EXPECT_EQ(Content(*hole->Operations()), (std::vector<Op>{{first - 1.0 / 24, last, 2, "бурение"}}));
    EXPECT_FALSE(form->Modified());

    form->ActionRedoExecute();
    ASSERT_TRUE(form->ActionSaveExecute());
    EXPECT_EQ(FileContent(JournalFile()), Content(*hole->Operations()));
    EXPECT_EQ(FileContent(JournalFile()).size(), 3u);
}

// A window closed while the proposal is being taken waits for its worker and
// nothing arrives afterwards; hidden and shown again, it is not taken again.
TEST_F(ProposalWindowTest, TakenOnceAndClosedWhileTaken) {
    form->ShowProposal(true);
    form.reset();  // while the worker may still run
    SetUp();
    form->ShowProposal(true);
    ASSERT_TRUE(Proposed());
    form->ShowProposal(false);
    EXPECT_FALSE(Panel()->isVisible());
    form->ShowProposal(true);
    EXPECT_TRUE(Panel()->Ready()) << "taken once";
    EXPECT_EQ(Panel()->Rows(), 3);
}
