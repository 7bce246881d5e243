// What a chart shows of one run, or of a hole's runs one after another: a
// private copy of the records' curves with their envelopes, the journal's
// operations and the notes, built once from the tree's runs. It holds nothing
// of the tree, which may be rebuilt (and its runs freed) while a chart is open.
#pragma once

#include "BigBlocks.h"
#include "Envelope.h"
#include "ProgramSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

class TRace;
class THole;

// The value a station writes for "no value"; read as a missing sample.
inline constexpr float kNoValue = -32768.0f;
// The identifier of the records' own depth, offered as a curve.
inline constexpr const char* kDepthCurve = "глубина";  // untranslated: an identifier
// The identifier of the bit's depth as the rig states reconstruct it, offered
// as a curve where the runs have the columns it needs.
inline constexpr const char* kBitDepthCurve = "глубина_долота";  // untranslated: an identifier
// Records further apart than this many sampling intervals break a curve.
inline constexpr double kGapIntervals = 10;

enum class TPlotIndex : uint8_t { Time, Depth };

// A column the data has, as its column list describes it.
struct TPlotCurveInfo {
    std::string VarName, Name, Units, ShortName;
    float Min = 0, Max = 100;  // the station's display range
};

struct TPlotNote {
    double Time = 0;  // date-time in days
    double Depth = 0;
    std::string Text;
    uint32_t Color = 0;  // 0xRRGGBB
};

struct TPlotOperation {
    double Start = 0, Stop = 0;
    int32_t Kind = 0;
};

// A stretch of one rig state (RigState.h): its records were taken after Start
// (the record before it) up to Stop; and a connection or a trip, told from the
// runs' records.
struct TPlotState {
    double Start = 0, Stop = 0;
    uint8_t State = 0;  // TRigState
};
struct TPlotMark {
    enum TKind : uint8_t { Connection, TripIn, TripOut };
    double Start = 0, Stop = 0;
    TKind Kind = Connection;
};

// The samples of every curve of a series in one store, curve after curve, each
// with room for Capacity() samples (NaN where missing). A run of a million
// records fills some 70 MB: one mapping in huge pages, not cleared before it
// is written, and taken up again by the next chart once this one is closed
// (fresh memory costs more to fault in than the run's file costs to read).
class TCurveStore {
public:
    size_t Curves() const { return FCurves; }
    size_t Capacity() const { return FCapacity; }
    float* Curve(size_t c) { return FData.data() + c * FCapacity; }
    const float* Curve(size_t c) const { return FData.data() + c * FCapacity; }
    // Room for `capacity` samples a curve, the first `keep` of each kept.
    void Reserve(size_t capacity, size_t keep);
    // One curve more, missing throughout.
    void AddCurve();
    void EraseCurve(size_t c);
    size_t MemoryUsed() const { return FData.capacity() * sizeof(float); }

private:
    TBigRawVector<float> FData;
    size_t FCurves = 0, FCapacity = 0;
};

// The records drawn against one index, in index order: for time, every record
// in time order (a record earlier than one before it is left out, so that no
// line runs backwards); for depth, of those the records that made new hole.
// Each curve has its samples (NaN where missing) and their envelopes.
class TPlotSeries {
public:
    size_t Size() const { return FTime.size(); }
    double Time(size_t i) const { return FTime[i]; }
    float Depth(size_t i) const { return FDepth[i]; }
    double Key(TPlotIndex index, size_t i) const { return index == TPlotIndex::Time ? FTime[i] : FDepth[i]; }
    std::span<const float> Values(size_t curve) const { return {FValues.Curve(curve), Size()}; }
    float Value(size_t curve, size_t i) const { return FValues.Curve(curve)[i]; }
    const TEnvelopePyramid& Envelope(size_t curve) const { return FEnvelopes[curve]; }
    // Extremes of a curve over samples [first, last).
    TMinMax Extremes(size_t curve, size_t first, size_t last) const {
        return FEnvelopes[curve].Query(FValues.Curve(curve), first, last);
    }
    // The first sample whose key is at least `key`.
    size_t LowerBound(TPlotIndex index, double key) const;
    // The sample nearest to `key`; Size() when there is none.
    size_t Nearest(TPlotIndex index, double key) const;
    // True when the line from sample i - 1 to sample i is broken by a gap.
    bool BreakBefore(size_t i) const;
    // Whether any gap lies between samples a and b (a < b): the line joining them breaks.
    bool BreakBetween(size_t a, size_t b) const;
    const std::vector<uint32_t>& Breaks() const { return FBreaks; }
    // The greatest depth of the samples; 0 when there is none.
    float MaxDepth() const {
        TMinMax m = ExtremesOf(FDepth.data(), Size());
        return m.Empty() ? 0 : m.Max;
    }
    size_t MemoryUsed() const;
    size_t EnvelopeMemory() const;

private:
    friend class TPlotData;
    friend class TRunCurveTaker;
    // Sizes every array to `size` samples, the ones added left as they are
    // for the writer to fill.
    void Resize(size_t size) {
        size_t keep = std::min(size, Size());
        FTime.resize(size);
        FDepth.resize(size);
        FValues.Reserve(size, keep);
    }
    void Put(size_t i, double time, float depth) {
        FTime[i] = time;
        FDepth[i] = depth;
    }
    // Marks gaps: neighbours further apart in `index` than kGapIntervals
    // times the median step.
    void FindGaps(TPlotIndex index);
    void Finish(TPlotIndex index, size_t curves);

