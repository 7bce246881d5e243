/*
 * Finds plug-in libraries in a directory, creates one object from each and lists the verbs they
 * offer for an object. Load passes each file through TPlugin, which opens the library and calls
 * its creation function, then runs Init with the host and keeps only what succeeded. VerbsFor
 * packs positions in the sorted list, so its values hold only while that list stands.
 */
#include "plugins.h"

#include "Places.h"
#include "misc.h"

#include <dlfcn.h>

#include <algorithm>

TPlugin::TPlugin(const std::string& AFileName) : FFileName(AFileName) {
    // RTLD_NOW makes a library with unresolved functions fail here, not in the middle of a report.
    // RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded later.
    FDllHandle.reset(dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!FDllHandle) return;
    auto create = reinterpret_cast<TCreatePlugin>(dlsym(FDllHandle.get(), CreatePluginName));
    if (!create) return;
    try {
        FPlugin.reset(create());
    } catch (...) {
        return;
    }
    FLoaded = FPlugin != nullptr;
}

TPlugin::~TPlugin() {
    FPlugin.reset();  // its code lives in the library
    FDllHandle.reset();
}

void TPlugin::TLibraryCloser::operator()(void* handle) const { dlclose(handle); }

TPlugins::TPlugins(const std::string& APath, TPluginHost* AHost)
    : FPath(IncludeTrailingSlash(APath)), FHost(AHost) {}

TPlugins::~TPlugins() { Clear(); }

void TPlugins::Clear() { ClearList(&FPlugins); }

void TPlugins::Load() {
    Clear();
    auto names = FilesList(FPath + "*.so");
    for (const auto& name : *names) {
        // An unusable plug-in is left out; the program runs without it. It is
        // closed only after its exception is gone, as that may live in it.
        auto plugin = std::make_unique<TPlugin>(FPath + name);
        if (!plugin->Loaded()) continue;
        try {
            plugin->Plugin()->Init(FHost);
        } catch (...) {
            continue;
        }
        FPlugins.push_back(std::move(plugin));
    }
    // Sorting comes after Init, so plug-ins are initialised in the order FilesList gave. The names
    // compared are full paths with the same directory prefix.
    std::stable_sort(FPlugins.begin(), FPlugins.end(), [](const auto& a, const auto& b) {
        return CompareText(a->FileName(), b->FileName()) < 0;
    });
}

std::unique_ptr<TPlugins> LoadProgramPlugins(TPluginHost* host, const std::string& pluginsDir,
                                             const std::string& fallbackDir) {
    auto plugins = std::make_unique<TPlugins>(pluginsDir, host);
    plugins->Load();
    if (plugins->Count() > 0) return plugins;
    plugins = std::make_unique<TPlugins>(fallbackDir, host);
    plugins->Load();
    return plugins;
}

std::unique_ptr<TPlugins> LoadProgramPlugins(TPluginHost* host) {
    return LoadProgramPlugins(host, PluginsDir(), PluginsFallbackDir());
}

std::vector<TVerbEntry> VerbsFor(const TPlugins& plugins, TGeoObject* obj) {
    std::vector<TVerbEntry> entries;
    if (!obj) return entries;
    for (int p = 0; p < plugins.Count() && p <= 0xFFFF; ++p) {
        TBasePlugin* plugin = plugins.GetPlugin(p);
        // The cap keeps the highest verb at 0xFFFF, which fits the low half of the packed value:
        // plug-in 2 with verb 3 gives 0x00020003.
        int count = std::min(plugin->VerbCount(), 0x10000);
        for (int v = 0; v < count; ++v)
            if (plugin->CanHandle(v, obj)) entries.push_back({plugin->VerbName(v), PackVerb(p, v)});
    }
    return entries;
}
