// qdtool plot OBJECT --out FILE.pdf|.svg|.png [--chart params|time-depth]
// [--area NAME] [--index time|depth] [--from X --to Y] [--template NAME]
// [--scale S] [--landscape] [--lang CODE] [--json]: a chart of a run or a
// hole's runs, or the time-depth chart of a hole or an area (DATA_DIR --area
// NAME), on paper, drawn without a display by the code of the chart windows.
#include "Command.h"

#include "FileIO.h"
#include "GeoObj.h"
#include "PlotPaper.h"
#include "TimeDepthPaper.h"
#include "Translate.h"
#include "misc.h"

#include <charconv>
#include <iostream>

namespace {

// Draws one of two charts to a file and then reports what was written. Run handles the tracks of a
// run or hole and hands the time-depth chart to RunTimeDepth; each checks its options, reads the
// data, lays out the paper, writes the files and describes them as text or JSON. Bad option values
// are thrown as TBadValue and turned into exit status 2 by the command's callback. The string
// options, apart from the chart kind, start empty so that the code can tell whether they were
// given.
struct TPlotOptions {
    std::string Object, Out, Chart = "params", Area, Index, From, To, Template, Scale, Lang;
    bool Landscape = false, Json = false;
};

// A usage error: exit status 2.
struct TBadValue : Exception {
    using Exception::Exception;
};

// Reads a bound in the units of the chosen index: a date-time for time, metres for depth. The
// option name serves just for the message.
double ParseBound(const std::string& text, TPlotIndex index, const char* option) {
    if (index == TPlotIndex::Time) {
        if (auto t = ParseIsoDateTime(text)) return *t;
        throw TBadValue(std::string(option) + ": \"" + text + "\" is not a date-time YYYY-MM-DD hh:mm[:ss]");
    }
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must use up the whole text, so "1500.5" is accepted while "1500m" is refused
    // because of the leftover letter.
    if (ec != std::errc() || p != text.data() + text.size())
        throw TBadValue(std::string(option) + ": \"" + text + "\" is not a depth in metres");
    return v;
}

nlohmann::json CurvesJson(const TPlotData& data, const TPlotLayout& layout) {
    nlohmann::json curves = nlohmann::json::array();
    for (const auto& t : layout.Tracks)
        for (const auto& c : t.Curves) {
            // The index is used unchecked, so the layout must name curves that the data holds. Run
            // passes a layout made from the same data by DefaultLayout or ApplyLayout.
            const TPlotCurveInfo& info = data.Curves()[size_t(data.CurveIndex(c.VarName))];
            curves.push_back({{"varName", c.VarName},
                              {"name", _(info.Name)},
                              {"units", info.Units},
                              {"min", c.Min},
                              {"max", c.Max},
                              {"log", c.Log}});
        }
    return curves;
}

void CheckOut(const std::string& out) {
    // Compared in lower case, so "Chart.PDF" passes. Both chart kinds check this before resolving
    // the object, so a wrong name fails before any data is read.
    std::string ext = LowerCase(ExtractFileExt(out));
    if (ext != ".pdf" && ext != ".svg" && ext != ".png")
        throw TBadValue("--out: \"" + out + "\" must end in .pdf, .svg or .png");
}

// The time-depth chart of a hole, or of an area's holes, on one page.
int RunTimeDepth(const TPlotOptions& o) {
    // Options that shape the run's tracks are refused rather than silently ignored. The first one
    // found in this order is reported: with both --index and --scale given, the message names
    // --index.
    for (auto [given, option] : {std::pair{!o.Index.empty(), "--index"},
                                 {!o.From.empty(), "--from"},
                                 {!o.To.empty(), "--to"},
                                 {!o.Template.empty(), "--template"},
                                 {!o.Scale.empty(), "--scale"}})
        if (given) throw TBadValue(std::string(option) + " is for the run's tracks (--chart params)");
    CheckOut(o.Out);
    TObjectArg arg = o.Area.empty() ? ResolveObject(o.Object) : ResolveArea(o.Object, o.Area);
    TTimeDepthChart chart;
    chart.Title = arg.Object->Caption();
    // A run resolves as an object too but has no time-depth chart here, so it ends as a usage
    // error.
    if (!dynamic_cast<THole*>(arg.Object) && !dynamic_cast<TSquare*>(arg.Object))
        throw TBadValue("--chart time-depth: OBJECT must be a hole directory, or DATA_DIR --area NAME");
    const std::vector<TTimeDepthSource> sources = TimeDepthSourcesOf(*arg.Object);
    chart.Add(ReadTimeDepth(sources));
    chart.SetOwnHoles(sources.size());
    // The plan the chart window remembers for a hole.
    if (sources.size() == 1)
        if (std::string why = LoadRememberedPlan(chart, sources[0].Path); !why.empty())
            std::cerr << "qdtool: " << why << "\n";
    EnsurePaperApplication();
    TTimeDepthPaperOptions paper;
    paper.Range = chart.FullView();
    std::vector<std::string> files = TTimeDepthPaper(chart, paper).Write(o.Out);

    nlohmann::json holes = nlohmann::json::array();
    for (const auto& h : chart.Holes()) {
        // The span is in seconds, and 86400 of them make a day: 216000 gives 2.5 days.
        nlohmann::json j{{"caption", h.Caption},
                         {"area", h.Area},
                         {"path", h.Path},
                         {"days", double(h.Span()) / 86400},
                         {"runs", h.Runs.size()}};
        PutDateTime(j, "start", FromSeconds(h.Origin));
        // A hole without records has no deepest point, and null keeps that distinct from a depth
        // of zero.
        j["deepest"] = h.HasRecords() ? nlohmann::json(h.Deepest()) : nlohmann::json();
        j["metres"] = h.Metres ? nlohmann::json(*h.Metres) : nlohmann::json();
        holes.push_back(j);
    }
    nlohmann::json j{{"files", files},
                     {"pages", 1},
                     {"chart", o.Chart},
                     {"holes", holes},
                     {"composite", chart.CompositeShown()},
                     {"plan", chart.HasPlan() ? nlohmann::json(chart.PlanFile) : nlohmann::json()}};
    if (o.Json) {
        PrintJson(j);
        return 0;
    }
    std::cout << arg.Object->Caption() << ": 1 page(s)";
    // An empty chart is still written and the command still succeeds; the text just says that
    // there are no records.
    if (chart.Empty()) std::cout << ", " << _("нет записей");
    std::cout << "\n";
    for (const auto& f : files) std::cout << f << "\n";
    return 0;
}

int Run(const TPlotOptions& o) {
    // The language is set first, because the texts translated later depend on it.
    if (!o.Lang.empty()) UseLanguage(o.Lang);
    if (o.Chart == "time-depth") return RunTimeDepth(o);
    if (!o.Area.empty()) throw TBadValue("--area is for the time-depth chart (--chart time-depth)");
    // The default is applied to a local copy. Setting it in the options would make RunTimeDepth
    // take --index as given and refuse it.
    std::string indexName = o.Index.empty() ? "time" : o.Index;
    TPlotIndex index = indexName == "depth" ? TPlotIndex::Depth : TPlotIndex::Time;
    auto scale = TPageScale::Parse(o.Scale);
    // A scale can be well formed and still not suit the index: hours per page such as 6h go with
    // time, a ratio such as 1:500 with depth.
    if (!scale || !scale->Fits(index))
        throw TBadValue("--scale: \"" + o.Scale + "\" is not " +
                        (index == TPlotIndex::Time ? "hours per page (6h)" : "a depth scale (1:500)"));
    CheckOut(o.Out);
    // Left unset unless given, so that one bound can be narrowed while the other keeps the data's
    // full range.
    std::optional<double> from, to;
    if (!o.From.empty()) from = ParseBound(o.From, index, "--from");
    if (!o.To.empty()) to = ParseBound(o.To, index, "--to");

    TObjectArg arg = ResolveObject(o.Object);
    auto* race = dynamic_cast<TRace*>(arg.Object);
    auto* hole = dynamic_cast<THole*>(arg.Object);
    TPlotLayout layout;
    if (!o.Template.empty()) layout = LoadTemplate(o.Template);  // an unreadable template fails (exit 1)
    // The curve names are needed before the data, which is read for those names. The final layout
    // can only be made afterwards, because both DefaultLayout and ApplyLayout take the data.
    std::vector<std::string> wanted =
        o.Template.empty() ? FullDefaultLayout().CurveNames() : layout.CurveNames();
    TPlotData data = race ? TPlotData::FromRace(race, wanted) : TPlotData::FromHole(hole, wanted);
    data.TellRigStates(LoadProgramSettings().States);  // with the thresholds of the program's settings
    layout = o.Template.empty() ? DefaultLayout(data) : ApplyLayout(layout, data);

    TPaperOptions paper;
    paper.Range.Index = index;
    // The full range goes in first, and the given bounds then replace its ends.
    data.FullRange(index, paper.Range.From, paper.Range.To);
    if (from) paper.Range.From = *from;
    if (to) paper.Range.To = *to;
    // Writing the test as a negated "greater than" also refuses a NaN bound, which from_chars can
    // produce from the text "nan", along with equal or reversed ends.
    if (!(paper.Range.To > paper.Range.From)) throw TBadValue("--from must lie before --to");
    paper.Scale = *scale;
    paper.Landscape = o.Landscape;

    EnsurePaperApplication();
    TPlotPaper sheets(data, layout, paper);
    std::vector<std::string> files = sheets.Write(o.Out);

    nlohmann::json j{{"files", files},          {"pages", sheets.Pages().size()},
                     {"chart", o.Chart},        {"index", indexName},
                     {"template", layout.Name}, {"curves", CurvesJson(data, layout)}};
    // The range is reported in the index's own units, as date-times or as plain metres. It is the
    // range drawn, after any given bounds were applied.
    if (index == TPlotIndex::Time) {
        PutDateTime(j, "from", paper.Range.From);
        PutDateTime(j, "to", paper.Range.To);
    } else {
        j["from"] = paper.Range.From;
        j["to"] = paper.Range.To;
    }
    if (o.Json) {
        PrintJson(j);
        return 0;
    }
    std::cout << arg.Object->Caption() << ": " << sheets.Pages().size() << " page(s)";
    if (data.Empty()) std::cout << ", " << _("нет записей");
    std::cout << "\n";
    for (const auto& f : files) std::cout << f << "\n";
    return 0;
}

TRegisterCommand plotCommand(
    {"plot", "Draw a run's or a hole's tracks, or a time-depth chart, to PDF, SVG or PNG", [](CLI::App& app) {
         auto o = std::make_shared<TPlotOptions>();
         app.add_option("OBJECT", o->Object, "Run file or hole directory; with --area, the data directory")
             ->required();
         app.add_option("--out", o->Out, "FILE.pdf, FILE.svg or FILE.png")->required();
         app.add_option("--chart", o->Chart, "params (the run's tracks) or time-depth")
             ->check(CLI::IsMember({"params", "time-depth"}));
         app.add_option("--area", o->Area,
                        "time-depth: the area of that name in the data directory OBJECT "
                        "(without \"Площадь\")");
         app.add_option("--index", o->Index, "time (default) or depth")
             ->check(CLI::IsMember({"time", "depth"}));
         app.add_option("--from", o->From, "Start: \"YYYY-MM-DD hh:mm[:ss]\" or metres");
         app.add_option("--to", o->To, "End: \"YYYY-MM-DD hh:mm[:ss]\" or metres");
         app.add_option("--template", o->Template, "Template name or JSON file");
         app.add_option("--scale", o->Scale, "Hours per page (6h) or depth scale (1:500)");
         app.add_flag("--landscape", o->Landscape, "A4 landscape instead of portrait");
         app.add_option("--lang", o->Lang, "Language of the texts (default ru)");
         app.add_flag("--json", o->Json, "Print one JSON document");
         return [o] {
             // RunTimeDepth is called from Run, so this handler covers usage errors of both
             // charts. Other exceptions pass through to the caller.
             try {
                 return Run(*o);
             } catch (const TBadValue& e) {
                 std::cerr << "qdtool: " << e.what() << "\n";
                 return 2;
             }
         };
     }});

}  // namespace
