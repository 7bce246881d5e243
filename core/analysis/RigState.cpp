#include "RigState.h"

#include "GeoObj.h"
#include "Translate.h"

#include <algorithm>

namespace {

constexpr double kHoldSeconds = 30;  // a hook load held this long is a level
// The records whose holds give the weight the states are first told with.
constexpr size_t kFirstStretch = 20000;
constexpr double kMinBlockWeight = 1;  // t: a level this low is a sensor at rest
constexpr double kDrilledStep = 0.001;  // m of hole depth gained that count as drilling
constexpr double kTripSplitMetres = 5;  // travel the other way that ends a trip
constexpr double kMinTripMetres = 10;  // a trip moves the bit at least this far
// Bit travel without flow or rotation after the bit left the bottom (or after
// the slips were pulled) that makes a trip of it rather than a connection.
constexpr double kStrayTravelMetres = 5;

// A string that weighs no more than this many hook margins hangs with its bit
// just below the rotary table: the first stands of a trip in.
constexpr double kLightStringMargins = 4;

// The hook load that puts the string into the slips and takes it out again,
// above the weight the slips show: the hook margin, or a share of the
// string's weight where that is more. Noise and drift of the hook load of a
// few tonnes then neither pull the string out of the slips nor keep it in,
// while weight set on the bit (all of it but a tenth) is not taken for the
// slips. Out of the slips at most this many hook margins.
constexpr double kIntoSlipsShare = 0.1, kOutOfSlipsShare = 0.25, kOutOfSlipsMargins = 5;
// A stretch in the slips at least 30 s long in which the empty block travelled
// this far shows the block's weight: what it reads is the weight from then on.
constexpr double kSlipsTravelMetres = 3;
constexpr size_t kSlipsSamples = 64;  // hook loads of a stretch whose median is taken

// The block moves no faster than this: a reading further from the last is the
// sensor jumping (or set to zero), not the block.
constexpr double kMaxBlockSpeed = 3;  // m/s
// In a gap longer than this between records the string can have gone through
// the slips: block travel across it is not the bit's.
constexpr double kBlindGapSeconds = 60;
// Records dated before the one before are passed over; this many of them in
// order among themselves are the station's clock set back.
constexpr int kClockBackRecords = 3;

// What a station writes for a value it did not take.
constexpr float kStationNoValue = -32768.0f;

// A reading that a missing column leaves open.
enum class TTri : uint8_t { No, Yes, Unknown };

TTri Tri(bool b) { return b ? TTri::Yes : TTri::No; }

// Whether a reading was taken: neither the station's "no value" (or below
// it) nor no number. One comparison, which every record takes several times.
bool Taken(float v) { return v > kStationNoValue; }

// A column's value; NaN where the run has no such column or the reading was
// not taken.
double ValueOf(const std::array<float, kKnownParamCount>& m, int slot) {
    if (slot < 0) return kNoFigure;
    const float v = m[size_t(slot)];
    return Taken(v) ? double(v) : kNoFigure;
}

// Whether a column's value is above a level: unknown where it has none.
TTri Above(const std::array<float, kKnownParamCount>& m, int slot, double level) {
    if (slot < 0) return TTri::Unknown;
    const float v = m[size_t(slot)];
    return Taken(v) ? Tri(v > level) : TTri::Unknown;
}

// Yes where either reading says yes, no where the others say no.
TTri Either(TTri a, TTri b) {
    if (a == TTri::Yes || b == TTri::Yes) return TTri::Yes;
    return a == TTri::No || b == TTri::No ? TTri::No : TTri::Unknown;
}

int PresentSlot(const TRaceParser& parser, const char* name, bool oldFormat) {
    int slot = parser.IndexOfParam(name);
    if (slot < 0) return -1;
    int pos = parser.Params(slot).pos;
    return pos >= 0 && (!oldFormat || pos < kOldSlotCount) ? slot : -1;
}

// The holds of a hook load handed over record by record: stretches at most
// a band from top to bottom, lasting at least 30 s.
class THoldFinder {
public:
    // Values above the ceiling, and values that are no number, are passed
    // over: they only end a stretch.
    explicit THoldFinder(double band, double ceiling = std::numeric_limits<double>::infinity())
        : FBand(band), FCeiling(ceiling) {}
    void Add(double t, double v) {
        if (!(v <= FCeiling)) {
            if (FCount > 0) {  // most such values follow another
                Flush();
                FCount = 0;
            }
            ++FIndex;
            return;
        }
        if (FCount > 0 && t > FLast && t - FLast <= kRigMaxGapSeconds &&
            std::max(FHi, v) - std::min(FLo, v) <= FBand) {
            FLo = std::min(FLo, v);
            FHi = std::max(FHi, v);
            FSum += v;
            ++FCount;
            FLast = t;
        } else {
            Flush();
            FStart = FIndex;
            FCount = 1;
            FLo = FHi = FSum = v;
            FFirst = FLast = t;
        }
        ++FIndex;
    }
    std::vector<THookHold> Finish() {
        Flush();
        FCount = 0;
        return std::move(FHolds);
    }

private:
    void Flush() {
        if (FCount == 0 || FLast - FFirst < kHoldSeconds) return;
        THookHold h{FSum / double(FCount), FLast - FFirst};
        // A long hold that noise cut in two is one hold.
        if (!FHolds.empty() && FLastHoldEnd == FStart &&
            std::fabs(FHolds.back().Level - h.Level) <= FBand / 2) {
            THookHold& b = FHolds.back();
            b.Level = (b.Level * b.Seconds + h.Level * h.Seconds) / (b.Seconds + h.Seconds);
            b.Seconds += h.Seconds;
        } else {
            FHolds.push_back(h);
        }
        FLastHoldEnd = FStart + FCount;
    }

