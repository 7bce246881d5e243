/*
 * Turns a command-line argument into a tree and one node of it. Both entry points make the path
 * canonical, build a TRoot over a directory and search that tree, ResolveObject by path and
 * ResolveArea by caption. Object points into the tree that Root owns, so the two must be kept
 * together. Messages quote the argument as the caller gave it, not the resolved path.
 */
#include "Command.h"

#include "FileIO.h"
#include "GeoObj.h"
#include "Translate.h"
#include "misc.h"

#include <climits>
#include <cstdlib>

namespace {

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) throw Exception("\"" + path + "\": no such file or directory");
    return buf;
}

// Depth first, the node before its children. Paths are compared as exact strings, so a hole must
// be asked for with its trailing slash. The type test keeps a root or an area with the same path
// from matching.
TGeoObject* FindByPath(TGeoObject* node, const std::string& path) {
    bool holeOrRun = dynamic_cast<THole*>(node) || dynamic_cast<TRace*>(node);
    if (holeOrRun && node->Path() == path) return node;
    for (int i = 0; i < node->ItemCount(); ++i)
        if (TGeoObject* found = FindByPath(node->Items(i), path)) return found;
    return nullptr;
}

}  // namespace

TObjectArg ResolveObject(const std::string& path) {
    std::string real = RealPath(PathFromDisplay(path));
    TObjectArg arg;
    if (DirectoryExists(real)) {
        std::string dir = IncludeTrailingSlash(real);
        if (FindFileNoCase(dir, "inpgti.ini").empty())
            throw Exception("\"" + path + "\" is not a hole directory: it holds no \"inpgti.ini\"");
        arg.Root = std::make_unique<TRoot>(dir);
        arg.Object = FindByPath(arg.Root.get(), dir);
        if (!arg.Object) throw Exception("\"" + path + "\": the hole's \"inpgti.ini\" cannot be read");
        return arg;
    }
    std::string ext = ExtractFileExt(real);
    if (!SameText(ext, ".rac") && !SameText(ext, ".realtim"))
        throw Exception("\"" + path + "\" is neither a hole directory nor a run file (.rac, .realtim)");
    // The tree is built over the run's directory, and the run is then looked up in it by its full
    // path.
    std::string dir = IncludeTrailingSlash(ExtractFileDir(real));
    if (FindFileNoCase(dir, "inpgti.ini").empty())
        throw Exception("\"" + path + "\": the run's directory holds no \"inpgti.ini\"");
    arg.Root = std::make_unique<TRoot>(dir);
    arg.Object = FindByPath(arg.Root.get(), real);
    if (!arg.Object) throw Exception("\"" + path + "\" is not a run: its name is not a run number");
    return arg;
}

TObjectArg ResolveArea(const std::string& dataDir, const std::string& name) {
    std::string real = RealPath(PathFromDisplay(dataDir));
    if (!DirectoryExists(real)) throw Exception("\"" + dataDir + "\" is not a directory");
    TObjectArg arg;
    arg.Root = std::make_unique<TRoot>(IncludeTrailingSlash(real));
    std::string known;
    for (int i = 0; i < arg.Root->ItemCount(); ++i) {
        TGeoObject* area = arg.Root->Items(i);
        // "Площадь "NAME"" as the tree builds it, in the interface's language.
        std::string shown = area->Caption();
        const std::string word = _("Площадь ");
        // Only a leading word is cut: Площадь "Кедровое" is compared as Кедровое, while a caption
        // without the word is compared whole. The first match wins.
        if (shown.rfind(word, 0) == 0) shown = StripQuote(shown.substr(word.size()));
        if (SameText(shown, name) || SameText(area->Caption(), name)) {
            arg.Object = area;
            return arg;
        }
        known += (known.empty() ? "" : ", ") + shown;
    }
    throw Exception("\"" + dataDir + "\" has no area \"" + name + "\"" +
                    (known.empty() ? std::string(": it holds no holes") : "; its areas: " + known));
}
