// The office process this process started, and the watch over calls into an
// office: no call waits forever. A call that gets no answer within the time
// limit has its office killed (when this process started it) and its
// connection cut, so that the waiting call returns with an error; an office
// that ends between or during calls is noticed within the watch's interval.
#pragma once

#include "qdexport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// A program started by this process, reaped exactly once by whichever thread
// first sees it end, so that no ended process is left behind as a zombie and
// no signal ever reaches a process that took over its id.
class QD_API TChildProcess {
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();  // kills and reaps a process still running

    // Starts argv[0] with that argument vector and environment, without a
    // shell, in a process group of its own (a Ctrl+C on the terminal reaches
    // only this program) with standard streams on /dev/null. The program gets
    // SIGTERM when the thread that started it ends. False when it could not be
    // started; a process still running from an earlier Start is killed first.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    // The running process's id, else 0.
    pid_t Pid();
    bool Running();
    // The wait status of the process that ended last; -1 before one has ended.
    int ExitStatus();
    void Signal(int sig);  // nothing once it has ended
    // Waits up to timeoutMs for the process to end; true when it has ended.
    bool WaitExit(int timeoutMs);
    void Kill();  // SIGKILL, then waits for its end

private:
    bool RunningLocked();
    std::mutex FMutex;
    pid_t FPid = 0;
    int FStatus = -1;
};

// Watches the calls into one office from a thread of its own.
class QD_API TOfficeWatch {
public:
    enum class TCause { None, Ended, Hung };

    TOfficeWatch() = default;
    TOfficeWatch(const TOfficeWatch&) = delete;
    TOfficeWatch& operator=(const TOfficeWatch&) = delete;
    ~TOfficeWatch();  // Stop

    // Starts the watching thread (when it does not run yet) with these limits.
    void Start(int callTimeoutMs, int intervalMs);
    void SetLimits(int callTimeoutMs, int intervalMs);
    // Ends the watching thread and forgets what it watched.
    void Stop();
    // What is watched from now on: the office process when this process
    // started it (else null: such an office is never killed), and how to cut
    // the connection to it so that waiting calls fail. The cause is reset.
    void Watch(std::shared_ptr<TChildProcess> office, std::function<void()> cut);
    void Forget();  // nothing watched
    // A call into the office begins and ends; calls made within a call count
    // as that call.
    void Enter();
    void Leave();
    // Why the connection was cut: the office ended, or it did not answer.
    TCause Cause();
    int CallTimeoutMs();
    bool WatchesOwnOffice();

private:
    void Loop();

    std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    bool FStop = false;
    int FCallTimeoutMs = 45000;
    int FIntervalMs = 500;
    int FDepth = 0;
    std::chrono::steady_clock::time_point FDeadline;
    std::shared_ptr<TChildProcess> FOffice;
    std::function<void()> FCut;
    TCause FCause = TCause::None;
};

// One call into the office, watched for as long as the object lives.
class TWatchedCall {
public:
    explicit TWatchedCall(TOfficeWatch& watch) : FWatch(watch) { FWatch.Enter(); }
    ~TWatchedCall() { FWatch.Leave(); }
    TWatchedCall(const TWatchedCall&) = delete;
    TWatchedCall& operator=(const TWatchedCall&) = delete;

private:
    TOfficeWatch& FWatch;
};
