// Costs of driving the office: one dispatch, one write to the active cell, one
// CopyRow, and a report-like loop of 1,000 rows with and without BeginUpdate.
// Starts a private headless office first (not timed).
#include "FileIO.h"
#include "OfficeBridge.h"
#include "misc.h"
#include "sSheet.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Set in main before the first document is written; the documents and the office profile lie below
// it, and main removes it at the end.
std::filesystem::path gDir;

// A small sheet: a header row and one row to copy.
std::string WriteDocument(const std::string& name) {
    // The file is written anew on every call, so each caller starts from the same cells: "head" in
    // A1, "row" in B2 and, after nine empty cells, "note" in L2.
    std::string path = (gDir / name).string();
    std::ofstream f(path);
    f << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="S">
<table:table-row><table:table-cell office:value-type="string"><text:p>head</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>row</text:p></table:table-cell>
<table:table-cell table:number-columns-repeated="9"/><table:table-cell office:value-type="string"><text:p>note</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)";
    return path;
}

std::unique_ptr<TSpreadSheet> OpenDocument(const std::string& name) {
    auto s = std::make_unique<TSpreadSheet>(WriteDocument(name));
    s->Load(false);
    // Checked here so that no benchmark times calls on a sheet that did not load; nothing in this
    // program catches the exception.
    if (!s->DocLoaded()) throw Exception("no office");
    return s;
}

void BM_Dispatch(benchmark::State& state) {
    auto s = OpenDocument("dispatch.fods");
    for (auto _ : state) s->GoToCell("B2");
}
BENCHMARK(BM_Dispatch)->Unit(benchmark::kMillisecond);

void BM_WriteActiveCell(benchmark::State& state) {
    auto s = OpenDocument("write.fods");
    // The cursor is placed once before the loop, so the timing holds the write alone.
    s->GoToCell("C2");
    for (auto _ : state) s->SetActiveCellValue(std::string("08:00 - 10:00"));
}
BENCHMARK(BM_WriteActiveCell)->Unit(benchmark::kMillisecond);

void BM_CopyRow(benchmark::State& state) {
    auto s = OpenDocument("copyrow.fods");
    s->GoToCell("B2");
    // The document is opened once, so each copy works on the sheet the previous one left.
    for (auto _ : state) s->CopyRow();
}
BENCHMARK(BM_CopyRow)->Unit(benchmark::kMillisecond);

// 1,000 journal-like rows: three writes with cursor steps, then CopyRow.
void BM_Rows1000(benchmark::State& state) {
    const bool locked = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = OpenDocument("rows.fods");
        s->GoToCell("A2");
        state.ResumeTiming();
        if (locked) s->BeginUpdate();
        for (int row = 0; row < 1000; ++row) {
            // The steps of 1, 4 and 5 columns put the first row's writes, starting from A2, into
            // B2, F2 and K2.
            s->StepRight(1);
            s->SetActiveCellValue(std::string("08:00 - 10:00"));
            s->StepRight(4);
            s->SetActiveCellValue(std::string("Бурение"));
            s->StepRight(5);
            s->SetActiveCellValue(std::string("забой 1500"));
            s->CopyRow();
        }
        // Still inside the timed part, so that the cost of ending the update counts too.
        if (locked) s->EndUpdate();
        state.PauseTiming();
        // Closed while the timer is paused; left to the end of the scope, the destructor would run
        // in timed code.
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Rows1000)->ArgName("BeginUpdate")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    gDir = std::filesystem::temp_directory_path() / ("qd_sheet_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(gDir);
    TOfficeOptions options;
    options.PipeName = "qd_sheet_bench_" + std::to_string(getpid());
    options.ProfileDir = (gDir / "profile").string();
    // Has to come before the warm-up below, the first use of the office, for it to start with this
    // pipe and profile.
    SetOfficeOptions(options);
    OpenDocument("warmup.fods");  // the office starts here, outside the timings
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The office goes first, since its profile lies in the directory removed next.
    ReleaseOffice();
    std::filesystem::remove_all(gDir);
    return 0;
}
