// The journal window's report with the real office: F5 takes over what is
// still in the editor, and the saved report is named in the status bar with
// buttons that open it and its folder; a template the fill fails on midway
// leaves no progress shown and no office document held.
#include "ConsoleHost.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "OpsJournalF.h"
#include "OpsJournalFilter.h"
#include "OpsPlugin.h"
#include "OpsReport.h"
#include "QtTestApp.h"
#include "SheetTestEnv.h"
#include "StationFixtures.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <sstream>

using namespace fixtures;

namespace {

// A console host that tells whether its progress is shown.
class TProgressHost : public TConsoleHost {
public:
    using TConsoleHost::TConsoleHost;
    void StartProgress(const std::string& Msg) override {
        TConsoleHost::StartProgress(Msg);
        Shown = true;
    }
    void DoneProgress() override {
        TConsoleHost::DoneProgress();
        Shown = false;
    }
    bool Shown = false;
};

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

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F5);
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

// The journal template without one of its named ranges, converted to ".xls"
// by the office as the real one is: "opers.xls" in `dir`.
void WriteTemplateWithout(const std::string& dir, const std::string& missing) {
    TFixtureNames names{{"Hole_Params", "$Журнал.$A$1:.$D$2"},
                        {"One_Piece", "$Журнал.$A$4:.$T$10"},
                        {"One_Cell", "$Журнал.$B$11"}};
    names.erase(missing);
    std::vector<std::vector<std::string>> rows(12, std::vector<std::string>(20));
    rows[0][0] = "Площадь:";
    rows[3][1] = "дата";
    rows[5][1] = "время";
    std::filesystem::create_directories(dir);
    WriteFods(dir + "/opers.fods", {{"Журнал", rows}}, names);
    RunCapture({QD_OFFICE_DIR "/soffice", "--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + dir + "/profile", "--convert-to", "xls:MS Excel 97",
                "--outdir", dir, dir + "/opers.fods"});
    ASSERT_TRUE(FileExists(dir + "/opers.xls"));
}

TEST_F(JournalWindowReportTest, FillFailingMidwayClosesTheProgressAndReleasesTheOffice) {
    TProgressHost broken({reports, Path("templates"), "ru", 1}, out);
    plugin.Init(&broken);
    THole* hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
    // The report straight, by either fill, and from the window's F5, which
    // says why in a box.
    auto direct = [&](TReportFill fill) {
        return [&, fill] {
            TOpsJournalFilter filter;
            filter.SetHole(hole);
            std::string error;
            try {
                TOpsReport(plugin, filter).Execute(fill, false);
            } catch (const std::exception& e) {
                error = e.what();
            }
            return error;
        };
    };
    auto window = [&] {
        TOpsJournalForm form;
        form.SetPlugin(&plugin);
        form.SetHole(hole);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QString error;
        qtest::AnswerNextBox(QMessageBox::Ok, &error);
        QTest::keyClick(&form, Qt::Key_F5);
        EXPECT_TRUE(form.isVisible());
        form.SetModified(false);
        return error.toStdString();
    };
    struct Case {
        const char* missing;  // named range of the template
        const char* route;
        std::function<std::string()> report;  // the error it ended with
    };
    const Case cases[] = {
        {"One_Cell", "fast fill", direct(TReportFill::Fast)},
        {"One_Cell", "cursor fill", direct(TReportFill::Cursor)},
        {"One_Cell", "window", window},
        {"One_Piece", "fast fill", direct(TReportFill::Fast)},
        {"One_Piece", "window", window},
    };
    std::string written;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.missing) + ", " + c.route);
        if (written != c.missing) WriteTemplateWithout(Path("templates"), written = c.missing);
        out.str("");
        EXPECT_NE(c.report(), "") << out.str();
        EXPECT_FALSE(broken.Shown);
        EXPECT_EQ(plugin.SpreadSheet(), nullptr);
        // Neither the filled copy nor a lock of the office is left.
        EXPECT_TRUE(std::filesystem::is_empty(reports));
    }

    // The office still serves a good template.
    plugin.Init(host.get());
    TOpsJournalFilter filter;
    filter.SetHole(hole);
    EXPECT_TRUE(TOpsReport(plugin, filter).Execute(TReportFill::Fast, false).Saved) << out.str();
}

}  // namespace