    double FBand, FCeiling;
    std::vector<THookHold> FHolds;
    size_t FCount = 0, FIndex = 0, FStart = 0, FLastHoldEnd = 0;  // where the hold last kept ended
    double FLo = 0, FHi = 0, FSum = 0, FFirst = 0, FLast = 0;
};

// Tells the states record by record and gathers what they make up.
class TEngine {
public:
    TEngine(const TRigColumns& c, const TRigStateSettings& s, const TRigOptions& o, TRigRun& out,
            THoldFinder* holds)
        : C(c), S(s), O(o), Out(out), FHolds(holds) {
        FSlipsLevel = out.BlockWeight;
        SlipsLevels();
        FPressureLevel = std::max(s.Pressure, c.ZeroPressure);
        FMoveSpeed = s.Movement / 60;
        FPause = s.TripPause * 60;
        FDayStartHour = o.DayStartHour;
    }

    void Feed(const TMeasureRecord& r, int index);
    void Finish();

private:
    struct TReading {
        double T, Start, Dt;  // seconds: the record's time, its interval's start and length
        TDateTime Day, StartDay;  // the same two as date-times
        bool Step;  // the interval is there: the previous record is near enough
        TRigState State;
        TTri OnBottom;
        bool NearBottom;  // within the on-bottom tolerance, with or without weight
        bool WeightOn;  // on bottom with weight on the bit, or making hole
        double Bit, PrevBit, Travel;  // m; travel 0 where the bit did not move or is unknown
        double Gained;  // m of hole depth gained
    };

    bool ClockSetBack(double t);
    void PassOver(int index, TDateTime day);
    TTri OnHook(double hook) const;
    void SlipsLevels();
    void SlipsChange(const TReading& x, double hook);
    TRigState Decide(TTri onHook, TTri onBottom, TTri moving, double travel, TTri pumps, TTri rot) const;
    void Count(const TReading& x);
    void Segment(const TReading& x, int index);
    void Connections(const TReading& x);
    void StartSlips(const TReading& x);
    void StartOffBottom(const TReading& x);
    void EndConnectionWithoutWeight();
    void Trips(const TReading& x);
    void OpenTrip(bool in, TDateTime start, double bit, bool fromSlips);
    void CloseTrip();
    TRigTotals& DayOf(double days);

    const TRigColumns& C;
    const TRigStateSettings& S;
    const TRigOptions& O;
    TRigRun& Out;
    THoldFinder* FHolds;
    double FPressureLevel, FMoveSpeed, FPause;
    int FDayStartHour = 0;

    // the previous record
    bool FHasPrev = false;
    double FPrevT = 0, FPrevDepth = 0, FPrevBlock = 0;
    TDateTime FPrevDay = 0;
    bool FPrevBlockValid = false;
    TRigState FPrevState = TRigState::Unknown;
    // the bit
    double FBit = 0;
    bool FBitKnown = false, FPrevBitHere = false;
    double FBlockPeak = 0;  // where and when the block last stood highest (since the clock last went back)
    TDateTime FBlockPeakT = 0;
    double FLastHook = 0;  // the hook load when the string last hung on it
    // The weight the slips show (the block's, as the hook load reads it), the
    // string's when it last hung on the hook (the most of that stretch, the
    // block's weight taken off), and whether the string was last on the hook.
    double FSlipsLevel = kNoFigure, FString = 0, FStringMax = 0;
    double FIntoSlips = kNoFigure, FOutOfSlips = kNoFigure;  // hook loads, SlipsLevels
    double FLightString = kNoFigure;  // the most a string just below the rotary table weighs
    bool FWasOnHook = false;
    // the stretch in the slips going on
    bool FInSlips = false;
    double FSlipsFrom = 0, FSlipsTo = 0, FSlipsTravel = 0;
    std::array<double, kSlipsSamples> FSlipsHooks{};  // the first of its hook loads
    size_t FSlipsCount = 0;
    // records passed over since the last used: how many, in order, and the last
    int FBackCount = 0;
    double FBackLast = 0;
    // A light string was found on the hook: a trip in that follows began at
    // the surface when the block last stood highest.
    bool FOrigin = false;
    TDateTime FOriginT = 0;

