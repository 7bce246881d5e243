// qdtool journal OBJECT [--json]: a hole's operations journal (read from
// "opers.bin", or rebuilt from the runs and written, as the hole does) or a
// run's slice of it, with the time per operation kind.
#include "Command.h"

#include "DateForms.h"
#include "GeoObj.h"
#include "InspValues.h"
#include "Ops.h"
#include "Translate.h"
#include "misc.h"

#include <cmath>
#include <iostream>
#include <set>

namespace {

// Fetches the journal of a hole or a run and prints its operations, followed by the time spent on
// each kind that occurs. Text output builds the document with JournalJson and formats it in
// PrintJournal; JSON output streams the same content through PrintJournalJson. Both collect the
// kinds while walking the operations, so the totals can only follow them.
struct TJournalOptions {
    std::string Object;
    bool Json = false;
};

// An object that is not a hole is taken to be a run without a check, so callers must pass one of
// the two. The notice is asked for after GetOperations, which may rebuild the journal, and goes to
// stderr so that JSON on stdout stays parseable.
TOperations* JournalOf(TGeoObject* obj) {
    auto* hole = dynamic_cast<THole*>(obj);
    TOperations* ops = hole ? hole->GetOperations() : static_cast<TRace*>(obj)->GetOperations();
    if (std::string notice = UnsavedJournalNotice(obj); !notice.empty())
        std::cerr << "qdtool journal: " << DisplayPath(notice) << "\n";
    return ops;
}

std::string KindName(int32_t kind) { return _(OperationName(kind)); }

nlohmann::json OperationJson(const TOperation& op) {
    nlohmann::json j;
    PutDateTime(j, "start", op.Start());
    PutDateTime(j, "stop", op.Stop());
    j["kind"] = op.Kind();
    j["name"] = KindName(op.Kind());
    j["note"] = op.Text();
    return j;
}

// The set makes the totals ascend by kind, one entry for each. Times are in days.
nlohmann::json TotalsJson(const TOperations& ops, const std::set<int32_t>& kinds) {
    nlohmann::json totals = nlohmann::json::array();
    for (int32_t kind : kinds)
        totals.push_back({{"kind", kind}, {"name", KindName(kind)}, {"days", ops.TimeOf(kind, 0, 0)}});
    return totals;
}

nlohmann::json JournalJson(const TOperations& ops) {
    nlohmann::json list = nlohmann::json::array();
    std::set<int32_t> kinds;
    for (const TOperation& op : ops.Items()) {
        list.push_back(OperationJson(op));
        kinds.insert(op.Kind());
    }
    return {{"operations", list}, {"totals", TotalsJson(ops, kinds)}};
}

// The same document written operation by operation: a journal may hold
// hundreds of thousands of them.
void PrintJournalJson(const TOperations& ops) {
    TJsonStream out(std::cout);
    out.BeginObject();
    out.Key("operations");
    out.BeginArray();
    std::set<int32_t> kinds;
    for (const TOperation& op : ops.Items()) {
        out.Value(OperationJson(op));
        kinds.insert(op.Kind());
    }
    out.EndArray();
    // "totals" also sorts after "operations", so the streamed key order matches that of
    // JournalJson.
    out.Key("totals");
    out.Value(TotalsJson(ops, kinds));
    out.EndObject();
    out.End();
}

// Days become whole minutes by rounding, not truncation: 0.02083 days is 29.995 minutes and shows
// as 30, not 29.
std::string HoursMinutes(double days) { return Int2HhNn(int(std::lround(days * 1440))); }

void PrintJournal(TGeoObject* obj, const nlohmann::json& j) {
    std::cout << obj->Caption() << " (" << DisplayPath(obj->Path()) << ")\n";
    for (const auto& op : j["operations"]) {
        // The "startDays" and "stopDays" numbers are stored by PutDateTime beside the text forms.
        std::cout << ShownDateTime(op["startDays"].get<double>()) << " - "
                  << ShownDateTime(op["stopDays"].get<double>()) << "  " << op["kind"].get<int32_t>() << " "
                  << op["name"].get<std::string>();
        if (!op["note"].get<std::string>().empty()) std::cout << "  " << op["note"].get<std::string>();
        std::cout << "\n";
    }
    std::cout << "Totals:\n";
    for (const auto& t : j["totals"])
        std::cout << "  " << t["kind"].get<int32_t>() << " " << t["name"].get<std::string>() << ": "
                  << HoursMinutes(t["days"].get<double>()) << "\n";
}

int Run(const TJournalOptions& o) {
    TObjectArg arg = ResolveObject(o.Object);
    const TOperations& ops = *JournalOf(arg.Object);
    if (o.Json)
        PrintJournalJson(ops);
    else
        PrintJournal(arg.Object, JournalJson(ops));
    return 0;
}

TRegisterCommand journalCommand(
    {"journal", "Show the operations journal of a hole or a run", [](CLI::App& app) {
         auto o = std::make_shared<TJournalOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace
