// qdtool tree DATA_DIR [--spans] [--json]: the object tree as the main window shows it;
// with --spans each run also gives its time and depth span (this loads its records,
// which are given back once the span is taken: a directory may hold many big runs).
#include "Command.h"

#include "DateForms.h"
#include "Exception.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Translate.h"

#include <iostream>

namespace {

struct TTreeOptions {
    std::string Dir;
    bool Spans = false;
    bool Json = false;
};

// A run's fields written one by one in key order, as a JSON object of them
// prints: no object is built and printed again for each of thousands of runs.
void PutRun(TJsonStream& out, TRace* race, bool spans) {
    out.BeginObject();
    out.Key("caption");
    out.Value(race->Caption());
    out.Key("format");
    out.Value(race->OldFormat() ? "old" : "new");
    out.Key("number");
    out.Value(race->RaceNumber());
    out.Key("path");
    out.Value(DisplayPath(race->Path()));
    if (spans) {
        const TRaceSpan s = race->RecordSpan();
        nlohmann::json span;
        PutDateTime(span, "start", s.Start);
        PutDateTime(span, "stop", s.Stop);
        span["startDepth"] = s.StartDepth;
        span["stopDepth"] = s.StopDepth;
        for (const auto& [key, value] : span.items()) {
            out.Key(key);
            out.Value(value);
        }
    }
    out.EndObject();
}

void PutHole(TJsonStream& out, THole* hole, bool spans) {
    out.BeginObject();
    out.Key("caption");
    out.Value(hole->Caption());
    out.Key("path");
    out.Value(DisplayPath(hole->Path()));
    out.Key("runs");
    out.BeginArray();
    for (int r = 0; r < hole->ItemCount(); ++r) PutRun(out, hole->Race(r), spans);
    out.EndArray();
    out.EndObject();
}

// The tree as one JSON document, written as it goes: a data directory may
// hold thousands of holes.
void PrintTreeJson(TRoot& root, bool spans) {
    TJsonStream out(std::cout);
    out.BeginObject();
    out.Key("areas");
    out.BeginArray();
    for (int a = 0; a < root.ItemCount(); ++a) {
        TGeoObject* area = root.Items(a);
        out.BeginObject();
        out.Key("caption");
        out.Value(area->Caption());
        out.Key("holes");
        out.BeginArray();
        for (int h = 0; h < area->ItemCount(); ++h) PutHole(out, static_cast<THole*>(area->Items(h)), spans);
        out.EndArray();
        out.Key("path");
        out.Value(DisplayPath(area->Path()));
        out.EndObject();
    }
    out.EndArray();
    out.Key("root");
    out.Value(DisplayPath(root.Path()));
    out.EndObject();
    out.End();
}

// "start - stop, startDepth - stopDepth" of a run, "нет записей" without records.
std::string SpanText(TRace* race) {
    const TRaceSpan s = race->RecordSpan();
    if (s.Records == 0) return _("нет записей");
    return ShownDateTime(s.Start) + " - " + ShownDateTime(s.Stop) + ", " + SmartFloatToStr(s.StartDepth) +
           " - " + SmartFloatToStr(s.StopDepth);
}

void PrintTree(TGeoObject* node, int depth, bool spans) {
    for (int i = 0; i < node->ItemCount(); ++i) {
        TGeoObject* child = node->Items(i);
        std::cout << std::string(size_t(depth) * 2, ' ') << child->Caption();
        if (auto* race = dynamic_cast<TRace*>(child); race && spans) std::cout << "  " << SpanText(race);
        std::cout << "\n";
        PrintTree(child, depth + 1, spans);
    }
}

// Runs whose record files could not be read for their spans, one line each.
void PrintLoadErrors(TGeoObject* node) {
    for (int i = 0; i < node->ItemCount(); ++i) {
        TGeoObject* child = node->Items(i);
        if (auto* race = dynamic_cast<TRace*>(child); race && !race->LoadError().empty())
            std::cerr << "qdtool tree: " << DisplayPath(race->Path())
                      << ": no span: " << DisplayPath(race->LoadError()) << "\n";
        PrintLoadErrors(child);
    }
}

int Run(const TTreeOptions& o) {
    std::string dir = PathFromDisplay(o.Dir);
    if (!DirectoryExists(dir))
        throw Exception("\"" + o.Dir + "\" is not a directory" +
                        (FileExists(dir) ? "" : " (it does not exist)"));
    TRoot root(dir);
    for (const auto& s : root.Skipped()) std::cerr << "qdtool tree: " << s << "\n";
    if (o.Json)
        PrintTreeJson(root, o.Spans);
    else {
        std::cout << DisplayPath(root.Path()) << "\n";
        PrintTree(&root, 1, o.Spans);
    }
    if (o.Spans) PrintLoadErrors(&root);
    return 0;
}

TRegisterCommand treeCommand({"tree", "Show the object tree of a data directory", [](CLI::App& app) {
                                  auto o = std::make_shared<TTreeOptions>();
                                  app.add_option("DATA_DIR", o->Dir, "Data directory")->required();
                                  app.add_flag("--spans", o->Spans, "Give each run's time and depth span");
                                  app.add_flag("--json", o->Json, "Print one JSON document");
                                  return [o] { return Run(*o); };
                              }});

}  // namespace
