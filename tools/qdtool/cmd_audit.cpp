// qdtool audit HOLE [--min-minutes N] [--json]: the journal checked against
// the sensors: stretches of at least N minutes where the rig states, the
// journal ("opers.bin" as it is on disk; a hole without one is checked
// against its records' codes alone) and the records' operation codes disagree.
// Nothing is written.
#include "Command.h"

#include "DateForms.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "JournalAudit.h"
#include "Numbers.h"
#include "Ops.h"
#include "RigStateHole.h"
#include "Translate.h"
#include "misc.h"

#include <iostream>

namespace {

struct TAuditOptions {
    std::string Hole;
    double MinMinutes = 5;
    bool Json = false;
};

// PutDateTime also adds "startDays" and "stopDays", which PrintAudit reads. A kind is null where
// there is none: kNoJournal for the journal, a negative Activity for the sensors.
nlohmann::json StretchJson(const TAuditStretch& s) {
    nlohmann::json j;
    PutDateTime(j, "start", s.Start);
    PutDateTime(j, "stop", s.Stop);
    j["journalKind"] = s.JournalKind == kNoJournal ? nlohmann::json() : nlohmann::json(s.JournalKind);
    j["recordKind"] = s.RecordKind;
    j["state"] = RigStateKey(s.State);
    j["stateKind"] = s.Activity >= 0 ? nlohmann::json(s.Activity) : nlohmann::json();
    return j;
}

std::string KindText(const nlohmann::json& kind) {
    if (kind.is_null()) return "-";
    return std::to_string(kind.get<int32_t>()) + " " + _(OperationName(kind.get<int32_t>()));
}

// Prints from the same document that --json gives, so both forms report the same stretches.
void PrintAudit(THole* hole, const nlohmann::json& j, bool journal) {
    std::cout << hole->Caption() << " (" << DisplayPath(hole->Path()) << ")\n";
    if (!journal) std::cout << "no \"opers.bin\": the states are checked against the records' codes\n";
    std::cout << j["disagreements"].size() << " stretches of at least " << FormatFixed(j["minMinutes"], 1)
              << " min where the readings disagree\n";
    for (const auto& d : j["disagreements"]) {
        std::string state = d["state"];
        // A state key that has no caption is printed as it stands.
        if (const char* caption = RigStateCaptionOfKey(state)) state = _(caption);
        // The times are day counts and a day has 1440 minutes: a difference of 0.0125 days prints
        // as 18 min.
        const double minutes = (d["stopDays"].get<double>() - d["startDays"].get<double>()) * 1440;
        std::cout << ShownDateTime(d["startDays"].get<double>()) << " - "
                  << ShownDateTime(d["stopDays"].get<double>()) << " (" << FormatFixed(minutes, 0)
                  << " min)  journal: " << KindText(d["journalKind"])
                  << "; records: " << KindText(d["recordKind"]) << "; sensors: " << state << " ("
                  << KindText(d["stateKind"]) << ")\n";
    }
}

// Finding disagreements is not a failure: the result is 0 with or without them, and errors leave
// as exceptions.
int Run(const TAuditOptions& o) {
    TObjectArg arg = ResolveObject(o.Hole);
    auto* hole = dynamic_cast<THole*>(arg.Object);
    // ResolveObject also accepts a run file, which has to be turned away here.
    if (!hole) throw Exception("\"" + o.Hole + "\" is not a hole directory");
    // The journal as it is: a hole's own loading would write one rebuilt
    // from the records where there is none.
    std::unique_ptr<TOperations> journal;
    // Without the file the pointer stays null; AuditRun gets that null and PrintAudit is told
    // there was no journal.
    if (std::string file = FindFileNoCase(hole->Path(), "opers.bin"); !file.empty()) {
        journal = std::make_unique<TOperations>();
        journal->LoadFromFile(file);
    }
    TRigHoleOptions ho;
    ho.Settings = LoadProgramSettings().States;
    ho.Rig.KeepRecords = false;
    // One slot per item of the hole, filled by index, so the list follows the order of the runs
    // and not the order in which the callback is called.
    std::vector<std::vector<TAuditStretch>> found(size_t(hole->ItemCount()));
    // The lambda holds references to found, journal and o, locals and a parameter of this
    // function, so it must not be called after Run returns.
    ho.WithRecords = [&](size_t index, TRace& race, TRigHoleRun& run) {
        const TMeasureList* list = race.MeasuresList();
        // A run without a measure list leaves its slot empty and adds nothing to the output. The
        // index is checked because the slots were counted on this tree, while RigStatesOfHole is
        // given only the path.
        if (!list || index >= found.size()) return;
        found[index] =
            AuditRun({list->data(), list->size()}, RigActivities(run.Rig), journal.get(), o.MinMinutes);
    };
    RigStatesOfHole(hole->Path(), ho);

    nlohmann::json list = nlohmann::json::array();
    for (const auto& run : found)
        for (const TAuditStretch& s : run) list.push_back(StretchJson(s));
    nlohmann::json j = {
        {"hole", DisplayPath(hole->Path())}, {"minMinutes", o.MinMinutes}, {"disagreements", list}};
    if (o.Json)
        PrintJson(j);
    else
        PrintAudit(hole, j, journal != nullptr);
    return 0;
}

TRegisterCommand auditCommand({"audit",
                               "Check a hole's journal against its records' rig states and operation codes",
                               [](CLI::App& app) {
                                   // The options are bound by reference and filled when the
                                   // command line is parsed, after this lambda has returned. The
                                   // shared pointer captured by the returned action keeps them
                                   // alive until Run reads them.
                                   auto o = std::make_shared<TAuditOptions>();
                                   app.add_option("HOLE", o->Hole, "Hole directory")->required();
                                   app.add_option("--min-minutes", o->MinMinutes,
                                                  "Shortest disagreement listed, minutes (default 5)")
                                       ->check(CLI::Range(0.0, 100000.0));
                                   app.add_flag("--json", o->Json, "Print one JSON document");
                                   return [o] { return Run(*o); };
                               }});

}  // namespace