    // connections
    enum TPhase { cpIdle, cpOnBottom, cpLeft, cpSlips, cpAfter } FPhase = cpIdle;
    TDateTime FLastBottom = 0, FLeave = 0, FSlipsStart = 0, FSlipsEnd = 0;
    bool FFromBottom = true;  // the connection going on left the bottom
    double FStray = 0;

    // trips
    bool FTripOpen = false;
    TRigTrip FTrip;
    TDateTime FLastTravel = 0;
    bool FSlipsSinceTravel = false;
    bool FOppOpen = false;
    TDateTime FOppStart = 0;
    double FOppStartBit = 0, FOppTravel = 0;
    bool FStandFromSlips = false;
    bool FPrevOnBottom = false, FSlipsFromBottom = false;
    TDateTime FBottomT = 0;  // the last record near the bottom
    double FBottomBit = 0;
    double FStandTravel = 0;
    std::vector<double> FStands;

    // days
    size_t FDay = 0;
    double FDayStart = 0, FDayEnd = -1;
};

TRigState TEngine::Decide(TTri onHook, TTri onBottom, TTri moving, double travel, TTri pumps,
                          TTri rot) const {
    using enum TRigState;
    if (onHook == TTri::No) return InSlips;
    if (onBottom == TTri::Yes) {
        if (rot == TTri::Yes) return Rotary;
        if (rot == TTri::Unknown || pumps == TTri::Unknown) return Unknown;
        return pumps == TTri::Yes ? Sliding : Static;
    }
    if (onBottom == TTri::Unknown || moving == TTri::Unknown) return Unknown;
    if (moving == TTri::Yes) {
        if (pumps == TTri::Yes || rot == TTri::Yes) return Reaming;
        if (pumps == TTri::Unknown || rot == TTri::Unknown) return Unknown;
        return travel > 0 ? TripIn : TripOut;
    }
    if (pumps == TTri::Unknown) return Unknown;
    return pumps == TTri::Yes ? Circulating : Static;
}

// A record dated no later than the last one used: one such record is passed
// over (two swapped, a record written twice), while records going on in order
// from an earlier time are the station's clock set back.
bool TEngine::ClockSetBack(double t) {
    FBackCount = FBackCount > 0 && t > FBackLast ? FBackCount + 1 : 1;
    FBackLast = t;
    return FBackCount >= kClockBackRecords;
}

// A record passed over: no state, no bit, no time; nothing else changes.
void TEngine::PassOver(int index, TDateTime day) {
    ++Out.Records;
    if (O.KeepSegments) Out.Segments.push_back({index, index, TRigState::Unknown, day, day});
    if (O.KeepRecords) {
        Out.States.push_back(TRigState::Unknown);
        Out.BitDepth.push_back(float(kNoFigure));
    }
}

// Whether the string hangs on the hook rather than stands in the slips, with
// the hook load going into the slips lower than the one coming out of them.
TTri TEngine::OnHook(double hook) const {
    if (std::isnan(FSlipsLevel) || std::isnan(hook)) return TTri::Unknown;
    return Tri(hook > (FWasOnHook ? FIntoSlips : FOutOfSlips));
}

// The two hook loads of OnHook, taken again where the weight the slips show or
// the string's changes.
void TEngine::SlipsLevels() {
    const double margin = S.HookMargin;
    const double out = std::max(margin, std::min(kOutOfSlipsShare * FString, kOutOfSlipsMargins * margin));
    FOutOfSlips = FSlipsLevel + out;
    FLightString = FSlipsLevel + kLightStringMargins * margin;
    FIntoSlips = FSlipsLevel + std::min(out, std::max(margin, kIntoSlipsShare * FString));
}

// The weight the slips show follows each stretch in the slips in which the
// empty block travelled: a new block or top drive, or a hook-load sensor that
// drifts, does not leave the string hanging on an empty block. A block weight
// set in the settings holds for the whole run. Within a stretch (most of its
// records) only its hook loads and the block's travel are gathered, in Feed.
void TEngine::SlipsChange(const TReading& x, double hook) {
    if (FInSlips && FSlipsTo - FSlipsFrom >= kHoldSeconds && FSlipsTravel >= kSlipsTravelMetres) {
        auto mid = FSlipsHooks.begin() + ptrdiff_t(FSlipsCount / 2);
        std::nth_element(FSlipsHooks.begin(), mid, FSlipsHooks.begin() + ptrdiff_t(FSlipsCount));
        if (*mid > kMinBlockWeight) {
            FSlipsLevel = *mid;
            SlipsLevels();
        }
    }
    FInSlips = x.State == TRigState::InSlips;
    if (FInSlips) {
        FSlipsFrom = FSlipsTo = x.T;
        FSlipsTravel = 0;
        FSlipsHooks[0] = hook;
        FSlipsCount = 1;
    }
}

void TEngine::Feed(const TMeasureRecord& r, int index) {
    const auto& m = r.measures;
    const double t = r.Time * kSecondsPerDay;
    // The clock set back: the states go on as after a gap, but the bit keeps
    // its depth, the block's travel from record to record being the bit's.
    bool clockBack = false;
    if (FHasPrev && !(t > FPrevT)) {
        if (!ClockSetBack(t)) return PassOver(index, r.Time);
        clockBack = true;
    }
    if (FBackCount) FBackCount = 0;
    TReading x;
    x.T = t;
    x.Step = FHasPrev && !clockBack && x.T - FPrevT <= kRigMaxGapSeconds;
    x.Dt = x.Step ? RigSeconds(r.Time - FPrevDay) : 0;
    x.Start = x.Step ? FPrevT : x.T;
    x.Day = r.Time;
    x.StartDay = x.Step ? FPrevDay : r.Time;
    const double depth = r.Height;
    const bool hasDepth = std::isfinite(depth) && depth > 0;
    x.Gained = x.Step && hasDepth && FPrevDepth > 0 ? depth - FPrevDepth : 0;
    const bool advancing = x.Gained > kDrilledStep;

    const double hook = ValueOf(m, C.Hook), block = ValueOf(m, C.Block);
    if (FHolds) FHolds->Add(x.T, hook);
    TTri onHook = OnHook(hook);
    // The last stands of a trip out weigh less than the hook margin: while
    // the block goes on rising after pulling a light string, the string
    // still hangs on it (an empty block goes down between stands).
    const double lightString = FLightString;
    const double moveStep = FMoveSpeed * x.Dt;  // travel that is movement in this interval
    if (onHook == TTri::No && !std::isnan(block) && x.Step && FPrevBlockValid &&
        FPrevState == TRigState::TripOut && FLastHook <= lightString && block - FPrevBlock > moveStep)
        onHook = TTri::Yes;
    if (onHook == TTri::Yes) {
        FLastHook = hook;
        if (!FWasOnHook) FStringMax = 0;
        if (hook - FSlipsLevel > FStringMax) {
            FString = FStringMax = hook - FSlipsLevel;
            SlipsLevels();
        }
    }
    if (onHook != TTri::Unknown) FWasOnHook = onHook == TTri::Yes;
    TTri pumps = Above(m, C.Flow, S.Flow);
    if (pumps != TTri::Yes) pumps = Either(pumps, Above(m, C.Pressure, FPressureLevel));
    const TTri rot = Above(m, C.Rpm, S.Rotation);

    // The bit follows the block while the string hangs on the hook and is
    // anchored at the bottom while the hole deepens; it stays in the hole.
    // Until the records first show where it is (drilling, or a string so
    // light that the bit is just below the rotary table), and again after a
    // gap in the records, its depth is unknown. Where the block reading jumps,
    // or a gap of minutes hides what the block did, the bit keeps its depth
    // and whether it moved is not known.
    const bool trackable = C.Block >= 0 && onHook != TTri::Unknown && std::isfinite(block);
    if (C.Block >= 0 && !trackable) {
        FBitKnown = false;  // the block's travel is not known
        FPrevBlockValid = false;
    }
    if (!x.Step && !clockBack)
        FBitKnown = FPrevBlockValid = false;  // what the block did in a gap is not known
    const bool linked = trackable && FPrevBlockValid && (x.Step || clockBack);
    const double blockTravel = linked ? block - FPrevBlock : 0;
    const double blockStep = std::fabs(blockTravel);
    const bool unsure = blockStep > moveStep && linked && x.Step &&
                        (blockStep > kMaxBlockSpeed * x.Dt || x.Dt > kBlindGapSeconds);
    x.PrevBit = FBit;
    if (trackable) {
        if (!FBitKnown && onHook == TTri::Yes && hook <= lightString) {
            // A string too light to tell from the block has hung on the hook
            // since the block last stood highest, with the bit at the surface.
            FBitKnown = true;
            x.PrevBit = FBit = std::max(0.0, FBlockPeak - FPrevBlock);
            FPrevBitHere = FPrevBlockValid;
            FOrigin = FPrevBlockValid;
            FOriginT = FBlockPeakT;
        }
        if (FBitKnown && linked && !unsure && onHook == TTri::Yes) FBit -= blockTravel;
        if (!FPrevBlockValid || unsure || clockBack || block > FPrevBlock) {
            FBlockPeak = block;
            FBlockPeakT = x.Day;
        }
        FPrevBlock = block;
        FPrevBlockValid = true;
    }
    if (advancing && onHook != TTri::No) {
        FBit = depth;
        FBitKnown = true;
    }
    FBit = std::max(FBit, 0.0);
    if (hasDepth) FBit = std::min(FBit, depth);
    const bool bitHere = (trackable && FBitKnown) || advancing;
    x.Bit = bitHere ? FBit : kNoFigure;

    // On bottom: the hole deepens, or the bit is within the tolerance of the
    // bottom with weight on it (where the weight is measured).
    x.OnBottom = TTri::Unknown;
    x.NearBottom = bitHere && hasDepth && FBit >= depth - S.OnBottom;
    const double wob = ValueOf(m, C.Wob);
    const bool weight = C.Wob < 0 || std::isnan(wob) || wob > S.Wob;
    if (advancing)
        x.OnBottom = TTri::Yes;
    else if (bitHere && hasDepth)
        x.OnBottom = Tri(x.NearBottom && weight);
    TTri moving = TTri::Unknown;
    x.Travel = 0;
    if (!x.Step)
        moving = TTri::No;
    else if (unsure)
        moving = TTri::Unknown;
    else if (bitHere && FPrevBitHere) {
        const double travel = FBit - x.PrevBit;
        moving = Tri(std::fabs(travel) > moveStep);
        if (moving == TTri::Yes) x.Travel = travel;
    }
    x.State = Decide(onHook, x.OnBottom, moving, x.Travel, pumps, rot);
    x.WeightOn = x.OnBottom == TTri::Yes && (!std::isnan(wob) || advancing || IsDrilling(x.State));
    if (!Out.BlockWeightSet) {
        if (FInSlips && x.State == TRigState::InSlips && x.Step) {
            FSlipsTo = x.T;
            FSlipsTravel += blockStep;
            if (FSlipsCount < kSlipsSamples) FSlipsHooks[FSlipsCount++] = hook;
        } else if (FInSlips || x.State == TRigState::InSlips) {
            SlipsChange(x, hook);
        }
    }

    Count(x);
    if (O.KeepSegments) Segment(x, index);
    Connections(x);
    Trips(x);
    if (O.KeepRecords) {
        Out.States.push_back(x.State);
        Out.BitDepth.push_back(float(x.Bit));
    }
    FHasPrev = true;
    FPrevBitHere = bitHere;
    FPrevT = x.T;
    FPrevDay = x.Day;
    FPrevDepth = hasDepth ? depth : 0;
    FPrevState = x.State;
}

TRigTotals& TEngine::DayOf(double days) {
    auto& list = Out.Days;
    if (days >= FDayStart && days < FDayEnd) return list[FDay].Totals;
    const double start = RigDayStart(days, FDayStartHour);
    auto it = std::find_if(list.begin(), list.end(), [start](const TRigDay& d) { return d.Day == start; });
    if (it == list.end()) it = list.insert(list.end(), TRigDay{start, {}});
    FDay = size_t(it - list.begin());
    FDayStart = start;
    FDayEnd = start + 1;
    return list[FDay].Totals;
}

void TEngine::Count(const TReading& x) {
    ++Out.Records;
    if (!x.Step) return;
    // Into the day's totals only: the run's are the days' together (Finish).
    const TDateTime days = x.Day;
    TRigTotals& day = DayOf(days);
    day.Seconds[size_t(x.State)] += x.Dt;
    if (IsDrilling(x.State)) {
        if (x.Gained > 0) day.Metres += x.Gained;
        if (std::isnan(day.FirstDrill)) day.FirstDrill = days;
        day.LastDrill = days;
    }
}

void TEngine::Segment(const TReading& x, int index) {
    auto& list = Out.Segments;
    if (!list.empty() && x.Step && list.back().State == x.State) {
        list.back().Last = index;
        list.back().Stop = x.Day;
        return;
    }
    list.push_back({index, index, x.State, x.StartDay, x.Day});
}

// ---------------------------------------------------------------- connections

void TEngine::StartSlips(const TReading& x) {
    FPhase = cpSlips;
    FSlipsStart = x.StartDay;
    FSlipsEnd = x.Day;
}

// A connection that did not leave the bottom counts only with weight on the
// bit after it.
// The slips set with the bit off a bottom it has not reached since it was run
// in: the first stand after a trip in, if weight goes on the bit after it (the
// stands of a trip are run or pulled).
void TEngine::StartOffBottom(const TReading& x) {
    if (std::isnan(x.Bit)) return;
    FLeave = x.StartDay;
    FFromBottom = false;
    FStray = 0;
    StartSlips(x);
}

void TEngine::EndConnectionWithoutWeight() {
    if (!FFromBottom) Out.Connections.pop_back();
    FPhase = cpIdle;
}

// Leaving the bottom, the slips set and pulled, and weight on the bit again;
// the slips of a stoppage (longer than the trip pause) and a trip begun from
// the bottom make no connection.
void TEngine::Connections(const TReading& x) {
    using enum TRigState;
    if (!x.Step || x.State == Unknown) {
        if (FPhase == cpAfter) EndConnectionWithoutWeight();
        FPhase = cpIdle;
    }
    switch (FPhase) {
    case cpIdle:
        if (x.OnBottom == TTri::Yes) {
            FPhase = cpOnBottom;
            FLastBottom = x.Day;
        } else if (x.State == InSlips && FPrevState != InSlips) {
            StartOffBottom(x);
        }
        break;
    case cpOnBottom:
        if (x.OnBottom == TTri::Yes) {
            FLastBottom = x.Day;
            break;
        }
        FLeave = FLastBottom;
        FFromBottom = true;
        FStray = 0;
        if (x.State == InSlips)
            StartSlips(x);
        else
            FPhase = cpLeft;
        break;
    case cpLeft:
        if (x.OnBottom == TTri::Yes) {
            FPhase = cpOnBottom;
            FLastBottom = x.Day;
        } else if (x.State == InSlips) {
            StartSlips(x);
        } else if (IsTripping(x.State) && (FStray += std::fabs(x.Travel)) > kStrayTravelMetres) {
            FPhase = cpIdle;
        }
        break;
    case cpSlips:
        if (x.State == InSlips) {
            FSlipsEnd = x.Day;
            if ((FSlipsEnd - FSlipsStart) * kSecondsPerDay > FPause) FPhase = cpIdle;
            break;
        }
        Out.Connections.push_back({FLeave, FSlipsStart, FSlipsEnd, 0, false, FFromBottom});
        FPhase = cpAfter;
        FStray = 0;
        [[fallthrough]];
    case cpAfter:
        if (x.WeightOn) {
            Out.Connections.back().WeightOn = x.StartDay;
            Out.Connections.back().HasWeightOn = true;
            FPhase = cpOnBottom;
            FLastBottom = x.Day;
        } else if (IsTripping(x.State) && (FStray += std::fabs(x.Travel)) > kStrayTravelMetres) {
            // The stand pulled was the first of a trip: no connection.
            Out.Connections.pop_back();
            FPhase = cpIdle;
        } else if (x.State == InSlips) {
            // Slips set again: a stand that left the bottom was a connection
            // all the same; one picked up off bottom was none, and these
            // slips may begin it.
            const bool offBottom = !FFromBottom;
            EndConnectionWithoutWeight();
            if (offBottom) StartOffBottom(x);
        }
        break;
    }
}

// ---------------------------------------------------------------- trips

void TEngine::OpenTrip(bool in, TDateTime start, double bit, bool fromSlips) {
    FTripOpen = true;
    FTrip = {};
    FTrip.In = in;
    FTrip.Start = start;
    FTrip.StartBit = bit;
    FSlipsSinceTravel = false;
    FOppOpen = false;
    FStandFromSlips = fromSlips;
    FStandTravel = 0;
}

void TEngine::CloseTrip() {
    if (!FTripOpen) return;
    FTripOpen = false;
    FOppOpen = false;
    if (FTrip.Metres() < kMinTripMetres) return;
    TRigTrip t = FTrip;
    Out.Trips.push_back(t);
}

void TEngine::Trips(const TReading& x) {
    using enum TRigState;
    if (x.State != Unknown && x.State != Static && !IsTripping(x.State)) FOrigin = false;
    if (!x.Step) {  // a gap: nothing before it carries on
        CloseTrip();
        FOrigin = FSlipsFromBottom = FPrevOnBottom = false;
    }
    // A trip out from the bottom begins as the bit leaves it, when the string
    // goes into the slips from there.
    const bool onBottom = x.NearBottom && x.State != InSlips;
    if (x.State == InSlips) {
        FSlipsFromBottom = FPrevOnBottom || FSlipsFromBottom;
    } else if (onBottom) {
        FBottomT = x.Day;
        FBottomBit = x.Bit;
        FSlipsFromBottom = false;
    } else if (!IsTripping(x.State)) {
        FSlipsFromBottom = false;
    }
    FPrevOnBottom = onBottom;
    if (IsTripping(x.State)) {
        const bool in = x.State == TripIn;
        if (FTripOpen && (x.StartDay - FLastTravel) * kSecondsPerDay > FPause) CloseTrip();
        if (!FTripOpen) {
            if (in && FOrigin)
                OpenTrip(in, FOriginT, 0, true);
            else if (!in && FSlipsFromBottom)
                OpenTrip(in, FBottomT, FBottomBit, true);  // set in the slips as it left the bottom
            else
                OpenTrip(in, x.StartDay, x.PrevBit, FPrevState == InSlips);
        }
        FOrigin = false;
        bool extends = in == FTrip.In;
        if (extends) {
            FOppOpen = false;
            if (FSlipsSinceTravel) ++FTrip.SlipsIntervals;
        } else {
            // Travel the other way: a few metres belong to the trip (the string
            // lifted off the slips), more end it and begin one the other way.
            if (!FOppOpen) {
                FOppOpen = true;
                FOppStart = x.StartDay;
                FOppStartBit = x.PrevBit;
                FOppTravel = 0;
            }
            FOppTravel += std::fabs(x.Travel);
            if (FOppTravel > kTripSplitMetres) {
                CloseTrip();
                OpenTrip(in, FOppStart, FOppStartBit, false);
                extends = true;
            }
        }
        if (extends) {
            FTrip.Stop = x.Day;
            FTrip.StopBit = x.Bit;
        }
        FLastTravel = x.Day;
        FSlipsSinceTravel = false;
        FStandTravel += std::fabs(x.Travel);
    } else if (x.State == InSlips) {
        if (FTripOpen && FPrevState != InSlips) {
            FSlipsSinceTravel = true;
            if (FStandFromSlips && FStandTravel > 0) FStands.push_back(FStandTravel);
            FStandFromSlips = true;
            FStandTravel = 0;
        }
    } else if (IsDrilling(x.State)) {
        CloseTrip();
    }
}

void TEngine::Finish() {
    CloseTrip();
    if (FPhase == cpAfter) EndConnectionWithoutWeight();
    Out.StandLength = Median(FStands);
    std::sort(Out.Days.begin(), Out.Days.end(),
              [](const TRigDay& a, const TRigDay& b) { return a.Day < b.Day; });
    for (const TRigDay& d : Out.Days) Out.Totals.Add(d.Totals);
}

}  // namespace

