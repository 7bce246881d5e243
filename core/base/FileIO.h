// File access shared by every reader and writer of station files.
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Directory of the running executable, with a trailing "/".
QD_API std::string ProgramDir();
// Joins a directory and a name with exactly one "/" between them.
QD_API std::string PathJoin(std::string_view dir, std::string_view name);
// dir with a trailing "/" added if it has none.
QD_API std::string IncludeTrailingSlash(std::string_view dir);
QD_API std::string ExtractFileName(std::string_view path);
QD_API std::string ExtractFileDir(std::string_view path);  // without trailing "/"
QD_API std::string ExtractFileExt(std::string_view path);  // with the dot, "" if none
QD_API std::string ChangeFileExt(std::string_view path, std::string_view ext);

QD_API bool FileExists(const std::string& path);
QD_API bool DirectoryExists(const std::string& path);

struct TDirEntry {
    std::string Name;
    bool IsDir = false;
};
// Entries of a directory sorted by name ("." and ".." left out); an unreadable
// directory gives an empty list.
QD_API std::vector<TDirEntry> ListDirectory(const std::string& dir);

// The name of the entry equal to `name` ignoring letter case (an exact match
// wins); empty if there is none.
QD_API std::string FindEntryNoCase(const std::vector<TDirEntry>& entries, std::string_view name);

// The path of the entry named `name` in `dir`, matched ignoring letter case (an
// exact match wins); empty if there is none. Station files come from a
// case-insensitive file system.
QD_API std::string FindFileNoCase(const std::string& dir, std::string_view name);

// Names (without directory) of the files matching a mask such as "dir/*.rac";
// the mask is matched ignoring letter case. Directories are left out.
QD_API std::unique_ptr<std::vector<std::string>> FilesList(const std::string& mask);

// "major.minor." of this build's version (the program's file version).
QD_API std::string CurrentFileInfo(const std::string& fileName);

// Names on disk are bytes: station data copied from Windows often has names in
// Windows-1251. A path is shown with every name that is not valid UTF-8
// decoded as Windows-1251 (each byte to one character, so distinct names stay
// distinct), and a shown path is taken back to the bytes on disk: the path as
// given when it exists, else each missing name is found among the entries of
// its directory by its shown form. Objects keep the bytes for opening.
QD_API std::string DisplayPath(std::string_view path);
QD_API std::string PathFromDisplay(const std::string& shown);

// A report's file name made safe for a path: '"' becomes a blank, ':', '\\' and
// '/' become '_'.
QD_API std::string CleanFileName(std::string name);

// Largest file read whole on this machine: a quarter of its physical memory,
// since decoded records take up to about four times their bytes on disk. A
// bigger file gives a clear error instead of the system killing the program.
QD_API uint64_t LoadSizeBound();

// Opens a file that is read whole: only a regular file (a FIFO or a device
// named like a station file would block or never end) no bigger than
// LoadSizeBound(). Returns the descriptor (the caller closes it) and sets `size`;
// throws EFileAccess naming the file otherwise.
QD_API int OpenFileForLoading(const std::string& path, uint64_t& size);

// Whole content of a file (see OpenFileForLoading); throws Exception naming the
// file on failure.
QD_API std::string ReadFileBytes(const std::string& path);

// Where serialised bytes go: a file being written or a string in memory.
class QD_API TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Appends to a caller's string.
class QD_API TStringSink : public TByteSink {
public:
    explicit TStringSink(std::string& out) : FOut(out) {}
    void Write(std::string_view bytes) override { FOut.append(bytes); }

private:
    std::string& FOut;
};

// Replaces a file without ever leaving it half written, with the bytes given in
// pieces: they go through a buffer of about 4 MB to a temporary file in the same
// directory (with the mode of the file it replaces), and Commit flushes, syncs
// and renames it over the target, then syncs the directory so that the rename
// itself survives a power cut. Until Commit succeeds the target is unchanged;
// the temporary file is removed on failure and when the writer is destroyed
// without a Commit. Failures throw Exception naming the target.
class QD_API TAtomicFileWriter : public TByteSink {
public:
    static constexpr size_t kChunkSize = size_t(4) << 20;

    explicit TAtomicFileWriter(std::string path);
    ~TAtomicFileWriter() override;
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    void Write(std::string_view bytes) override;
    void Commit();
    const std::string& Path() const { return FPath; }

private:
    void Flush();
    void WriteAll(std::string_view bytes);
    void Discard();
    [[noreturn]] void Fail(int err);

    std::string FPath;
    std::string FTempName;
    int FFd = -1;
    std::string FBuffer;
};

// Replaces a file at once through TAtomicFileWriter: on failure the target is
// unchanged and Exception is thrown.
QD_API void WriteFileAtomic(const std::string& path, std::string_view bytes);
// Puts a complete file written by someone else (another process) in place of
// `to`, in the same directory, so that a crash or power cut leaves the old or
// the new file: syncs `from`, renames it over `to`, then syncs the directory.
// Throws Exception naming `to`; `from` stays where it is when the rename fails.
QD_API void ReplaceFileDurably(const std::string& from, const std::string& to);
