// The balance of calendar time of an area:
// - 2,000 holes with journals (some 360 operations each, 30 days):
//   `qdtool balance DATA --area NAME --json` as a process, of holes without
//   run files and of holes with 20 run files without records each (which
//   qdtool opens for their metres); and the balance of the journals alone in
//   the core, the 20 run files beside them left alone; each with the tree's
//   discovery, the wall time against one second;
// - 10 holes of 4 runs of 17,280 records (48 hours, one every 10 s) with
//   metres and speeds, against loading the same runs' records alone.
// Each iteration reads the data directory afresh, as qdtool does.
#include "BenchData.h"
#include "CodePage.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Ops.h"
#include "TimeBalance.h"
#include "misc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr int kHoles = 2000;
const char kArea[] = "Баланс";

// QD_BENCH_QUICK makes the inputs tiny (a smoke run of the suite).
bool Quick() { return std::getenv("QD_BENCH_QUICK") != nullptr; }

// 2,000 holes of one area with journals, with or without 20 run files each.
const std::string& JournalHoles(bool runs) {
    static std::string dirs[2];
    std::string& d = dirs[runs];
    if (!d.empty()) return d;
    d = bench::ScratchDir(runs ? "balance_journals_runs" : "balance_journals");
    std::mt19937 random(28);
    const int32_t kinds[] = {2, 2, 2, 1, 1, 8, 4, 3, 13, 6, 5, 7, 10, 11, 12, 24, 44, 0};
    const int holes = Quick() ? 20 : kHoles;
    for (int h = 0; h < holes; ++h) {
        const std::string hole = d + "/hole" + std::to_string(h) + "/";
        std::filesystem::create_directories(hole);
        std::ofstream(hole + "inpgti.ini", std::ios::binary) << Utf8ToAnsi(
            std::string("[скважина]\r\nплощадь=") + kArea + "\r\nномер=" + std::to_string(h) + "\r\n");
        for (int r = 1; runs && r <= 20; ++r)
            std::ofstream(hole + std::to_string(r) + (r % 2 ? ".rac" : ".realtim"));
        TOperations ops;
        TDateTime t = EncodeDateTime(2024, 1, 1) + h % 365;
        const TDateTime end = t + 30;
        while (t < end) {
            const TDateTime stop = t + (1 + random() % 180) / 1440.0;
            ops.AddOperation(t, stop, kinds[random() % std::size(kinds)]);
            // Now and then a gap, now and then an overlap.
            t = stop + (random() % 10 == 0 ? 0.02 : random() % 10 == 1 ? -0.01 : 0);
        }
        ops.SetFileName(hole + "opers.bin");
        ops.Save();
    }
    return d;
}

const std::string& RecordHoles() {
    static const std::string dir = [] {
        sample::TSampleOptions o;
        o.Areas = 1;
        o.HolesPerArea = Quick() ? 2 : 10;
        o.RunsPerHole = 4;
        o.Hours = Quick() ? 1 : 48;
        o.Interval = 10;
        o.Seed = 28;
        return bench::SampleDir("balance_records", o);
    }();
    return dir;
}

TGeoObject* OnlyArea(TRoot& root, benchmark::State& state) {
    if (root.ItemCount() != 1) {
        state.SkipWithError("the data directory holds more than one area");
        return nullptr;
    }
    return root.Items(0);
}

// The wall time of an iteration, in seconds, as a counter.
template <class Body> void Timed(benchmark::State& state, Body body) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["seconds"] = seconds / double(state.iterations());
}

void BM_CliAreaBalance(benchmark::State& state) {
    const std::string qdtool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qdtool").string();
    const std::string& data = JournalHoles(state.range(0) != 0);  // written before the clock starts
    const std::string command =
        "'" + qdtool + "' balance '" + data + "' --area '" + kArea + "' --json > /dev/null";
    Timed(state, [&] {
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    });
}

void BM_AreaJournalsBalance(benchmark::State& state) {
    JournalHoles(true);
    double hours = 0;
    Timed(state, [&] {
        TRoot root(JournalHoles(true));
        TGeoObject* area = OnlyArea(root, state);
        if (!area) return;
        hours = Hours(TObjectBalance::Of(*area, {0, false}).Whole().Calendar);
    });
    state.counters["calendar_hours"] = hours;
}

void BM_AreaRunsLoad(benchmark::State& state) {
    RecordHoles();
    int64_t records = 0;
    for (auto _ : state) {
        TRoot root(RecordHoles());
        TGeoObject* area = OnlyArea(root, state);
        if (!area) return;
        records = 0;
        for (int h = 0; h < area->ItemCount(); ++h) {
            auto* hole = static_cast<THole*>(area->Items(h));
            for (int r = 0; r < hole->ItemCount(); ++r) {
                records += hole->Race(r)->MeasuresCount();
                hole->Race(r)->DropMeasures();
            }
        }
    }
    state.counters["records"] = double(records);
}

void BM_AreaBalanceWithMetres(benchmark::State& state) {
    RecordHoles();
    double metres = 0;
    for (auto _ : state) {
        TRoot root(RecordHoles());
        TGeoObject* area = OnlyArea(root, state);
        if (!area) return;
        metres = TObjectBalance::Of(*area, {0, true}).Whole().Metres.value_or(-1);
    }
    if (!(metres >= 0)) state.SkipWithError("no records");
    state.counters["metres"] = metres;
}

}  // namespace

BENCHMARK(BM_CliAreaBalance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AreaJournalsBalance)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AreaRunsLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AreaBalanceWithMetres)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
