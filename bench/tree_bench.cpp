// Discovery of a data directory of 2,000 holes with 20 run files each, against
// listing the same files with `find DIR -type f` in the same run.
#include "CodePage.h"
#include "FileIO.h"
#include "GeoObj.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const std::string& DataDir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "qd_tree_bench").string();
        std::filesystem::remove_all(d);
        for (int h = 0; h < 2000; ++h) {
            std::string hole = d + "/area" + std::to_string(h % 20) + "/hole" + std::to_string(h) + "/";
            std::filesystem::create_directories(hole);
            std::ofstream(hole + "inpgti.ini", std::ios::binary)
                << Utf8ToAnsi("[скважина]\r\nплощадь=Площадь " + std::to_string(h % 20) +
                              "\r\nномер=" + std::to_string(h) + "\r\n");
            for (int r = 1; r <= 20; ++r)
                std::ofstream(hole + std::to_string(r) + (r % 2 ? ".rac" : ".realtim"));
        }
        return d;
    }();
    return dir;
}

void BM_TreeDiscovery(benchmark::State& state) {
    const std::string& dir = DataDir();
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
    std::string cmd = "find '" + DataDir() + "' -type f > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("find failed");
}

BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TreeDiscovery)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
