// qdtool plot OBJECT --out FILE.pdf|.svg|.png [--chart params|time-depth]
// [--index time|depth] [--from X --to Y] [--template NAME] [--scale S]
// [--landscape] [--lang CODE] [--json]: a chart of a run or a hole's runs on
// paper, drawn without a display by the code of the chart window.
#include "Command.h"

#include "FileIO.h"
#include "GeoObj.h"
#include "PlotPaper.h"
#include "Translate.h"
#include "misc.h"

#include <QGuiApplication>

#include <charconv>
#include <iostream>

namespace {

struct TPlotOptions {
    std::string Object, Out, Chart = "params", Index = "time", From, To, Template, Scale, Lang;
    bool Landscape = false, Json = false;
};

// A usage error: exit status 2.
struct TBadValue : Exception {
    using Exception::Exception;
};

double ParseBound(const std::string& text, TPlotIndex index, const char* option) {
    if (index == TPlotIndex::Time) {
        if (auto t = ParseIsoDateTime(text)) return *t;
        throw TBadValue(std::string(option) + ": \"" + text + "\" is not a date-time YYYY-MM-DD hh:mm[:ss]");
    }
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        throw TBadValue(std::string(option) + ": \"" + text + "\" is not a depth in metres");
    return v;
}

// Qt draws text only with a GUI application; a script has no display.
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime directory) are no concern of a script.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "qdtool: " << msg.toStdString() << "\n";
    });
    static int argc = 1;
    static char name[] = "qdtool";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

nlohmann::json CurvesJson(const TPlotData& data, const TPlotLayout& layout) {
    nlohmann::json curves = nlohmann::json::array();
    for (const auto& t : layout.Tracks)
        for (const auto& c : t.Curves) {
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

int Run(const TPlotOptions& o) {
    if (!o.Lang.empty()) UseLanguage(o.Lang);
    if (o.Chart != "params")
        throw TBadValue("--chart " + o.Chart +
                        ": only the run's tracks (params) can be drawn by this version");
    TPlotIndex index = o.Index == "depth" ? TPlotIndex::Depth : TPlotIndex::Time;
    auto scale = TPageScale::Parse(o.Scale);
    if (!scale || !scale->Fits(index))
        throw TBadValue("--scale: \"" + o.Scale + "\" is not " +
                        (index == TPlotIndex::Time ? "hours per page (6h)" : "a depth scale (1:500)"));
    std::string ext = LowerCase(ExtractFileExt(o.Out));
    if (ext != ".pdf" && ext != ".svg" && ext != ".png")
        throw TBadValue("--out: \"" + o.Out + "\" must end in .pdf, .svg or .png");
    std::optional<double> from, to;
    if (!o.From.empty()) from = ParseBound(o.From, index, "--from");
    if (!o.To.empty()) to = ParseBound(o.To, index, "--to");

    TObjectArg arg = ResolveObject(o.Object);
    auto* race = dynamic_cast<TRace*>(arg.Object);
    auto* hole = dynamic_cast<THole*>(arg.Object);
    TPlotLayout layout;
    if (!o.Template.empty()) layout = LoadTemplate(o.Template);  // an unreadable template fails (exit 1)
    std::vector<std::string> wanted =
        o.Template.empty() ? FullDefaultLayout().CurveNames() : layout.CurveNames();
    TPlotData data = race ? TPlotData::FromRace(race, wanted) : TPlotData::FromHole(hole, wanted);
    data.TellRigStates(LoadProgramSettings().States);  // with the thresholds of the program's settings
    layout = o.Template.empty() ? DefaultLayout(data) : ApplyLayout(layout, data);

    TPaperOptions paper;
    paper.Range.Index = index;
    data.FullRange(index, paper.Range.From, paper.Range.To);
    if (from) paper.Range.From = *from;
    if (to) paper.Range.To = *to;
    if (!(paper.Range.To > paper.Range.From)) throw TBadValue("--from must lie before --to");
    paper.Scale = *scale;
    paper.Landscape = o.Landscape;

    EnsureGuiApplication();
    TPlotPaper sheets(data, layout, paper);
    std::vector<std::string> files = sheets.Write(o.Out);

    nlohmann::json j{{"files", files},          {"pages", sheets.Pages().size()},
                     {"chart", o.Chart},        {"index", o.Index},
                     {"template", layout.Name}, {"curves", CurvesJson(data, layout)}};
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

TRegisterCommand reg({"plot", "Draw a run's or a hole's tracks to PDF, SVG or PNG without a display",
                      [](CLI::App& app) {
                          auto o = std::make_shared<TPlotOptions>();
                          app.add_option("OBJECT", o->Object, "Hole directory or run file")->required();
                          app.add_option("--out", o->Out, "FILE.pdf, FILE.svg or FILE.png")->required();
                          app.add_option("--chart", o->Chart, "params (the run's tracks) or time-depth")
                              ->check(CLI::IsMember({"params", "time-depth"}));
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
                              try {
                                  return Run(*o);
                              } catch (const TBadValue& e) {
                                  std::cerr << "qdtool: " << e.what() << "\n";
                                  return 2;
                              }
                          };
                      }});

}  // namespace
