// Operations journal: loading and saving "opers.bin" against reading and writing
// the same number of bytes, and the editing rules at 10,000 and 100,000
// operations (ten times the operations should cost at most twelve times the time).
#include "FileIO.h"
#include "Ops.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

constexpr TDateTime kStart = 45352.0;  // 2024-03-01
constexpr TDateTime kMinute = 1.0 / 1440;

// A realistic time line: intervals of a few minutes, kinds repeating now and
// then, every 50th with a short note, some gaps and overlaps.
TOperations MakeJournal(int n, bool sorted = true) {
    std::mt19937 rng(42);
    const int32_t kinds[] = {1, 2, 2, 4, 3, 8, 13, 2, 1, 5};
    TOperations ops;
    TDateTime t = kStart;
    for (int i = 0; i < n; ++i) {
        TDateTime len = (1 + rng() % 30) * kMinute;
        TDateTime shift = (int(rng() % 5) - 2) * kMinute;  // gap or overlap with the next
        TOperation* op = ops.AddOperation(t, t + len + shift, kinds[rng() % 10]);
        if (i % 50 == 0 && !getenv("QD_BENCH_NO_NOTES")) op->SetText("Примечание бурового мастера");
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
    return (std::filesystem::temp_directory_path() / (std::string("qd_ops_bench_") + std::to_string(getpid()) + name))
        .string();
}

constexpr int kFileOps = 100000;

void BM_JournalLoad(benchmark::State& state) {
    std::string file = TempFile("_load.bin");
    TOperations ops = MakeJournal(kFileOps);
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
    WriteFileAtomic(file, MakeJournal(kFileOps).SaveToBytes());
    for (auto _ : state) {
        std::string bytes = ReadFileBytes(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}

void BM_JournalSave(benchmark::State& state) {
    TOperations ops = MakeJournal(kFileOps);
    ops.SetFileName(TempFile("_save.bin"));
    for (auto _ : state) ops.Save();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ops.SaveToBytes().size()));
    std::filesystem::remove(ops.FileName());
}

// The same bytes through the same crash-safe write (temporary file, flush, rename).
void BM_RawWrite(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps).SaveToBytes();
    std::string file = TempFile("_write.bin");
    for (auto _ : state) WriteFileAtomic(file, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    std::filesystem::remove(file);
}

// Encoding and decoding alone, against copying the same bytes in memory.
void BM_JournalEncode(benchmark::State& state) {
    TOperations ops = MakeJournal(kFileOps);
    for (auto _ : state) benchmark::DoNotOptimize(ops.SaveToBytes());
}

void BM_JournalDecode(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps).SaveToBytes();
    for (auto _ : state) {
        TOperations ops;
        ops.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(ops.Count());
    }
}

void BM_RawCopy(benchmark::State& state) {
    std::string bytes = MakeJournal(kFileOps).SaveToBytes();
    for (auto _ : state) {
        std::string copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
}

// Runs an editing rule on a fresh copy of the journal each time; the copy is
// not timed.
template <class Edit> void EditBench(benchmark::State& state, bool sorted, Edit edit) {
    const TOperations source = MakeJournal(int(state.range(0)), sorted);
    for (auto _ : state) {
        state.PauseTiming();
        TOperations ops = source;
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
    for (auto _ : state) benchmark::DoNotOptimize(ops.Slice(first + quarter, last - quarter));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_JournalLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeContinuous)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeContinuousUnsorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveOp)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
