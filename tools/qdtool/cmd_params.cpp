// qdtool params OBJECT [--json]: the object's parameter lines and defined parameters.
#include "Command.h"

#include "GeoObj.h"
#include "InspValues.h"
#include "PInfo.h"

#include <iostream>

namespace {

// Walks the object's parameter definitions group by group and reads each value by its variable
// name. DefinedJson builds that list once, and both outputs use it: JSON adds the object's
// parameter lines, while text prints a heading for each group with its captions and values.
// Nothing is printed to stdout until all values have been read.
struct TParamsOptions {
    std::string Object;
    bool Json = false;
};

// JSON keeps every value as GetParam answers it; the text leaves out what the
// inspector shows empty.
nlohmann::json DefinedJson(TGeoObject* obj) {
    nlohmann::json groups = nlohmann::json::array();
    // An object may have no definitions; the null test in the loop condition then yields an empty
    // array.
    TGPList* defs = obj->GetParamsDefinitions();
    for (int g = 0; defs && g < defs->Count(); ++g) {
        TGPGroup* group = defs->GetVarList(g);
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < group->Count(); ++i) {
            TGParamInfo* info = group->GetInfos(i);
            items.push_back({{"name", info->VarName()},
                             {"caption", info->Caption()},
                             {"section", info->IniSection()},
                             {"type", GbPTypeName(info->VarType())},
                             {"readOnly", info->ReadOnly()},
                             {"value", obj->GetParam(info->VarName())}});
        }
        groups.push_back({{"group", group->Name()}, {"items", items}});
    }
    return groups;
}

int Run(const TParamsOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    TGeoObject* obj = arg.Object;
    // Requested before any value or parameter line is read from the object.
    obj->ParamsNeeded();
    // Built ahead of the notice check in both modes, because reading the values is what can give
    // rise to the notice. The notice goes to stderr, which keeps the JSON on stdout intact.
    nlohmann::json defined = DefinedJson(obj);
    // Calculated values may have rebuilt the hole's journal on read-only data.
    if (std::string notice = UnsavedJournalNotice(obj); !notice.empty())
        std::cerr << "qdtool params: " << DisplayPath(notice) << "\n";
    if (o.Json) {
        PrintJson({{"class", obj->GetObjClassName()},
                   {"caption", obj->Caption()},
                   {"path", DisplayPath(obj->Path())},
                   {"lines", obj->ParamLines()},
                   {"defined", defined}});
        return 0;
    }
    // Text output does not include the raw parameter lines, which appear in the JSON alone.
    std::cout << obj->Caption() << " (" << DisplayPath(obj->Path()) << ")\n";
    for (const auto& group : defined) {
        std::cout << "[" << group["group"].get<std::string>() << "]\n";
        for (const auto& item : group["items"]) {
            const std::string name = item["name"].get<std::string>();
            // ShowsNoValue is asked at print time, so the stored value stays in `defined` and just
            // its display is blanked.
            std::cout << "  " << item["caption"].get<std::string>() << " (" << name
                      << ") = " << (ShowsNoValue(obj, name) ? "" : item["value"].get<std::string>()) << "\n";
        }
    }
    return 0;
}

TRegisterCommand paramsCommand(
    {"params", "Show an object's parameters", [](CLI::App& app) {
         auto o = std::make_shared<TParamsOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
