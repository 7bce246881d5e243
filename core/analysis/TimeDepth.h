// A hole's depth against elapsed days, for the time-depth chart: the hole's
// depth (its deepest record so far; between runs it holds, DepthGain's rule)
// from the first of its records or journal entries on, the stretches of its
// runs and its journal's operations; several holes aligned at their starts
// and the best composite of them; a plan curve read from a CSV file.
//
// Only the time and the depth of each record are taken, straight from the run
// files, several runs at a time: no run's records are loaded or kept.
#pragma once

#include "DepthGain.h"
#include "TimeBalance.h"
#include "qdexport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class THole;

struct TTimeDepthRun {
    int32_t Number = -1;
    TSeconds First = 0, Last = 0;  // its first and last record
};

// What reading a hole needs, taken from the tree on the tree's thread, so that
// the hole can be read on others while the tree goes on or is rebuilt.
struct TTimeDepthSource {
    std::string Path;  // the hole's directory
    std::string Caption, Area;  // as the tree shows them
};
QD_API TTimeDepthSource TimeDepthSourceOf(const THole& hole);
// The holes a chart of `obj` draws: a hole itself, or an area's holes; none
// for anything else.
QD_API std::vector<TTimeDepthSource> TimeDepthSourcesOf(const TGeoObject& obj);

class QD_API TTimeDepthHole {
public:
    std::string Path, Caption, Area;
    // Elapsed time counts from here: the hole's first record or journal entry.
    TSeconds Origin = 0;
    // The hole's depth, a step each minute it grew (DepthGain's curve), in
    // seconds from the date-time origin; empty when no run has records.
    std::vector<TDepthStep> Curve;
    std::vector<TTimeDepthRun> Runs;  // the runs with records, in time order
    // The journal as the balance counts it: where operations overlap, the one
    // that started last holds the time (TJournalCover).
    std::vector<TKindPiece> Operations;
    std::optional<double> Metres;  // drilled, as DepthGain counts them
    std::string Error;  // why the journal could not be read or kept, or ""

    bool HasRecords() const { return !Curve.empty(); }
    // Elapsed seconds of its last record or journal entry.
    TSeconds Span() const;
    double Deepest() const { return Curve.empty() ? 0 : Curve.back().Depth; }
    // The depth at an elapsed time: the deepest record so far; none before
    // the first record.
    std::optional<double> DepthAt(TSeconds elapsed) const;
    // The operation at an elapsed time; none when no operation holds it.
    const TKindPiece* OperationAt(TSeconds elapsed) const;
    // The run whose stretch holds an elapsed time, or -1.
    int RunAt(TSeconds elapsed) const;
};

// Reads the holes in the order given. Every run of every hole is read on one
// of up to `threads` threads at once (0: as many as this process may run on).
// `progress` (may be empty) hears, on the reading threads, the runs read so
// far and the runs in all; when it answers false the reading stops, and the
// holes come back with what was read.
QD_API std::vector<TTimeDepthHole> ReadTimeDepth(
    const std::vector<TTimeDepthSource>& holes, int threads = 0,
    const std::function<bool(size_t done, size_t total)>& progress = {});

// The best composite of holes aligned at their starts: t_best(d), the least
// elapsed time at which any of them first reached depth d, for every depth a
// hole reached; holes that never reached d take no part. That is the lower
// envelope of their curves: at each elapsed time the deepest any of them had
// reached by then. Steps in elapsed seconds, both time and depth rising.
QD_API std::vector<TDepthStep> BestComposite(const std::vector<const TTimeDepthHole*>& holes);

// A plan: depth against elapsed days, by day.
struct TPlanPoint {
    double Day = 0, Depth = 0;
};
struct TPlanCurve {
    std::vector<TPlanPoint> Points;
    size_t Skipped = 0;  // lines that held no pair (empty lines are not counted)
};
// One "day;depth" or "day,depth" pair a line, "." or "," as the decimal
// separator (with "," between the two, "." only); days and depths not below
// 0. Any other line is skipped and counted.
QD_API TPlanCurve ParsePlanCurve(std::string_view text);
// A plan file; throws Exception naming the file when it cannot be read or is
// too big to be a plan.
QD_API TPlanCurve ReadPlanCurve(const std::string& file);
inline constexpr size_t kMaxPlanFileBytes = size_t(16) << 20;
