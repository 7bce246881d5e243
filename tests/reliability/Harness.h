// Crash injection on write-backs: a writer runs as a child process and is
// killed at a random moment, or runs out of room (a small tmpfs in a mount
// namespace of its own, or a file-size limit); afterwards every file of the
// directory is compared with its state before and after an uninterrupted run.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace reliability {

// One entry of a directory tree as lstat and read see it.
struct TEntry {
    char Type = 'f';  // 'f' file, 'd' directory, 'l' link, 'o' other
    std::string Bytes;  // content of a file, target of a link
    bool operator==(const TEntry&) const = default;
};
// Every entry below `dir` by its path relative to it.
using TSnapshot = std::map<std::string, TEntry>;
TSnapshot Snapshot(const std::string& dir);

// A temporary file name of the atomic writer for `target` ("dir/.name.XXXXXX"),
// or of a report's copy that the office fills ("dir/.stem.XXXXXX.ext").
bool IsTempOf(const std::string& rel, const std::string& target);
// The office's lock of such a copy ("dir/.~lock..stem.XXXXXX.ext#"), left when
// the writer was killed with the copy open.
bool IsOfficeLockOfTemp(const std::string& rel, const std::string& target);
// The office's own temporary file of a save that failed ("dir/luXXXX.tmp").
bool IsOfficeTemp(const std::string& rel);

// A write-back path: how its directory is made, the command that writes, and
// the files that command may change (paths relative to the directory).
struct TWritePath {
    std::string Name;
    std::function<void(const std::string& dir)> Prepare;
    std::function<std::vector<std::string>(const std::string& dir)> Command;
    std::vector<std::string> Allowed;
    // A reader run after a trial that left a temporary file: its output must
    // equal its output on the untouched directory. Empty for none.
    std::function<std::vector<std::string>(const std::string& dir)> Reader;
    // A writer that starts an office gets 1/Share of the kill trials (at least 3).
    int Share = 1;
    // Applied to the allowed files' bytes before they are compared: masks what
    // differs between two uninterrupted runs (a save time). None when empty.
    std::function<std::string(std::string bytes)> Canonical;
    // The command's output does not depend on the write (a journal rebuilt
    // and shown): out of room it may still succeed, keeping the old file and
    // saying on stderr that nothing was saved.
    bool SucceedsUnsaved = false;
};

// What a trial did to the directory.
struct TOutcome {
    bool Old = true;  // every allowed file as before
    bool New = true;  // every allowed file as after an uninterrupted run
    std::vector<std::string> Leftovers;  // temporary files left behind
    std::vector<std::string> Faults;  // a file lost, half written or changed unasked
};
TOutcome Compare(const TSnapshot& before, const TSnapshot& expected, const TSnapshot& after,
                 const std::vector<std::string>& allowed);

struct TRun {
    int Status = -1;  // raw wait status
    std::string Out;  // standard output of the writer
    std::string Err;  // standard error of the writer
    double Seconds = 0;
};
// Runs argv; `killAfter` seconds after the start the child gets SIGKILL unless
// it ended; `fileSizeLimit` sets RLIMIT_FSIZE in the child.
TRun RunChild(const std::vector<std::string>& argv, std::optional<double> killAfter = {},
              std::optional<uint64_t> fileSizeLimit = {});
bool Exited0(const TRun& r);

// Writes a data directory of one hole with `qdtool sample OUT --areas 1 --holes
// 1 --runs 2 OPTIONS...` and renumbers its runs: run 1 old format (1.rac,
// 1.tim), run 2 new format (2.realtim), whatever numbers the sample chose.
// Returns the hole's directory; empty when qdtool failed.
std::string SampleHole(const std::string& qdtool, const std::string& out,
                       const std::vector<std::string>& options);

// Copies a directory tree (links as links).
void CopyTree(const std::string& from, const std::string& to);

// Runs `body` in a child that has a mount namespace of its own with a tmpfs of
// `bytes` mounted on `dir`; false when this process may not do that.
bool CanMountTmpfs();
// The child's exit code is `body`'s result; -1 when the mount failed.
int InTmpfs(const std::string& dir, uint64_t bytes, const std::function<int()>& body);

// Bytes a tree takes on a tmpfs (every file rounded up to whole pages).
uint64_t TmpfsUsage(const std::string& dir);

// Counts per path, printed as one line for the soak script's table.
struct TTally {
    int Kills = 0, KilledOld = 0, KilledNew = 0, Finished = 0;
    int FullDisk = 0, FullDiskFailed = 0, FileLimit = 0, FileLimitFailed = 0;
    int Leftovers = 0, Losses = 0;
    std::string Line(const std::string& name) const;
};

// Trials per kind, from QD_CRASH_TRIALS (kill trials; full-disk trials get a
// third of it each) with the given default.
int TrialsFromEnvironment(int fallback);
std::mt19937_64& Random();

}  // namespace reliability
