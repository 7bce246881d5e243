// The journal report against the real application: a private LibreOffice, the
// real templates, saved ".xls" files read back with xlrd, and qdtool as a user
// runs it.
#include "OpsReport.h"

#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "GeoObj.h"
#include "Ops.h"
#include "OpsJournalF.h"
#include "OpsJournalFilter.h"
#include "OpsPlugin.h"
#include "Places.h"
#include "SheetTestEnv.h"
#include "StationFixtures.h"
#include "misc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

TDateTime At(int day, int hour, int minute = 0) { return EncodeDateTime(2024, 3, day, hour, minute); }

// A run's records every 10 minutes from `from` to `to`.
std::vector<Record> Records(TDateTime from, TDateTime to) {
    std::vector<Record> r;
    for (TDateTime t = from; t <= to + 1e-9; t += 10 * a60STime)
        r.push_back({uint32_t(DateTimeToUnixTime(t)), 100, 2, {1}});
    return r;
}

// Names of the files in a directory, without the office's lock files.
std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".~lock.", 0) != 0)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The application the journal window needs, made once.
void EnsureApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qd_ops_report_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Puts an opener named xdg-open first on PATH that records that it ran.
struct FakeOpener {
    std::string dir, log;
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    explicit FakeOpener(const std::string& d) : dir(d), log(d + "/opened") {
        fs::create_directories(dir);
        // Written aside and moved into place: the log never exists without its line.
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << log << ".part' && mv '"
                                         << log << ".part' '" << log << "'\n";
        fs::permissions(dir + "/xdg-open", fs::perms::owner_all);
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", oldPath.c_str(), 1); }
    // What the opener was given, once it has run (or after a while, empty).
    std::string Opened(int waitMs) const {
        for (int i = 0; i < waitMs / 10 && !fs::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadAll(log);
    }
};

// A console host that presses Ctrl+C when the bar first moves past 0.
class TCancellingHost : public TConsoleHost {
public:
    using TConsoleHost::TConsoleHost;
    void UpdateProgress(int32_t Percents, const std::string& Msg) override {
        TConsoleHost::UpdateProgress(Percents, Msg);
        if (Percents > 0 && !FPressed) {
            FPressed = true;
            std::raise(SIGINT);
        }
    }

private:
    bool FPressed = false;
};

// Area "Тест", hole 7 with run 3 (1 Mar 16:00 to 2 Mar 04:00) and this journal:
//   1 Mar 14:00 - 18:00  kind 2  "забой 1500"   (the journal starts at 14:00)
//   1 Mar 18:00 - 22:00  kind 5                 (no total column)
//   1 Mar 22:00 - 2 Mar 02:00  kind 1           (split at midnight)
//   2 Mar 02:00 - 06:00  kind 20 "=1+1"         (no total column; a note that looks like a formula)
//   2 Mar 06:00 - 08:00  kind 9
//   (3 Mar: no operations)
//   4 Mar 10:00 - 12:30  kind 4  "007"
// and hole 8 without runs or journal.
class OpsReportTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        FormatSettings().ShortMonthNames[2] = "мар";
        dir.WriteText("Тест/h7/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Тест\r\nкуст=12\r\n");
        dir.Write("Тест/h7/3.realtim", NewRunFile({}, {{"вес_на_крюке"}}, Records(At(1, 16), At(2, 4))));
        dir.WriteText("Тест/h8/inpgti.ini", "[скважина]\r\nномер=8\r\nплощадь=Тест\r\n");
        TOperations ops;
        ops.AddOperation(At(1, 14), At(1, 18), 2)->SetText("забой 1500");
        ops.AddOperation(At(1, 18), At(1, 22), 5);
        ops.AddOperation(At(1, 22), At(2, 2), 1);
        ops.AddOperation(At(2, 2), At(2, 6), 20)->SetText("=1+1");
        ops.AddOperation(At(2, 6), At(2, 8), 9);
        ops.AddOperation(At(4, 10), At(4, 12, 30), 4)->SetText("007");
        ops.SetFileName(dir.Path("Тест/h7/opers.bin"));
        ops.Save();
        root = std::make_unique<TRoot>(dir.Dir());
        // holes[0] is hole 7, holes[1] hole 8, whatever the tree's order
        for (const char* caption : {"Скважина 7", "Скважина 8"})
            for (int i = 0; i < root->Items(0)->ItemCount(); ++i)
                if (root->Items(0)->Items(i)->Caption() == caption)
                    holes.push_back(dynamic_cast<THole*>(root->Items(0)->Items(i)));
        ASSERT_EQ(holes.size(), 2u);
        reports = Path("reports");
        fs::create_directories(reports);
        UseHost(std::make_unique<TConsoleHost>(TConsoleHostSettings{reports, "", "ru", 1}, out));
    }
    void TearDown() override {
        plugin.KillExcel();
        FormatSettings() = TFormatSettings();
        SheetTest::TearDown();
    }
    void UseHost(std::unique_ptr<TConsoleHost> h) {
        host = std::move(h);
        plugin.Init(host.get());
    }
    TOpsReportResult Report(THole* hole, TReportFill fill, int day = 0, bool run = false) {
        TOpsJournalFilter filter;
        filter.SetHole(hole);
        if (run) {
            EXPECT_TRUE(filter.SelectRace(hole->Race(0)));
        }
        if (day) filter.ChooseDay(day);
        return TOpsReport(plugin, filter).Execute(fill, false);
    }

