// Where an office that this process starts keeps its profile and which pipe it
// listens on. Every process starts an office of its own: a profile and a pipe
// that no other process uses, so that two reports made at once never meet in
// one office, and the user's own LibreOffice (with the user's profile) keeps
// working beside them.
#pragma once

#include "qdexport.h"

#include <string>

// The directory that holds the profiles: $XDG_CACHE_HOME/quendel when that is
// an absolute path, else ~/.cache/quendel; without a trailing "/".
QD_API std::string OfficeProfilesDir();
// The profile of this process's office in `dir`: "<dir>/office-<pid>".
QD_API std::string OwnOfficeProfile(const std::string& dir = OfficeProfilesDir());
// Removes the profiles in `dir` whose process has ended (a process that died
// before it could remove its own). The profile of a process that still runs,
// and anything not named "office-<pid>", stays. Returns how many were removed.
QD_API int RemoveStaleOfficeProfiles(const std::string& dir = OfficeProfilesDir());
// The pipe name of this process's office: the process id and a random part
// (an office left by an ended process of the same id is never reached).
// The same name for the life of the process.
QD_API std::string OwnOfficePipe();
// Whether a process of that id exists (also one of another user's).
QD_API bool ProcessExists(int pid);
