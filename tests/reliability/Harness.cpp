/*
 * Runs a writer in a child process under a kill timer, a file-size limit or a small tmpfs, and
 * judges by comparison what it did to a directory. A trial normally starts with CopyTree, runs the
 * command through RunChild, possibly inside InTmpfs, and then hands the maps made by Snapshot to
 * Compare. Compare needs three of them: the state before, the state after an undisturbed run and
 * the state after the trial. The only state kept between calls is the cached answer of
 * CanMountTmpfs and the engine of Random, both made on first use.
 */
#include "Harness.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace reliability {

namespace {

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Walk(const std::string& root, const std::string& rel, TSnapshot& out) {
    std::string path = rel.empty() ? root : root + "/" + rel;
    struct stat st {};
    // An entry that can't be examined is left out, so Compare sees it as missing.
    if (lstat(path.c_str(), &st) != 0) return;
    TEntry e;
    if (S_ISREG(st.st_mode)) {
        e.Type = 'f';
        // A huge (sparse) file is known by its size and time of change.
        e.Bytes = st.st_size > (64 << 20)
                      ? "size " + std::to_string(st.st_size) + " changed " +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
                      : ReadAll(path);
    } else if (S_ISLNK(st.st_mode)) {
        e.Type = 'l';
        e.Bytes = fs::read_symlink(path).string();
    } else if (S_ISDIR(st.st_mode)) {
        e.Type = 'd';
    } else {
        e.Type = 'o';
    }
    // The root itself has an empty relative path and gets no entry.
    if (!rel.empty()) out[rel] = e;
    // The type comes from lstat, so a link to a directory is recorded as a link and not entered; a
    // link cycle can't trap the recursion.
    if (e.Type != 'd') return;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(path, ec))
        Walk(root, rel.empty() ? d.path().filename().string() : rel + "/" + d.path().filename().string(),
             out);
}

std::string Describe(const std::optional<TEntry>& e) {
    if (!e) return "missing";
    return std::string(1, e->Type) + " of " + std::to_string(e->Bytes.size()) + " bytes";
}

}  // namespace

TSnapshot Snapshot(const std::string& dir) {
    TSnapshot s;
    Walk(dir, "", s);
    return s;
}

// The six random characters are checked by count only. For target "hole/1.rac" the first form is
// "hole/.1.rac.abcdef" (prefix of 12 plus 6) and the second "hole/.1.abcdef.rac" (stem of 8 plus 6
// plus the extension's 4).
bool IsTempOf(const std::string& rel, const std::string& target) {
    auto slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = target.substr(dir.size());
    std::string prefix = dir + "." + name + ".";
    if (rel.size() == prefix.size() + 6 && rel.compare(0, prefix.size(), prefix) == 0) return true;
    auto dot = name.rfind('.');
    // A name without an extension, or whose only dot leads it, has just the first form.
    if (dot == std::string::npos || dot == 0) return false;
    std::string stem = dir + "." + name.substr(0, dot) + ".", ext = name.substr(dot);
    return rel.size() == stem.size() + 6 + ext.size() && rel.compare(0, stem.size(), stem) == 0 &&
           rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0;
}

bool IsOfficeLockOfTemp(const std::string& rel, const std::string& target) {
    const std::string lock = ".~lock.";
    const size_t cut = rel.rfind('/') + 1;  // 0 without a slash
    if (rel.compare(cut, lock.size(), lock) != 0 || rel.size() <= cut + lock.size() + 1 || rel.back() != '#')
        return false;
    // Strips the lock prefix and the closing '#', then tests the rest as a temporary name:
    // "hole/.~lock..1.abcdef.rac#" becomes "hole/.1.abcdef.rac".
    return IsTempOf(rel.substr(0, cut) + rel.substr(cut + lock.size(), rel.size() - cut - lock.size() - 1),
                    target);
}