double Percentile(std::vector<double> values, double p) {
    std::erase_if(values, [](double v) { return std::isnan(v); });
    if (values.empty()) return kNoFigure;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(p, 0.0, 1.0) * double(values.size() - 1);
    const size_t lo = size_t(std::floor(at));
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - double(lo));
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// ---------------------------------------------------------------- names

const char* RigStateKey(TRigState s) {
    static const char* const keys[kRigStateCount] = {"unknown", "rotary",  "sliding",     "reaming", "tripIn",
                                                     "tripOut", "inSlips", "circulating", "static"};
    return keys[size_t(s)];
}

const char* RigStateCaptionOfKey(std::string_view key) {
    for (int k = 0; k < kRigStateCount; ++k)
        if (key == RigStateKey(TRigState(k))) return RigStateCaption(TRigState(k));
    return nullptr;
}

const char* RigStateCaption(TRigState s) {
    static const char* const captions[kRigStateCount] = {N_("Нет данных"),
                                                         N_("Бурение с вращением"),
                                                         N_("Бурение без вращения"),
                                                         N_("Проработка, промывка с движением"),
                                                         N_("Спуск"),
                                                         N_("Подъем"),
                                                         N_("На клиньях"),
                                                         N_("Промывка"),
                                                         N_("Без движения")};
    return captions[size_t(s)];
}

