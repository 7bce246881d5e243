// Where an office of this process keeps its profile, and the watch that keeps
// a call into an office from waiting forever, on real processes.
#include "OfficeWatch.h"
#include "OfficeBridge.h"
#include "OfficePlaces.h"
#include "ProcessFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(OfficePlaces, ProfilesLieInTheUsersCacheDirectory) {
    TTestDir dir;
    TEnvVar home("HOME", dir.Path("home"));
    const struct {
        std::optional<std::string> Cache;  // XDG_CACHE_HOME; nullopt: unset
        std::string Profiles;
    } cases[] = {
        {std::nullopt, dir.Path("home/.cache/quendel")},
        {"", dir.Path("home/.cache/quendel")},
        {"relative/cache", dir.Path("home/.cache/quendel")},
        {"/var/cache/user/", "/var/cache/user/quendel"},
    };
    for (const auto& c : cases) {
        TEnvVar cache("XDG_CACHE_HOME", c.Cache);
        EXPECT_EQ(OfficeProfilesDir(), c.Profiles) << c.Cache.value_or("(unset)");
    }
    EXPECT_EQ(OwnOfficeProfile("/c/quendel"), "/c/quendel/office-" + std::to_string(getpid()));
    // The pipe names this process, and stays the same for its life.
    const std::string pipe = OwnOfficePipe();
    EXPECT_NE(pipe.find("_" + std::to_string(getpid()) + "_"), std::string::npos) << pipe;
    EXPECT_EQ(OwnOfficePipe(), pipe);
}

TEST(OfficePlaces, ProfilesOfEndedProcessesAreRemovedOthersStay) {
    TTestDir dir;
    const std::string ended = "office-" + std::to_string(EndedPid());
    const std::string kept[] = {
        "office-" + std::to_string(getpid()),  // this process
        "office-1",  // a process that runs, of another user
        "office-abc",
        "office-",
        "notes",
    };
    dir.WriteBytes(ended + "/user/registrymodifications.xcu", "<items/>");
    for (const auto& name : kept) dir.WriteBytes(name + "/user/registrymodifications.xcu", "<items/>");
    EXPECT_EQ(RemoveStaleOfficeProfiles(dir.Path()), 1);
    EXPECT_FALSE(fs::exists(dir.Path(ended)));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.Path(name + "/user"))) << name;
    EXPECT_EQ(RemoveStaleOfficeProfiles(dir.Path("missing")), 0);
}

TEST(OfficeOptions, TheEnvironmentNamesTheOfficeAndTheCallTimeLimit) {
    TEnvVar pipe("QD_OFFICE_PIPE", "user_pipe");
    TEnvVar profile("QD_OFFICE_PROFILE", "/p");
    TEnvVar program("QD_OFFICE_PROGRAM", std::nullopt);
    const TOfficeOptions defaults;
    const struct {
        std::optional<std::string> Seconds;
        int CallTimeoutMs;
    } cases[] = {
        {std::nullopt, defaults.CallTimeoutMs},
        {"", defaults.CallTimeoutMs},
        {"90", 90000},
        {"1", 1000},
        {"0", defaults.CallTimeoutMs},
        {"-5", defaults.CallTimeoutMs},
        {"2.5", defaults.CallTimeoutMs},
        {"9999999999", defaults.CallTimeoutMs},
    };
    for (const auto& c : cases) {
        TEnvVar timeout("QD_OFFICE_CALL_TIMEOUT", c.Seconds);
        const TOfficeOptions o = OfficeOptionsFromEnvironment();
        EXPECT_EQ(o.CallTimeoutMs, c.CallTimeoutMs) << c.Seconds.value_or("(unset)");
        EXPECT_EQ(o.PipeName, "user_pipe");
        EXPECT_EQ(o.ProfileDir, "/p");
        EXPECT_EQ(o.OfficeProgram, "");
    }
}

// A watched office played by a real process that never answers by itself.
struct WatchCase {
    const char* Name;
    bool Own;  // started by this process (else the watch may not kill it)
    enum { Hangs, Dies, Answers } Act;
    TOfficeWatch::TCause Cause;
    bool RunsAfter;
};

TEST(OfficeWatch, CutsAHungCallOrAnEndedOfficeAndNothingElse) {
    const WatchCase cases[] = {
        {"a call into our office gets no answer", true, WatchCase::Hangs, TOfficeWatch::TCause::Hung, false},
        {"a call into another's office gets no answer", false, WatchCase::Hangs, TOfficeWatch::TCause::Hung,
         true},
        {"our office ends between calls", true, WatchCase::Dies, TOfficeWatch::TCause::Ended, false},
        {"every call is answered in time", true, WatchCase::Answers, TOfficeWatch::TCause::None, true},
    };
    constexpr int kLimitMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto office = std::make_shared<TChildProcess>();
        ASSERT_TRUE(office->Start({"/bin/sleep", "60"}, {}));
        const int pid = office->Pid();
        TOfficeWatch watch;
        watch.Start(kLimitMs, 50);
        std::atomic<bool> cut = false;
        watch.Watch(c.Own ? office : nullptr, [&] { cut = true; });
        const auto start = Clock::now();
        auto waitCut = [&] {
            while (!cut && Clock::now() - start < 5s) std::this_thread::sleep_for(10ms);
        };
        switch (c.Act) {
        case WatchCase::Hangs: {
            TWatchedCall call(watch);
            TWatchedCall nested(watch);  // a call within the call: the same limit
            waitCut();
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kLimitMs));
            break;
        }
        case WatchCase::Dies:
            kill(pid, SIGKILL);
            waitCut();
            break;
        case WatchCase::Answers:
            while (Clock::now() - start < std::chrono::milliseconds(3 * kLimitMs)) {
                TWatchedCall call(watch);
                std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs / 3));
            }
            break;
        }
        EXPECT_EQ(cut, c.Cause != TOfficeWatch::TCause::None);
        EXPECT_EQ(watch.Cause(), c.Cause);
        EXPECT_LT(Clock::now() - start, 3s);
        EXPECT_EQ(office->Running(), c.RunsAfter);
        // An office that ended is reaped at once: no zombie is left.
        EXPECT_EQ(ProcessLeft(pid), c.RunsAfter);
        watch.Stop();
    }
}

}  // namespace
