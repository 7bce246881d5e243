// qdtool file FILE [--json]: a measurements file read through the measurements-file model.
#include "Command.h"

#include "MFiles.h"

#include <functional>
#include <iostream>

namespace {

// Loads one measurements file and prints its header, parameters, columns and notes. FileHead,
// ColumnJson and NoteJson turn parts of the model into JSON, and both output modes draw on them.
// Text output first builds the whole document with FileJson and then formats it in PrintText,
// while JSON output goes through PrintFileJson, which streams the two long lists. A change to the
// keys must keep those two paths in step.
struct TFileOptions {
    std::string File;
    bool Json = false;
};

const char* TypeName(TMeasureFileType t) {
    switch (t) {
    case ftLas: return "las";
    case ftOld: return "old";
    case ftNew: return "new";
    default: return "unknown";
    }
}

// A column with the statistics MaxMinAvg gives for its identifier; `stats` holds
// those of every stored column, worked out at once.
nlohmann::json ColumnJson(const TMeasuresFile& f, const TColumnRec& c,
                          const std::vector<TColumnStats>& stats) {
    // `stats` must come from ColumnStats of the same file, because the index found below is used
    // in it directly. Two columns sharing an identifier therefore report the same statistics.
    double mx = 0, mn = 0, avg = 0;
    // The identifier finds the first column of that name (or a built-in one).
    int index = f.IndexOfColumn(c.VarName);
    // A negative index means that no stored column has this name, so the file is asked for the
    // figures instead.
    if (index >= 0)
        mx = stats[size_t(index)].Max, mn = stats[size_t(index)].Min, avg = stats[size_t(index)].Avg;
    else
        f.MaxMinAvg(c.VarName, mx, mn, avg);
    return {{"varName", c.VarName},
            {"name", c.Name},
            {"shortName", c.ShortName},
            {"units", c.Units},
            {"min", c.min},
            {"max", c.max},
            {"pos", c.pos},
            {"count", f.MeasuresCount()},
            {"minValue", mn},
            {"maxValue", mx},
            {"average", avg}};
}

nlohmann::json NoteJson(const TNoteRec& n) {
    return {{"name", n.Name},         {"height1", n.Height1}, {"height2", n.Height2},
            {"unixTime", n.UnixTime}, {"color", n.Color},     {"text", n.text},
            {"vertical", n.vertical}, {"indices", n.indices}, {"fontSize", n.FontSize}};
}

// Everything but the columns and the notes.
nlohmann::json FileHead(const TMeasuresFile& f) {
    nlohmann::json j = {
        {"fileType", TypeName(f.FileType())}, {"measureKind", f.MeasureKind() == mkDepth ? "depth" : "time"},
        {"raceNumber", f.RaceNumber()},       {"records", f.MeasuresCount()},
        {"startHeight", f.StartHeight()},     {"endHeight", f.EndHeight()}};
    // PutDateTime stores the moment as text under the given key, which PrintText reads back as a
    // string.
    PutDateTime(j, "start", f.StartTime());
    PutDateTime(j, "end", f.EndTime());
    j["measureStep"] = f.MeasureStep();
    j["timePumping"] = f.TimePumping();
    j["times"] = nlohmann::json::array();
    // The position in the array is the time code, so the order must not change.
    for (int code = 0; code < f.TimesCount(); ++code) j["times"].push_back(f.GetUnixTimes(code));
    j["params"] = nlohmann::json::array();
    for (int i = 0; i < f.ParamCount(); ++i) {
        const TParamRec* p = f.GetParamRec(i);
        j["params"].push_back(
            {{"name", p->Name}, {"varName", p->VarName}, {"value", p->value}, {"units", p->units}});
    }
    return j;
}

// Holds the complete document in memory, which PrintText needs because it looks values up by key.
nlohmann::json FileJson(const TMeasuresFile& f) {
    nlohmann::json j = FileHead(f);
    j["columns"] = nlohmann::json::array();
    std::vector<TColumnStats> stats = f.ColumnStats();
    for (int k = 0; k < f.ColumnCount(); ++k) j["columns"].push_back(ColumnJson(f, *f.GetColumn(k), stats));
    j["notes"] = nlohmann::json::array();
    for (int i = 0; i < f.NotesCount(); ++i) j["notes"].push_back(NoteJson(*f.GetNoteRec(i)));
    return j;
}

// The same document written piece by piece: the columns and notes one by one
// (a file may hold thousands of notes), every key in the sorted order of the
// whole document.
void PrintFileJson(const TMeasuresFile& f) {
    TJsonStream out(std::cout);
    // The statistics are worked out when the columns are written, once for the whole list rather
    // than once per column.
    auto columns = [&] {
        std::vector<TColumnStats> stats = f.ColumnStats();
        for (int k = 0; k < f.ColumnCount(); ++k) out.Value(ColumnJson(f, *f.GetColumn(k), stats));
    };
    auto notes = [&] {
        for (int i = 0; i < f.NotesCount(); ++i) out.Value(NoteJson(*f.GetNoteRec(i)));
    };
    // These names must stay in ascending order: listsBefore walks the array forward and does not
    // return to an entry it has passed.
    const std::pair<std::string, std::function<void()>> lists[] = {{"columns", columns}, {"notes", notes}};
    size_t next = 0;
    // Writes the pending lists whose names sort before `key`, or all that remain when it is null.
    // With the keys of FileHead, "columns" goes out before "end", the first of them, and "notes"
    // goes out between "measureStep" and "params".
    auto listsBefore = [&](const std::string* key) {
        for (; next < std::size(lists) && (!key || lists[next].first < *key); ++next) {
            out.Key(lists[next].first);
            out.BeginArray();
            lists[next].second();
            out.EndArray();
        }
    };
    out.BeginObject();
    nlohmann::json head = FileHead(f);
    // A json object iterates in sorted key order, which the merge with the two lists relies on.
    for (const auto& [key, value] : head.items()) {
        listsBefore(&key);
        out.Key(key);
        out.Value(value);
    }
    // Flushes any list whose name sorts after the last header key, so that none is lost if the
    // header's keys change.
    listsBefore(nullptr);
    out.EndObject();
    out.End();
}

// Indexing a const json object with a missing key is undefined behaviour, so each key read here
// must be written by FileHead, FileJson, ColumnJson or NoteJson.
void PrintText(const nlohmann::json& j) {
    std::cout << "format " << j["fileType"].get<std::string>() << ", " << j["measureKind"].get<std::string>()
              << ", run " << j["raceNumber"] << ", " << j["records"] << " records\n"
              << "from " << j["start"].get<std::string>() << " at " << j["startHeight"] << " m to "
              << j["end"].get<std::string>() << " at " << j["endHeight"] << " m\n";
    for (const auto& p : j["params"])
        std::cout << "  " << p["varName"].get<std::string>() << " = " << p["value"].get<std::string>()
                  << "\n";
    for (const auto& c : j["columns"])
        std::cout << "  [" << c["varName"].get<std::string>() << "] " << c["name"].get<std::string>() << ", "
                  << c["units"].get<std::string>() << ": min " << c["minValue"] << ", max " << c["maxValue"]
                  << ", average " << c["average"] << "\n";
    for (const auto& n : j["notes"])
        std::cout << "  note " << n["unixTime"] << ": " << n["text"].get<std::string>() << "\n";
}

int Run(const TFileOptions& o) {
    TMeasuresFile f(PathFromDisplay(o.File));
    // Loading has to come before either printer, since both query the model's contents.
    f.LoadFromFile();
    if (o.Json)
        PrintFileJson(f);
    else
        PrintText(FileJson(f));
    return 0;
}

TRegisterCommand fileCommand(
    {"file", "Show a measurements file (station formats, LAS)", [](CLI::App& app) {
         auto o = std::make_shared<TFileOptions>();
         app.add_option("FILE", o->File, "Measurements file; its name chooses the format")->required();
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
