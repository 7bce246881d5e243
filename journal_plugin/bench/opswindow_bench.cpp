// The journal window on a journal of 100,000 operations: opening it (reading
// "opers.bin" included), switching the day filter and scrolling to the end,
// each measured as the longest stall of the event loop seen by a 10 ms
// heartbeat timer. Runs offscreen unless a display is asked for.
#include "GeoObj.h"
#include "Ops.h"
#include "OpsJournalF.h"
#include "misc.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

constexpr int kOperations = 100000;

// A hole directory with a journal of kOperations operations of 10 to 40
// minutes, every tenth with a note, written once per process.
const std::string& HoleDir() {
    static const std::string dir = [] {
        std::string base = (std::filesystem::temp_directory_path() / "qd_opswindow_bench").string();
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base + "/h");
        std::ofstream(base + "/h/inpgti.ini", std::ios::binary) << "[well]\r\nnumber=1\r\n";
        TOperations ops;
        TDateTime t = EncodeDateTime(2020, 1, 1, 6);
        for (int i = 0; i < kOperations; ++i) {
            TDateTime len = (10 + (i * 7) % 31) * a60STime;
            TOperation* op = ops.AddOperation(t, t + len, (i * 5) % 10);
            if (i % 10 == 0) op->SetText("замечание " + std::to_string(i));
            t += len;
        }
        ops.SetFileName(base + "/h/opers.bin");
        ops.Save();
        std::atexit([] {
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / "qd_opswindow_bench");
        });
        return base + "/";
    }();
    return dir;
}

long long ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// What one step cost: the longest gap between heartbeat ticks while it ran and
// the loop settled (paints included), and the step's own processor time, which
// a machine busy with other work does not stretch.
struct TStall {
    double LongestMs = 0;
    double StepCpuMs = 0;
};

// Runs `step` inside the event loop while a 10 ms heartbeat ticks, then lets
// the loop settle.
TStall MeasureStep(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    heartbeat.start();
    QTest::qWait(30);
    last = clock.elapsed();
    longest = 0;
    long long cpu = 0;
    QTimer::singleShot(0, [&] {
        long long before = ThreadCpuMicroseconds();
        step();
        cpu = ThreadCpuMicroseconds() - before;
    });
    QTest::qWait(150);
    heartbeat.stop();
    return {double(longest), cpu / 1000.0};
}

void Keep(TStall& worst, const TStall& one) {
    worst.LongestMs = std::max(worst.LongestMs, one.LongestMs);
    worst.StepCpuMs = std::max(worst.StepCpuMs, one.StepCpuMs);
}

struct TOpenWindow {
    std::unique_ptr<TRoot> Root;
    std::unique_ptr<TOpsJournalForm> Form;

    void Open() {
        Root = std::make_unique<TRoot>(HoleDir());
        auto* hole = dynamic_cast<THole*>(Root->Items(0)->Items(0));
        Form = std::make_unique<TOpsJournalForm>();
        Form->SetHole(hole);
        Form->show();
    }
};

void Report(benchmark::State& state, const TStall& worst) {
    state.counters["max_stall_ms"] = worst.LongestMs;
    state.counters["max_step_cpu_ms"] = worst.StepCpuMs;
    state.counters["operations"] = kOperations;
}

void BM_WindowOpen(benchmark::State& state) {
    HoleDir();
    // Fonts, style and icons are ready in the program before any verb runs.
    {
        TOpsJournalForm warm;
        warm.show();
        QTest::qWait(50);
    }
    TStall worst;
    for (auto _ : state) {
        TOpenWindow w;
        Keep(worst, MeasureStep([&] { w.Open(); }));
        if (w.Form->Count() != kOperations) state.SkipWithError("journal not read");
    }
    Report(state, worst);
}

void BM_WindowDayFilter(benchmark::State& state) {
    TOpenWindow w;
    w.Open();
    QTest::qWait(100);
    auto* days = w.Form->findChild<QComboBox*>("cbDate");
    int day = 1;
    TStall worst;
    for (auto _ : state) {
        day = day * 7 % (days->count() - 1) + 1;
        Keep(worst, MeasureStep([&] { days->setCurrentIndex(day); }));
        if (!w.Form->Filtered()) state.SkipWithError("no filter");
    }
    Report(state, worst);
}

void BM_WindowScrollToEnd(benchmark::State& state) {
    TOpenWindow w;
    w.Open();
    QTest::qWait(100);
    auto* list = w.Form->findChild<QTableView*>("List");
    TStall worst;
    for (auto _ : state) {
        Keep(worst, MeasureStep([&] { QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier); }));
        if (w.Form->SelectedIndex() != kOperations - 1) state.SkipWithError("not at the end");
        w.Form->SetSelectedIndex(0);
    }
    Report(state, worst);
}

BENCHMARK(BM_WindowOpen)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDayFilter)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowScrollToEnd)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
