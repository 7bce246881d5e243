/*
 * Works out directories from the executable's location, the environment and the password database.
 * PlacesFor decides between the installed and the side-by-side layout, and the functions taking a
 * TPlaces build on that result; the user's directories are looked up anew at each call.
 * SampleDataDir only picks the user's sample copy if it is already there, so ProvideUserSample has
 * to run before it for a first start to get the editable copy.
 */
#include "Places.h"

#include "FileIO.h"
#include "Text.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const char kSampleDir[] = "sample";

// An environment variable's value when it is an absolute path, else empty.
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    return RemoveTrailingSlash(v);
}

// The directory above `dir` (which ends in "/"), with a trailing "/".
std::string ParentDir(const std::string& dir) {
    return IncludeTrailingSlash(ExtractFileDir(RemoveTrailingSlash(dir)));
}

// Value of the entry XDG_<key>_DIR in a "user-dirs.dirs" text: a quoted path,
// absolute or starting with $HOME; empty when absent or malformed.
std::string UserDirEntry(const std::string& file, const std::string& key) {
    // A missing file fails the first read, so the result is empty and DocumentsDir falls back to
    // the home directory.
    std::ifstream in(file);
    std::string line, found;
    const std::string prefix = "XDG_" + key + "_DIR=";
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.compare(0, prefix.size(), prefix) != 0) continue;
        std::string v = t.substr(prefix.size());
        // The length test keeps a lone quote from passing as both the opening and the closing one.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
        v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0)
            v = HomeDir() + v.substr(5);
        else if (v.empty() || v[0] != '/')
            continue;
        found = v;  // the last entry wins, as when the shell reads the file
    }
    return RemoveTrailingSlash(found);
}

// dir comes without a trailing slash; comparing with "/usr/" keeps a name like "/usrdata" out.
bool IsSystemDir(const std::string& dir) { return dir == "/usr" || dir.compare(0, 5, "/usr/") == 0; }

}  // namespace

TPlaces PlacesFor(const std::string& programDir) {
    TPlaces p;
    p.ProgramDir = IncludeTrailingSlash(programDir);
    std::string prefix = ParentDir(p.ProgramDir);
    // The name alone is not enough, since a build tree's program directory is also called "bin".
    p.Installed = ExtractFileName(RemoveTrailingSlash(p.ProgramDir)) == "bin" &&
                  DirectoryExists(prefix + "share/quendel");
    p.LibDir = p.Installed ? prefix + "lib/quendel/" : p.ProgramDir;
    p.ShareDir = p.Installed ? prefix + "share/quendel/" : p.ProgramDir;
    return p;
}

const TPlaces& Places() {
    // Computed on the first call and kept for the life of the process; the default arguments in
    // the header use it too.
    static const TPlaces places = PlacesFor(ProgramDir());
    return places;
}

std::string PluginsDir(const TPlaces& places) { return places.LibDir + "plugins/"; }

std::string PluginsFallbackDir(const TPlaces& places) { return places.LibDir; }

std::string ShareFile(const std::string& name, const TPlaces& places) { return places.ShareDir + name; }

std::string TemplatesDir(const std::string& lang, const TPlaces& places) {
    return places.ShareDir + "templates/" + lang + "/";
}

std::string CatalogueDir(const TPlaces& places) { return places.ShareDir + "locale"; }

std::string HelpDir(const TPlaces& places) { return places.ShareDir + "help/"; }

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && home[0]) return RemoveTrailingSlash(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return RemoveTrailingSlash(pw->pw_dir);
    return "/";
}

std::string ConfigHome() {
    std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
    return dir.empty() ? PathJoin(HomeDir(), ".config") : dir;
}

std::string DataHome() {
    std::string dir = AbsoluteEnv("XDG_DATA_HOME");
    return dir.empty() ? PathJoin(HomeDir(), ".local/share") : dir;
}

std::string DocumentsDir() {
    std::string dir = UserDirEntry(PathJoin(ConfigHome(), "user-dirs.dirs"), "DOCUMENTS");
    return dir.empty() ? HomeDir() : dir;
}

std::string UserSampleDir() { return PathJoin(DataHome(), "quendel/sample"); }

std::string SampleDataDir(const TPlaces& places) {
    if (places.Installed && DirectoryExists(UserSampleDir())) return UserSampleDir();
    return places.ShareDir + kSampleDir;
}

bool ProvideUserSample(const TPlaces& places) {
    namespace fs = std::filesystem;
    if (!places.Installed) return false;
    const std::string target = UserSampleDir();
    // An existing copy is left alone, so the user's edits survive later starts.
    if (DirectoryExists(target)) return true;
    const std::string source = places.ShareDir + kSampleDir;
    if (!DirectoryExists(source) || !ForceDirectories(ExtractFileDir(target))) return false;
    // The temporary directory lies beside the target because a rename works only within one file
    // system; the process id keeps two programs starting together apart.
    const std::string part = target + ".part-" + std::to_string(getpid());
    std::error_code ec;
    fs::remove_all(part, ec);
    fs::copy(source, part, fs::copy_options::recursive, ec);
    // The installed files may be read-only; the user's copy is the user's to edit.
    if (!ec) fs::permissions(part, fs::perms::owner_all, fs::perm_options::add, ec);
    // An entry gets its permissions before the iterator steps on, so a subdirectory is made
    // readable before it is entered.
    for (fs::recursive_directory_iterator it(part, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(part, ignored);
    }
    // The target is tested instead of ec: if another process finished its copy first, the rename
    // onto that filled directory fails, yet the sample is there.
    return DirectoryExists(target);
}

bool HoldsHole(const std::string& dir) {
    auto entries = ListDirectory(dir);
    if (!FindEntryNoCase(entries, "inpgti.ini").empty()) return true;
    // Only one level down is searched. Skipping "sample" keeps a portable copy's own sample from
    // making DefaultDataDir return the program's directory.
    for (const auto& e : entries)
        if (e.IsDir && e.Name != kSampleDir && !FindFileNoCase(PathJoin(dir, e.Name), "inpgti.ini").empty())
            return true;
    return false;
}

std::string DefaultDataDir(const TPlaces& places) {
    if (HoldsHole(places.ProgramDir)) return RemoveTrailingSlash(places.ProgramDir);
    return SampleDataDir(places);
}

std::string DefaultReportsDir() { return PathJoin(DocumentsDir(), "Quendel"); }

std::string SettingsFileName(const TPlaces& places) {
    std::string dir = RemoveTrailingSlash(places.ProgramDir);
    // access alone would let the superuser write under /usr, hence the separate test.
    if (!places.Installed && !IsSystemDir(dir) && access(dir.c_str(), W_OK) == 0)
        return places.ProgramDir + "Quendel.ini";
    return PathJoin(ConfigHome(), "quendel/Quendel.ini");
}

std::string RemoveTrailingSlash(const std::string& dir) {
    if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
    return dir;
}

bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    std::string path = RemoveTrailingSlash(dir);
    std::string parent = ExtractFileDir(path);
    // Parents are made first, from the top down; a path equal to its parent ends the recursion.
    if (!parent.empty() && parent != path && !ForceDirectories(parent)) return false;
    // EEXIST covers a directory made by another process since the test above; a plain file of that
    // name still gives false.
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}
