// qdtool end to end, as a process, against the least a process could do with
// the same data in the same run:
// - `qdtool tree --spans --json` on the hole of two runs of 1,000,000 records
//   (one of each format) against `dd bs=4M` of both run files (page cache);
// - `qdtool tree --json` on 2,000 holes of 20 run files against `find -type f`.
// qdtool is the one beside this program.
#include "BenchData.h"
#include "BigRuns.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string& Qdtool() {
    static const std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qdtool").string();
    return path;
}

struct TRunData {
    TTestDir dir;
    bench::TBigRuns runs = bench::WriteBigRunHole(dir, 1000000);
};

TRunData& Runs() {
    static TRunData data;
    return data;
}

void Shell(benchmark::State& state, const std::string& command) {
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_DdBothRuns(benchmark::State& state) {
    const bench::TBigRuns& r = Runs().runs;
    Shell(state, "dd if='" + r.NewRun + "' of=/dev/null bs=4M status=none && dd if='" + r.OldTim +
                     "' of=/dev/null bs=4M status=none");
}

void BM_CliTreeSpans(benchmark::State& state) {
    Shell(state, "'" + Qdtool() + "' tree --spans --json '" + Runs().dir.Path() + "' > /dev/null");
}

void BM_FindTree(benchmark::State& state) {
    Shell(state, "find '" + bench::ManyHolesDir() + "' -type f > /dev/null");
}

void BM_CliTreeJson(benchmark::State& state) {
    Shell(state, "'" + Qdtool() + "' tree --json '" + bench::ManyHolesDir() + "' > /dev/null");
}

void BM_CliTreeText(benchmark::State& state) {
    Shell(state, "'" + Qdtool() + "' tree '" + bench::ManyHolesDir() + "' > /dev/null");
}

}  // namespace

BENCHMARK(BM_DdBothRuns)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CliTreeSpans)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FindTree)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CliTreeJson)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CliTreeText)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

BENCHMARK_MAIN();