double TRigTotals::RecordSeconds() const {
    double sum = 0;
    for (double s : Seconds) sum += s;
    return sum;
}

void TRigTotals::Add(const TRigTotals& o) {
    for (size_t i = 0; i < Seconds.size(); ++i) Seconds[i] += o.Seconds[i];
    Metres += o.Metres;
    if (!std::isnan(o.FirstDrill) && !(o.FirstDrill >= FirstDrill)) FirstDrill = o.FirstDrill;
    if (!std::isnan(o.LastDrill) && !(o.LastDrill <= LastDrill)) LastDrill = o.LastDrill;
}

// ---------------------------------------------------------------- block weight

TRigColumns RigColumnsOf(const TRaceParser& parser, bool oldFormat) {
    TRigColumns c;
    c.Hook = PresentSlot(parser, "вес_на_крюке", oldFormat);
    c.Block = PresentSlot(parser, "тальблок", oldFormat);
    c.Wob = PresentSlot(parser, "нагрузка", oldFormat);
    c.Rpm = PresentSlot(parser, "обороты_ротора", oldFormat);
    c.Pressure = PresentSlot(parser, "давление_на_входе", oldFormat);
    c.Flow = PresentSlot(parser, "расход_на_входе", oldFormat);
    if (c.Pressure >= 0) c.ZeroPressure = parser.Lows(c.Pressure);
    return c;
}

