#include "SourceTree.h"

#include "FileIO.h"

#include <filesystem>

std::string SourcePath(std::string_view rel) {
    // QD_SOURCE_FROM_PROGRAM: the source tree relative to the program directory.
    static const std::string root =
        std::filesystem::path(ProgramDir() + QD_SOURCE_FROM_PROGRAM).lexically_normal().string();
    return PathJoin(root, rel);
}
