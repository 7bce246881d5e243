// File access shared by every reader and writer of station files.
#pragma once

#include "qdexport.h"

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

// Whole content of a file; throws Exception naming the file on failure.
QD_API std::string ReadFileBytes(const std::string& path);

// Replaces a file without ever leaving it half written: the bytes go to a
// temporary file in the same directory, which is flushed and renamed over the
// target. On failure the target is unchanged and Exception is thrown.
QD_API void WriteFileAtomic(const std::string& path, std::string_view bytes);