    TempDir dir;
    std::unique_ptr<TRoot> root;
    std::vector<THole*> holes;
    std::string reports;
    std::ostringstream out;
    std::unique_ptr<TConsoleHost> host;
    TBasePlugin plugin;
};

// Texts of the report's column c from row `from` (1-based), as far as the sheet goes.
std::vector<std::string> Column(const nlohmann::json& dump, char c, int from) {
    std::vector<std::string> texts;
    const auto& cells = dump["sheets"][0]["cells"];
    for (size_t r = size_t(from - 1); r < cells.size(); ++r) {
        const auto& cell = cells[r][c - 'A'];
        texts.push_back(cell.is_string() ? cell.get<std::string>() : cell.dump());
    }
    return texts;
}

std::vector<std::string> Head(const std::vector<std::string>& v, size_t n) {
    return std::vector<std::string>(v.begin(), v.begin() + std::ptrdiff_t(std::min(n, v.size())));
}

// The office's program directory.
#ifndef QD_OFFICE_DIR
#define QD_OFFICE_DIR "/usr/lib/libreoffice/program"
#endif

// The report as the office prints it: converted to PDF by an office of its
// own (profile in `dir`) and read back by pdftotext, each page as its
// non-empty lines without their leading blanks.
std::vector<Texts> PrintedPages(const std::string& report, const std::string& dir) {
    RunCapture({QD_OFFICE_DIR "/soffice", "--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + dir + "/pdf-profile", "--convert-to", "pdf", "--outdir",
                dir, report});
    const std::string pdf = PathJoin(dir, ChangeFileExt(ExtractFileName(report), ".pdf"));
    std::istringstream text(RunCapture({"/usr/bin/pdftotext", "-layout", pdf, "-"}));
    std::vector<Texts> pages(1);
    for (std::string line; std::getline(text, line);) {
        // pdftotext ends every page with a form feed
        for (size_t ff; (ff = line.find('\f')) != std::string::npos; line.erase(0, ff + 1)) {
            if (!Trim(line.substr(0, ff)).empty()) pages.back().push_back(Trim(line.substr(0, ff)));
            pages.emplace_back();
        }
        if (!Trim(line).empty()) pages.back().push_back(Trim(line));
    }
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

// A journal of `days` days from 1 March 2024, day d with ops[d] operations of
// equal length covering the whole day, kinds and notes taking turns.
void WriteJournal(const std::string& file, const std::vector<int>& ops) {
    TOperations journal;
    for (size_t d = 0; d < ops.size(); ++d)
        for (int i = 0; i < ops[d]; ++i) {
            TDateTime from = At(int(d) + 1, 0) + double(i) / ops[d],
                      to = At(int(d) + 1, 0) + double(i + 1) / ops[d];
            journal.AddOperation(from, to,
                                 i % 3 == 0   ? 2
                                 : i % 3 == 1 ? 8
                                              : 13)
                ->SetText(i % 4 ? "" : "забой");
        }
    journal.SetFileName(file);
    journal.Save();
}

// The percentages the host showed, in order.
std::vector<int> Percentages(const std::string& output) {
    std::vector<int> p;
    std::regex re(R"(\[(\d+)%\])");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), re); it != std::sregex_iterator(); ++it)
        p.push_back(std::stoi((*it)[1]));
    return p;
}

