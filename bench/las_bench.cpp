// A LAS file of 100,000 rows and 20 curves (about 24 MB): reading it into the
// measurements file model and writing it, code-page conversion included,
// against the least either must do: converting the same numbers between text
// and floats with std::from_chars and std::to_chars in one buffer. Rows per
// second are the "rows_per_second" counter.
#include "BenchData.h"
#include "FileIO.h"
#include "MFiles.h"
#include "ReferenceRead.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>

namespace {

constexpr int kRows = 100000;
constexpr int kCurves = 20;

const std::string& Dir() { return bench::ScratchDir("las"); }

// Values with five significant decimals and a sign now and then, as logs have.
void Fill(TMeasuresFile& f) {
    f.SetParam("скважина", "1501");
    f.SetParam("площадь", "Южная");
    f.SetFileType(ftLas);
    for (int k = 0; k < kCurves; ++k) {
        std::string id = "кривая_" + std::to_string(k);
        f.AddColumn(std::make_unique<TColumnRec>("Кривая " + std::to_string(k), "ед", id, id));
    }
    f.Store().Reserve(kRows, kCurves);
    TMeasureRec r;
    r.Measures.resize(kCurves);
    for (int i = 0; i < kRows; ++i) {
        r.Height = 1000.0f + float(i) * 0.1f;
        for (int k = 0; k < kCurves; ++k)
            r.Measures[size_t(k)] = float((i * 7919 + k * 104729) % 2000003) / 1000.0f - 500.0f;
        f.AddMeasure(r);
    }
}

const std::string& LasFile() {
    static const std::string path = [] {
        std::string p = PathJoin(Dir(), "1.las");
        TMeasuresFile f(p);
        Fill(f);
        f.SaveToFile();
        return p;
    }();
    return path;
}

// The file's bytes read front to back through a reused 4 MB buffer: the
// reference of both the read and the write.
void BM_LasReadChunks(benchmark::State& state) { bench::ReadThroughReusedBuffer(state, LasFile()); }

void Rows(benchmark::State& state) {
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// The data lines of the file: every number of every row, as the reader meets
// them (from the line after "~A" to the "#" line that closes the data).
std::string DataLines() {
    std::string bytes = ReadFileBytes(LasFile());
    size_t from = bytes.find('\n', bytes.find("\n~A") + 1) + 1;
    size_t to = bytes.find("\n#", from);
    return bytes.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

// Each number of the data lines read with std::from_chars.
void BM_LasFromChars(benchmark::State& state) {
    const std::string text = DataLines();
    const char* end = text.data() + text.size();
    size_t numbers = 0;
    for (auto _ : state) {
        numbers = 0;
        float sum = 0;
        for (const char* p = text.data(); p != end;) {
            if (*p == ' ' || *p == '\r' || *p == '\n') {
                ++p;
                continue;
            }
            float v;
            auto r = std::from_chars(p, end, v);
            if (r.ec != std::errc()) break;
            p = r.ptr;
            sum += v;
            ++numbers;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (numbers != size_t(kRows) * (kCurves + 1)) state.SkipWithError("numbers lost");
}

// The same numbers written with std::to_chars into one buffer: the depth with
// two decimals and the values with five, as the writer gives them, a blank
// after each and a line end after each row.
void BM_LasToChars(benchmark::State& state) {
    TMeasuresFile f(PathJoin(Dir(), "4.las"));
    Fill(f);
    const TMeasureStore& store = f.Store();
    std::string buf(size_t(kRows) * (kCurves + 1) * 16, '\0');
    for (auto _ : state) {
        char* p = buf.data();
        char* end = p + buf.size();
        for (size_t i = 0; i < store.Size(); ++i) {
            p = std::to_chars(p, end, store.Height(i), std::chars_format::fixed, 2).ptr;
            *p++ = ' ';
            for (size_t k = 0; k < store.Count(i); ++k) {
                p = std::to_chars(p, end, store.Values(i)[k], std::chars_format::fixed, 5).ptr;
                *p++ = ' ';
            }
            *p++ = '\r';
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
    Rows(state);
}

void BM_LasRead(benchmark::State& state) {
    const std::string& path = LasFile();
    for (auto _ : state) {
        TMeasuresFile f(path);
        f.LoadFromFile();
        if (f.MeasuresCount() != kRows) state.SkipWithError("rows lost");
    }
    Rows(state);
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

// The text made and converted in memory.
void BM_LasWriteStream(benchmark::State& state) {
    TMeasuresFile f(PathJoin(Dir(), "2.las"));
    Fill(f);
    for (auto _ : state) {
        std::string bytes;
        f.SaveToStream(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    Rows(state);
}

// The same, saved to disk the safe way (temporary file, flush, rename).
void BM_LasWriteFile(benchmark::State& state) {
    TMeasuresFile f(PathJoin(Dir(), "3.las"));
    Fill(f);
    for (auto _ : state) f.SaveToFile();
    Rows(state);
}

}  // namespace

BENCHMARK(BM_LasReadChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasFromChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasWriteStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasWriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
