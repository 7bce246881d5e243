// The journal report's day blocks on real Calc: 1,000 operations over 30 days
// written into the Russian template by the cursor route and by the fast fill,
// in the same run. Each fill starts from a fresh copy of the template (opening
// and saving are not timed). The fast fill's counter "identical" is 1 when both
// documents hold the same cells.
#include "FileIO.h"
#include "OfficeBridge.h"
#include "misc.h"
#include "sSheet.h"
#include "sSheetBlocks.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

namespace {

std::filesystem::path gDir;

const TSheetBlockLayout kLayout{
    "One_Piece", "One_Cell", 1, 7, 1, 2, {1, 5, 10}, 3, {1, 2, 4, 6, 8, 10, 12, 14}};

constexpr int kDays = 30;
constexpr int kOperations = 1000;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A month of journal blocks: 33 or 34 operations a day, every fifth with a note.
std::vector<TSheetBlock> Month() {
    const char* kinds[] = {"Бурение", "Наращивание", "СПО", "Промывка", "Проработка", "Простой"};
    std::vector<TSheetBlock> days;
    int written = 0;
    for (int d = 0; d < kDays; ++d) {
        int lines = (kOperations - written) / (kDays - d);
        TSheetBlock b{"2024-мар-" + Two(d + 1), {}, {}};
        for (int i = 0; i < lines; ++i) {
            int from = i * 1440 / lines, to = (i + 1) * 1440 / lines;
            std::string note = (written + i) % 5 == 0 ? "забой " + std::to_string(1500 + written + i) : "";
            b.Lines.push_back(
                {Two(from / 60) + ":" + Two(from % 60) + " - " + Two(to / 60 % 24) + ":" + Two(to % 60),
                 kinds[(written + i) % 6], note});
        }
        for (int k = 0; k < 8; ++k) b.Totals.push_back("'" + Two(k) + ":" + Two(d));
        written += lines;
        days.push_back(std::move(b));
    }
    return days;
}

// Contents of the filled sheet after each route, compared at the end.
TTextArray2D gCells[2];

void Fill(benchmark::State& state, bool fast) {
    const std::vector<TSheetBlock> month = Month();
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = (gDir / (fast ? "fast.xls" : "cursor.xls")).string();
        std::filesystem::copy_file(ProgramDir() + "templates/ru/opers.xls", path,
                                   std::filesystem::copy_options::overwrite_existing);
        TSpreadSheet s(path);
        s.Load(false);
        if (!s.DocLoaded()) {
            state.SkipWithError("no office");
            return;
        }
        state.ResumeTiming();
        s.BeginUpdate();
        if (fast) {
            TSheetBlockFiller filler(s, kLayout);
            for (const auto& day : month) filler.Write(day);
        } else {
            for (const auto& day : month) WriteBlockByCursor(s, kLayout, day, [] { return true; });
        }
        s.EndUpdate();
        state.PauseTiming();
        gCells[fast] = s.GetFormulaArray("A1:P1300");
        s.Unload();
        state.ResumeTiming();
    }
    state.counters["operations"] = kOperations;
    if (fast) state.counters["identical"] = !gCells[0].empty() && gCells[0] == gCells[1];
}

void BM_FillCursor(benchmark::State& state) { Fill(state, false); }
BENCHMARK(BM_FillCursor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillFast(benchmark::State& state) { Fill(state, true); }
BENCHMARK(BM_FillFast)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    gDir = std::filesystem::temp_directory_path() / ("qd_report_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(gDir);
    TOfficeOptions options;
    options.PipeName = "qd_report_bench_" + std::to_string(getpid());
    options.ProfileDir = (gDir / "profile").string();
    SetOfficeOptions(options);
    {
        // The office starts here, outside the timings.
        std::string warm = (gDir / "warmup.xls").string();
        std::filesystem::copy_file(ProgramDir() + "templates/ru/opers.xls", warm);
        TSpreadSheet s(warm);
        s.Load(false);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseOffice();
    std::filesystem::remove_all(gDir);
    return 0;
}
