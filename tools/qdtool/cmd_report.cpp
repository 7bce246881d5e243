// qdtool report OBJECT [--day YYYY-MM-DD] [--out DIR] [--lang CODE] [--no-open]
// [--json]: the journal report without the desktop, through the same report
// code as the journal window's "Отчёт". Progress goes to standard error, and
// Ctrl+C cancels as the progress window's button does.
//
// The office is reached as the program reaches it: an office of this run's
// own, ended when the run ends. QD_OFFICE_PIPE, QD_OFFICE_PROFILE and
// QD_OFFICE_PROGRAM, when set, name the pipe of an office to use (left
// running when it was there before), the profile directory or the office
// program (tests use a private office); QD_OFFICE_CALL_TIMEOUT the seconds an
// office call may take before the office is taken for hung.
#include "Command.h"

#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "OfficeBridge.h"
#include "OpsJournalFilter.h"
#include "OpsReport.h"
#include "Places.h"
#include "ProgramSettings.h"
#include "Translate.h"
#include "misc.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

struct TReportOptions {
    std::string Object;
    std::string Day;
    std::string Out;
    std::string Lang;
    bool NoOpen = false;
    bool Json = false;
};

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Ends an office this run started and drops the connection, however the run
// ends (an office found running is left to its user).
struct TOfficeGuard {
    ~TOfficeGuard() { ReleaseOffice(); }
};

// Reads "YYYY-MM-DD"; false for anything else.
bool ParseDay(const std::string& text, TDateTime& day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 ||
        d > 31)
        return false;
    day = EncodeDateTime(y, m, d);
    return true;
}

// The day list's entry for the day "YYYY-MM-DD".
int DayIndex(const TOpsJournalFilter& filter, const std::string& text) {
    TDateTime day = 0;
    ParseDay(text, day);
    const auto& days = filter.Days();
    for (size_t i = 1; i < days.size(); ++i)
        if (days[i].Date == day) return int(i);
    throw Exception("--day " + text + ": no operation of the journal starts or stops on that day");
}

int Run(const TReportOptions& o) {
    if (!o.Lang.empty()) UseLanguage(o.Lang);
    const std::string lang = o.Lang.empty() ? (CurrentLanguage().empty() ? "ru" : CurrentLanguage()) : o.Lang;
    TObjectArg arg = ResolveObject(o.Object);
    auto* race = dynamic_cast<TRace*>(arg.Object);
    auto* hole = race ? dynamic_cast<THole*>(race->Parent()) : dynamic_cast<THole*>(arg.Object);
    if (!hole) throw Exception("\"" + o.Object + "\": the run has no hole");

    TOpsJournalFilter filter;
    filter.SetHole(hole);
    if (race && !filter.SelectRace(race))
        throw Exception("\"" + o.Object + "\": the run is not in its hole's list");
    if (!o.Day.empty()) filter.ChooseDay(DayIndex(filter, o.Day));

    // The main program's reports directory (its default when the program has
    // no settings yet) and spreadsheet choice.
    const TProgramSettings program = LoadProgramSettings();
    TConsoleHostSettings settings{o.Out.empty() ? program.ReportsPath : o.Out, "", lang, program.Excel};
    if (settings.SavePath.empty()) settings.SavePath = ".";
    settings.SavePath = std::filesystem::absolute(settings.SavePath).lexically_normal().string();
    if (!ForceDirectories(settings.SavePath))
        throw Exception("\"" + settings.SavePath + "\": the reports directory cannot be created");
    TConsoleHost host(settings);
    TBasePlugin plugin;
    plugin.Init(&host);
    TOfficeGuard office;
    const bool display = !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
    TOpsReport report(plugin, filter);
    TOpsReportResult result = report.Execute(TReportFill::Fast, !o.NoOpen && display);
    if (!result.Saved) return 1;  // the host has said why: no office, or cancelled
    if (o.Json)
        PrintJson({{"file", result.FileName}, {"days", result.Days}, {"rows", result.Rows}});
    else
        std::cout << result.FileName << std::endl;  // the last line: where the report is
    return 0;
}

TRegisterCommand reportCommand(
    {"report", "Make the journal report of a hole or a run in the spreadsheet office", [](CLI::App& app) {
         auto o = std::make_shared<TReportOptions>();
         app.add_option("OBJECT", o->Object, "Hole directory (whole journal) or run file")->required();
         app.add_option("--day", o->Day, "Only this day of the journal, YYYY-MM-DD")
             ->check(CLI::Validator(
                 [](std::string& v) {
                     TDateTime day = 0;
                     return ParseDay(v, day) ? std::string() : "expected YYYY-MM-DD";
                 },
                 "YYYY-MM-DD"));
         app.add_option("--out", o->Out, "Reports directory (default: the program's, created when missing)");
         app.add_option("--lang", o->Lang, "Language of the texts and the template (default ru)");
         app.add_flag("--no-open", o->NoOpen, "Do not open the report when it is saved");
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] { return Run(*o); };
     }});

}  // namespace

// The office's runtime keeps its type registry and bootstrap data, and
// fontconfig (text drawn by qdtool plot) its cache, for the life of the
// process: not leaks of ours, but a sanitizer build would report them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libuno_sal.so\nleak:libuno_cppu.so\nleak:libfontconfig.so\n";
}
