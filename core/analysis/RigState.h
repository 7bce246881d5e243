// What the rig was doing, told from a run's records alone: one rig state per
// record, the bit's depth (which the station does not record), and the
// connections and trips those states make up. One pass over the records,
// which are read in place and never copied; the records' operation codes are
// never read, since they are one of the things the states are checked against.
#pragma once

#include "ProgramSettings.h"
#include "RParcer.h"
#include "qdexport.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TRace;

enum class TRigState : uint8_t {
    Unknown,  // a column the state needs is missing
    // On bottom: the hole deepens, or the bit is within the on-bottom
    // tolerance with weight on it (within the tolerance alone where the
    // records have no weight on bit).
    Rotary,  // on bottom, rotating
    Sliding,  // on bottom with flow, without rotation
    Reaming,  // off bottom, moving, with flow or rotation (reaming or washing)
    TripIn,  // off bottom, moving down, without flow or rotation
    TripOut,  // the same moving up
    InSlips,  // the hook carries no more than the block: the bit does not move
    Circulating,  // off bottom, not moving, with flow
    Static,  // on the hook, nothing going on
};
inline constexpr int kRigStateCount = 9;

// A stable name for files and JSON ("rotary", "tripIn", ...).
QD_API const char* RigStateKey(TRigState s);
// The Russian source text of its name, for _ where it is shown.
QD_API const char* RigStateCaption(TRigState s);
// The caption of the state whose key is `key`; null for no state's.
QD_API const char* RigStateCaptionOfKey(std::string_view key);
// Rotary drilling and sliding.
inline bool IsDrilling(TRigState s) { return s == TRigState::Rotary || s == TRigState::Sliding; }
inline bool IsTripping(TRigState s) { return s == TRigState::TripIn || s == TRigState::TripOut; }

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// The p-quantile (0 to 1) of the values, interpolated between neighbours in
// order, and the median (p = 0.5); NaN for none. NaN values are passed over.
QD_API double Percentile(std::vector<double> values, double p);
// The start of the rig day that holds t, for days beginning at dayStartHour;
// the run's day totals and the days of its connections and trips alike.
inline TDateTime RigDayStart(TDateTime t, int dayStartHour) {
    const double shift = double(dayStartHour) / 24;
    return std::floor(t - shift) + shift;
}
QD_API double Median(std::vector<double> values);
// A span of date-times in seconds, to the millisecond: the records' times are
// whole seconds, which date-times hold only nearly. Rounded by adding and
// taking away 2^52 (to the nearest, ties to even), which costs no library
// call: it is done for every record.
inline double RigSeconds(TDateTime span) {
    constexpr double kRound = 4503599627370496.0;
    const double ms = span * 86400000;
    return (ms >= 0 ? (ms + kRound) - kRound : -((-ms + kRound) - kRound)) / 1000;
}

// The record slots the states are told from; -1 for a column the run does not
// have. The depth is the records' own (a record with none reads 0).
struct TRigColumns {
    int Hook = -1, Block = -1, Wob = -1, Rpm = -1, Pressure = -1, Flow = -1;
    double ZeroPressure = 0;  // the hole's, as the run's load set the pressure's anchor
};
// The columns of the parser of a run's load; an old-format record has only 32
// slots, so a column mapped beyond them carries nothing.
QD_API TRigColumns RigColumnsOf(const TRaceParser& parser, bool oldFormat);

// A stretch of records whose hook load stayed within a band for at least 30 s.
struct THookHold {
    double Level = 0;  // mean hook load, t
    double Seconds = 0;
};
// The block weight: the lowest level held that recurs at least three times
// (holds within half a band of each other are one level), the median of its
// holds; levels of a tonne or less are a sensor at rest, not a block. NaN when
// there is none.
QD_API double BlockWeightOfHolds(std::vector<THookHold> holds, double band);

// One connection: the bit leaves the bottom at the end of a stand, the slips
// are set and pulled, and weight goes on the bit again. Date-times; a span
// runs from the start of its first record's interval to the end of its last.
struct TRigConnection {
    TDateTime LeaveBottom = 0, SlipsSet = 0, SlipsPulled = 0;
    // No weight-to-weight time when the slips were set again, or a trip began,
    // before weight went on the bit.
    TDateTime WeightOn = 0;
    bool HasWeightOn = false;
    // The first stand after a trip in, picked up before the bit reached the
    // bottom, has no bottom to leave: it begins as the slips are set (its
    // LeaveBottom), has no weight-to-weight time, and counts only where
    // weight goes on the bit after it.
    bool FromBottom = true;
    double SlipsToSlipsSeconds() const { return RigSeconds(SlipsPulled - SlipsSet); }
    double WeightToWeightSeconds() const {
        return HasWeightOn && FromBottom ? RigSeconds(WeightOn - LeaveBottom) : kNoFigure;
    }
};

