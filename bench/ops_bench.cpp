// Operations journal: loading and saving "opers.bin" against reading and writing
// the same number of bytes, and the editing rules at 10,000 and 100,000
// operations (ten times the operations should cost at most twelve times the time).
// The file figures come with a note on every 50th operation and without notes.
#include "FileIO.h"
#include "Ops.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <random>

namespace {

constexpr TDateTime kStart = 45352.0;  // 2024-03-01
constexpr TDateTime kMinute = 1.0 / 1440;

// A realistic time line: intervals of a few minutes, kinds repeating now and
// then, some gaps and overlaps, every noteEvery-th with a short note (0: none).
TOperations MakeJournal(int n, bool sorted = true, int noteEvery = 50) {
    std::mt19937 rng(42);
    const int32_t kinds[] = {1, 2, 2, 4, 3, 8, 13, 2, 1, 5};
    TOperations ops;
    TDateTime t = kStart;
    for (int i = 0; i < n; ++i) {
        TDateTime len = (1 + rng() % 30) * kMinute;
        TDateTime shift = (int(rng() % 5) - 2) * kMinute;  // gap or overlap with the next
        TOperation* op = ops.AddOperation(t, t + len + shift, kinds[rng() % 10]);
        if (noteEvery && i % noteEvery == 0) op->SetText("Примечание бурового мастера");
        t += len;
    }
    if (!sorted) {
        // A few operations out of place, as after editing starts by hand.
        for (int i = 0; i < n / 100; ++i) {
            TOperation* op = ops.GetOperation(int(rng() % unsigned(n)));
            op->SetStart(op->Start() + (int(rng() % 200) - 100) * kMinute);
        }
    }
    return ops;
}

std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("qd_ops_bench_") + std::to_string(getpid()) + name))
        .string();
}

constexpr int kFileOps = 100000;

void BM_JournalLoad(benchmark::State& state) {
    std::string file = TempFile("_load.bin");
    TOperations ops = MakeJournal(kFileOps, true, int(state.range(0)));
    ops.SetFileName(file);
    ops.Save();
    for (auto _ : state) {
        TOperations loaded;
        loaded.LoadFromFile(file);
        benchmark::DoNotOptimize(loaded.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}

void BM_RawRead(benchmark::State& state) {
    std::string file = TempFile("_read.bin");
    WriteFileAtomic(file, MakeJournal(kFileOps, true, int(state.range(0))).SaveToBytes());
    for (auto _ : state) {
        std::string bytes = ReadFileBytes(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}

void BM_JournalSave(benchmark::State& state) {
    TOperations ops = MakeJournal(kFileOps, true, int(state.range(0)));
    ops.SetFileName(TempFile("_save.bin"));
    for (auto _ : state) ops.Save();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ops.SaveToBytes().size()));
    std::filesystem::remove(ops.FileName());
}

// The same bytes through the same crash-safe write (temporary file, flush, rename).
void BM_RawWrite(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps, true, int(state.range(0))).SaveToBytes();
    std::string file = TempFile("_write.bin");
    for (auto _ : state) WriteFileAtomic(file, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    std::filesystem::remove(file);
}

// Encoding and decoding alone, against copying the same bytes in memory.
void BM_JournalEncode(benchmark::State& state) {
    TOperations ops = MakeJournal(kFileOps, true, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ops.SaveToBytes());
}

void BM_JournalDecode(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps, true, int(state.range(0))).SaveToBytes();
    for (auto _ : state) {
        TOperations ops;
        ops.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(ops.Count());
    }
}

void BM_RawCopy(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps, true, int(state.range(0))).SaveToBytes();
    for (auto _ : state) {
        std::string copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
}

// Pushes a journal out of the processor caches: 10,000 operations fit in a
// core's cache and 100,000 do not, so both sizes are timed from memory to
// compare the work and not the cache sizes.
void EvictCaches() {
    static std::vector<char> scratch(64 << 20);
    for (size_t i = 0; i < scratch.size(); i += 64) scratch[i] = char(scratch[i] + 1);
    benchmark::DoNotOptimize(scratch.data());
}

// Runs an editing rule on a fresh copy of the journal each time, out of cache;
// the copy is not timed (it goes into the same storage, so no memory is mapped
// or unmapped in the timed part).
template <class Edit> void EditBench(benchmark::State& state, bool sorted, Edit edit) {
    const TOperations source = MakeJournal(int(state.range(0)), sorted);
    TOperations ops;
    for (auto _ : state) {
        state.PauseTiming();
        ops = source;
        EvictCaches();
        state.ResumeTiming();
        edit(ops);
        benchmark::DoNotOptimize(ops.Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MakeContinuous(benchmark::State& state) {
    EditBench(state, true, [](TOperations& ops) { ops.MakeContinuous(); });
}
void BM_MakeContinuousUnsorted(benchmark::State& state) {
    EditBench(state, false, [](TOperations& ops) { ops.MakeContinuous(); });
}
void BM_Pack(benchmark::State& state) {
    EditBench(state, true, [](TOperations& ops) { ops.Pack(); });
}
void BM_RemoveOp(benchmark::State& state) {
    EditBench(state, true, [](TOperations& ops) { ops.RemoveOp(2); });
}

void BM_Slice(benchmark::State& state) {
    const TOperations ops = MakeJournal(int(state.range(0)));
    TDateTime first = ops.Items().front().Start(), last = ops.Items().back().Stop();
    TDateTime quarter = (last - first) / 4;
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ops.Slice(first + quarter, last - quarter));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_JournalLoad)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRead)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalSave)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawWrite)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalEncode)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalDecode)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCopy)->ArgName("noteEvery")->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeContinuous)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeContinuousUnsorted)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pack)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveOp)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slice)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
