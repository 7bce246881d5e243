/*
 * Finds and reads the golden files in the source tree, and builds copies of the golden hole in
 * which chosen files are overwritten by faulty variants.
 */
#include "GoldenFiles.h"

#include "FileIO.h"
#include "SourceTree.h"

#include <filesystem>
#include <stdexcept>

std::string GoldenPath(std::string_view rel) { return SourcePath(PathJoin("core/tests/golden", rel)); }

std::string GoldenBytes(std::string_view rel) { return ReadFileBytes(GoldenPath(rel)); }

namespace {

// The hole's file a faulty variant stands for: "2-cut-record.realtim" is
// "2.realtim", "opers-old-version.bin" is "opers.bin".
std::string StandsFor(std::string_view faulty) {
    // The cut runs from the first dash to the last dot, so later dashes go too:
    // "opers-old-version.bin" keeps "opers" and ".bin".
    const size_t dash = faulty.find('-'), dot = faulty.rfind('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash)
        throw std::invalid_argument("not a faulty variant's name: " + std::string(faulty));
    return std::string(faulty.substr(0, dash)) + std::string(faulty.substr(dot));
}

}  // namespace

std::string CopyGoldenHole(const TTestDir& dir, std::initializer_list<std::string_view> faulty) {
    namespace fs = std::filesystem;
    const std::string hole = dir.Dir("hole");
    // The whole hole is copied before the loop, so that a variant replaces its good file and not
    // the reverse.
    fs::copy(GoldenPath("hole"), hole, fs::copy_options::recursive);
    for (std::string_view f : faulty)
        fs::copy_file(GoldenPath(PathJoin("faulty", f)), PathJoin(hole, StandsFor(f)),
                      fs::copy_options::overwrite_existing);
    return hole;
}
