/*
 * Path handling, directory lookup and whole-file reading and writing on POSIX calls. Reading goes
 * through OpenFileForLoading, which checks the opened descriptor and passes it on with the size
 * seen then; ReadFileBytes reads to the end and checks the bound again as data arrives. Writing
 * goes through TAtomicFileWriter, whose bytes gather in a hidden temporary file that becomes the
 * target at Commit, so Write calls must come before it. Errno is copied before a clean-up call can
 * change it, so messages give the first cause. Paths are handled as raw bytes, and the display
 * functions at the end translate them name by name.
 */
#include "FileIO.h"

#include "CodePage.h"
#include "Exception.h"
#include "Text.h"
#include "Translate.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

std::string ProgramDir() {
    // Worked out once, on the first call. readlink writes no terminating NUL, so the string is
    // built from the returned length.
    static const std::string dir = [] {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string("./");
        return IncludeTrailingSlash(ExtractFileDir(std::string(buf, size_t(n))));
    }();
    return dir;
}

std::string IncludeTrailingSlash(std::string_view dir) {
    std::string s(dir);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string PathJoin(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    return IncludeTrailingSlash(dir) + std::string(name);
}

std::string ExtractFileName(std::string_view path) {
    auto p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileDir(std::string_view path) {
    auto p = path.rfind('/');
    if (p == std::string_view::npos) return {};
    // The root keeps its slash: "/a" gives "/", while "dir/a" gives "dir" and a bare "a" gives an
    // empty string.
    if (p == 0) return "/";
    return std::string(path.substr(0, p));
}

std::string ExtractFileExt(std::string_view path) {
    // The dot is searched in the last name alone, so "/a.b/c" has no extension. A name such as
    // ".profile" counts as all extension.
    std::string name = ExtractFileName(path);
    auto p = name.rfind('.');
    return p == std::string::npos ? std::string() : name.substr(p);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::string name = ExtractFileName(path);
    auto p = name.rfind('.');
    // Cuts the old extension by its length: "dir.d/file.txt" has 14 characters, the name 8 with
    // its dot at 4, so 14 - (8 - 4) = 10 are kept, "dir.d/file". Without a dot nothing is cut and
    // ext is appended.
    std::string base(path.substr(0, path.size() - (p == std::string::npos ? 0 : name.size() - p)));
    return base + std::string(ext);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link counts as what it points to and a dangling link as
    // missing. Whatever is not a directory passes, a FIFO or device included.
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<TDirEntry> ListDirectory(const std::string& dir) {
    std::vector<TDirEntry> entries;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return entries;
    std::string base = IncludeTrailingSlash(dir);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type says nothing about its target,
        // so both cases cost an extra stat.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = DirectoryExists(base + name);
        entries.push_back({std::move(name), isDir});
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; });
    return entries;
}

std::string FindEntryNoCase(const std::vector<TDirEntry>& entries, std::string_view name) {
    const TDirEntry* found = nullptr;
    for (const auto& e : entries) {
        if (e.Name == name) return e.Name;
        // The first match in another case is only remembered, because an exact one may still
        // follow. With a list from ListDirectory, several such matches resolve to the first in
        // byte order, so the result is repeatable.
        if (!found && SameText(e.Name, name)) found = &e;
    }
    return found ? found->Name : std::string();
}

std::string FindFileNoCase(const std::string& dir, std::string_view name) {
    std::string exact = PathJoin(dir, name);
    // The exact name is tried first, which saves reading the directory in the usual case.
    if (access(exact.c_str(), F_OK) == 0) return exact;
    std::string entry = FindEntryNoCase(ListDirectory(dir), name);
    return entry.empty() ? std::string() : PathJoin(dir, entry);
}

uint64_t LoadSizeBound() {
    static const uint64_t bound = [] {
        long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        // If the system does not tell its memory size, the bound is 1 GiB. Otherwise 8 GiB of
        // memory, for example, gives 2 GiB.
        if (pages <= 0 || pageSize <= 0) return uint64_t(1) << 30;
        return uint64_t(pages) * uint64_t(pageSize) / 4;
    }();
    return bound;
}

int OpenFileForLoading(const std::string& path, uint64_t& size) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileAccess(FormatText(_("Не удаётся открыть файл \"%s\": %s"), path, std::strerror(errno)));
    struct stat st {};
    std::string problem;
    // The checks use the open descriptor, not the path, so they hold for the very file that will
    // be read even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = _("это не обычный файл");
    else if (uint64_t(st.st_size) > LoadSizeBound())
        problem =
            FormatText(_("слишком велик для загрузки (%s МБ; этот компьютер загружает файлы до %s МБ)"),
                       std::to_string(uint64_t(st.st_size) >> 20), std::to_string(LoadSizeBound() >> 20));
    if (!problem.empty()) {
        close(fd);
        throw EFileAccess(FormatText(_("Не удаётся прочитать файл \"%s\": %s"), path, problem));
    }
    // The flag was needed for the open alone; the caller gets a descriptor in ordinary blocking
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = uint64_t(st.st_size);
    return fd;
}

