// An office of each process's own, and no office call that waits forever:
// real offices started by this test and by qdtool processes running at once.
#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "OfficePlaces.h"
#include "ProcessFixtures.h"
#include "SheetTestEnv.h"
#include "SourceTree.h"
#include "misc.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command line of a process, its arguments separated by blanks.
std::string CommandLine(int pid) {
    std::string line = ReadAll("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}

// Processes whose command line holds `text`.
std::vector<int> ProcessesWith(const std::string& text) {
    std::vector<int> pids;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (CommandLine(std::stoi(name)).find(text) != std::string::npos) pids.push_back(std::stoi(name));
    }
    return pids;
}

// The office a process started: its child running the office program.
int OfficeOf(int parent) {
    for (int pid : ProcessesWith(QD_OFFICE_PROGRAM)) {
        std::istringstream stat(ReadAll("/proc/" + std::to_string(pid) + "/stat"));
        std::string self, comm, state;
        int ppid = 0;
        stat >> self >> comm >> state >> ppid;
        if (ppid == parent) return pid;
    }
    return 0;
}

// The profiles left in a profiles directory.
std::vector<std::string> Profiles(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SheetTest, AnOfficeOfThisProcessHasAProfileAndAPipeOfItsOwn) {
    const std::string profiles = Path("cache/quendel");
    const std::string ended = "office-" + std::to_string(EndedPid());
    for (const std::string& name : {ended, std::string("office-1"), std::string("notes")})
        fs::create_directories(profiles + "/" + name + "/user");
    TEnvVar cache("XDG_CACHE_HOME", Path("cache"));
    TEnvVar home("HOME", Path("home"));
    TOfficeOptions options = GetOfficeOptions();
    options.PipeName.clear();
    options.ProfileDir.clear();
    TScopedOfficeOptions scoped(options);
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    int pid = 0;
    {
        TSpreadSheet s(Path("a.fods"));
        s.Load(false);
        ASSERT_TRUE(s.DocLoaded());
        EXPECT_EQ(s.GetCellValue(1, 1), Variant(std::string("a")));
        pid = OfficeBridge()->StartedPid();
        ASSERT_GT(pid, 0);
        const std::string own = "office-" + std::to_string(getpid());
        const std::string args = CommandLine(pid);
        EXPECT_NE(args.find("-env:UserInstallation=file://" + profiles + "/" + own + " "), std::string::npos)
            << args;
        EXPECT_NE(args.find("pipe,name=" + OwnOfficePipe() + ";"), std::string::npos) << args;
        EXPECT_NE(OwnOfficePipe().find(std::to_string(getpid())), std::string::npos);
        // The profile of an ended process went; that of a running one and
        // anything else stayed. The user's own profile was never touched.
        EXPECT_EQ(Profiles(profiles), (std::vector<std::string>{"notes", "office-1", own}));
        EXPECT_FALSE(fs::exists(Path("home/.config/libreoffice")));
    }
    OfficeBridge()->TerminateStarted();
    EXPECT_FALSE(ProcessLeft(pid));
    EXPECT_EQ(Profiles(profiles), (std::vector<std::string>{"notes", "office-1"}));
}

// A report whose office is killed, or stops answering, while it is filled.
struct ReportCase {
    const char* Name;
    int Signal;
    const char* Said;  // how our message starts
};

TEST_F(SheetTest, AnOfficeKilledOrHungMidReportEndsTheReportInTimeAndKeepsTheEarlierOne) {
    const ReportCase cases[] = {
        {"killed", SIGKILL, "Связь с LibreOffice потеряна: "},
        {"hung", SIGSTOP, "LibreOffice не ответил вовремя и был остановлен (2 s): "},
    };
    constexpr int kLimitMs = 2000;
    fs::create_directories(Path("reports"));
    fs::create_directories(Path("templates"));
    WriteFods(Path("templates/opers.xls"), {{"Журнал", {{"шаблон журнала"}}}});
    const std::string earlier = Path("reports/Скважина 7.xls");
    std::ofstream(earlier) << "report of yesterday";
    TOfficeOptions options = GetOfficeOptions();
    options.CallTimeoutMs = kLimitMs;
    options.WatchIntervalMs = 100;
    TScopedOfficeOptions scoped(options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ostringstream out;
        TConsoleHost host({Path("reports"), Path("templates"), "ru", 1}, out);
        TBasePlugin plugin;
        plugin.Init(&host);
        ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", "Скважина 7"));
        TSpreadSheet& s = *plugin.SpreadSheet();
        const int pid = OfficeBridge()->StartedPid();
        ASSERT_GT(pid, 0);
        for (int row = 1; row <= 20; ++row) s.SetCellValue(row, 1, std::string("строка"));
        kill(pid, c.Signal);
        const auto start = Clock::now();
        std::string said;
        try {
            for (int row = 21; row < 100000; ++row) s.SetCellValue(row, 1, std::string("строка"));
        } catch (const Exception& e) {
            said = e.what();
        }
        const auto waited = Clock::now() - start;
        EXPECT_EQ(said.rfind(c.Said, 0), 0u) << said;
        EXPECT_GT(said.size(), std::string(c.Said).size()) << "the office's own text follows ours";
        EXPECT_LT(waited, std::chrono::milliseconds(kLimitMs) + 2s);
        // Saving what was written fails at once and says why.
        try {
            s.Save();
            ADD_FAILURE() << "saved into a gone office";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(std::string("Ошибка сохранения отчёта. ") + c.Said, 0), 0u)
                << e.what();
        }
        plugin.KillExcel();
        // The office is gone and reaped (by the watch, within its interval),
        // the earlier report is as it was and nothing of the new one is left.
        for (auto until = Clock::now() + 2s; ProcessLeft(pid) && Clock::now() < until;)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(ProcessLeft(pid));
        EXPECT_EQ(OfficeBridge()->StartedPid(), 0);
        EXPECT_EQ(ReadAll(earlier), "report of yesterday");
        EXPECT_EQ(Profiles(Path("reports")), std::vector<std::string>{"Скважина 7.xls"});
        std::cout << c.Name << ": the waiting call ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms\n";
    }
    // The next report starts an office afresh.
    TSpreadSheet next(Path("templates/opers.xls"));
    next.Load(false);
    ASSERT_TRUE(next.DocLoaded());
    EXPECT_EQ(next.GetCellValue(1, 1), Variant(std::string("шаблон журнала")));
}

