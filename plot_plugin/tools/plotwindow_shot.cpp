// Pictures of the chart windows, in the interface language LANG (Russian by
// default). The run chart: opens it on a run of a data directory with the
// default layout, waits for the rig states, shows the whole run (or the time
// from FROM to TO), puts the cursor line at 40 % of what it shows and renders
// the window to "<NAME>-<lang>.png" in OUT_DIR (NAME "plot-<index>" by
// default), against time or depth. The time-depth chart (--chart time-depth):
// opens it on an area of the data directory (its directory name), waits until
// its holes are read, puts the cursor at 40 % of the days and renders
// "timedepth-<lang>.png".
//   plotwindow_shot DATA_DIR RUN OUT_DIR [--lang LANG] [--index time|depth]
//                   [--from "YYYY-MM-DD HH:MM" --to "YYYY-MM-DD HH:MM"] [--name NAME]
//   plotwindow_shot DATA_DIR AREA_DIR OUT_DIR --chart time-depth [--lang LANG]
// RUN is the run file's path below DATA_DIR ("area/hole/3.realtim"), AREA_DIR
// the directory below DATA_DIR that holds the area's holes ("kedrovoe").
#include "FormatSettings.h"
#include "GeoObj.h"
#include "PlotPages.h"
#include "PlotWindow.h"
#include "TimeDepthWindow.h"
#include "Translate.h"
#include "misc.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTest>

#include <filesystem>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The area of a hole below `dir`.
TSquare* FindArea(TGeoObject* node, const fs::path& dir) {
    if (auto* area = dynamic_cast<TSquare*>(node))
        for (int i = 0; i < area->ItemCount(); ++i)
            if (fs::path(area->Items(i)->Path()).parent_path().parent_path() == dir.lexically_normal())
                return area;
    for (int i = 0; i < node->ItemCount(); ++i)
        if (TSquare* area = FindArea(node->Items(i), dir)) return area;
    return nullptr;
}

// The time-depth window of the area, its holes read.
int TimeDepthShot(TGeoObject& root, const fs::path& dir, const std::string& out, const std::string& lang) {
    TSquare* area = FindArea(&root, dir);
    if (!area) throw Exception("no area in \"" + dir.string() + "\"");
    std::string file = IncludeTrailingSlash(out) + "timedepth-" + lang + ".png";
    TTimeDepthWindow* w = TTimeDepthWindow::ForArea(area, nullptr);
    w->resize(1200, 760);
    w->show();
    if (!QTest::qWaitFor([w] { return !w->Loading(); }, 60000)) throw Exception("the holes were not read");
    TTimeDepthView all = w->Canvas()->View();
    w->Canvas()->SetCursorDay(all.FromDay + 0.4 * all.Span());
    QTest::qWait(50);
    if (!w->grab().save(QString::fromStdString(file))) throw Exception("cannot write \"" + file + "\"");
    std::cout << file << "\n";
    delete w;
    return 0;
}

TRace* FindRun(TGeoObject* node, const fs::path& file) {
    if (auto* race = dynamic_cast<TRace*>(node))
        if (fs::equivalent(race->Path(), file)) return race;
    for (int i = 0; i < node->ItemCount(); ++i)
        if (TRace* race = FindRun(node->Items(i), file)) return race;
    return nullptr;
}

bool ReadOptions(int argc, char** argv, std::map<std::string, std::string>& options) {
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name != "--lang" && name != "--index" && name != "--chart" && name != "--from" &&
            name != "--to" && name != "--name")
            return false;
        options[name] = argv[i + 1];
    }
    return argc >= 4 && argc % 2 == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options{{"--lang", "ru"}, {"--index", "time"}, {"--chart", "params"}};
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: plotwindow_shot DATA_DIR RUN OUT_DIR [--lang LANG] [--index time|depth] [--from "
                     "DATETIME --to DATETIME] [--name NAME]\n"
                     "       plotwindow_shot DATA_DIR AREA_DIR OUT_DIR --chart time-depth [--lang LANG]\n";
        return 2;
    }
    const std::string lang = options["--lang"], index = options["--index"];
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    LoadLocaleFormatSettings(lang == "en" ? "en_US" : "ru_RU");
    SetLocaleDir(ProgramDir() + QD_CATALOGUE_DIR);
    UseLanguage(lang);
    try {
        TRoot root(IncludeTrailingSlash(argv[1]));
        fs::create_directories(argv[3]);
        if (options["--chart"] == "time-depth")
            return TimeDepthShot(root, fs::path(argv[1]) / argv[2], argv[3], lang);
        TRace* race = FindRun(&root, fs::path(argv[1]) / argv[2]);
        if (!race) throw Exception("no run \"" + std::string(argv[2]) + "\" in \"" + argv[1] + "\"");
        fs::create_directories(argv[3]);
        const std::string name = options.count("--name") ? options["--name"] : "plot-" + index;
        std::string file = IncludeTrailingSlash(argv[3]) + name + "-" + lang + ".png";

        TPlotWindow* w = TPlotWindow::ForRace(race, nullptr);
        w->resize(1200, 860);
        w->findChild<QComboBox*>("cbIndex")->setCurrentIndex(index == "depth" ? 1 : 0);
        w->show();
        if (!QTest::qWaitFor([&] { return !w->RigStatesPending(); }, 60000))
            throw Exception("the rig states took too long");
        double from = 0, to = 0;
        w->Data().FullRange(w->Canvas()->Index(), from, to);
        if (options.count("--from") || options.count("--to")) {
            auto first = ParseIsoDateTime(options["--from"]), last = ParseIsoDateTime(options["--to"]);
            if (index != "time" || !first || !last || *last <= *first)
                throw Exception("--from and --to need two date-times, in order, against time");
            from = *first;
            to = *last;
            w->Canvas()->SetView(from, to);
        }
        w->Canvas()->SetCursorKey(from + 0.4 * (to - from));
        QTest::qWait(50);
        if (!w->grab().save(QString::fromStdString(file))) throw Exception("cannot write \"" + file + "\"");
        std::cout << file << "\n";
        delete w;
    } catch (const std::exception& e) {
        std::cerr << "plotwindow_shot: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
