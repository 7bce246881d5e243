#include "TimeDepth.h"

#include "ByteSource.h"
#include "Exception.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Ops.h"
#include "RigStateHole.h"
#include "RunFile.h"
#include "Translate.h"
#include "misc.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the chart takes of each record the run model keeps: time and depth.
struct TDepthTaker {
    TRunDepthScan& Scan;
    void Expect(size_t) {}
    void Columns(std::string_view) {}
    [[gnu::always_inline]] void Stored(const TStoredRecord& r) {
        Scan.Add(UnixTimeToDateTime(r.Time), r.Height);
    }
};

// A run to read, copied from its hole before the reading starts.
struct TRunJob {
    size_t Hole = 0;
    std::string Path;
    bool Old = false;
    int32_t Number = -1;
    TRunDepth Depth;
};

// A run's depth scan from its file; as a run's load does, whatever goes wrong
// while reading, the records read so far count.
TRunDepth ReadRunDepth(const TRunJob& job) {
    TRunDepthScan scan(job.Number);
    try {
        std::string path = RunRecordsPath(job.Path, job.Old);
        if (!path.empty()) {
            TByteSource source = TByteSource::FromFile(path);
            TDepthTaker taker{scan};
            ReadRunStoredRecords(source, job.Old, taker);
        }
    } catch (const std::exception&) {}
    return scan.Take();
}

void TakeJournal(THole& tree, TTimeDepthHole& hole) {
    // The hole's journal as the tree has it: "opers.bin", or rebuilt from the
    // runs' records (and written) when there is none.
    TOperations* ops = tree.GetOperations();
    hole.Error = tree.JournalError();
    if (ops) hole.Operations = TJournalCover(*ops).Pieces();
}

void Assemble(TTimeDepthHole& hole, std::vector<TRunDepth> runs) {
    for (const TRunDepth& r : runs)
        if (r.HasRecords) hole.Runs.push_back({r.RaceNumber, r.First, r.Last});
    std::stable_sort(hole.Runs.begin(), hole.Runs.end(),
                     [](const auto& a, const auto& b) { return a.First < b.First; });
    TDepthGain gain(std::move(runs));
    hole.Curve = gain.Curve();
    hole.Metres = gain.Metres();
    bool any = false;
    if (!hole.Curve.empty()) {
        hole.Origin = hole.Curve.front().Time;
        any = true;
    }
    if (!hole.Operations.empty()) {
        hole.Origin =
            any ? std::min(hole.Origin, hole.Operations.front().From) : hole.Operations.front().From;
    }
}

}  // namespace

TTimeDepthSource TimeDepthSourceOf(const THole& hole) {
    std::string path = hole.Path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return {path, hole.Caption(), hole.SquareName()};
}

std::vector<TTimeDepthSource> TimeDepthSourcesOf(const TGeoObject& obj) {
    std::vector<TTimeDepthSource> sources;
    if (auto* hole = dynamic_cast<const THole*>(&obj)) {
        sources.push_back(TimeDepthSourceOf(*hole));
    } else if (dynamic_cast<const TSquare*>(&obj)) {
        for (int i = 0; i < obj.ItemCount(); ++i)
            if (auto* h = dynamic_cast<const THole*>(obj.Items(i))) sources.push_back(TimeDepthSourceOf(*h));
    }
    return sources;
}

// ---------------------------------------------------------------- a hole

TSeconds TTimeDepthHole::Span() const {
    TSeconds last = Origin;
    if (!Curve.empty()) last = std::max(last, Curve.back().Time);
    for (const auto& r : Runs) last = std::max(last, r.Last);
    if (!Operations.empty()) last = std::max(last, Operations.back().To);
    return last - Origin;
}

std::optional<double> TTimeDepthHole::DepthAt(TSeconds elapsed) const {
    TSeconds t = Origin + elapsed;
    auto after = std::upper_bound(Curve.begin(), Curve.end(), t,
                                  [](TSeconds v, const TDepthStep& s) { return v < s.Time; });
    if (after == Curve.begin()) return std::nullopt;
    return std::prev(after)->Depth;
}

const TKindPiece* TTimeDepthHole::OperationAt(TSeconds elapsed) const {
    TSeconds t = Origin + elapsed;
    auto after = std::upper_bound(Operations.begin(), Operations.end(), t,
                                  [](TSeconds v, const TKindPiece& op) { return v < op.From; });
    if (after == Operations.begin() || std::prev(after)->To <= t) return nullptr;
    return &*std::prev(after);
}

int TTimeDepthHole::RunAt(TSeconds elapsed) const {
    TSeconds t = Origin + elapsed;
    for (size_t i = 0; i < Runs.size(); ++i)
        if (Runs[i].First <= t && t <= Runs[i].Last) return int(i);
    return -1;
}