TEST_F(SheetTest, AHungOfficeFoundRunningIsCutOffAndLeftToItsUser) {
    constexpr int kLimitMs = 2000;
    TUserOffice user(GetOfficeOptions().PipeName + "_hung", Path("user-profile"));
    TOfficeOptions options = GetOfficeOptions();
    options.CallTimeoutMs = kLimitMs;
    options.WatchIntervalMs = 100;
    TScopedOfficeOptions scoped(options);
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    TSpreadSheet s(Path("a.fods"));
    ASSERT_TRUE(user.Open(s));
    kill(user.Pid(), SIGSTOP);
    const auto start = Clock::now();
    std::string said;
    try {
        s.SetCellValue(1, 1, std::string("b"));
    } catch (const Exception& e) {
        said = e.what();
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLimitMs) + 2s);
    EXPECT_EQ(said.rfind("LibreOffice не ответил вовремя, связь с ним разорвана (2 s): ", 0), 0u) << said;
    s.Unload();  // quiet on the cut connection
    EXPECT_TRUE(ProcessRunning(user.Pid()));  // never killed by the program
    kill(user.Pid(), SIGCONT);
}

// ---- qdtool report, several at once, as users run it ----

// A qdtool process with its standard output and error in files.
struct QdtoolRun {
    std::string Out, Err;
    pid_t Pid = 0;

    QdtoolRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& log) {
        Out = log + ".out";
        Err = log + ".err";
        std::vector<std::string> argv = {ProgramDir() + "qdtool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> envs = env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QD_OFFICE_", 10) != 0) envs.push_back(*e);
        for (auto& e : envs) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&Pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The exit status; -1 when it did not exit by itself.
    int Wait() {
        int status = 0;
        return waitpid(Pid, &status, 0) == Pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The last line of its standard output.
    std::string LastLine() const {
        std::string out = ReadAll(Out);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out.substr(out.rfind('\n') + 1);
    }
};

