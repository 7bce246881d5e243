/*
 * Runs an office as a child process and cuts off calls into it that take too long. Callers bracket
 * each call with Enter and Leave, which keep a nesting depth and one deadline; the watching thread
 * wakes at that deadline or at its interval, whichever is first, and checks both the process and
 * the clock. On trouble it records the cause, kills the child if there is one and runs the cut
 * callback, once for each Watch. Each class guards its state with its own mutex, and the callback
 * runs with the watch's mutex released.
 */
#include "OfficeWatch.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// ---------------------------------------------------------------- TChildProcess

TChildProcess::~TChildProcess() { Kill(); }

bool TChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Kill();
    // The argument and environment arrays are built before fork, because allocating memory in the
    // child could block on a lock that another thread held at that moment. The copies supply the
    // writable strings execve asks for.
    std::vector<std::string> args = argv, envs = env;
    std::vector<char*> cargv, cenv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || cargv.size() < 2) {
        if (null >= 0) close(null);
        return false;
    }
    std::lock_guard lock(FMutex);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that ends after prctl; a changed parent id shows
        // that it ended before.
        if (getppid() != parent) _exit(127);
        // dup2 leaves close-on-exec off on the copies, so 0, 1 and 2 stay open in the new program
        // while the original descriptor closes.
        for (int fd : {0, 1, 2}) dup2(null, fd);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    close(null);
    if (pid < 0) return false;
    FPid = pid;
    return true;
}

// The caller holds FMutex. A process found ended is reaped here and FPid cleared in the same step,
// so a later Signal or Kill has no id left to hit; a failing waitpid also counts as ended, with
// status -1.
bool TChildProcess::RunningLocked() {
    if (FPid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(FPid, &status, WNOHANG);
    if (r == 0) return true;
    FStatus = r == FPid ? status : -1;
    FPid = 0;
    return false;
}

pid_t TChildProcess::Pid() {
    std::lock_guard lock(FMutex);
    return RunningLocked() ? FPid : 0;
}

bool TChildProcess::Running() {
    std::lock_guard lock(FMutex);
    return RunningLocked();
}

int TChildProcess::ExitStatus() {
    std::lock_guard lock(FMutex);
    // Polled first, so that a process that has just ended has its status collected before it is
    // read.
    RunningLocked();
    return FStatus;
}

void TChildProcess::Signal(int sig) {
    std::lock_guard lock(FMutex);
    if (RunningLocked()) kill(FPid, sig);
}

bool TChildProcess::WaitExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The mutex is held only inside each Running call, so another thread can still signal or kill
    // the process during the wait.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void TChildProcess::Kill() {
    std::lock_guard lock(FMutex);
    if (!RunningLocked()) return;
    kill(FPid, SIGKILL);
    int status = 0;
    FStatus = waitpid(FPid, &status, 0) == FPid ? status : -1;
    FPid = 0;
}

// ---------------------------------------------------------------- TOfficeWatch

TOfficeWatch::~TOfficeWatch() { Stop(); }

void TOfficeWatch::Start(int callTimeoutMs, int intervalMs) {
    SetLimits(callTimeoutMs, intervalMs);
    std::lock_guard lock(FMutex);
    if (FThread.joinable()) return;
    FStop = false;
    FThread = std::thread([this] { Loop(); });
}

void TOfficeWatch::SetLimits(int callTimeoutMs, int intervalMs) {
    std::lock_guard lock(FMutex);
    FCallTimeoutMs = std::max(1, callTimeoutMs);
    FIntervalMs = std::max(1, intervalMs);
    // Wakes the thread to count a new interval at once; a call already under way keeps the
    // deadline Enter gave it.
    FWake.notify_all();
}

void TOfficeWatch::Stop() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FWake.notify_all();
    }
    // Joined with the mutex released, since Loop needs it to see FStop and return.
    if (FThread.joinable()) FThread.join();
    Forget();
}

void TOfficeWatch::Watch(std::shared_ptr<TChildProcess> office, std::function<void()> cut) {
    // Declared before the lock so that it is destroyed after the unlock: whatever the old callback
    // holds is released outside the mutex.
    std::function<void()> old;
    std::lock_guard lock(FMutex);
    FOffice = std::move(office);
    old = std::exchange(FCut, std::move(cut));
    FCause = TCause::None;
    FWake.notify_all();
}

void TOfficeWatch::Forget() { Watch(nullptr, nullptr); }

void TOfficeWatch::Enter() {
    std::lock_guard lock(FMutex);
    // Only the outermost call sets the deadline; nested calls share its time and do not extend it.
    if (FDepth++ == 0) {
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FCallTimeoutMs);
        FWake.notify_all();
    }
}

void TOfficeWatch::Leave() {
    std::lock_guard lock(FMutex);
    if (FDepth > 0) --FDepth;
}

TOfficeWatch::TCause TOfficeWatch::Cause() {
    std::lock_guard lock(FMutex);
    return FCause;
}

int TOfficeWatch::CallTimeoutMs() {
    std::lock_guard lock(FMutex);
    return FCallTimeoutMs;
}

bool TOfficeWatch::WatchesOwnOffice() {
    std::lock_guard lock(FMutex);
    return FOffice != nullptr;
}

void TOfficeWatch::Loop() {
    std::unique_lock lock(FMutex);
    while (!FStop) {
        auto wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(FIntervalMs);
        if (FDepth > 0 && FDeadline < wake) wake = FDeadline;
        FWake.wait_until(lock, wake);
        // Once a cause is set nothing more is cut until Watch resets it.
        if (FStop || !FCut || FCause != TCause::None) continue;
        // Looking at the process reaps it once it has ended.
        const bool ended = FOffice && !FOffice->Running();
        const bool hung = FDepth > 0 && std::chrono::steady_clock::now() >= FDeadline;
        if (!ended && !hung) continue;
        FCause = ended ? TCause::Ended : TCause::Hung;
        // Copies keep both usable while the mutex is free, when Watch may replace the members. The
        // cause is already set, so a call that fails because of the cut can read it.
        std::shared_ptr<TChildProcess> office = FOffice;
        std::function<void()> cut = FCut;
        lock.unlock();
        // Killed first: its end closes the connection from the other side too.
        if (office) office->Kill();
        cut();
        cut = nullptr;
        lock.lock();
    }
}
