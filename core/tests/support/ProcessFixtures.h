// Processes and the environment in tests: an environment variable set for a
// while, the id of a process that has ended, whether a process is left.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Sets an environment variable (or unsets it for nullopt) while it lives.
class TEnvVar {
public:
    TEnvVar(const char* name, std::optional<std::string> value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~TEnvVar() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The id of a process that has ended and been reaped (0 when none could run).
inline int EndedPid() {
    char prog[] = "/bin/true";
    char* argv[] = {prog, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, prog, nullptr, nullptr, argv, environ) != 0) return 0;
    waitpid(pid, nullptr, 0);
    return pid;
}

// Whether anything of the process is left, a zombie included.
inline bool ProcessLeft(int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }
