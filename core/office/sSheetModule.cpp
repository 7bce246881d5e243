// Loads the LibreOffice module on first use. The core itself holds no office
// dependency: without the module, or without LibreOffice beneath it, Calc
// simply cannot be started.
#include "FileIO.h"
#include "OfficeBridge.h"
#include "Places.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex& OfficeMutex() {
    static std::mutex m;
    return m;
}

TOfficeOptions& Options() {
    static TOfficeOptions options = OfficeOptionsFromEnvironment();
    return options;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

TOfficeOptions OfficeOptionsFromEnvironment() {
    TOfficeOptions options;
    options.PipeName = Env("QD_OFFICE_PIPE");
    options.ProfileDir = Env("QD_OFFICE_PROFILE");
    options.OfficeProgram = Env("QD_OFFICE_PROGRAM");
    // Whole seconds; anything else keeps the default.
    const std::string timeout = Env("QD_OFFICE_CALL_TIMEOUT");
    int seconds = 0;
    auto [end, ec] = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
    if (ec == std::errc() && end == timeout.data() + timeout.size() && seconds > 0 && seconds <= 24 * 3600)
        options.CallTimeoutMs = seconds * 1000;
    return options;
}

void SetOfficeOptions(const TOfficeOptions& options) {
    std::lock_guard lock(OfficeMutex());
    Options() = options;
}

TOfficeOptions GetOfficeOptions() {
    std::lock_guard lock(OfficeMutex());
    return Options();
}

namespace {

// Modules loaded so far by path, with their bridges (null when a module did
// not load). A module once loaded stays loaded: the office's libraries do not
// unload.
std::map<std::string, IOfficeBridge*>& LoadedModules() {
    static std::map<std::string, IOfficeBridge*> loaded;
    return loaded;
}

}  // namespace

IOfficeBridge* OfficeBridge() {
    std::lock_guard lock(OfficeMutex());
    std::string path = Options().ModulePath;
    if (path.empty()) path = Places().LibDir + "libqduno.so";
    auto& loaded = LoadedModules();
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    IOfficeBridge* bridge = nullptr;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        using TEntry = IOfficeBridge* (*)();
        if (auto entry = reinterpret_cast<TEntry>(dlsym(handle, QdOfficeBridgeEntry))) bridge = entry();
    }
    loaded[path] = bridge;
    return bridge;
}

void ReleaseOffice() {
    std::vector<IOfficeBridge*> bridges;
    {
        std::lock_guard lock(OfficeMutex());
        for (const auto& [path, bridge] : LoadedModules())
            if (bridge) bridges.push_back(bridge);
    }
    for (IOfficeBridge* bridge : bridges) {
        bridge->TerminateStarted();
        bridge->Disconnect();
    }
}
