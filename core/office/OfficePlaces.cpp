/*
 * Ties the profile directory and pipe of an office to the id of the process that starts it. The
 * same id later tells whose a leftover directory is: the cleanup reads it back out of each entry's
 * name and deletes the entry only when no such process exists. The name builder and the name
 * parser must therefore keep the same prefix and plain decimal form.
 */
#include "OfficePlaces.h"

#include "FileIO.h"
#include "Places.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include <signal.h>
#include <unistd.h>

namespace {

const std::string kProfilePrefix = "office-";

// The process id a profile directory is named after; 0 for any other name.
int ProfileOwner(const std::string& name) {
    if (name.compare(0, kProfilePrefix.size(), kProfilePrefix) != 0) return 0;
    const char* first = name.data() + kProfilePrefix.size();
    const char* last = name.data() + name.size();
    int pid = 0;
    auto [end, ec] = std::from_chars(first, last, pid);
    // The whole rest of the name must be a positive number that fits an int: "office-412" gives
    // 412, while "office-", "office-412.bak" and "office--5" give 0 and are left alone.
    return ec == std::errc() && end == last && first != last && pid > 0 ? pid : 0;
}

}  // namespace

std::string OfficeProfilesDir() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base = cache && cache[0] == '/' ? RemoveTrailingSlash(cache) : PathJoin(HomeDir(), ".cache");
    return PathJoin(base, "quendel");
}

std::string OwnOfficeProfile(const std::string& dir) {
    return PathJoin(dir, kProfilePrefix + std::to_string(getpid()));
}

int RemoveStaleOfficeProfiles(const std::string& dir) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    // A directory that is missing or cannot be read sets ec, which ends the loop with nothing
    // removed.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const int pid = ProfileOwner(it->path().filename().string());
        if (pid == 0 || pid == getpid() || ProcessExists(pid)) continue;
        std::error_code gone;
        // Another process starting at the same time may remove it first.
        if (fs::remove_all(it->path(), gone) > 0 && !gone) ++removed;
    }
    return removed;
}

std::string OwnOfficePipe() {
    // Made again in a child process made by fork: that is another process.
    static std::mutex mutex;
    static int owner = 0;
    static std::string pipe;
    std::lock_guard lock(mutex);
    if (owner != getpid()) {
        owner = getpid();
        std::random_device random;
        pipe = "quendel_office_" + std::to_string(owner) + "_" + std::to_string(random() % 1000000000u);
    }
    return pipe;
}

// Signal 0 delivers nothing and only tests the id; EPERM means the process exists but may not be
// signalled. Ids of 0 and below are refused first, since kill reads them as process groups.
bool ProcessExists(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }
