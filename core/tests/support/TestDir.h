// A temporary directory for tests that work on real files; removed afterwards.
#pragma once

#include "CodePage.h"
#include "FileIO.h"

#include <sys/resource.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

class TTestDir {
public:
    TTestDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qdtest.XXXXXX").string();
        FPath = mkdtemp(tmpl.data());
    }
    ~TTestDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTestDir(const TTestDir&) = delete;
    TTestDir& operator=(const TTestDir&) = delete;

    // Path of `rel` inside the directory, with a trailing "/" for "" ("dir/").
    std::string Path(std::string_view rel = {}) const { return PathJoin(FPath, rel); }
    std::string Dir(std::string_view rel = {}) const { return IncludeTrailingSlash(Path(rel)); }

    // Writes raw bytes, creating parent directories.
    std::string WriteBytes(std::string_view rel, std::string_view bytes) const {
        std::string p = Path(rel);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Writes UTF-8 text as Windows-1251 with CR LF line ends.
    std::string WriteAnsi(std::string_view rel, std::string_view utf8) const {
        std::string crlf;
        for (char c : utf8) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return WriteBytes(rel, Utf8ToAnsi(crlf));
    }
    std::string ReadAnsi(std::string_view rel) const { return AnsiToUtf8(ReadFileBytes(Path(rel))); }

private:
    std::string FPath;
};

// While it lives, files of this process cannot grow past `bytes`: a write beyond
// fails part-way, as it would on a full disk.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit small = FSaved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FSaved); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
};

// Every file below dir, by path relative to it, with its bytes: what a test
// compares to tell that nothing was written.
inline std::map<std::string, std::string> FilesBelow(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).string()] = ReadFileBytes(e.path().string());
    return files;
}
