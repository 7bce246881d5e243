// The journal window's report with the real office: F5 takes over what is
// still in the editor, and the saved report is named in the status bar with
// buttons that open it and its folder.
#include "ConsoleHost.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "OpsJournalF.h"
#include "OpsPlugin.h"
#include "QtTestApp.h"
#include "SheetTestEnv.h"
#include "StationFixtures.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <sstream>

using namespace fixtures;

namespace {

class JournalWindowReportTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        qtest::EnsureApp();
        dir.WriteText("d/h/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Тест\r\n");
        dir.Write("d/h/1.realtim", NewRunFile({}, {{"вес_на_крюке"}}, RecordsBetween(Jan(6, 1), Jan(6, 5))));
        WriteJournal(dir.Path("d/h/opers.bin"),
                     {{Jan(6, 2), Jan(6, 4), 1}, {Jan(6, 4), Jan(6, 5), 2, "забой"}});
        reports = Path("reports");
        std::filesystem::create_directories(reports);
        host = std::make_unique<TConsoleHost>(TConsoleHostSettings{reports, "", "ru", 1}, out);
        plugin.Init(host.get());
        root = std::make_unique<TRoot>(dir.Dir("d"));
    }
    void TearDown() override {
        qtest::DropPendingAnswers();
        plugin.KillExcel();
        SheetTest::TearDown();
    }

    TempDir dir;
    std::string reports;
    std::ostringstream out;
    std::unique_ptr<TConsoleHost> host;
    TOpsPlugin plugin;
    std::unique_ptr<TRoot> root;
};

TEST_F(JournalWindowReportTest, F5TakesOverTheEditorAndNamesTheSavedReport) {
    TOpenerLog opener(Path("bin"));
    TOpsJournalForm form;
    form.SetPlugin(&plugin);
    form.SetHole(dynamic_cast<THole*>(root->Items(0)->Items(0)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SetSelectedIndex(1);
    form.findChild<QPlainTextEdit*>("Memo1")->setPlainText("на экране");

    form.findChild<QAction*>("ActionReport")->trigger();
    const std::string file = form.ReportFile();
    ASSERT_FALSE(file.empty()) << out.str();
    EXPECT_EQ(ExtractFileDir(file), reports);
    EXPECT_EQ(form.StatusMessage().toStdString(), "Отчёт сохранён: " + file);
    EXPECT_TRUE(form.Modified());

    // The note on screen is in the report (column K of the operation rows).
    nlohmann::json dump = ReadXls(file);
    bool found = false;
    for (const auto& row : dump["sheets"][0]["cells"])
        if (row.size() > 10 && row[10] == "на экране") found = true;
    EXPECT_TRUE(found) << dump["sheets"][0]["cells"].dump();

    // The report was handed to the desktop once; the buttons do it again,
    // and for its folder.
    EXPECT_EQ(ReadFileBytes(opener.Log), file + "\n");
    QTest::mouseClick(form.findChild<QToolButton*>("OpenReportFolder"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QToolButton*>("OpenReport"), Qt::LeftButton);
    EXPECT_EQ(ReadFileBytes(opener.Log), file + "\n" + reports + "\n" + file + "\n");
}

}  // namespace
