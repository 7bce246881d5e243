// Rig states: the states and flat-time indicators of a simulated run of
// 1,000,000 records (new format, 57 columns, 5 s apart) beside that run's own
// load in the same process; the audit of a hole of 20 runs of 100,000 records
// each against its journal, as `qdtool audit` does it, in wall-clock seconds
// on the processors the process may use (run it under `taskset -c 12,13` for
// the figure on two cores).
#include "BenchData.h"
#include "FileIO.h"
#include "FlatTime.h"
#include "GeoObj.h"
#include "JournalAudit.h"
#include "RigStateHole.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

bool Quick() { return getenv("QD_BENCH_QUICK") != nullptr; }

// One hole of `runs` runs of `records` records, 5 s apart, in the new format.
std::string SimulatedHole(const std::string& name, int runs, int64_t records) {
    sample::TSampleOptions o;
    o.Areas = o.HolesPerArea = 1;
    o.RunsPerHole = runs;
    o.Interval = 5;
    o.Hours = double(records) * o.Interval / 3600;
    o.Format = sample::TSampleFormat::New;
    o.SlideShare = 0.3;
    o.Seed = 29;
    return bench::FirstHole(bench::SampleDir(name, o));
}

const std::string& BigRunHole() {
    static const std::string hole = SimulatedHole("rigstate-1m", 1, Quick() ? 20000 : 1000000);
    return hole;
}

const std::string& AuditHole() {
    static const std::string hole = SimulatedHole("rigstate-20x100k", 20, Quick() ? 2000 : 100000);
    return hole;
}

struct TBigRun {
    THole Hole{nullptr, BigRunHole()};
    TRace* Race = Hole.Race(0);
};

TBigRun& Big() {
    static TBigRun run;
    return run;
}

// The run's records dropped and read again.
void BM_RigLoad(benchmark::State& state) {
    TRace* race = Big().Race;
    for (auto _ : state) {
        state.PauseTiming();
        race->DropMeasures();
        state.ResumeTiming();
        race->MeasuresNeeded();
    }
    state.counters["records"] = double(race->MeasuresList()->size());
}

// Every record's state and bit depth, the connections and trips, and the
// run's indicators, from the records in memory.
void BM_RigStates(benchmark::State& state) {
    TRace* race = Big().Race;
    race->MeasuresNeeded();
    TRigStateSettings settings;
    double figures = 0;
    TRigRun last;
    for (auto _ : state) {
        std::vector<TRigHoleRun> runs(1);
        runs[0].Rig = RigStatesOf(*race, settings);
        TFlatFigures f = FlatFigures(FlatTotal(runs), FlatBenchmark(runs));
        figures += f.Connections + f.CirculatingHours;
        last = std::move(runs[0].Rig);
    }
    benchmark::DoNotOptimize(figures);
    if (last.Connections.empty() || last.Trips.empty()) state.SkipWithError("no connection or trip told");
    state.counters["records"] = double(last.Records);
    state.counters["connections"] = double(last.Connections.size());
    state.counters["trips"] = double(last.Trips.size());
}

// The hole's journal read, every run loaded on the workers, its states told
// and audited against the journal and its codes.
void BM_AuditHole(benchmark::State& state) {
    const std::string hole = AuditHole();
    size_t stretches = 0;
    double wall = 0, records = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TOperations journal;
        journal.LoadFromFile(FindFileNoCase(hole, "opers.bin"));
        TRigHoleOptions o;
        o.Rig.KeepRecords = false;
        std::vector<size_t> found(20);
        o.WithRecords = [&](size_t i, TRace& race, TRigHoleRun& run) {
            const TMeasureList* list = race.MeasuresList();
            found[i] = AuditRun({list->data(), list->size()}, RigActivities(run.Rig), &journal, 5).size();
        };
        auto runs = RigStatesOfHole(hole, o);
        stretches = 0;
        records = 0;
        for (size_t n : found) stretches += n;
        for (const TRigHoleRun& r : runs) records += r.Rig.Records;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (runs.size() != 20) state.SkipWithError("not 20 runs");
    }
    state.counters["wall_seconds"] = wall;
    state.counters["processors"] = UsableProcessors();
    state.counters["stretches"] = double(stretches);
    state.counters["records"] = records;
}

BENCHMARK(BM_RigLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RigStates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AuditHole)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