TEST_F(OpsReportTest, FixtureJournalWholeByBothRoutesAndFiltered) {
    const std::string whole = reports + "/Площадь  Тест  - Скважина 7 - Журнал операций.xls";

    // The whole journal by the cursor route, kept aside, then by the fast fill.
    TOpsReportResult cursor = Report(holes[0], TReportFill::Cursor);
    ASSERT_TRUE(cursor.Saved);
    EXPECT_EQ(cursor.FileName, whole);
    fs::rename(whole, Path("cursor.xls"));
    out.str("");
    TOpsReportResult fast = Report(holes[0], TReportFill::Fast);
    ASSERT_TRUE(fast.Saved);
    EXPECT_EQ(fast.FileName, whole);
    EXPECT_EQ(fast.Days, 3);
    EXPECT_EQ(fast.Rows, 7);
    EXPECT_EQ(cursor.Rows, 7);
    // 7 rows written for 6 in view: the bar ends at 100.
    std::vector<int> shown = Percentages(out.str());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    EXPECT_LE(*std::max_element(shown.begin(), shown.end()), 100);

    nlohmann::json a = ReadXls(Path("cursor.xls"));
    nlohmann::json b = ReadXls(whole);
    ASSERT_FALSE(b.is_null());
    for (const char* part : {"cells", "types", "formats", "heights"})
        EXPECT_EQ(a["sheets"][0][part], b["sheets"][0][part]) << part;
    EXPECT_EQ(a["names"], b["names"]);

    // Parameters filled; the first day from 14:00 under its date; 22:00 - 02:00
    // split into both days and counted in each day's totals; 3 March has no
    // block; kinds 5 and 20 in the rows but in no total.
    EXPECT_EQ(Column(b, 'B', 3)[0], "Тест");
    EXPECT_EQ(Column(b, 'B', 5)[0], "12.0");  // a number, as the parameter's type says
    const std::vector<std::string> B = Column(b, 'B', 10), F = Column(b, 'F', 10), K = Column(b, 'K', 10);
    const std::vector<std::string> expectB = {"01.03.2024",
                                              "",
                                              "14:00 - 18:00",
                                              "18:00 - 22:00",
                                              "22:00 - 00:00",
                                              "",
                                              "Бурение",
                                              "04:00",
                                              "",
                                              "02.03.2024",
                                              "",
                                              "00:00 - 02:00",
                                              "02:00 - 06:00",
                                              "06:00 - 08:00",
                                              "",
                                              "Бурение",
                                              "00:00",
                                              "",
                                              "04.03.2024",
                                              "",
                                              "10:00 - 12:30",
                                              "",
                                              "Бурение",
                                              "00:00"};
    EXPECT_EQ(Head(B, expectB.size()), expectB);
    EXPECT_EQ(F[3], "Простой");
    EXPECT_EQ(F[12], OperationName(20));
    EXPECT_EQ(K[2], "забой 1500");
    EXPECT_EQ(K[12], "=1+1");
    EXPECT_EQ(K[20], "007");
    // totals of 1 March: drilling 4 h, tripping 2 h, other kinds (5) 4 h, in
    // all 10 h; of 2 March: tripping 2 h, hole opening 2 h, other kinds (20)
    // 4 h, in all 8 h; of 4 March: flushing 2.5 h
    const auto& cells = b["sheets"][0]["cells"];
    auto totals = [&](int row) {
        std::vector<std::string> t;
        for (char c : std::string("BCEGIKMOQS")) t.push_back(cells[row - 1][c - 'A']);
        return t;
    };
    EXPECT_EQ(totals(16), (Texts{"Бурение", "СПО", "Промывка", "Проработка", "Наращивание", "Ремонт", "ГИС",
                                 "Расширка", "Прочие", "Всего"}));
    EXPECT_EQ(totals(17), (Texts{"04:00", "02:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00",
                                 "04:00", "10:00"}));
    EXPECT_EQ(totals(26), (Texts{"00:00", "02:00", "00:00", "00:00", "00:00", "00:00", "00:00", "02:00",
                                 "04:00", "08:00"}));
    EXPECT_EQ(totals(33), (Texts{"00:00", "00:00", "02:30", "00:00", "00:00", "00:00", "00:00", "00:00",
                                 "00:00", "02:30"}));
    EXPECT_EQ(Files(reports), std::vector<std::string>{ExtractFileName(whole)});

    // Day filter: 2 March only, the day in brackets.
    TOpsReportResult day = Report(holes[0], TReportFill::Fast, 2);
    ASSERT_TRUE(day.Saved);
    EXPECT_EQ(ExtractFileName(day.FileName),
              "Площадь  Тест  - Скважина 7 - Журнал операций(02-мар-2024).xls");
    EXPECT_EQ(day.Days, 1);
    const Texts dayB = {"02.03.2024",    "", "00:00 - 02:00", "02:00 - 06:00",
                        "06:00 - 08:00", "", "Бурение",       "00:00"};
    EXPECT_EQ(Head(Column(ReadXls(day.FileName), 'B', 10), dayB.size()), dayB);

    // Run filter: the run's span, 1 March 16:00 to 2 March 04:00.
    TOpsReportResult run = Report(holes[0], TReportFill::Fast, 0, true);
    ASSERT_TRUE(run.Saved);
    EXPECT_EQ(ExtractFileName(run.FileName), "Площадь  Тест  - Скважина 7 - Журнал операций(Рейс 3).xls");
    std::vector<std::string> runB = Column(ReadXls(run.FileName), 'B', 10);
    ASSERT_GE(runB.size(), 13u);
    EXPECT_EQ(runB[2], "16:00 - 18:00");
    EXPECT_EQ(runB[11], "00:00 - 02:00");
    EXPECT_EQ(runB[12], "02:00 - 04:00");

    // No operations: the parameters only, the template block gone.
    TOpsReportResult empty = Report(holes[1], TReportFill::Fast);
    ASSERT_TRUE(empty.Saved);
    EXPECT_EQ(empty.Days, 0);
    nlohmann::json e = ReadXls(empty.FileName);
    EXPECT_EQ(Column(e, 'B', 4)[0], "8.0");
    const Texts A = Column(e, 'A', 1);
    EXPECT_EQ(std::count(A.begin(), A.end(), "Дата:"), 0);
    EXPECT_EQ(e["names"]["One_Cell"]["rows"], nlohmann::json({9, 10}));
}

