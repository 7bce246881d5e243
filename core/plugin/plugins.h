// Plug-in libraries of the program: loading, the list of loaded plug-ins and
// their unloading.
#pragma once

#include "BasePlugin.h"
#include "qdexport.h"

#include <memory>
#include <string>
#include <vector>

// One plug-in library and the plug-in object it created.
class QD_API TPlugin {
public:
    // Loads the library and creates its plug-in object; Loaded tells whether
    // that worked. A failure inside CreatePlugin is handled here, while the
    // library is still loaded: the failure may be an object of the library.
    explicit TPlugin(const std::string& AFileName);
    // Destroys the plug-in object, then closes the library.
    ~TPlugin();
    TPlugin(const TPlugin&) = delete;
    TPlugin& operator=(const TPlugin&) = delete;

    const std::string& FileName() const { return FFileName; }
    bool Loaded() const { return FLoaded; }
    TBasePlugin* Plugin() const { return FPlugin.get(); }

private:
    struct TLibraryCloser {
        void operator()(void* handle) const;
    };
    // Members go in reverse order: the object before its library, also when
    // the constructor fails half-way.
    std::string FFileName;
    std::unique_ptr<void, TLibraryCloser> FDllHandle;
    std::unique_ptr<TBasePlugin> FPlugin;
    bool FLoaded = false;
};

// The loaded plug-ins of one directory, sorted by file name. Indices stay
// fixed until the list is loaded again or cleared.
class QD_API TPlugins {
public:
    // APath: the directory searched, with or without a trailing "/".
    // AHost: handed to every plug-in's Init; not owned.
    TPlugins(const std::string& APath, TPluginHost* AHost);
    ~TPlugins();
    TPlugins(const TPlugins&) = delete;
    TPlugins& operator=(const TPlugins&) = delete;

    // Unloads what is loaded, then loads every usable "*.so" of the directory.
    // A library that cannot be loaded, has no CreatePlugin, creates nothing or
    // fails in creation or Init is left out silently and closed again.
    void Load();
    // Destroys the plug-ins, the last first.
    void Clear();

    int Count() const { return int(FPlugins.size()); }
    TBasePlugin* GetPlugin(int index) const { return FPlugins.at(size_t(index))->Plugin(); }
    const std::string& FileName(int index) const { return FPlugins.at(size_t(index))->FileName(); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    TPluginHost* FHost;
    std::vector<std::unique_ptr<TPlugin>> FPlugins;
};

// The plug-ins of pluginsDir, or when that yields none, those of fallbackDir
// (possibly none).
QD_API std::unique_ptr<TPlugins> LoadProgramPlugins(TPluginHost* host, const std::string& pluginsDir,
                                                    const std::string& fallbackDir);
// The running program's plug-ins: "plugins/" in its library directory, else
// the library directory itself.
QD_API std::unique_ptr<TPlugins> LoadProgramPlugins(TPluginHost* host);

// One entry of the reports list: a verb of a plug-in that accepts the object.
// Value: the plug-in's index shifted left by 16 bits, ORed with the verb's index.
struct TVerbEntry {
    std::string Caption;
    uint32_t Value = 0;
};
inline uint32_t PackVerb(int plugin, int verb) { return uint32_t(plugin) << 16 | (uint32_t(verb) & 0xFFFFu); }
inline int VerbPlugin(uint32_t value) { return int(value >> 16); }
inline int VerbIndex(uint32_t value) { return int(value & 0xFFFFu); }

// The verbs of every plug-in, in plug-in index order and verb order, that
// accept the object; none for a null object. Verbs past the 16-bit range are
// left out.
QD_API std::vector<TVerbEntry> VerbsFor(const TPlugins& plugins, TGeoObject* obj);
