/*
 * Builds the workbooks, child processes and offices that the spreadsheet tests run on. A global
 * gtest environment points the office options at a pipe and profile named after the process id
 * before the first test. Each SheetTest then gets its own directory, where Open writes a flat XML
 * workbook and loads it through TSpreadSheet. Saved files come back as JSON printed by a Python
 * script, which RunCapture collects and ReadXls parses. TUserOffice runs a separate office and
 * redirects the shared options to its pipe only while it opens a document.
 */
#include "SheetTestEnv.h"

#include "SourceTree.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Works byte by byte in a single pass, so an inserted "&" is not escaped again ("a<b" becomes
// "a&lt;b") and multi-byte UTF-8 passes through unchanged.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One private office (pipe and profile) for the whole test process; it is
// started by the first test that needs it and terminated at the end.
class OfficeEnvironment : public ::testing::Environment {
public:
    // Only sets options. The process id in both names keeps test processes running at the same
    // time apart.
    void SetUp() override {
        std::string tag = std::to_string(getpid());
        FProfile = std::filesystem::temp_directory_path() / ("qd_sheet_profile_" + tag);
        TOfficeOptions options;
        options.PipeName = "qd_sheet_test_" + tag;
        options.ProfileDir = FProfile.string();
        SetOfficeOptions(options);
    }
    void TearDown() override {
        // The office and the connection go before the process ends: nothing
        // of the office's runtime may run while the process tears down.
        ReleaseOffice();
        SetOfficeOptions({});
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // upset the teardown.
        std::error_code ec;
        std::filesystem::remove_all(FProfile, ec);
    }

private:
    std::filesystem::path FProfile;
};

// The initializer registers the environment before main starts, which is all the variable is for.
// Googletest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const gOffice =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

}  // namespace

void WriteFods(const std::string& path, const std::vector<TFixtureSheet>& sheets,
               const TFixtureNames& names) {
    std::ofstream f(path, std::ios::binary);
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
)";
    for (const auto& sheet : sheets) {
        f << "<table:table table:name=\"" << XmlEscape(sheet.Name) << "\">\n";
        for (const auto& row : sheet.Rows) {
            f << "<table:table-row>";
            for (const auto& cell : row) {
                // Cells are placed by position, so an empty text still needs its element: {"a",
                // "", "c"} must put "c" in the third column.
                if (cell.empty())
                    f << "<table:table-cell/>";
                else
                    f << "<table:table-cell office:value-type=\"string\"><text:p>" << XmlEscape(cell)
                      << "</text:p></table:table-cell>";
            }
            f << "</table:table-row>\n";
        }
        f << "</table:table>\n";
    }
    if (!names.empty()) {
        f << "<table:named-expressions>\n";
        for (const auto& [name, address] : names) {
            // The base cell is the start of the range: "$Лист1.$A$1:.$B$3" gives "$Лист1.$A$1".
            // Without a colon find returns npos and the whole address is taken.
            std::string base = address.substr(0, address.find(':'));
            f << "<table:named-range table:name=\"" << XmlEscape(name) << "\" table:base-cell-address=\""
              << XmlEscape(base) << "\" table:cell-range-address=\"" << XmlEscape(address) << "\"/>\n";
        }
        f << "</table:named-expressions>\n";
    }
    f << "</office:spreadsheet></office:body></office:document>\n";
    // A failed ASSERT returns from this function only; the caller carries on with the test.
    ASSERT_TRUE(f.good()) << path;
}

// The first argument must be the program's path, since posix_spawn does not search PATH. Only
// standard output is captured; standard error stays that of the test.
std::string RunCapture(const std::vector<std::string>& argv) {
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, otherwise read would never report the
    // end of the output and the loop would hang.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after the output is drained: a child with more output than the pipe holds
    // would block in write and never exit.
    if (rc == 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed";
    return out;
}

// Gives a null JSON value when the script printed nothing, so callers check is_null before
// indexing. Malformed output makes parse throw.
nlohmann::json ReadXls(const std::string& path) {
    std::string out = RunCapture({"/usr/bin/python3", SourcePath("core/office/uno/tests/xls_dump.py"), path});
    return out.empty() ? nlohmann::json() : nlohmann::json::parse(out);
}

bool ProcessRunning(int pid) {
    // Signal 0 delivers nothing and only tests for existence. Ids of zero or below are refused
    // first because kill would take them as process groups.
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, comm, state;
    stat >> pidText >> comm >> state;
    // A zombie still answers signal 0 until its parent reaps it, so the state, the third field of
    // stat, has to decide.
    return state != "Z";
}

TUserOffice::TUserOffice(std::string pipe, std::string profile)
    : FPipe(std::move(pipe)), FProfile(std::move(profile)) {}

TUserOffice::~TUserOffice() {
    // SIGKILL ends even an office stopped with SIGSTOP, and waitpid then reaps it so that no
    // zombie stays behind.
    if (FPid > 0 && kill(FPid, SIGKILL) == 0) waitpid(FPid, nullptr, 0);
}

int TUserOffice::Running() {
    // With WNOHANG, 0 means the child is still running. If it has ended, this same call reaps it
    // and a new one is started below; FPid becomes 0 if that fails.
    if (FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0) return FPid;
    std::vector<std::string> args = {QD_OFFICE_PROGRAM,
                                     "--headless",
                                     "--norestore",
                                     "--nologo",
                                     "--nolockcheck",
                                     "--accept=pipe,name=" + FPipe + ";urp;",
                                     "-env:UserInstallation=file://" + FProfile};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    FPid = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
    return FPid;
}

bool TUserOffice::Open(TSpreadSheet& sheet) {
    // No office program of the program's own: only the user's can answer.
    TOfficeOptions options = GetOfficeOptions();
    // The other options stay as the calling test set them, such as its call timeout, and the
    // scoped object puts the previous ones back on return.
    options.PipeName = FPipe;
    options.OfficeProgram = "/nonexistent/soffice.bin";
    TScopedOfficeOptions scoped(options);
    // 1200 rounds with a pause of 100 ms make the two minutes, plus the time spent in Load.
    // Running is called in each round because the office may have exited since the last.
    for (int i = 0; i < 1200 && !sheet.DocLoaded(); ++i) {
        Running();
        sheet.Load(false);
        if (!sheet.DocLoaded()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return sheet.DocLoaded();
}

void SheetTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FDir = std::filesystem::temp_directory_path() /
           ("qd_sheet_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
}

void SheetTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
}

std::unique_ptr<TSpreadSheet> SheetTest::Open(const std::string& name,
                                              const std::vector<TFixtureSheet>& sheets,
                                              const TFixtureNames& names) {
    std::string path = Path(name);
    WriteFods(path, sheets, names);
    auto sheet = std::make_unique<TSpreadSheet>(path);
    sheet->Load(false);
    // ASSERT needs a void function, so this only records the failure and the sheet is returned
    // even when nothing was loaded.
    EXPECT_TRUE(sheet->AppLoaded() && sheet->DocLoaded()) << "office did not open " << path;
    return sheet;
}

// The office's runtime keeps its type registry and bootstrap data, and
// fontconfig (under a test's window) its cache, for the life of the process:
// not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its exact name, hence the C linkage. Each "leak:" line
    // hides leaks whose stack passes through the named library.
    return "leak:libuno_sal.so\nleak:libuno_cppu.so\nleak:libfontconfig.so\n";
}
