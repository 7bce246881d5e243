// The main window's tree on a data directory of 2,000 holes of 20 runs each,
// and on the whole file system ("/"):
// - BM_OpenStall: the window opened and its tree searched and shown: the
//   longest event-loop stall (10 ms heartbeat) from the window's creation
//   until the tree is shown, and the time it took;
// - BM_ReloadStall: the same for a reload, which also lets go of the tree
//   shown before;
// - BM_FindKey: one key in the find field, from the key until the tree has
//   painted its rows again: the first character typed into the empty field
//   (0), a second one narrowing the find (1), Esc clearing it (2).
#include "BenchData.h"
#include "Heartbeat.h"
#include "Main.h"
#include "ObjTree.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Argument of the stall benchmarks: which data directory.
const std::string& DataDir(int64_t which) {
    static const std::string root = "/";
    return which == 0 ? bench::ManyHolesDir() : root;
}

TMainForm::TOptions Options(const QTemporaryDir& scratch, const std::string& data) {
    TMainForm::TOptions o;
    o.SettingsFile = scratch.filePath("Quendel.ini").toStdString();
    o.PluginsDir = scratch.filePath("plugins").toStdString();
    o.PluginsFallbackDir = scratch.path().toStdString();
    o.Defaults.DataPath = data;
    o.Defaults.ReportsPath = scratch.filePath("reports").toStdString();
    return o;
}

// Runs the event loop until the window's tree is shown.
void UntilTreeShown(TMainForm& form) {
    if (!form.TreeLoading()) return;
    QEventLoop loop;
    QObject::connect(&form, &TMainForm::TreeLoaded, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `work` from the event loop under the heartbeat, so that its own time
// counts as a stall too; returns the longest stall in milliseconds and sets
// the iteration's time to how long the work took.
double Stall(benchmark::State& state, const std::function<void()>& work) {
    THeartbeat heart;
    QElapsedTimer took;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        took.start();
        work();
        loop.quit();
    });
    heart.Start();
    loop.exec();
    state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
    return heart.Stop();
}

void Report(benchmark::State& state, const std::vector<double>& stalls) {
    state.counters["max_stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["last_stall_ms"] = stalls.back();
}

void BM_OpenStall(benchmark::State& state) {
    QTemporaryDir scratch;
    std::vector<double> stalls;
    for (auto _ : state) {
        std::unique_ptr<TMainForm> form;
        stalls.push_back(Stall(state, [&] {
            form = std::make_unique<TMainForm>(Options(scratch, DataDir(state.range(0))));
            form->resize(1000, 700);
            form->show();
            UntilTreeShown(*form);
        }));
        form->close();
    }
    Report(state, stalls);
}

void BM_ReloadStall(benchmark::State& state) {
    QTemporaryDir scratch;
    TMainForm form(Options(scratch, DataDir(state.range(0))));
    form.resize(1000, 700);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    UntilTreeShown(form);
    form.findChild<QTreeView*>("ObjectTree")->expandAll();
    std::vector<double> stalls;
    for (auto _ : state)
        stalls.push_back(Stall(state, [&] {
            form.LoadTree();
            UntilTreeShown(form);
        }));
    Report(state, stalls);
}

// Counts the paints of the tree's rows.
struct TPaints : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++Count;
        return false;
    }
};

void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Until the tree has painted since `before` paints.
void UntilPainted(const TPaints& paints, int before) {
    QElapsedTimer guard;
    guard.start();
    while (paints.Count == before && guard.elapsed() < 5000) QApplication::processEvents();
}

void BM_FindKey(benchmark::State& state) {
    QTemporaryDir scratch;
    TMainForm form(Options(scratch, bench::ManyHolesDir()));
    form.resize(1000, 700);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    UntilTreeShown(form);
    QLineEdit* find = form.findChild<QLineEdit*>("TreeFilter");
    TPaints paints;
    form.findChild<QTreeView*>("ObjectTree")->viewport()->installEventFilter(&paints);
    // The field before the key, and the key.
    const QString before[] = {"", "1", "19"};
    const int keys[] = {Qt::Key_1, Qt::Key_9, Qt::Key_Escape};
    const QString texts[] = {"1", "9", ""};
    const int which = int(state.range(0));
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        find->setText(before[which]);
        QTest::qWait(100);  // the tree settles and paints
        const int painted = paints.Count;
        QElapsedTimer took;
        took.start();
        Key(find, keys[which], texts[which]);
        UntilPainted(paints, painted);
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds * 1e3);
        rows = form.TreeModel()->rowCount();
        if (paints.Count == painted) state.SkipWithError("the tree did not paint");
    }
    state.counters["max_ms"] = longest;
    state.counters["top_rows"] = rows;
}

}  // namespace

BENCHMARK(BM_OpenStall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReloadStall)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FindKey)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TQdApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::ManyHolesDir();  // written once, before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
