// A seeded simulation of drilling a hole run by run: the records a drilling-data
// acquisition station takes every few seconds, and the crew's activities.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// Random numbers made from the engine's raw 64-bit output by arithmetic of our
// own: the standard distributions differ between library versions, these do not,
// so one seed gives the same data everywhere.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : FEngine(seed) {}
    uint64_t Next() { return FEngine(); }
    double Uniform();  // [0, 1)
    double Uniform(double lo, double hi);  // [lo, hi)
    int Int(int lo, int hi);  // lo to hi, both included
    bool Chance(double p) { return Uniform() < p; }
    // Bell-shaped noise of mean 0 and deviation 1: the scaled sum of four
    // uniforms taken from one engine output, bounded by about ±3.46.
    double Normal();
    double Normal(double mean, double sd) { return mean + sd * Normal(); }
    // An independent generator for one part of the data (a hole, a run).
    TRandom Fork() { return TRandom(Next()); }

private:
    std::mt19937_64 FEngine;
};

// x with `decimals` decimals and the given separator, whatever the locale.
std::string FixedText(double x, int decimals, char separator = '.');

// One column of the station: the run parser's identifier, the display name,
// short name and units the station shows, and its display range.
struct TSimColumn {
    const char* VarName;
    const char* Name;
    const char* ShortName;
    const char* Units;
    float Min, Max;
};

inline constexpr int kSimColumnCount = 57;
// Every column the run parser knows, in its slot order.
const std::array<TSimColumn, kSimColumnCount>& SimColumns();
// Slot of an identifier (exact spelling), -1 when there is none.
int SimColumnIndex(std::string_view varName);

// The 32 columns an old-format station records (its records have 32 slots),
// as slots of SimColumns().
const std::vector<int>& OldStationColumns();

// Operation kind codes the simulation uses.
enum TSimKind : uint8_t {
    skTrip = 1,
    skDrill = 2,
    skReam = 3,
    skFlush = 4,
    skIdle = 5,
    skLogging = 6,
    skRepair = 7,
    skConnection = 8,
    skPrep = 13,
};

struct TSimRecord {
    uint32_t Time = 0;  // station seconds
    float Height = 0;  // bottom-hole depth, m
    uint8_t Operation = 0;
    std::array<float, kSimColumnCount> Values{};
};

// One interval of the crew's activity, as the driller's journal has it.
struct TSimActivity {
    uint32_t Start = 0, Stop = 0;  // station seconds
    int32_t Kind = 0;
    std::string Note;
};

// Something worth a note on the log: time, depth, text.
struct TSimEvent {
    uint32_t Time = 0;
    float Depth = 0;
    std::string Text;
    int32_t Color = 0;  // 0x00BBGGRR
};

// The hole's fixed properties, drawn from a seed.
struct TSimHole {
    double ZeroPressure = 2.5;  // атм: the inlet pressure reading with pumps off stays below it
    double ZeroOutletFlow = 3;  // %: the outlet flow reading without returns stays below it
    double StandLength = 25;  // m
    double BlockWeight = 12;  // t: travelling block, hook and top drive
    double Ambient = 15;  // °C
    double GeoGradient = 0.03;  // °C per metre
    double GasBackground = 0.03;  // %
    struct TLayer {
        double Top, Rate, Wob;  // m; m/h at nominal load and speed; t
    };
    std::vector<TLayer> Layers;  // drillability by depth, ascending tops
    struct TGasZone {
        double Top, Bottom, Gas;  // m, m, %
    };
    std::vector<TGasZone> GasZones;
    std::array<double, 6> GasFractions{};  // methane .. hexane, summing to 1

    static TSimHole Draw(TRandom& rnd, double zeroPressure, double zeroOutletFlow);
    const TLayer& LayerAt(double depth) const;
    double GasAt(double depth) const;  // gas of the formation at that depth, % (0 outside zones)
};

// One run to simulate.
struct TSimRunSetup {
    uint32_t Start = 0;  // station seconds of the first record
    int64_t Records = 0;  // records to write
    uint32_t Interval = 10;  // seconds between records
    double StartDepth = 0;  // bottom-hole depth when the run starts, m
    double BitDiameter = 215.9;  // mm
    double MudDensity = 1.18;  // g/cm3
    double Flow = 32;  // l/s while drilling
    bool Motor = false;  // downhole motor: the rotary turns slowly
    // Share of the stands a motor run slides (the rotary still); 0 draws
    // nothing more, so that a seed gives the data it always gave.
    double SlideShare = 0;
};

// What the simulation did at one record, from its own variables, for tests
// that check what is told from the records against it.
struct TSimTruth {
    bool OnHook = false;  // else in the slips (or the bit out of the hole)
    bool OnBottom = false;  // the bit rests on the bottom: weight on it
    bool Pumping = false, Rotating = false;
    int8_t Travel = 0;  // the bit since the last record: 1 down, -1 up, 0 still
    float Bit = 0;  // bit depth, m
    float Wob = 0;  // weight on bit, t
};

// A connection: the last record on bottom (0 when the bit had not reached
// the bottom since it was run in), the slips' first record's interval start
// and last record, the interval start of the first record with weight on the
// bit again (0 when the slips were set again before).
struct TSimConnection {
    uint32_t LeaveBottom = 0, SlipsSet = 0, SlipsPulled = 0, WeightOn = 0;
};

// A trip from the interval start of the first record the bit travelled in to
// the last; a pause of travel longer than kSimTripPause splits it.
struct TSimTrip {
    uint32_t Start = 0, Stop = 0;
    bool In = true;
    double StartBit = 0, StopBit = 0;
};
inline constexpr uint32_t kSimTripPause = 1200;

using TTruthSink = std::function<void(const TSimTruth&)>;

struct TSimRunResult {
    uint32_t Start = 0, Stop = 0;  // first and last record times
    double StartDepth = 0, StopDepth = 0;
    std::vector<TSimActivity> Activities;
    std::vector<TSimEvent> Events;
    double MeanDensity = 0;
    std::vector<TSimConnection> Connections;
    std::vector<TSimTrip> Trips;
};

using TRecordSink = std::function<void(const TSimRecord&)>;

// Simulates runs of one hole: a trip in, flushing, drilling stand after stand
// with connections, reaming, repairs and idle time now and then, flushing and a
// trip out, logging or idle time to the end of the run. The bottom-hole depth
// grows only while drilling.
class TDrillSimulator {
public:
    TDrillSimulator(const TSimHole& hole, TRandom rnd) : FHole(hole), FRnd(rnd) {}
    // Calls sink for every record in time order, and truth, when given, with
    // what the simulation did at that record; the result tells what happened.
    TSimRunResult Run(const TSimRunSetup& setup, const TRecordSink& sink, const TTruthSink& truth = {});

private:
    class TRun;
    const TSimHole& FHole;
    TRandom FRnd;
};

}  // namespace sample
