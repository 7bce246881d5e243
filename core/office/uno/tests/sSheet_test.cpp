// Reaching the office: none installed, one already running, one that dies.
#include "SheetTestEnv.h"
#include "misc.h"

#include <chrono>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Exercises the life of the office process behind TSpreadSheet: failing to start, being killed,
// being released, and being found already running. Most tests write a small .fods fixture, load
// it, and compare the pid from OfficeBridge()->StartedPid() with the processes that really run.
// Killing or releasing is followed by a fresh load, which shows that the connection recovers. The
// file URL test stands apart, as it converts names without loading a document.
extern char** environ;

namespace {

// Polls up to 500 times, 20 ms apart, so it gives up after about 10 seconds. It returns silently
// either way, and callers must check the process themselves if it matters.
void WaitGone(int pid) {
    for (int i = 0; i < 500 && ProcessRunning(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Threads of this process.
int ThreadCount() { return int(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {})); }

}  // namespace

TEST_F(SheetTest, WithoutAnOfficeCalcCannotBeStartedAndNothingBreaks) {
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    TOfficeOptions missingModule = GetOfficeOptions();
    missingModule.ModulePath = Path("libmissing.so");
    TOfficeOptions missingOffice = GetOfficeOptions();
    // The changed pipe name keeps the load from connecting to an office already listening on the
    // usual one; the program path then points into the test's directory, where no office exists.
    missingOffice.PipeName += "_none";
    missingOffice.OfficeProgram = Path("soffice.bin");
    for (const auto& options : {missingModule, missingOffice}) {
        TScopedOfficeOptions scoped(options);
        for (bool preferExcel : {true, false}) {
            TSpreadSheet s(Path("a.fods"));
            EXPECT_NO_THROW(s.Load(preferExcel));
            EXPECT_FALSE(s.AppLoaded());
            EXPECT_FALSE(s.DocLoaded());
            EXPECT_FALSE(s.IsExcel());
            EXPECT_THROW(s.Save(), Exception);
            EXPECT_THROW(s.GoToCell("A1"), Exception);
        }
    }
    TSpreadSheet neverLoaded(Path("a.fods"));  // its destructor does nothing
}

TEST_F(SheetTest, FileUrlsEscapeWhatTheOfficeWouldMisread) {
    TSpreadSheet s(Path("x.xls"));
    const struct {
        const char* Path;
        const char* Url;
    } cases[] = {
        {"/tmp/a b/c.xls", "file:///tmp/a%20b/c.xls"},
        {"/tmp/Скв #1 100%.xls", "file:///tmp/%D0%A1%D0%BA%D0%B2%20%231%20100%25.xls"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.oo_filename(c.Path), c.Url);
}

TEST_F(SheetTest, AKilledOfficeGivesAClearErrorAndTheNextLoadStartsAnother) {
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    TSpreadSheet first(Path("a.fods"));
    first.Load(false);
    ASSERT_TRUE(first.DocLoaded());
    const int pid = OfficeBridge()->StartedPid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    WaitGone(pid);
    try {
        first.SetCellValue(1, 1, std::string("b"));
        ADD_FAILURE() << "a dead office took a value";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("потеряна"), std::string::npos) << e.what();
    }
    TSpreadSheet second(Path("a.fods"));
    second.Load(false);
    ASSERT_TRUE(second.DocLoaded());
    EXPECT_EQ(second.GetCellValue(1, 1), Variant(std::string("a")));
    const int next = OfficeBridge()->StartedPid();
    EXPECT_NE(next, pid);
    EXPECT_TRUE(ProcessRunning(next));
    first.Unload();  // closing on the dead office is quiet
    EXPECT_FALSE(first.AppLoaded());
}

// What every program does before it exits: afterwards no thread of the
// office's runtime is left to run while the process tears down.
TEST_F(SheetTest, ReleasingTheOfficeEndsItAndEveryThreadOfTheConnection) {
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    {
        TSpreadSheet s(Path("a.fods"));
        s.Load(false);
        ASSERT_TRUE(s.DocLoaded());
    }
    // The pid is taken before the release, so that there is still a process to look for
    // afterwards.
    const int pid = OfficeBridge()->StartedPid();
    ASSERT_GT(pid, 0);
    ReleaseOffice();
    EXPECT_FALSE(ProcessRunning(pid));
    EXPECT_EQ(ThreadCount(), 1);  // the tests run on the main thread alone
    // and the office can be used again
    TSpreadSheet again(Path("a.fods"));
    again.Load(false);
    ASSERT_TRUE(again.DocLoaded());
    EXPECT_EQ(again.GetCellValue(1, 1), Variant(std::string("a")));
}

TEST_F(SheetTest, AnOfficeFoundRunningIsUsedAndLeftRunning) {
    TUserOffice user(GetOfficeOptions().PipeName + "_user", Path("user-profile"));
    WriteFods(Path("a.fods"), {{"Лист1", {{"a"}}}});
    // Ends an office left from earlier loads, so that only the user's can serve this one; the
    // started pid of 0 below confirms it.
    OfficeBridge()->TerminateStarted();
    {
        TSpreadSheet s(Path("a.fods"));
        ASSERT_TRUE(user.Open(s));
        EXPECT_EQ(s.GetCellValue(1, 1), Variant(std::string("a")));
        EXPECT_EQ(OfficeBridge()->StartedPid(), 0);
        s.Unload();
        // With nothing started by the bridge, this call must leave the user's office alone, as the
        // last check verifies.
        OfficeBridge()->TerminateStarted();
    }
    EXPECT_TRUE(ProcessRunning(user.Pid()));
}