// Printed, every page begins with the document's head or with a day's date:
// a day that would run over a page break begins the next page, and a day
// longer than a page goes on under its date marked "(продолжение)". A hole
// made by the sample generator (about 250 operations in 13 days) and a
// journal with a day of 120 operations, 3 pages long.
TEST_F(OpsReportTest, EveryPrintedPageBeginsWithTheHeadOrADate) {
    const std::string sample = Path("sample");
    RunCapture({ProgramDir() + "qdtool", "sample", sample, "--areas", "1", "--holes", "1", "--runs", "6",
                "--hours", "48", "--interval", "30", "--seed", "7"});
    TRoot generated(sample);
    ASSERT_EQ(generated.ItemCount(), 1);
    WriteJournal(dir.Path("Тест/h8/opers.bin"), {30, 120, 20});
    holes[1]->ReloadOperations();
    struct Case {
        THole* Hole;
        int MinRows, MinPages, MinContinued;
    };
    const Case cases[] = {{dynamic_cast<THole*>(generated.Items(0)->Items(0)), 240, 8, 0},
                          {holes[1], 170, 7, 2}};
    const std::regex dateRow(R"(Дата:\s+\d\d\.\d\d\.\d{4}( \(продолжение\))?)");
    for (const Case& c : cases) {
        ASSERT_NE(c.Hole, nullptr);
        SCOPED_TRACE(c.Hole->Caption());
        TOpsReportResult r = Report(c.Hole, TReportFill::Fast);
        ASSERT_TRUE(r.Saved);
        EXPECT_GE(r.Rows, c.MinRows);
        const std::vector<Texts> pages = PrintedPages(r.FileName, FDir.string());
        EXPECT_GE(int(pages.size()), c.MinPages);
        int continued = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const Texts& lines = pages[i];
            ASSERT_GE(lines.size(), 3u);
            // The page header (the report's name) first; then the document's
            // title on the first page, the column heads on every other.
            if (i == 0) {
                EXPECT_EQ(lines[1], "Журнал операций");
                continue;
            }
            EXPECT_EQ(lines[1].rfind("Время", 0), 0u) << lines[1];
            EXPECT_TRUE(std::regex_match(lines[2], dateRow)) << lines[2];
            continued += lines[2].find("(продолжение)") != std::string::npos;
        }
        EXPECT_GE(continued, c.MinContinued);
    }
}