// ---------------------------------------------------------------- reading

std::vector<TTimeDepthHole> ReadTimeDepth(const std::vector<TTimeDepthSource>& sources, int threads,
                                          const std::function<bool(size_t, size_t)>& progress) {
    std::vector<TTimeDepthHole> holes(sources.size());
    // The holes as their directories hold them now, each a tree of its own.
    std::vector<std::unique_ptr<THole>> trees;
    std::vector<TRunJob> runs;
    for (size_t h = 0; h < sources.size(); ++h) {
        holes[h].Path = sources[h].Path;
        holes[h].Caption = sources[h].Caption;
        holes[h].Area = sources[h].Area;
        // A directory that cannot be read (gone since the tree showed it) is
        // a hole without runs or journal, its error told.
        try {
            trees.push_back(std::make_unique<THole>(nullptr, IncludeTrailingSlash(sources[h].Path)));
        } catch (const std::exception& e) {
            trees.push_back(nullptr);
            holes[h].Error = e.what();
            continue;
        }
        for (int i = 0; i < trees[h]->ItemCount(); ++i)
            if (TRace* race = trees[h]->Race(i))
                runs.push_back({h, race->Path(), race->OldFormat(), race->RaceNumber(), {}});
    }
    // The journals first (a hole without one rebuilds it from its runs), then
    // the runs, each job taken by the next thread free.
    std::atomic<size_t> next{0};
    size_t done = 0;  // under `told`
    std::atomic<bool> stop{false};
    std::mutex told;
    auto work = [&] {
        for (size_t j; !stop && (j = next++) < holes.size() + runs.size();) {
            if (j < holes.size()) {
                try {
                    if (trees[j]) TakeJournal(*trees[j], holes[j]);
                } catch (const std::exception& e) {
                    holes[j].Error = e.what();
                }
                continue;
            }
            TRunJob& job = runs[j - holes.size()];
            job.Depth = ReadRunDepth(job);
            // Counted under the lock, so that the runs read are told in order.
            std::lock_guard lock(told);
            ++done;
            if (progress && !progress(done, runs.size())) stop = true;
        }
    };
    int n =
        std::max(1, std::min(threads > 0 ? threads : UsableProcessors(), int(holes.size() + runs.size())));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    std::vector<std::vector<TRunDepth>> byHole(holes.size());
    for (TRunJob& job : runs) byHole[job.Hole].push_back(std::move(job.Depth));
    for (size_t h = 0; h < holes.size(); ++h) Assemble(holes[h], std::move(byHole[h]));
    return holes;
}

// ---------------------------------------------------------------- composite

std::vector<TDepthStep> BestComposite(const std::vector<const TTimeDepthHole*>& holes) {
    std::vector<TDepthStep> all;
    for (const TTimeDepthHole* h : holes)
        for (const TDepthStep& s : h->Curve) all.push_back({s.Time - h->Origin, s.Depth});
    // In time order, the deeper first of one moment: a step counts when it
    // goes below every step before it.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Depth > b.Depth;
    });
    std::vector<TDepthStep> best;
    for (const TDepthStep& s : all)
        if (best.empty() || s.Depth > best.back().Depth) best.push_back(s);
    return best;
}

// ---------------------------------------------------------------- plan

namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A number with "." or (when `comma`) "," before its decimals; nothing else.
std::optional<double> PlanNumber(std::string_view s, bool comma) {
    std::string text(Trimmed(s));
    if (comma) std::replace(text.begin(), text.end(), ',', '.');
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

std::optional<TPlanPoint> PlanLine(std::string_view line) {
    size_t semicolon = line.find(';');
    bool bySemicolon = semicolon != std::string_view::npos;
    size_t at = bySemicolon ? semicolon : line.find(',');
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view day = line.substr(0, at), depth = line.substr(at + 1);
    // One separator only: "1,5,100" could be read two ways.
    if (depth.find(bySemicolon ? ';' : ',') != std::string_view::npos) return std::nullopt;
    auto d = PlanNumber(day, bySemicolon), m = PlanNumber(depth, bySemicolon);
    if (!d || !m) return std::nullopt;
    return TPlanPoint{*d, *m};
}

}  // namespace

TPlanCurve ParsePlanCurve(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    TPlanCurve plan;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) continue;
        if (auto p = PlanLine(line))
            plan.Points.push_back(*p);
        else
            ++plan.Skipped;
    }
    std::stable_sort(plan.Points.begin(), plan.Points.end(),
                     [](const auto& a, const auto& b) { return a.Day < b.Day; });
    return plan;
}

TPlanCurve ReadPlanCurve(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) > kMaxPlanFileBytes && !ec)
        throw Exception(FormatText(_("Файл \"%s\" больше 16 МБ и не может быть планом."), file));
    return ParsePlanCurve(ReadFileBytes(file));
}