// A file refused at opening raises EFileAccess; a failure once reading has begun raises plain
// Exception, so callers can tell the two apart.
std::string ReadFileBytes(const std::string& path) {
    uint64_t size = 0;
    int fd = OpenFileForLoading(path, size);
    std::string data;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // shrank or grew a little still comes back as it was read.
    data.reserve(size_t(size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            throw Exception(FormatText(_("Не удаётся прочитать файл \"%s\": %s"), path, std::strerror(err)));
        }
        if (n == 0) break;
        if (data.size() + size_t(n) > LoadSizeBound()) {  // grew while being read
            close(fd);
            throw Exception(
                FormatText(_("Не удаётся прочитать файл \"%s\": %s"), path, _("он растёт во время чтения")));
        }
        data.append(buf, size_t(n));
    }
    close(fd);
    return data;
}

namespace {

std::string WriteError(const std::string& path, int err) {
    return FormatText(_("Не удаётся записать файл \"%s\": %s"), path, std::strerror(err));
}

// Syncs the directory holding `path`, so that a rename into it survives a
// power cut. Some file systems cannot sync a directory (EINVAL): nothing more
// to do there.
void SyncDirectoryOf(const std::string& path) {
    std::string dir = ExtractFileDir(path);
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Exception(
            FormatText(_("Не удаётся записать на диск папку файла \"%s\": %s"), path, std::strerror(errno)));
    // A refusal with EINVAL counts as success. The result is kept in err because close may
    // overwrite errno.
    int err = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    if (err)
        throw Exception(
            FormatText(_("Не удаётся записать на диск папку файла \"%s\": %s"), path, std::strerror(err)));
}

}  // namespace

