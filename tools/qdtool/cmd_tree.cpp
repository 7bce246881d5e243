// qdtool tree DATA_DIR [--json]: the object tree as the main window shows it.
#include "Command.h"

#include "GeoObj.h"

#include <iostream>

namespace {

struct TTreeOptions {
    std::string Dir;
    bool Json = false;
};

nlohmann::json RunJson(TRace* race) {
    return {{"caption", race->Caption()},
            {"number", race->RaceNumber()},
            {"path", race->Path()},
            {"format", race->OldFormat() ? "old" : "new"}};
}

nlohmann::json TreeJson(TRoot& root) {
    nlohmann::json areas = nlohmann::json::array();
    for (int a = 0; a < root.ItemCount(); ++a) {
        TGeoObject* area = root.Items(a);
        nlohmann::json holes = nlohmann::json::array();
        for (int h = 0; h < area->ItemCount(); ++h) {
            auto* hole = static_cast<THole*>(area->Items(h));
            nlohmann::json runs = nlohmann::json::array();
            for (int r = 0; r < hole->ItemCount(); ++r) runs.push_back(RunJson(hole->Race(r)));
            holes.push_back({{"caption", hole->Caption()}, {"path", hole->Path()}, {"runs", runs}});
        }
        areas.push_back({{"caption", area->Caption()}, {"path", area->Path()}, {"holes", holes}});
    }
    return {{"root", root.Path()}, {"areas", areas}};
}

void PrintTree(TGeoObject* node, int depth) {
    for (int i = 0; i < node->ItemCount(); ++i) {
        TGeoObject* child = node->Items(i);
        std::cout << std::string(size_t(depth) * 2, ' ') << child->Caption() << "\n";
        PrintTree(child, depth + 1);
    }
}

int Run(const TTreeOptions& o) {
    TRoot root(o.Dir);
    if (o.Json)
        PrintJson(TreeJson(root));
    else {
        std::cout << root.Path() << "\n";
        PrintTree(&root, 1);
    }
    return 0;
}

TRegisterCommand reg({"tree", "Show the object tree of a data directory", [](CLI::App& app) {
                          auto o = std::make_shared<TTreeOptions>();
                          app.add_option("DATA_DIR", o->Dir, "Data directory")->required();
                          app.add_flag("--json", o->Json, "Print one JSON document");
                          return [o] { return Run(*o); };
                      }});

}  // namespace
