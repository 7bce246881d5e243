// The chart on the 1,000,000-record benchmark run (57 columns; the default
// layout takes 18 curves, and the rig states one more), every figure against
// the run's load in the same
// run: the chart's own pass over the run file, which builds its private copy
// with the envelopes as it reads (against time, as a chart opens; the series
// against depth is built at the first switch to it and timed apart), the
// first complete picture, one frame of zooming or panning (and the longest
// stall of a 10 ms heartbeat while frames are drawn in the event loop), the
// envelopes' memory against the resident record store, and `qdtool plot` to
// one and to ten PDF pages against `qdtool file` of the same run.
//
// The run's operation code changes every 60 records (five minutes), as a
// station's does every few minutes: the hole's journal, which the chart
// shows, then holds some 33,000 operations. The shared benchmark run changes
// it on every record, a million operations a run, which no station writes.
#include "BigBlocks.h"
#include "BigRuns.h"
#include "GeoObj.h"
#include "PlotPainter.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kRecords = 1000000;
constexpr int kRecordsPerOperation = 60;

size_t Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

struct TData {
    TTestDir dir;
    bench::TBigRuns runs = bench::WriteBigRunHole(dir, kRecords, kRecordsPerOperation);
    std::unique_ptr<THole> hole = std::make_unique<THole>(nullptr, runs.HoleDir);
    TRace* race = hole->Race(0);
    size_t residentStore = 0;  // resident bytes of the loaded records
    TData() {
        size_t before = Resident();
        race->MeasuresNeeded();
        residentStore = Resident() - before;
        // The hole's journal (rebuilt from the records' operation codes, as
        // this hole has none) is the tree's, read once and not the chart's work.
        race->GetOperations();
        // The chart reads the run file itself; the run holds no records.
        race->DropMeasures();
    }
};

TData& Data() {
    static TData data;
    return data;
}

void EnsureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "plot_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

// One picture of the chart as the window draws it: 1200 x 900 pixels.
void Paint(QImage& image, const TPlotData& data, const TPlotLayout& layout, const TPlotView& view) {
    QPainter p(&image);
    TPlotPainter painter(data, layout);
    painter.Draw(p, painter.Geometry(QRectF(image.rect()), 96), view);
}

// The run's load (TRace::LoadMeasures) into the store the last load left, and
// (fresh) into a new mapping, as the first load of a process.
void RunLoad(benchmark::State& state, bool fresh) {
    TRace* race = Data().race;
    for (auto _ : state) {
        state.PauseTiming();
        race->DropMeasures();
        if (fresh) ReleaseSpareBigBlock();
        state.ResumeTiming();
        race->LoadMeasures();
        benchmark::DoNotOptimize(race->GetMeasuresCount());
    }
    race->DropMeasures();
}

void BM_PlotRunLoad(benchmark::State& state) { RunLoad(state, false); }
void BM_PlotRunLoadFresh(benchmark::State& state) { RunLoad(state, true); }

// What a chart of the run waits for before it can draw: the run file read
// into the curves' copy with its envelopes, the notes and the journal's
// operations (TPlotData::FromRace), into the memory the last chart left or
// (fresh) into new mappings.
void Envelopes(benchmark::State& state, bool fresh) {
    TRace* race = Data().race;
    std::vector<std::string> wanted = FullDefaultLayout().CurveNames();
    size_t envelopes = 0, copy = 0, curves = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            ReleaseSpareBigBlock();
            state.ResumeTiming();
        }
        auto data = std::make_unique<TPlotData>(TPlotData::FromRace(race, wanted));
        curves = data->Curves().size();
        state.PauseTiming();
        // Memory with both indices' series built, as after a switch to depth.
        data->Series(TPlotIndex::Depth);
        envelopes = data->EnvelopeMemory();
        copy = data->MemoryUsed();
        data.reset();
        state.ResumeTiming();
    }
    if (race->MeasuresList()) state.SkipWithError("the chart loaded the run's records");
    state.counters["curves"] = double(curves);
    state.counters["envelope_share"] = double(envelopes) / double(Data().residentStore);
    state.counters["copy_share"] = double(copy) / double(Data().residentStore);
    state.counters["store_MB"] = double(Data().residentStore) / 1e6;
}