// The temporary file lies beside the target because rename cannot cross file systems: "data/a.ini"
// is written as "data/.a.ini." plus six characters chosen by mkstemp. mkstemp fills them in place,
// hence the writable, NUL-terminated copy of the template.
TAtomicFileWriter::TAtomicFileWriter(std::string path) : FPath(std::move(path)) {
    std::string dir = ExtractFileDir(FPath);
    std::string tmpl = PathJoin(dir.empty() ? "." : dir, "." + ExtractFileName(FPath) + ".XXXXXX");
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    FFd = mkstemp(name.data());
    if (FFd < 0) Fail(errno);
    FTempName = name.data();
    struct stat st {};
    // mkstemp creates the file readable by its owner alone, so the mode is set explicitly: that of
    // the existing target, or 0644 for a new file.
    fchmod(FFd, stat(FPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
}

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

// Can be called repeatedly: each resource is marked as gone once released. After a successful
// Commit both marks are already set, so the destructor removes nothing.
void TAtomicFileWriter::Discard() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
    if (!FTempName.empty()) unlink(FTempName.c_str());
    FTempName.clear();
}

// Cleans up before throwing, which also covers the constructor, where a throw means the destructor
// will not run. The writer is unusable afterwards, as FFd is -1.
void TAtomicFileWriter::Fail(int err) {
    Discard();
    throw Exception(WriteError(FPath, err));
}

void TAtomicFileWriter::Write(std::string_view bytes) {
    if (FFd < 0) Fail(EBADF);  // already failed or committed
    if (FBuffer.size() + bytes.size() > kChunkSize) {
        // Flushing first keeps the bytes in order. With 3 MB buffered, a 2 MB piece is buffered
        // after the flush, while a 5 MB piece is written directly.
        Flush();
        if (bytes.size() >= kChunkSize) return WriteAll(bytes);  // a big piece goes straight to the file
    }
    // Grows to what the pieces need, at most one chunk, and is reused after
    // each flush: a small file costs no 4 MB block.
    FBuffer.append(bytes);
}

void TAtomicFileWriter::Flush() {
    WriteAll(FBuffer);
    FBuffer.clear();
}

void TAtomicFileWriter::WriteAll(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(FFd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        done += size_t(n);
    }
}

// The order matters: the content is synced before the rename, so the target's name never points to
// data that is not yet on disk.
void TAtomicFileWriter::Commit() {
    if (FFd < 0) Fail(EBADF);
    Flush();
    if (fsync(FFd) != 0) Fail(errno);
    int fd = FFd;
    // Cleared before close, so that Discard does not close the same number again if close reports
    // an error.
    FFd = -1;
    if (close(fd) != 0) Fail(errno);
    if (rename(FTempName.c_str(), FPath.c_str()) != 0) Fail(errno);
    FTempName.clear();  // it is the target now
    // Swapping with an empty string gives the buffer's memory back, which clear would not promise.
    std::string().swap(FBuffer);
    SyncDirectoryOf(FPath);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    TAtomicFileWriter w(path);
    w.Write(bytes);
    w.Commit();
}

void ReplaceFileDurably(const std::string& from, const std::string& to) {
    auto fail = [&](int err) { throw Exception(WriteError(to, err)); };
    int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    // The other process may have left its data in the system's cache only; it must reach the disk
    // before the rename makes it the target.
    int err = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    if (err) fail(err);
    if (rename(from.c_str(), to.c_str()) != 0) fail(errno);
    SyncDirectoryOf(to);
}

std::unique_ptr<std::vector<std::string>> FilesList(const std::string& mask) {
    auto list = std::make_unique<std::vector<std::string>>();
    std::string dir = ExtractFileDir(mask);
    std::string pattern = ExtractFileName(mask);
    // In fnmatch "*.*" would demand a dot, whereas Windows users expect it to match names without
    // one too.
    if (pattern == "*.*") pattern = "*";
    for (const auto& e : ListDirectory(dir.empty() ? "." : dir))
        if (!e.IsDir && fnmatch(pattern.c_str(), e.Name.c_str(), FNM_CASEFOLD) == 0) list->push_back(e.Name);
    return list;
}

std::string CurrentFileInfo(const std::string& /*fileName*/) {
    std::string version = QD_VERSION ".0";  // every deliverable carries the project's version
    auto first = version.find('.');
    if (first == std::string::npos) return {};
    auto second = version.find('.', first + 1);
    return version.substr(0, second == std::string::npos ? first + 1 : second);
}

std::string CleanFileName(std::string name) {
    // Each replaced character is a single ASCII byte, so multi-byte UTF-8 characters stay whole
    // and the length does not change.
    for (char& c : name) {
        if (c == '"')
            c = ' ';
        else if (c == ':' || c == '\\' || c == '/')
            c = '_';
    }
    return name;
}

namespace {

// Calls `take` with each name of a path and the separators between them.
template <class F> void ForEachName(std::string_view path, F take) {
    size_t from = 0;
    // The "<=" yields the empty name after a final slash: "a/" gives "a" with a separator, then ""
    // without one. "/a" starts with an empty name, so joining the pieces restores the path
    // exactly.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string_view::npos) slash = path.size();
        take(path.substr(from, slash - from), slash < path.size());
        from = slash + 1;
    }
}

}  // namespace

std::string DisplayPath(std::string_view path) {
    if (IsValidUtf8(path)) return std::string(path);
    std::string shown;
    // Names are decoded one at a time, so a valid UTF-8 directory above a Windows-1251 name keeps
    // its spelling.
    ForEachName(path, [&](std::string_view name, bool slash) {
        shown += Utf8OrAnsi(name);
        if (slash) shown += '/';
    });
    return shown;
}

std::string PathFromDisplay(const std::string& shown) {
    struct stat st {};
    if (lstat(shown.c_str(), &st) == 0) return shown;
    std::string real;
    // real holds the bytes on disk found so far and is either empty or ends with "/". A name that
    // matches no entry is kept as shown, so a path to a file not yet created passes through. Empty
    // names, from the root or doubled slashes, are not looked up.
    ForEachName(shown, [&](std::string_view name, bool slash) {
        std::string next = real + std::string(name);
        if (!name.empty() && lstat(next.c_str(), &st) != 0) {
            std::string dir = real.empty() ? "." : real;
            for (const auto& e : ListDirectory(dir))
                if (Utf8OrAnsi(e.Name) == name) {
                    next = real + e.Name;
                    break;
                }
        }
        real = std::move(next);
        if (slash) real += '/';
    });
    return real;
}
