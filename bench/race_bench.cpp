// Loading runs of 1,000,000 records (new format with 57 columns, old format
// with 32) through MeasuresNeeded, against reading the same files' bytes in the
// same run (warm cache): into a fresh buffer, and through a reused 4 MB buffer
// (the page-cache read limit); memory per record as resident bytes (stores are
// mapped directly, out of the heap's sight); statistics of all 57 parameters.
#include "BigBlocks.h"
#include "BigRuns.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "ReferenceRead.h"
#include "TestDir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 1000000;

struct TData {
    TTestDir dir;
    bench::TBigRuns runs = bench::WriteBigRunHole(dir, kRecords);
    std::string newRun = runs.NewRun, oldTim = runs.OldTim;
    std::unique_ptr<THole> hole = std::make_unique<THole>(nullptr, runs.HoleDir);
    TRace* newRace = hole->Race(0);
    TRace* oldRace = hole->Race(1);
};

TData& Data() {
    static TData data;
    return data;
}

// Reading the bytes: the project's whole-file read, and one plain read() into
// a buffer allocated for it (the least any loader has to do).
void ReadBytes(benchmark::State& state, const std::string& path) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(path).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ReadFileBytes(path).size()));
}

void ReadBytesPlain(benchmark::State& state, const std::string& path) {
    size_t size = ReadFileBytes(path).size();
    for (auto _ : state) {
        std::unique_ptr<char[]> buf(new char[size]);
        int fd = open(path.c_str(), O_RDONLY);
        size_t got = 0;
        for (ssize_t n; got < size && (n = read(fd, buf.get() + got, size - got)) > 0;) got += size_t(n);
        close(fd);
        benchmark::DoNotOptimize(buf.get());
        if (got != size) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Resident bytes of the process.
size_t Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// A run dropped and loaded again. Fresh: the block kept from the last dropped
// store is given back first, so that every load fills a new mapping (the first
// load of a process). Resident bytes per record: with the store loaded, against
// no store loaded and none kept.
void Load(benchmark::State& state, TRace* race, bool fresh) {
    race->DropMeasures();
    ReleaseSpareBigBlock();
    size_t residentBefore = Resident(), residentAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        race->DropMeasures();
        if (fresh) ReleaseSpareBigBlock();
        state.ResumeTiming();
        race->MeasuresNeeded();
        state.PauseTiming();
        residentAfter = Resident();
        state.ResumeTiming();
    }
    if (race->MeasuresList()->size() != size_t(kRecords)) state.SkipWithError("wrong number of records");
    state.counters["records"] = double(race->MeasuresList()->size());
    state.counters["resident_bytes_per_record"] = double(residentAfter - residentBefore) / kRecords;
    state.counters["sizeof_record"] = double(sizeof(TMeasureRecord));
}

void BM_NewReadBytes(benchmark::State& state) { ReadBytes(state, Data().newRun); }
void BM_NewReadBytesPlain(benchmark::State& state) { ReadBytesPlain(state, Data().newRun); }
void BM_NewReadChunks(benchmark::State& state) { bench::ReadThroughReusedBuffer(state, Data().newRun); }
void BM_NewLoad(benchmark::State& state) { Load(state, Data().newRace, false); }
void BM_NewLoadFresh(benchmark::State& state) { Load(state, Data().newRace, true); }
void BM_OldReadBytes(benchmark::State& state) { ReadBytes(state, Data().oldTim); }
void BM_OldReadBytesPlain(benchmark::State& state) { ReadBytesPlain(state, Data().oldTim); }
void BM_OldReadChunks(benchmark::State& state) { bench::ReadThroughReusedBuffer(state, Data().oldTim); }
void BM_OldLoad(benchmark::State& state) { Load(state, Data().oldRace, false); }
void BM_OldLoadFresh(benchmark::State& state) { Load(state, Data().oldRace, true); }

// Count, sum, minimum, maximum and mean of all 57 parameters over the whole
// new-format run, worked out afresh each time.
void BM_NewStats57(benchmark::State& state) {
    TRace* race = Data().newRace;
    race->MeasuresNeeded();
    TRaceStats* stats = race->GetStats();
    double total = 0;
    for (auto _ : state) {
        stats->CountersChanged();
        for (int i = 0; i < RaceParcer.Count(); ++i) {
            TStatCounter* c = stats->AddCounter(RaceParcer.Params(i).VarName);
            total += c->Count() + c->Sum() + c->Min() + c->Max() + c->Mean();
        }
    }
    benchmark::DoNotOptimize(total);
    if (stats->Count() != kKnownParamCount || stats->Counters(0)->Count() == 0)
        state.SkipWithError("statistics not computed");
}

}  // namespace

BENCHMARK(BM_NewReadBytes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NewReadBytesPlain)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NewReadChunks)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NewLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NewLoadFresh)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OldReadBytes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OldReadBytesPlain)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OldReadChunks)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OldLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OldLoadFresh)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NewStats57)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