    TBigRawVector<double> FTime;
    TBigRawVector<float> FDepth;
    TCurveStore FValues;
    std::vector<TEnvelopePyramid> FEnvelopes;
    std::vector<uint32_t> FBreaks;  // sample indices i where the line from i - 1 breaks
};

class TPlotData {
public:
    // Copies the curves of these identifiers (letter case ignored); every
    // curve when the list is empty.
    explicit TPlotData(std::vector<std::string> wanted = {}) : FWanted(std::move(wanted)) {}
    // The chart of a run, or of every run of a hole in order, read from the
    // runs' files: the tree's runs load no records for it.
    static TPlotData FromRace(TRace* race, std::vector<std::string> wanted = {});
    static TPlotData FromHole(THole* hole, std::vector<std::string> wanted = {});

    // Appends a run's records (in tree order: after every run added before),
    // read from its file in one pass that writes the curves' samples and the
    // envelopes of their blocks as each record is read.
    void AddRun(TRace* race);
    // Drops curves that have no value at all, then finds gaps and builds the envelopes.
    void Finish();

    bool Empty() const { return FTimeSeries.Size() == 0; }
    // The curves copied, and every column the runs have (copied or not).
    const std::vector<TPlotCurveInfo>& Curves() const { return FCurves; }
    const std::vector<TPlotCurveInfo>& Available() const { return FAvailable; }
    // Files the data was read from: the runs' paths, in order.
    const std::vector<std::string>& Sources() const { return FSources; }
    // Index of a curve by identifier (letter case ignored); -1 when the data lacks it.
    int CurveIndex(const std::string& varName) const;
    // The series of an index. The one against depth is taken from the one
    // against time when it is first asked for: a chart opens against time.
    const TPlotSeries& Series(TPlotIndex index) const;
    const std::vector<TPlotNote>& Notes() const { return FNotes; }
    const TBigVector<TPlotOperation>& Operations() const { return FOperations; }
    // The rig states of the runs, in time order, with their connections and
    // trips, and the bit's depth as the curve kBitDepthCurve: none until they
    // are told (TellRigStates), none where the runs lack the columns they
    // need. They are told from the curves copied (the columns they need are
    // copied whatever is wanted), apart from the data so that a worker may
    // tell them while the data is drawn: RigInput copies what they need,
    // TellRigStates (static) tells them, SetRigStates puts them in.
    const std::vector<TPlotState>& States() const { return FStates; }
    // The state at a time (a stretch holds from after its start to its stop,
    // at which its last record was taken); -1 for none.
    int StateAt(double time) const;
    const std::vector<TPlotMark>& Marks() const { return FMarks; }
    struct TRigInput {
        std::vector<double> Time;
        std::vector<float> Depth;
        std::vector<std::pair<int, std::vector<float>>> Columns;  // record slot, values
        std::vector<std::pair<size_t, double>> Runs;  // first sample, the hole's zero pressure
    };
    struct TRigStates {
        std::vector<TPlotState> States;
        std::vector<TPlotMark> Marks;
        std::vector<float> BitDepth;  // per sample of the time series
    };
    // Empty (no time) where the data lacks the hook load or the block position.
    TRigInput RigInput() const;
    static TRigStates TellRigStates(const TRigInput& input, const TRigStateSettings& settings);
    void SetRigStates(TRigStates states);
    void TellRigStates(const TRigStateSettings& settings) {
        SetRigStates(TellRigStates(RigInput(), settings));
    }

    // What the chart is of, for headers: captions of the area (as the tree
    // shows it), hole and run(s).
    std::string Area, Hole, Run;
    // Span of the data: first and last time, least and greatest depth.
    double StartTime() const;
    double StopTime() const;
    double MinDepth() const;
    double MaxDepth() const;
    // The full range of an index.
    void FullRange(TPlotIndex index, double& from, double& to) const;

    size_t MemoryUsed() const { return FTimeSeries.MemoryUsed() + FDepthSeries.MemoryUsed(); }
    size_t EnvelopeMemory() const { return FTimeSeries.EnvelopeMemory() + FDepthSeries.EnvelopeMemory(); }

private:
    friend class TRunCurveTaker;
    int AddCurve(const TPlotCurveInfo& info);
    void AddNotes(TRace* race, double from, double to);
    void AddOperations(THole* hole, double from, double to);

    bool Wanted(const std::string& varName) const;

    std::vector<std::string> FWanted;
    std::vector<TPlotCurveInfo> FCurves, FAvailable;
    std::vector<std::string> FSources;
    void BuildDepthSeries() const;

    TPlotSeries FTimeSeries;
    mutable TPlotSeries FDepthSeries;
    mutable bool FDepthBuilt = false;
    std::vector<TPlotNote> FNotes;
    TBigVector<TPlotOperation> FOperations;
    // Where each run's samples begin in the time series, and its hole's zero
    // pressure.
    struct TRunPart {
        size_t First = 0;
        double ZeroPressure = 0;
    };
    std::vector<TRunPart> FRunParts;
    std::vector<TPlotState> FStates;
    std::vector<TPlotMark> FMarks;
    int64_t FLastSeconds = -1;  // station seconds of the last record taken
    double FDeepest = 0;
};

// The chart of the same runs read again from their files through a tree of
// the hole's directory of its own (the program's tree may have been rebuilt
// since): a run, or the hole's runs when `wholeHole`. Empty data when the
// files are gone.
TPlotData ReloadPlotData(const std::string& holeDir, const std::vector<std::string>& runPaths, bool wholeHole,
                         std::vector<std::string> wanted);
