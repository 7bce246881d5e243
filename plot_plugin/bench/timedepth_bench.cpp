// The time-depth chart of an area of 20 holes x 20 runs x 100,000 records (57
// columns, about 10 GB of station files): until the window shows the whole
// chart, and the longest stall of its event loop meanwhile (a 10 ms
// heartbeat); and the reading of the holes alone. It keeps itself to two
// cores, the last two it is started on:
//
//     taskset -c 12,13 build/release/bin/timedepth_bench
//
// The area is made once, by the first run, in QD_BENCH_DIR (default: the
// temporary directory's "quendel-bench"), outside the source tree, and
// reused; the page cache is warmed by a first reading before anything is timed.
#include "GeoObj.h"
#include "Heartbeat.h"
#include "Ops.h"
#include "StationFixtures.h"
#include "TimeDepthWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <sched.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kHoles = 20, kRuns = 20, kRecords = 100000;
constexpr uint32_t kStep = 5;  // seconds between records
// What the area is made of; a directory made with other figures is made again.
const std::string kStamp = "holes 20, runs 20, records 100000, columns 57, version 2";

std::string AreaDir() {
    const char* base = std::getenv("QD_BENCH_DIR");
    fs::path dir = base && *base ? fs::path(base) : fs::temp_directory_path() / "quendel-bench";
    return (dir / "timedepth-area").string();
}

// One hole's runs: drilling for 30 minutes at the hole's rate, a 10-minute
// connection, again and again; six hours of trip between runs. The operation
// code follows (drilling, connection), and so does the hole's journal.
void WriteHole(const std::string& dir, int h) {
    using namespace fixtures;
    std::vector<Column> columns = KnownColumns(57);
    fs::create_directories(dir);
    std::ofstream(dir + "/inpgti.ini", std::ios::binary)
        << Utf8ToAnsi("[скважина]\r\nномер=" + std::to_string(100 + h) + "\r\nплощадь=Эталонная\r\n");
    uint32_t t = 1700000000u + uint32_t(h) * 86400 * 3;
    float depth = 50 + 20 * float(h);
    double rate = (1.5 + 0.25 * (h % 5)) / 3600.0;  // metres a second while drilling: 1.5 to 2.5 m/h
    TOperations journal;
    Record r;
    r.Values.resize(columns.size());
    for (int run = 1; run <= kRuns; ++run) {
        std::string file = Block(btColumns, NewColumnList(columns));
        file.reserve(size_t(kRecords) * (3 + 18 + 4 * columns.size()) + file.size());
        uint32_t stretchStart = t;
        uint8_t stretchCode = 2;
        for (int i = 0; i < kRecords; ++i, t += kStep) {
            bool drilling = (i * kStep) % 2400 < 1800;
            uint8_t code = drilling ? 2 : 8;
            if (code != stretchCode) {
                journal.AddOperation(UnixTimeToDateTime(stretchStart), UnixTimeToDateTime(t), stretchCode);
                stretchStart = t;
                stretchCode = code;
            }
            if (drilling) depth += float(rate * kStep);
            r.Time = t;
            r.Height = depth;
            r.Operation = code;
            for (size_t k = 0; k < r.Values.size(); ++k) r.Values[k] = float((i + int(k) * 7) % 1000) - 100;
            file += Block(btMeasure, NewRecord(r));
        }
        journal.AddOperation(UnixTimeToDateTime(stretchStart), UnixTimeToDateTime(t), stretchCode);
        t += 6 * 3600;
        std::ofstream(dir + "/" + std::to_string(run) + ".realtim", std::ios::binary) << file;
    }
    journal.SetFileName(dir + "/opers.bin");
    journal.Save();
}

const std::string& Area() {
    static const std::string dir = [] {
        std::string d = AreaDir();
        std::string stamp = d + "/made";
        std::ifstream in(stamp);
        std::string line;
        if (!std::getline(in, line) || line != kStamp) {
            fs::remove_all(d);
            std::vector<std::thread> writers;
            for (int w = 0; w < 4; ++w)
                writers.emplace_back([&, w] {
                    for (int h = w; h < kHoles; h += 4) WriteHole(d + "/hole" + std::to_string(h + 1), h);
                });
            for (auto& w : writers) w.join();
            std::ofstream(stamp) << kStamp << "\n";
        }
        return d;
    }();
    return dir;
}

struct TTree {
    TRoot root{Area()};
    TSquare* area = dynamic_cast<TSquare*>(root.ItemCount() ? root.Items(0) : nullptr);
    TTree() {
        // The page cache warmed: every run read once.
        if (area) ReadTimeDepth(TimeDepthSourcesOf(*area));
    }
};

// Two cores, the last two the process may run on, whatever it was started
// with: the target is for two cores. (The area is made on more.)
void KeepToTwoCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) <= 2) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c = CPU_SETSIZE - 1, kept = 0; c >= 0 && kept < 2; --c)
        if (CPU_ISSET(c, &set)) {
            CPU_SET(c, &two);
            ++kept;
        }
    sched_setaffinity(0, sizeof two, &two);
}

TTree& Tree() {
    Area();
    KeepToTwoCores();
    static TTree tree;
    return tree;
}

void EnsureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "timedepth_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// The holes read on as many threads as the process may run on.
void BM_TimeDepthRead(benchmark::State& state) {
    TTree& t = Tree();
    if (!t.area) return state.SkipWithError("no area");
    std::vector<TTimeDepthSource> holes = TimeDepthSourcesOf(*t.area);
    size_t steps = 0;
    for (auto _ : state) {
        std::vector<TTimeDepthHole> read = ReadTimeDepth(holes);
        steps = 0;
        for (const auto& h : read) steps += h.Curve.size();
    }
    state.counters["holes"] = double(holes.size());
    state.counters["curve_steps"] = double(steps);
}

// The window opened on the area, as the verb opens it: until it shows the
// whole chart, and the longest stall of its event loop meanwhile.
void BM_TimeDepthWindow(benchmark::State& state) {
    EnsureApp();
    TTree& t = Tree();
    if (!t.area) return state.SkipWithError("no area");
    double worst = 0;
    for (auto _ : state) {
        THeartbeat heart;
        QElapsedTimer took;
        took.start();
        heart.Start();
        auto* w = TTimeDepthWindow::ForArea(t.area, nullptr);
        w->show();
        QEventLoop loop;
        QObject::connect(w, &TTimeDepthWindow::Loaded, &loop, &QEventLoop::quit);
        if (w->Loading()) loop.exec();
        w->repaint();  // the complete chart on screen
        double seconds = double(took.nsecsElapsed()) / 1e9;
        // A few more beats, so that a stall at the very end is counted too.
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        worst = std::max(worst, heart.Stop());
        state.SetIterationTime(seconds);
        if (w->Chart().Holes().size() != size_t(kHoles)) state.SkipWithError("holes missing");
        delete w;
    }
    state.counters["max_stall_ms"] = worst;
    cpu_set_t cores;
    state.counters["cores"] = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

}  // namespace

BENCHMARK(BM_TimeDepthRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TimeDepthWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
