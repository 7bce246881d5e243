// qdtool eval OBJECT TEXT... [--json]: expands report strings as a template cell would.
#include "Command.h"

#include "GeoObj.h"
#include "Variant.h"

#include <iostream>

namespace {

// Looks the object up once, then expands the texts in the order given, handing each to
// ParceReportString with a new Variant. Text output prints a line per string as it goes, while
// JSON output gathers the results and prints them as one document after the loop. The parsed
// options live in a shared_ptr captured by the returned callback, so they outlive the registration
// lambda.
struct TEvalOptions {
    std::string Object;
    std::vector<std::string> Texts;
    bool Json = false;
};

// An unanswered cell and an answer of empty text are both "empty".
const char* TypeName(const Variant& v) {
    if (auto* s = std::get_if<std::string>(&v); s && s->empty()) return "empty";
    return VarIsEmpty(v) ? "empty" : VarTypeName(v);
}

// A date gives both its text and its day number; integers and reals stay JSON numbers, and the
// rest becomes text.
nlohmann::json ValueJson(const Variant& v) {
    if (auto* d = std::get_if<TVarDate>(&v)) return {{"text", VarToStr(v)}, {"days", d->Days}};
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* x = std::get_if<double>(&v)) return *x;
    return VarToStr(v);
}

int Run(const TEvalOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    nlohmann::json results = nlohmann::json::array();
    for (const auto& text : o.Texts) {
        Variant v;
        // An unanswered string neither stops the loop nor changes the exit status.
        bool answered = arg.Object->ParceReportString(text, v);
        if (o.Json)
            results.push_back(
                {{"text", text}, {"answered", answered}, {"type", TypeName(v)}, {"value", ValueJson(v)}});
        else
            std::cout << text << " = " << (answered ? VarToStr(v) : "(not answered)") << "\n";
    }
    if (o.Json) PrintJson({{"results", results}});
    return 0;
}

TRegisterCommand evalCommand(
    {"eval", "Expand report strings for an object", [](CLI::App& app) {
         auto o = std::make_shared<TEvalOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         app.add_option("TEXT", o->Texts, "Report strings such as %%Рейс.нач_глубина")->required();
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