bool IsOfficeTemp(const std::string& rel) {
    std::string name = rel.substr(rel.rfind('/') + 1);
    // More than six characters means that something must stand between "lu" and ".tmp".
    return name.size() > 6 && name.compare(0, 2, "lu") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Old and New start true and are narrowed by each allowed file. With two allowed files, one still
// old and one already new, both end false, yet there is no fault because each file is whole.
TOutcome Compare(const TSnapshot& before, const TSnapshot& expected, const TSnapshot& after,
                 const std::vector<std::string>& allowed) {
    TOutcome o;
    auto find = [](const TSnapshot& s, const std::string& k) -> std::optional<TEntry> {
        auto it = s.find(k);
        return it == s.end() ? std::nullopt : std::optional<TEntry>(it->second);
    };
    std::set<std::string> names;
    // The union of the names is needed so that a file that vanished, or appeared only in the
    // trial, is examined too.
    for (const auto* s : {&before, &expected, &after})
        for (const auto& [k, v] : *s) names.insert(k);
    for (const auto& k : names) {
        auto was = find(before, k), want = find(expected, k), now = find(after, k);
        bool isAllowed = std::find(allowed.begin(), allowed.end(), k) != allowed.end();
        if (isAllowed) {
            bool old = now == was, fresh = now == want;
            o.Old = o.Old && old;
            o.New = o.New && fresh;
            if (!old && !fresh)
                o.Faults.push_back(k + ": neither old (" + Describe(was) + ") nor new (" + Describe(want) +
                                   ") but " + Describe(now));
            continue;
        }
        // Only an entry absent before can be a leftover; one that was already there must stay
        // unchanged like other files. An office temporary name doesn't contain its target, so it
        // counts only in the directory of an allowed file.
        if (!was && now && std::any_of(allowed.begin(), allowed.end(), [&](const std::string& t) {
                return IsTempOf(k, t) || IsOfficeLockOfTemp(k, t) ||
                       (IsOfficeTemp(k) && fs::path(k).parent_path() == fs::path(t).parent_path());
            })) {
            o.Leftovers.push_back(k);
            continue;
        }
        if (now != was)
            o.Faults.push_back(k + ": changed unasked (" + Describe(was) + " -> " + Describe(now) + ")");
    }
    return o;
}

TRun RunChild(const std::vector<std::string>& argv, std::optional<double> killAfter,
              std::optional<uint64_t> fileSizeLimit) {
    // Pipes, not files: a file-size limit must not stop the messages.
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // An ignored signal and a resource limit both survive execv, so the program started below
        // inherits them.
        if (fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            rlimit r{rlim_t(*fileSizeLimit), rlim_t(*fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Non-blocking reads let one loop serve both pipes and still watch the clock. Draining on each
    // pass keeps a talkative child from stalling on a full pipe.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    TRun r;
    auto drain = [&] {
        char buf[65536];
        for (auto [fd, text] : {std::pair{out[0], &r.Out}, std::pair{err[0], &r.Err}})
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text->append(buf, size_t(n));
    };
    auto deadline = start + std::chrono::duration<double>(killAfter.value_or(0));
    for (;;) {
        drain();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.Status = status;
            break;
        }
        auto now = std::chrono::steady_clock::now();
        if (killAfter && now >= deadline) {
            kill(pid, SIGKILL);
            // The child may end by itself just before the kill; the status then shows a normal
            // exit, so callers must look at it and not assume a signal.
            waitpid(pid, &r.Status, 0);
            break;
        }
        // Short sleeps, so that a kill lands close to its moment.
        auto left = killAfter ? deadline - now : std::chrono::steady_clock::duration::max();
        std::this_thread::sleep_for(left > std::chrono::milliseconds(2) ? std::chrono::microseconds(500)
                                                                        : std::chrono::microseconds(50));
    }
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Collects what was written between the last pass and the end. It doesn't wait for end of
    // file, so a surviving grandchild that holds the pipe can't hang it.
    drain();
    close(out[0]);
    close(err[0]);
    return r;
}

// The default Status of -1 doesn't count as an exit, so a run that never started is a failure
// here.
bool Exited0(const TRun& r) { return WIFEXITED(r.Status) && WEXITSTATUS(r.Status) == 0; }

std::string SampleHole(const std::string& qdtool, const std::string& out,
                       const std::vector<std::string>& options) {
    std::vector<std::string> argv = {qdtool, "sample", out, "--areas",  "1",    "--holes",
                                     "1",    "--runs", "2", "--format", "mixed"};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!Exited0(RunChild(argv))) return {};
    std::string hole;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.path().filename() == "inpgti.ini") hole = e.path().parent_path().string();
    for (const auto& e : fs::directory_iterator(hole)) {
        std::string ext = e.path().extension().string();
        if (ext == ".rac" || ext == ".tim") fs::rename(e.path(), hole + "/1" + ext);
        if (ext == ".realtim") fs::rename(e.path(), hole + "/2" + ext);
    }
    return hole;
}

void CopyTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Removing the target first keeps files of an earlier trial out of the next one.
    fs::remove_all(to, ec);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

bool CanMountTmpfs() {
    // Probed once per process by really mounting 64 KiB; later calls return the stored answer.
    static const bool can = [] {
        char dir[] = "/tmp/qdrel-mnt.XXXXXX";
        if (!mkdtemp(dir)) return false;
        int rc = InTmpfs(dir, 1 << 16, [] { return 0; });
        rmdir(dir);
        return rc == 0;
    }();
    return can;
}

int InTmpfs(const std::string& dir, uint64_t bytes, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // Making the mounts private keeps the tmpfs from spreading to the parent's namespace, so
        // the parent doesn't see its contents: `body` must copy out what is needed later.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(255);
        std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0) _exit(255);
        // `body` runs in a forked copy, so its changes to variables are lost and only its exit
        // code returns. It must not return 255, which is reported as a failed mount.
        int rc = body();
        umount2(dir.c_str(), MNT_DETACH);
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

uint64_t TmpfsUsage(const std::string& dir) {
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += (e.file_size() + page - 1) / page * page;
    return total;
}

std::string TTally::Line(const std::string& name) const {
    std::ostringstream s;
    s << "CRASH-TALLY path=" << name << " kills=" << Kills << " killed_old=" << KilledOld
      << " killed_new=" << KilledNew << " finished=" << Finished << " tmpfs=" << FullDisk
      << " tmpfs_failed=" << FullDiskFailed << " fsize=" << FileLimit << " fsize_failed=" << FileLimitFailed
      << " leftovers=" << Leftovers << " losses=" << Losses;
    return s.str();
}

int TrialsFromEnvironment(int fallback) {
    const char* v = std::getenv("QD_CRASH_TRIALS");
    // Unset, non-numeric, zero and negative values all end in the fallback.
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

std::mt19937_64& Random() {
    static std::mt19937_64 rng = [] {
        const char* v = std::getenv("QD_CRASH_SEED");
        uint64_t seed = v ? std::strtoull(v, nullptr, 10) : uint64_t(std::random_device{}());
        // The seed is printed even when drawn at random, so that a failing run can be repeated
        // with it.
        std::fprintf(stderr, "QD_CRASH_SEED=%llu\n", (unsigned long long)seed);
        return std::mt19937_64(seed);
    }();
    return rng;
}

}  // namespace reliability
