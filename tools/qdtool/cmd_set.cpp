// qdtool set OBJECT NAME=VALUE...: edits parameters and saves the object, as an
// edit in the inspector followed by leaving the object does.
#include "Command.h"

#include "GeoObj.h"
#include "PInfo.h"
#include "misc.h"

#include <iostream>

namespace {

struct TSetOptions {
    std::string Object;
    std::vector<std::string> Assignments;
};

int Run(const TSetOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    TGeoObject* obj = arg.Object;
    TGPList* defs = obj->GetParamsDefinitions();
    std::vector<std::pair<std::string, std::string>> edits;
    // Check every assignment before changing anything.
    for (const auto& a : o.Assignments) {
        // Splits at the first '=', so a value may contain more of them: "a=b=c" sets a to "b=c".
        // "a=" passes with an empty value, while "=b" is refused for its empty name.
        auto eq = a.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Exception("\"" + a + "\" is not of the form NAME=VALUE");
        std::string name = a.substr(0, eq);
        // An object without definitions accepts no name at all.
        TGParamInfo* info = defs ? defs->FindInfo(name) : nullptr;
        if (!info) throw Exception("\"" + name + "\" is not a defined parameter of " + obj->Caption());
        if (info->ReadOnly()) throw Exception("\"" + name + "\" is read-only");
        // Keeps the definition's own name rather than the typed one. A name given twice stays
        // twice, in order, so the later value is set last and both count in the printed total.
        edits.emplace_back(info->VarName(), a.substr(eq + 1));
    }
    obj->ParamsNeeded();
    for (const auto& [name, value] : edits) {
        obj->SetParam(name, value);
        obj->SetModified(true);
    }
    // Outside the loop: the object is saved once, after the last edit.
    obj->PropsChanged();
    obj->Save();
    std::cout << obj->Caption() << ": " << edits.size() << " parameter(s) saved\n";
    return 0;
}

TRegisterCommand setCommand(
    {"set", "Set parameters of an object and save it", [](CLI::App& app) {
         auto o = std::make_shared<TSetOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         // Required, so Run gets at least one assignment; none at all is a usage error, exit
         // status 2.
         app.add_option("ASSIGNMENTS", o->Assignments, "NAME=VALUE pairs")->required();
         return [o] { return Run(*o); };
     }});

}  // namespace
