// Metres drilled, from the runs' records: the hole's depth at any moment is
// the deepest record so far (between runs the depth holds), a run adds what
// its deepest record goes below the hole's deepest record before it, and a
// window of time (a day) adds what the hole's depth grew between its ends.
//
// Times are whole seconds from the date-time origin (TDateTime x 86400), so
// that a record exactly on a window's edge falls in one window only.
#pragma once

#include "DateTime.h"
#include "RParcer.h"
#include "qdexport.h"

#include <cstdint>
#include <optional>
#include <vector>

class THole;
class TRace;

using TSeconds = int64_t;

// Date-times the balance counts: the years 1900 to 2199, wider than any
// station's clock (whose seconds end in 2106). A journal read from bytes may
// hold anything else, and a date far out would make centuries of days.
QD_API bool IsSecondsTime(TDateTime t);
// The date-time rounded to whole seconds; only for IsSecondsTime(t).
QD_API TSeconds ToSeconds(TDateTime t);
inline TDateTime FromSeconds(TSeconds s) { return double(s) / 86400.0; }

// The moment the depth reached a new deepest.
struct TDepthStep {
    TSeconds Time = 0;
    double Depth = 0;
};

// What one run's records tell of the depth, on their own: the first record's
// time and depth, the last record's time, the deepest record, and the run's
// own running deepest as it grew: the first record, then of every minute in
// which it grew the deepest record of that minute, at its time. So a window
// whose ends are on whole minutes (days, hours) holds exactly the metres
// drilled in it; an end inside a minute takes that minute's metres to one
// side. Records whose depth is not a number are passed over; times are taken
// in file order and never go back (a record stamped earlier than the one
// before counts at the earlier one's time).
struct TRunDepth {
    int32_t RaceNumber = -1;
    bool HasRecords = false;
    TSeconds First = 0;
    TSeconds Last = 0;
    double FirstDepth = 0;
    double Deepest = 0;
    std::vector<TDepthStep> Steps;
};

// The same scan one record at a time, for a reader that takes only each
// record's time and depth from the run file (ScanRunDepth adds a list's).
class QD_API TRunDepthScan {
public:
    explicit TRunDepthScan(int32_t RaceNumber = -1) { FRun.RaceNumber = RaceNumber; }
    void Add(TDateTime time, double depth);
    // The scan of every record added; the scan is empty afterwards.
    TRunDepth Take();

private:
    TRunDepth FRun;
    TDateTime FLast = 0;  // the latest time so far
    // The deepest record of the minute being read, kept as a step when a
    // deeper record comes in a later minute. Times are rounded to seconds
    // once a minute: a run holds millions of records.
    TDateTime FMinuteEnd = 0;  // less half a second, for records on the edge
    TDateTime FPendingTime = 0;
    double FPendingDepth = 0;
    bool FPending = false;
};

// The scan of a run's records; needs nothing else, so runs can be scanned
// side by side.
QD_API TRunDepth ScanRunDepth(const TMeasureList& records, int32_t RaceNumber = -1);
// The scan of a run's records as the run holds them: loaded when they are
// not, and then given back (dropped) once scanned. The run's statistics are
// taken meanwhile, so its span stays known without its records.
QD_API TRunDepth TakeRunDepth(TRace& run);

// A hole's depth from its runs' scans. The runs are taken in the order of
// their first records (runs without records play no part), so "before" means
// earlier in time whatever the runs' numbers.
class QD_API TDepthGain {
public:
    TDepthGain() = default;
    // The scans in the hole's order of runs.
    explicit TDepthGain(std::vector<TRunDepth> runs);
    // Every run of the hole, each through TakeRunDepth.
    static TDepthGain OfHole(THole& hole);

    // In the order given.
    const std::vector<TRunDepth>& Runs() const { return FRuns; }
    bool HasRecords() const { return !FCurve.empty(); }
    // The records' span: the earliest first record and the latest last one.
    TSeconds First() const { return FFirst; }
    TSeconds Last() const { return FLast; }
    // Metres run i added: max(0, its deepest record - the hole's deepest
    // record before it); the first run with records counts from its first
    // record. None for a run without records.
    std::optional<double> GainOf(size_t i) const;
    // The sum over the runs of their gains; none without records.
    std::optional<double> Metres() const;
    // The hole's deepest record so far, from the first record on, in time
    // order: the runs' steps that went deeper than the hole had been.
    const std::vector<TDepthStep>& Curve() const { return FCurve; }
    // The hole's depth just before `t`: the deepest record stamped before it,
    // the first record's depth up to and at the first record.
    double DepthBefore(TSeconds t) const;
    // Metres drilled in [from, to): the depth before `to` less the depth
    // before `from` (exact for ends on whole minutes). None when the window
    // does not meet the records' span (from the first record to the last),
    // or there are no records.
    std::optional<double> Between(TSeconds from, TSeconds to) const;

private:
    std::vector<TRunDepth> FRuns;
    std::vector<std::optional<double>> FGains;  // one per run
    std::vector<TDepthStep> FCurve;
    TSeconds FFirst = 0, FLast = 0;  // the records' span
};