struct QdtoolReportTest : SheetTest {
    std::vector<std::string> Env() const {
        return {"XDG_CACHE_HOME=" + Path("cache"), "HOME=" + Path("home"), "LC_ALL=C.UTF-8"};
    }
    // A copy of the sample hole of its own.
    std::string Hole(const std::string& name) const {
        fs::copy(SourcePath("sample/data/kedrovoe/well1368"), Path(name), fs::copy_options::recursive);
        return Path(name);
    }
};

TEST_F(QdtoolReportTest, TwoReportsAtOnceEachInAnOfficeOfItsOwn) {
    // In the sanitizer tree LeakSanitizer's own tracer has crashed at the exit
    // of these two processes, after their reports were done, in most runs: the
    // leak check is left to the other report tests, which run one qdtool at a
    // time (a later option wins, and the given variables come first).
    std::vector<std::string> env = Env();
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? std::string(sanitizer) + ":" : "") +
                  "detect_leaks=0");
    std::vector<std::unique_ptr<QdtoolRun>> runs;
    for (const char* name : {"first", "second"})
        runs.push_back(
            std::make_unique<QdtoolRun>(std::vector<std::string>{"report", Hole(name), "--no-open", "--out",
                                                                 Path(std::string(name) + "-reports")},
                                        env, Path(name)));
    // Both offices run at the same time, each with a profile of its own.
    std::vector<int> offices;
    for (auto deadline = Clock::now() + 60s; Clock::now() < deadline;) {
        offices.clear();
        for (const auto& run : runs)
            if (int office = OfficeOf(run->Pid)) offices.push_back(office);
        if (offices.size() == 2) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(offices.size(), 2u);
    EXPECT_NE(CommandLine(offices[0]).find("office-" + std::to_string(runs[0]->Pid)), std::string::npos);
    EXPECT_NE(CommandLine(offices[1]).find("office-" + std::to_string(runs[1]->Pid)), std::string::npos);
    for (const auto& run : runs) {
        ASSERT_EQ(run->Wait(), 0) << ReadAll(run->Err);
        // The last line says where the report is.
        const std::string file = run->LastLine();
        EXPECT_EQ(ExtractFileExt(file), ".xls") << file;
        EXPECT_FALSE(ReadXls(file)["sheets"].empty()) << file;
    }
    // Each office ended with its process and took its profile along; the
    // user's own profile was never made.
    for (int office : offices) EXPECT_FALSE(ProcessLeft(office));
    EXPECT_TRUE(ProcessesWith(Path("cache")).empty());
    EXPECT_EQ(Profiles(Path("cache/quendel")), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Path("home/.config/libreoffice")));
}

TEST_F(QdtoolReportTest, AnOfficeKilledMidReportEndsTheRunWithOurErrorAndKeepsTheEarlierReport) {
    const std::string hole = Hole("hole");
    QdtoolRun first({"report", hole, "--no-open", "--out", Path("reports")}, Env(), Path("first"));
    ASSERT_EQ(first.Wait(), 0) << ReadAll(first.Err);
    const std::string report = first.LastLine();
    const std::string earlier = ReadAll(report);
    QdtoolRun killed({"report", hole, "--no-open", "--out", Path("reports")}, Env(), Path("killed"));
    int office = 0;
    for (auto deadline = Clock::now() + 60s; Clock::now() < deadline && !office;) {
        // Killed once the office has the report open and it is being filled.
        if (ReadAll(killed.Err).find("Формирование отчёта") != std::string::npos)
            office = OfficeOf(killed.Pid);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GT(office, 0);
    kill(office, SIGKILL);
    const auto start = Clock::now();
    EXPECT_EQ(killed.Wait(), 1);
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_NE(ReadAll(killed.Err).find("Связь с LibreOffice потеряна: "), std::string::npos)
        << ReadAll(killed.Err);
    EXPECT_EQ(ReadAll(killed.Out), "");
    EXPECT_EQ(ReadAll(report), earlier);
    EXPECT_EQ(Profiles(Path("reports")), std::vector<std::string>{ExtractFileName(report)});
}

}  // namespace