TEST_F(OpsReportTest, CancelLeavesTheEarlierReportAndOpensNothing) {
    FakeOpener opener(Path("bin"));
    const std::string whole = reports + "/Площадь  Тест  - Скважина 7 - Журнал операций.xls";
    std::ofstream(whole) << "report of yesterday";
    for (TReportFill fill : {TReportFill::Fast, TReportFill::Cursor}) {
        out.str("");
        UseHost(std::make_unique<TCancellingHost>(TConsoleHostSettings{reports, "", "ru", 1}, out));
        TOpsJournalFilter filter;
        filter.SetHole(holes[0]);
        TOpsReportResult r = TOpsReport(plugin, filter).Execute(fill, true);
        EXPECT_FALSE(r.Saved);
        EXPECT_NE(out.str().find("Прервано пользователем."), std::string::npos) << out.str();
        EXPECT_EQ(plugin.SpreadSheet(), nullptr);
        EXPECT_EQ(ReadAll(whole), "report of yesterday");
        // No filled copy, and no lock file: the document is closed.
        EXPECT_EQ(fs::directory_iterator(reports)->path(), whole);
        EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);
    }
    EXPECT_EQ(opener.Opened(300), "");
}

TEST_F(OpsReportTest, NoOfficeSaysSoAndLeavesNothing) {
    const TOfficeOptions saved = GetOfficeOptions();
    TOfficeOptions options = saved;
    options.OfficeProgram = Path("no-office/soffice.bin");
    options.PipeName += "_none";
    SetOfficeOptions(options);
    TOpsReportResult r = Report(holes[0], TReportFill::Fast);
    EXPECT_FALSE(r.Saved);
    EXPECT_NE(out.str().find("Не найдены Excel или OpenOffice"), std::string::npos) << out.str();
    EXPECT_TRUE(Files(reports).empty());
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);
    SetOfficeOptions(saved);
}

TEST_F(OpsReportTest, WindowReportFollowsTheWindowsFilterAndOpensTheReport) {
    EnsureApp();
    FakeOpener opener(Path("bin"));
    TOpsPlugin ops;
    ops.Init(host.get());
    auto form = std::make_unique<TOpsJournalForm>();
    form->SetPlugin(&ops);
    form->SetHole(holes[0]);
    form->show();
    form->findChild<QComboBox*>("cbDate")->setCurrentIndex(2);  // 02-мар-2024
    QAction* report = form->findChild<QAction*>("ActionReport");
    ASSERT_TRUE(report->isEnabled());
    report->trigger();
    const std::string file = reports + "/Площадь  Тест  - Скважина 7 - Журнал операций(02-мар-2024).xls";
    EXPECT_EQ(opener.Opened(5000), file + "\n");
    EXPECT_EQ(form->LastReport().Rows, 3);
    EXPECT_EQ(form->LastReport().InView, 3);
    EXPECT_EQ(ops.SpreadSheet(), nullptr);
    nlohmann::json dump = ReadXls(file);
    EXPECT_EQ(Head(Column(dump, 'B', 10), 3), (Texts{"02.03.2024", "", "00:00 - 02:00"}));
    EXPECT_EQ(Column(dump, 'B', 19).size(), 0u);  // one block only
    form.reset();
}

// ---- qdtool report, run as a user runs it ----

struct TProcess {
    int Status = -1;
    std::string Out, Err;
};

// Runs qdtool with `env` added to the environment. `onErr` sees standard error
// so far whenever more arrives, with the process id (to send it a signal).
TProcess Qdtool(const Texts& args, const Texts& env,
                const std::function<void(pid_t, const std::string&)>& onErr = {}) {
    std::vector<std::string> argv = {ProgramDir() + "qdtool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    Texts envs = env;
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    for (auto& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    TProcess p;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open = rc == 0 ? 2 : 0; open > 0;) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? p.Out : p.Err).append(buf, size_t(n));
            if (i == 1 && onErr) onErr(pid, p.Err);
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) p.Status = WEXITSTATUS(status);
    return p;
}

