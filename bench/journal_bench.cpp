// A hole's journal rebuilt from the records of its 20 runs when "opers.bin" is
// missing (read every run, derive each run's journal, sort, write the file),
// beside loading the same runs' records alone in the same process.
#include "BenchData.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Ops.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// QD_BENCH_QUICK makes the inputs tiny (a smoke run of the suite).
const std::string& Hole() {
    static const std::string hole = [] {
        sample::TSampleOptions o;
        o.Areas = o.HolesPerArea = 1;
        o.RunsPerHole = 20;
        o.Hours = getenv("QD_BENCH_QUICK") ? 0.5 : 24;
        o.Interval = 10;
        o.WriteJournal = false;
        o.Seed = 20;
        return bench::FirstHole(bench::SampleDir("journal", o));
    }();
    return hole;
}

void BM_HoleJournalRebuild(benchmark::State& state) {
    TRoot root(Hole());
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    int64_t records = 0;
    for (int i = 0; i < hole->ItemCount(); ++i) records += hole->Race(i)->MeasuresCount();
    for (int i = 0; i < hole->ItemCount(); ++i) hole->Race(i)->DropMeasures();
    for (auto _ : state) {
        std::filesystem::remove(Hole() + "opers.bin");
        hole->ReloadOperations();
        benchmark::DoNotOptimize(hole->Operations()->Count());
        state.PauseTiming();
        for (int i = 0; i < hole->ItemCount(); ++i) hole->Race(i)->DropMeasures();
        state.ResumeTiming();
    }
    if (!FileExists(Hole() + "opers.bin")) state.SkipWithError("no opers.bin written");
    state.counters["runs"] = hole->ItemCount();
    state.counters["records"] = double(records);
    state.counters["operations"] = hole->Operations()->Count();
}

void BM_HoleRunsLoad(benchmark::State& state) {
    TRoot root(Hole());
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    for (auto _ : state) {
        for (int i = 0; i < hole->ItemCount(); ++i) {
            benchmark::DoNotOptimize(hole->Race(i)->MeasuresCount());
            hole->Race(i)->DropMeasures();
        }
    }
}

BENCHMARK(BM_HoleRunsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoleJournalRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