void BM_PlotEnvelopes(benchmark::State& state) { Envelopes(state, false); }
void BM_PlotEnvelopesFresh(benchmark::State& state) { Envelopes(state, true); }

// The series against depth, built from the one against time at the first
// switch to depth.
void BM_PlotDepthSeries(benchmark::State& state) {
    TRace* race = Data().race;
    TPlotData data = TPlotData::FromRace(race, FullDefaultLayout().CurveNames());
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<TPlotData>(data);
        state.ResumeTiming();
        benchmark::DoNotOptimize(copy->Series(TPlotIndex::Depth).Size());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

// From the run file to the first complete picture: the chart's data, its
// default layout and one picture of everything.
void BM_PlotFirstPicture(benchmark::State& state) {
    EnsureApp();
    TRace* race = Data().race;
    QImage image(1200, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        TPlotData data = TPlotData::FromRace(race, FullDefaultLayout().CurveNames());
        TPlotLayout layout = DefaultLayout(data);
        TPlotView view;
        data.FullRange(view.Index, view.From, view.To);
        Paint(image, data, layout, view);
    }
}

struct TChart {
    TPlotData data = TPlotData::FromRace(Data().race, FullDefaultLayout().CurveNames());
    TPlotLayout layout = DefaultLayout(data);
};

TChart& Chart() {
    static TChart chart;
    return chart;
}

// Zooming in and out around a point and panning, one step a frame.
TPlotView FrameView(const TPlotData& data, size_t frame, TPlotIndex index) {
    TPlotView v;
    v.Index = index;
    data.FullRange(index, v.From, v.To);
    double full = v.Span(), zoom = std::pow(0.8, double(frame % 40)), span = full * zoom;
    double centre = v.From + full * (0.3 + 0.4 * double(frame % 97) / 97);
    v.From = centre - span / 2;
    v.To = centre + span / 2;
    return v;
}

void BM_PlotFrame(benchmark::State& state) {
    EnsureApp();
    TChart& c = Chart();
    QImage image(1200, 900, QImage::Format_RGB32);
    TPlotIndex index = state.range(0) ? TPlotIndex::Depth : TPlotIndex::Time;
    size_t frame = 0;
    for (auto _ : state) Paint(image, c.data, c.layout, FrameView(c.data, frame++, index));
}

// Frames drawn one per event-loop turn while a 10 ms timer beats.
void BM_PlotFramesHeartbeat(benchmark::State& state) {
    EnsureApp();
    TChart& c = Chart();
    QImage image(1200, 900, QImage::Format_RGB32);
    double worst = 0;
    for (auto _ : state) {
        QTimer beat;
        beat.setInterval(10);
        QElapsedTimer since;
        since.start();
        QObject::connect(&beat, &QTimer::timeout, [&] { worst = std::max(worst, double(since.restart())); });
        beat.start();
        for (size_t frame = 0; frame < 200; ++frame) {
            Paint(image, c.data, c.layout, FrameView(c.data, frame, TPlotIndex::Time));
            QCoreApplication::processEvents();
        }
        beat.stop();
    }
    state.counters["max_stall_ms"] = worst;
}

std::string Qdtool() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qdtool").string();
}

void RunCommand(benchmark::State& state, const std::string& args) {
    Data();
    std::string command = Qdtool() + " " + args + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_QdtoolFile(benchmark::State& state) { RunCommand(state, "file --json '" + Data().runs.NewRun + "'"); }

void BM_QdtoolPlotOnePage(benchmark::State& state) {
    RunCommand(state, "plot '" + Data().runs.NewRun + "' --out '" + Data().dir.Path("one.pdf") + "'");
}

void BM_QdtoolPlotTenPages(benchmark::State& state) {
    // Records 5 s apart: 1,000,000 span 1,389 hours, ten pages of 139 hours.
    RunCommand(state,
               "plot '" + Data().runs.NewRun + "' --scale 139h --out '" + Data().dir.Path("ten.pdf") + "'");
}

}  // namespace

BENCHMARK(BM_PlotRunLoad)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_PlotEnvelopes)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_PlotRunLoadFresh)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotEnvelopesFresh)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotDepthSeries)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlotFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_PlotFramesHeartbeat)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_QdtoolFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QdtoolPlotOnePage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QdtoolPlotTenPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
