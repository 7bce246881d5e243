// The main window opening a hole of two runs of 1,000,000 records each: how
// long the event loop stalls at most (a 10 ms heartbeat timer) and how long
// until both runs show their time and depth spans, against taking the same
// spans the way `qdtool tree --spans` does.
#include "BigRuns.h"
#include "GeoObj.h"
#include "Heartbeat.h"
#include "Main.h"
#include "ObjTree.h"
#include "RaceSpanLoader.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

constexpr int kRecords = 1000000;

struct TData {
    TTestDir dir;
    bench::TBigRuns runs = bench::WriteBigRunHole(dir, kRecords);
};

TData& Data() {
    static TData data;
    return data;
}

// The window on the data directory, with settings and plug-ins of its own.
std::unique_ptr<TMainForm> OpenWindow(const QTemporaryDir& scratch, TRaceSpanLoader::TMode mode) {
    TMainForm::TOptions o;
    o.SpanMode = mode;
    o.SettingsFile = scratch.filePath("Quendel.ini").toStdString();
    o.PluginsDir = scratch.filePath("plugins").toStdString();
    o.PluginsFallbackDir = scratch.path().toStdString();
    o.Defaults.DataPath = Data().dir.Path();
    o.Defaults.ReportsPath = scratch.filePath("reports").toStdString();
    auto form = std::make_unique<TMainForm>(o);
    form->resize(1000, 700);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    (void)QTest::qWaitFor([&] { return !form->TreeLoading(); }, 60000);
    return form;
}

// Argument: TRaceSpanLoader::TMode, 0 on the window's thread, 1 on a worker.
void BM_WindowSpans(benchmark::State& state) {
    QTemporaryDir scratch;
    double worstStall = 0, lastStall = 0;
    for (auto _ : state) {
        auto form = OpenWindow(scratch, TRaceSpanLoader::TMode(state.range(0)));
        TObjTreeModel* model = form->TreeModel();
        QModelIndex area = model->index(0, 0);
        QModelIndex hole = model->index(0, 0, area);
        auto* r1 = static_cast<TRace*>(model->Object(model->index(0, 0, hole)));
        auto* r2 = static_cast<TRace*>(model->Object(model->index(1, 0, hole)));

        auto* tree = form->findChild<QTreeView*>("ObjectTree");
        THeartbeat heart;
        QApplication::processEvents();
        QElapsedTimer took;
        took.start();
        heart.Start();
        tree->expand(area);
        tree->expand(hole);
        // The window's own event loop runs until both spans are there.
        QEventLoop loop;
        auto shown = [&] { return model->Span(r1) && model->Span(r2); };
        QObject::connect(model, &QAbstractItemModel::dataChanged, &loop, [&] {
            if (shown()) loop.quit();
        });
        if (!shown()) loop.exec();
        double seconds = double(took.nsecsElapsed()) / 1e9;
        // A few more beats, so that a stall at the very end is counted too.
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        const double stall = heart.Stop();
        state.SetIterationTime(seconds);
        lastStall = stall;
        worstStall = std::max(worstStall, stall);
        if (r1->MeasuresList() || r2->MeasuresList()) state.SkipWithError("runs kept their records");
        if (model->Span(r1)->Records != kRecords) state.SkipWithError("wrong span");
        form->close();
    }
    state.counters["max_stall_ms"] = worstStall;
    state.counters["last_stall_ms"] = lastStall;
}

// The same heartbeat with the window idle for two seconds: the stalls that the
// machine itself causes (other processes, the scheduler), as a baseline.
void BM_IdleHeartbeat(benchmark::State& state) {
    QTemporaryDir scratch;
    double worstStall = 0;
    for (auto _ : state) {
        auto form = OpenWindow(scratch, TRaceSpanLoader::smWorker);
        THeartbeat heart;
        QEventLoop loop;
        heart.Start();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        worstStall = std::max(worstStall, heart.Stop());
        form->close();
    }
    state.counters["max_stall_ms"] = worstStall;
}

// What `qdtool tree --spans` does for the same hole: the tree, then each
// run's span in turn.
void BM_CliSpans(benchmark::State& state) {
    for (auto _ : state) {
        TRoot root(Data().dir.Path());
        auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
        double sum = 0;
        for (int r = 0; r < hole->ItemCount(); ++r) sum += hole->Race(r)->RecordSpan().StopDepth;
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_WindowSpans)
    ->Arg(TRaceSpanLoader::smWindowThread)
    ->Arg(TRaceSpanLoader::smWorker)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_IdleHeartbeat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliSpans)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TQdApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Data();  // written once, before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
