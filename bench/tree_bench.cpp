// Discovery of a data directory of 2,000 holes with 20 run files each, against
// listing the same files with `find DIR -type f` in the same run.
#include "BenchData.h"
#include "GeoObj.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TreeDiscovery(benchmark::State& state) {
    const std::string& dir = bench::ManyHolesDir();
    int holes = 0;
    for (auto _ : state) {
        TRoot root(dir);
        holes = 0;
        for (int a = 0; a < root.ItemCount(); ++a) holes += root.Items(a)->ItemCount();
    }
    if (holes != 2000) state.SkipWithError("wrong number of holes");
    state.counters["files"] = 42000;
}

void BM_FindListing(benchmark::State& state) {
    std::string cmd = "find '" + bench::ManyHolesDir() + "' -type f > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("find failed");
}

BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TreeDiscovery)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
