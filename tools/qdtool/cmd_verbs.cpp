// qdtool verbs OBJECT [--json]: the report verbs that the plug-ins of the
// program's plug-ins directory offer for a hole or a run, the plug-ins loaded
// as the main program loads them.
#include "Command.h"

#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Translate.h"
#include "plugins.h"

#include <iostream>

namespace {

struct TVerbsOptions {
    std::string Object;
    bool Json = false;
};

// The verbs that accept the object, in the order of the program's reports list.
nlohmann::json VerbsJson(const TPlugins& plugins, TGeoObject* obj) {
    nlohmann::json verbs = nlohmann::json::array();
    for (const TVerbEntry& entry : VerbsFor(plugins, obj)) {
        int p = VerbPlugin(entry.Value);
        verbs.push_back({{"plugin", ExtractFileName(plugins.FileName(p))},
                         {"pluginIndex", p},
                         {"verbIndex", VerbIndex(entry.Value)},
                         {"name", entry.Caption}});
    }
    return {{"verbs", verbs}};
}

int Run(const TVerbsOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    TConsoleHostSettings settings;
    if (!CurrentLanguage().empty()) settings.Lang = CurrentLanguage();
    TConsoleHost host(settings);
    std::unique_ptr<TPlugins> plugins = LoadProgramPlugins(&host);
    // The program hands its language to every plug-in once it has loaded them.
    for (int p = 0; p < plugins->Count(); ++p) plugins->GetPlugin(p)->SetLang(CurrentLanguage());
    nlohmann::json j = VerbsJson(*plugins, arg.Object);
    if (o.Json) {
        PrintJson(j);
        return 0;
    }
    std::cout << arg.Object->Caption() << " (" << arg.Object->Path() << ")\n";
    if (j["verbs"].empty()) std::cout << "No verbs (plug-ins: " << plugins->Path() << ")\n";
    for (const auto& v : j["verbs"])
        std::cout << "  " << v["name"].get<std::string>() << "  [" << v["plugin"].get<std::string>()
                  << ", plug-in " << v["pluginIndex"].get<int>() << ", verb " << v["verbIndex"].get<int>()
                  << "]\n";
    return 0;
}

TRegisterCommand verbsCommand(
    {"verbs", "List the report verbs the plug-ins offer for a hole or a run", [](CLI::App& app) {
         auto o = std::make_shared<TVerbsOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