double BlockWeightOfHolds(std::vector<THookHold> holds, double band) {
    std::erase_if(holds, [](const THookHold& h) { return !(h.Level > kMinBlockWeight); });
    std::sort(holds.begin(), holds.end(),
              [](const THookHold& a, const THookHold& b) { return a.Level < b.Level; });
    for (size_t i = 0, j = 0; i < holds.size(); ++i) {
        j = std::max(j, i);
        while (j < holds.size() && holds[j].Level <= holds[i].Level + band / 2) ++j;
        if (j - i >= 3) {
            std::vector<double> levels;
            for (size_t k = i; k < j; ++k) levels.push_back(holds[k].Level);
            return Median(std::move(levels));
        }
    }
    return kNoFigure;
}

// ---------------------------------------------------------------- the run

namespace {

// Records in place: the run's list.
struct TSpanSource {
    std::span<const TMeasureRecord> Records;
    size_t Size() const { return Records.size(); }
    const TMeasureRecord& operator[](size_t i) const { return Records[i]; }
};

// Records kept elsewhere, each made on the way into one record of the
// source's own: only its time, depth and the columns' slots are written.
struct TMadeSource {
    size_t Count;
    const std::function<void(size_t, TMeasureRecord&)>& Make;
    mutable TMeasureRecord Record{TUnfilledRecord{}};
    size_t Size() const { return Count; }
    const TMeasureRecord& operator[](size_t i) const {
        Make(i, Record);
        return Record;
    }
};

template <class Source>
std::vector<THookHold> HoldsOf(const Source& records, size_t count, int hookSlot, double band) {
    THoldFinder finder(band);
    for (size_t i = 0; i < count; ++i)
        finder.Add(records[i].Time * kSecondsPerDay, ValueOf(records[i].measures, hookSlot));
    return finder.Finish();
}

// One pass over the records with this block weight, handing the hook load to
// `holds` when given.
template <class Source> TRigRun OnePass(const Source& records, const TRigColumns& columns,
                                        const TRigStateSettings& settings, const TRigOptions& options,
                                        double blockWeight, THoldFinder* holds) {
    TRigRun out;
    out.Columns = columns;
    out.DayStartHour = options.DayStartHour;
    out.TripPauseSeconds = settings.TripPause * 60;
    out.BlockWeight = blockWeight;
    out.BlockWeightSet = settings.BlockWeight > 0;
    if (options.KeepRecords) {
        out.States.reserve(records.Size());
        out.BitDepth.reserve(records.Size());
    }
    TEngine engine(columns, settings, options, out, holds);
    const size_t n = records.Size();
    for (size_t i = 0; i < n; ++i) engine.Feed(records[i], int(i));
    engine.Finish();
    return out;
}

bool SameWeight(double a, double b, double margin) {
    return std::isnan(a) ? std::isnan(b) : !std::isnan(b) && std::fabs(a - b) <= margin / 10;
}

// The block weight of the whole run is known only at its end. The states are
// told with the weight of the run's first stretch, while the pass finds the
// whole run's holds; only where the two weights differ (by more than a tenth
// of the hook margin) are the records gone through again.
template <class Source> TRigRun StatesOf(const Source& records, const TRigColumns& columns,
                                         const TRigStateSettings& settings, const TRigOptions& options) {
    if (settings.BlockWeight > 0 || columns.Hook < 0)
        return OnePass(records, columns, settings, options,
                       settings.BlockWeight > 0 ? settings.BlockWeight : kNoFigure, nullptr);
    const size_t prefix = std::min(records.Size(), std::max(kFirstStretch, records.Size() / 16));
    const double first =
        BlockWeightOfHolds(HoldsOf(records, prefix, columns.Hook, settings.HookMargin), settings.HookMargin);
    // The weight of the whole run lies at most half a band above the first
    // stretch's (that stretch's holds are the run's too), so a hold that
    // counts has every value below its weight plus two bands: higher values,
    // most of them, need no more than a comparison.
    THoldFinder holds(settings.HookMargin, std::isnan(first) ? std::numeric_limits<double>::infinity()
                                                             : first + 2 * settings.HookMargin);
    TRigRun run = OnePass(records, columns, settings, options, first, &holds);
    const double whole = BlockWeightOfHolds(holds.Finish(), settings.HookMargin);
    if (!SameWeight(first, whole, settings.HookMargin))
        run = OnePass(records, columns, settings, options, whole, nullptr);
    return run;
}

}  // namespace

TRigRun RigStates(std::span<const TMeasureRecord> records, const TRigColumns& columns,
                  const TRigStateSettings& settings, const TRigOptions& options) {
    return StatesOf(TSpanSource{records}, columns, settings, options);
}

TRigRun RigStates(size_t count, const std::function<void(size_t, TMeasureRecord&)>& make,
                  const TRigColumns& columns, const TRigStateSettings& settings, const TRigOptions& options) {
    return StatesOf(TMadeSource{count, make}, columns, settings, options);
}

TRigRun RigStatesOf(TRace& race, const TRigStateSettings& settings, const TRigOptions& options) {
    race.MeasuresNeeded();
    const TMeasureList* list = race.MeasuresList();
    std::span<const TMeasureRecord> records;
    if (list) records = std::span<const TMeasureRecord>(list->data(), list->size());
    return RigStates(records, RigColumnsOf(race.Parser(), race.OldFormat()), settings, options);
}
