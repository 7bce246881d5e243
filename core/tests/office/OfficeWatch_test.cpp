// The watch that keeps a call into an office from waiting forever, on real
// processes.
#include "OfficeWatch.h"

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