// Whether a process listens on the office pipe `pipe` (an office left running).
bool OfficeOnPipe(const std::string& pipe) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string cmdline = ReadAll(e.path().string() + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find("pipe,name=" + pipe + ";") != std::string::npos) return true;
    }
    return false;
}

TEST_F(OpsReportTest, QdtoolReportInEnglishCancelledAndWithoutOffice) {
    // An office of this test that qdtool attaches to, and leaves running.
    ASSERT_NE(OfficeBridge()->Connect(GetOfficeOptions()), nullptr);
    const Texts shared = {"QD_OFFICE_PIPE=" + GetOfficeOptions().PipeName, "LC_TIME=en_US.UTF-8"};
    const std::string hole = dir.Path("Тест/h7");

    TProcess en = Qdtool({"report", hole, "--lang", "en", "--out", reports, "--json", "--no-open"}, shared);
    ASSERT_EQ(en.Status, 0) << en.Err;
    nlohmann::json j = nlohmann::json::parse(en.Out);
    const std::string file = j["file"];
    EXPECT_EQ(ExtractFileName(file), "Field  Тест  - Well 7 - Operations journal.xls");
    EXPECT_EQ(j["days"], 3);
    EXPECT_EQ(j["rows"], 7);
    nlohmann::json dump = ReadXls(file);
    EXPECT_EQ(Column(dump, 'A', 10)[0], "Date:");
    EXPECT_EQ(Column(dump, 'B', 10)[0], "3/1/2024");  // the desktop's short date form
    EXPECT_EQ(Column(dump, 'F', 12)[0], "Drilling");
    EXPECT_EQ(Column(dump, 'A', 17)[0], "Day totals:");
    EXPECT_EQ(Column(dump, 'Q', 16)[0], "Other");
    EXPECT_EQ(Column(dump, 'S', 16)[0], "Total");

    TProcess day = Qdtool({"report", hole, "--day", "2024-03-02", "--out", reports, "--no-open"}, shared);
    ASSERT_EQ(day.Status, 0) << day.Err;
    EXPECT_EQ(ExtractFileName(Trim(day.Out)),
              "Площадь  Тест  - Скважина 7 - Журнал операций(02-мар-2024).xls");
    EXPECT_EQ(Qdtool({"report", hole, "--day", "2024-3-x"}, shared).Status, 2);
    EXPECT_EQ(Qdtool({"report", hole, "--day", "2024-03-03", "--out", reports}, shared).Status, 1);

    // Ctrl+C while qdtool starts an office of its own: nothing saved, and
    // that office ended.
    const std::string pipe = GetOfficeOptions().PipeName + "_cli";
    const Texts own = {"QD_OFFICE_PIPE=" + pipe, "QD_OFFICE_PROFILE=" + Path("cli-profile"),
                       "LC_TIME=en_US.UTF-8"};
    const Texts before = Files(reports);
    bool pressed = false;
    TProcess cancelled =
        Qdtool({"report", hole, "--out", reports}, own, [&](pid_t pid, const std::string& err) {
            if (!pressed && err.find("%]") != std::string::npos) {
                pressed = true;
                kill(pid, SIGINT);
            }
        });
    EXPECT_EQ(cancelled.Status, 1);
    EXPECT_NE(cancelled.Err.find("Прервано пользователем."), std::string::npos) << cancelled.Err;
    EXPECT_EQ(cancelled.Out, "");
    EXPECT_EQ(Files(reports), before);
    EXPECT_FALSE(OfficeOnPipe(pipe));

    // No office; no --out: the program's default reports directory (under the
    // user's documents, the program having no settings) is made all the same.
    const std::string home = Path("home");
    TProcess none = Qdtool({"report", hole},
                           {"QD_OFFICE_PIPE=" + pipe, "QD_OFFICE_PROGRAM=" + Path("no-office/soffice.bin"),
                            "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("Не найдены Excel или OpenOffice"), std::string::npos) << none.Err;
    EXPECT_EQ(Files(reports), before);
    if (!fs::exists(SettingsFileName(PlacesFor(ProgramDir())))) {
        ASSERT_TRUE(fs::is_directory(home + "/Quendel"));
        EXPECT_TRUE(fs::is_empty(home + "/Quendel"));
    }
}

}  // namespace
