// A new-format run file of 1,000,000 records with 57 columns: loading it into the
// measurements file model against reading its bytes, and saving it against
// writing the same number of bytes, in the same run (warm cache).
#include "BenchData.h"
#include "FileIO.h"
#include "MFiles.h"
#include "RParcer.h"
#include "ReferenceRead.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kRecords = 1000000;
constexpr int kColumns = 57;
constexpr double kValueBytes = double(kRecords) * kColumns * sizeof(float);

const std::string& Dir() { return bench::ScratchDir("mfiles"); }

// Written once through the model: header parameters, 57 columns, the records.
const std::string& RunFile() {
    static const std::string path = [] {
        std::string p = PathJoin(Dir(), "1.realtim");
        TMeasuresFile f(p);
        f.SetParam("скважина", "15");
        for (int k = 0; k < kColumns; ++k) {
            std::string id = "параметр_" + std::to_string(k);
            f.AddColumn(std::make_unique<TColumnRec>("Параметр " + std::to_string(k), "ед", id, id));
        }
        f.Store().Reserve(kRecords, kColumns);
        TMeasureRec r;
        r.Measures.resize(kColumns);
        for (int i = 0; i < kRecords; ++i) {
            r.UnixTime = 1700000000u + uint32_t(i) * 5;
            r.Height = 1000.0f + float(i) * 0.01f;
            r.Operation = uint8_t(1 + i % 4);
            for (int k = 0; k < kColumns; ++k) r.Measures[size_t(k)] = float((i + k) % 1000) * 0.5f;
            f.AddMeasure(r);
        }
        f.SaveToFile();
        return p;
    }();
    return path;
}

void BM_ReadFileBytes(benchmark::State& state) {
    const std::string& path = RunFile();
    size_t size = 0;
    for (auto _ : state) size = ReadFileBytes(path).size();
    state.counters["MB"] = double(size) / 1e6;
}

// The same bytes read front to back through a reused 4 MB buffer.
void BM_ReadChunks(benchmark::State& state) { bench::ReadThroughReusedBuffer(state, RunFile()); }

void BM_LoadModel(benchmark::State& state) {
    const std::string& path = RunFile();
    size_t memory = 0;
    int records = 0;
    for (auto _ : state) {
        TMeasuresFile f(path);
        f.LoadFromFile();
        records = f.MeasuresCount();
        memory = f.Store().MemoryUsed();
    }
    if (records != kRecords) state.SkipWithError("wrong number of records");
    state.counters["memory/values"] = double(memory) / kValueBytes;
}

// Loading plus the maximum, minimum and mean of every column, as `qdtool file` shows them.
void BM_LoadModelStats(benchmark::State& state) {
    const std::string& path = RunFile();
    double total = 0;
    for (auto _ : state) {
        TMeasuresFile f(path);
        f.LoadFromFile();
        for (const TColumnStats& s : f.ColumnStats()) total += s.Max + s.Min + s.Avg;
    }
    benchmark::DoNotOptimize(total);
}

// The statistics alone, of a file loaded once: what BM_LoadModelStats adds to the load.
void BM_ColumnStats(benchmark::State& state) {
    TMeasuresFile f(RunFile());
    f.LoadFromFile();
    double total = 0;
    for (auto _ : state)
        for (const TColumnStats& s : f.ColumnStats()) total += s.Max + s.Min + s.Avg;
    benchmark::DoNotOptimize(total);
}

void BM_WriteFileAtomic(benchmark::State& state) {
    std::string bytes = ReadFileBytes(RunFile());
    std::string out = PathJoin(Dir(), "raw.bin");
    for (auto _ : state) WriteFileAtomic(out, bytes);
}

void BM_SaveModel(benchmark::State& state) {
    TMeasuresFile f(RunFile());
    f.LoadFromFile();
    f.SetFileName(PathJoin(Dir(), "2.realtim"));
    for (auto _ : state) f.SaveToFile();
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadChunks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadModelStats)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColumnStats)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteFileAtomic)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