// One trip: a stretch of trip states and the slips between its stands, from
// the first bit travel to the last; a pause without travel longer than the
// trip pause, drilling, or travel the other way of more than 5 m end it. A
// trip moves the bit at least 10 m.
struct TRigTrip {
    TDateTime Start = 0, Stop = 0;
    bool In = true;  // running in (down); else pulling out
    double StartBit = 0, StopBit = 0;  // bit depth, m
    int SlipsIntervals = 0;  // slips stretches between its stands
    double Metres() const { return std::fabs(StopBit - StartBit); }
    double Hours() const { return RigSeconds(Stop - Start) / 3600; }
    double SpeedMh() const { return Hours() > 0 ? Metres() / Hours() : kNoFigure; }
    double StandsPerHour() const { return Hours() > 0 ? SlipsIntervals / Hours() : kNoFigure; }
};

// Records of one state in a row.
struct TRigSegment {
    int First = 0, Last = 0;  // record positions, both included
    TRigState State = TRigState::Unknown;
    TDateTime Start = 0, Stop = 0;
};

// Time by state and drilling figures of a stretch of records (a run, a day).
struct QD_API TRigTotals {
    std::array<double, kRigStateCount> Seconds{};
    double Metres = 0;  // the hole's depth gained in drilling states
    TDateTime FirstDrill = kNoFigure, LastDrill = kNoFigure;  // first and last drilling record
    double DrillingSeconds() const {
        return Seconds[size_t(TRigState::Rotary)] + Seconds[size_t(TRigState::Sliding)];
    }
    double RecordSeconds() const;
    void Add(const TRigTotals& o);
};

// The totals of one day: Day is the date-time of its start.
struct TRigDay {
    TDateTime Day = 0;
    TRigTotals Totals;
};

struct TRigOptions {
    int DayStartHour = 0;  // days run from this hour
    bool KeepRecords = true;  // keep each record's state and bit depth
    bool KeepSegments = true;  // keep the stretches of one state
};

// Records further apart than this have no time between them: the state of the
// record after the gap counts for nothing and the bit is not taken to move.
// A record dated no later than the one before is passed over (state unknown,
// no bit, no time), unless records go on in order from there: the station's
// clock was set back, and the states go on as after a gap with the bit kept.
inline constexpr double kRigMaxGapSeconds = 600;

struct TRigRun {
    TRigColumns Columns;
    int DayStartHour = 0;
    double TripPauseSeconds = 1200;  // of the settings the states were told with
    // t; NaN when the run's records show none. A weight found in the records
    // is where the states begin: the weight the slips show is refined by each
    // stay in them with the empty block travelling.
    double BlockWeight = kNoFigure;
    bool BlockWeightSet = false;  // taken from the settings
    int Records = 0;
    // Per record, with KeepRecords: its state and the bit's depth (NaN where
    // it cannot be told).
    std::vector<TRigState> States;
    std::vector<float> BitDepth;
    std::vector<TRigSegment> Segments;  // with KeepSegments
    std::vector<TRigConnection> Connections;
    std::vector<TRigTrip> Trips;
    // The median block travel between slips while tripping, m; NaN without trips.
    double StandLength = kNoFigure;
    TRigTotals Totals;
    std::vector<TRigDay> Days;
};

// The states of a list of records in time order.
QD_API TRigRun RigStates(std::span<const TMeasureRecord> records, const TRigColumns& columns,
                         const TRigStateSettings& settings, const TRigOptions& options = {});
// The same for records kept elsewhere (a chart's curves): `make` writes the
// time, the depth and the columns' slots of record i into the record given.
// The records may be gone through twice (RigStates), so `make` must give the
// same record each time.
QD_API TRigRun RigStates(size_t count, const std::function<void(size_t, TMeasureRecord&)>& make,
                         const TRigColumns& columns, const TRigStateSettings& settings,
                         const TRigOptions& options = {});
// The same for a run, whose records are loaded when they are not.
QD_API TRigRun RigStatesOf(TRace& race, const TRigStateSettings& settings, const TRigOptions& options = {});
