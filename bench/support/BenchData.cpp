/*
 * Hands out benchmark directories and fills each one once per process. ScratchDir maps a name to a
 * directory; SampleDir and ManyHolesDir build on it and keep statics that remember what is already
 * written. The map in ScratchDir also serves as the list of what to delete at exit.
 */
#include "BenchData.h"

#include "CodePage.h"
#include "FileIO.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace bench {

namespace {

// Removes every directory it made when the process ends.
struct TMadeDirs {
    std::map<std::string, std::string> Dirs;
    ~TMadeDirs() {
        // With an error code a failed removal is passed over instead of throwing out of a
        // destructor.
        std::error_code ec;
        for (const auto& [name, dir] : Dirs) std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

const std::string& ScratchDir(const std::string& name) {
    static TMadeDirs made;
    auto it = made.Dirs.find(name);
    if (it != made.Dirs.end()) return it->second;
    std::string dir =
        (std::filesystem::temp_directory_path() / ("qd_bench_" + std::to_string(getpid()) + "_" + name))
            .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The reference stays valid as more names are added, because a map does not move its elements.
    return made.Dirs.emplace(name, dir).first->second;
}

const std::string& SampleDir(const std::string& name, const sample::TSampleOptions& options) {
    static std::set<std::string> written;
    const std::string& dir = ScratchDir("sample_" + name);
    // Only the first call for a name writes; options given later under the same name have no
    // effect.
    if (written.insert(name).second) sample::WriteSampleData(dir, options);
    return dir;
}

std::string FirstHole(const std::string& dataDir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir))
        if (e.is_regular_file() && e.path().filename() == "inpgti.ini")
            return IncludeTrailingSlash(e.path().parent_path().string());
    return {};
}

const std::string& ManyHolesDir() {
    static const std::string dir = [] {
        const std::string& d = ScratchDir("many_holes");
        for (int h = 0; h < 2000; ++h) {
            // Hole 37 goes to area17/hole37. With one parameter file and 20 runs each, 2,000 holes
            // make 42,000 files.
            std::string hole = d + "/area" + std::to_string(h % 20) + "/hole" + std::to_string(h) + "/";
            std::filesystem::create_directories(hole);
            std::ofstream(hole + "inpgti.ini", std::ios::binary)
                << Utf8ToAnsi("[скважина]\r\nплощадь=Площадь " + std::to_string(h % 20) +
                              "\r\nномер=" + std::to_string(h) + "\r\n");
            for (int r = 1; r <= 20; ++r)
                std::ofstream(hole + std::to_string(r) + (r % 2 ? ".rac" : ".realtim"));
        }
        return d;
    }();
    return dir;
}

}  // namespace bench
