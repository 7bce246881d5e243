// A private temporary directory for fuzz targets that read companion files;
// removed when the process ends.
#pragma once

#include "FileIO.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

struct TFuzzDir {
    std::string Path;
    TFuzzDir() {
        // In memory when the system offers it: targets that save through the
        // atomic writer sync the file and its directory on every input.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string tmpl = (base / "qd_fuzz_XXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        Path = mkdtemp(name.data());
    }
    ~TFuzzDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};

inline const std::string& FuzzDir() {
    static const TFuzzDir dir;
    return dir.Path;
}

// A plain write, no sync: the files are scratch copies rewritten on every input.
inline void WriteScratchFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}
