// A rig that does what a test says, step by step and without noise: the
// string hangs on the hook or stands in the slips, the block travels, the
// pumps and the rotary run, the bit drills. Each step adds records some
// seconds apart; the script knows the bit's true depth after each, and
// writes the records as a real run file with the columns a test chooses.
#pragma once

#include "StationFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// The columns a script can write, by identifier.
extern const std::vector<std::string> kRigColumns;

class TRigScript {
public:
    // The hole's depth and the bit's when the script begins (on bottom).
    explicit TRigScript(double depth, uint32_t start = 1600000000, uint32_t interval = 10);

    double BlockWeight = 10;  // t
    double StringWeight = 60;  // t, buoyed, whatever the bit's depth
    int OperationCode = 0;  // written into every record from now on

    // Drills: the block goes down as the hole deepens under the bit (0
    // metres: the bit rests on bottom).
    TRigScript& Drill(int records, double metresPerRecord, double rpm, double flow = 30, double wob = 8);
    // The block travels (up when positive) by `travel` over the records; on
    // the hook the bit goes with it.
    TRigScript& Move(int records, double travel, bool onHook, double flow = 0, double rpm = 0);
    // Nothing travels.
    TRigScript& Hold(int records, bool onHook, double flow = 0, double rpm = 0);
    // No records for this long.
    TRigScript& Gap(uint32_t seconds);
    // Puts the bit elsewhere before the first step (the surface: 0).
    TRigScript& PlaceBit(double bit) {
        FBit = bit;
        return *this;
    }
    // Puts the block at this height before the first step.
    TRigScript& PlaceBlock(double block) {
        FBlock = block;
        return *this;
    }

    // The position the next step's first record will have.
    int Next() const { return int(FRecords.size()); }
    double Bit() const { return FBit; }
    double Depth() const { return FDepth; }
    // The bit's true depth after each record.
    const std::vector<double>& Bits() const { return FBits; }
    // A record's time as a date-time.
    double TimeOf(int record) const;

    // The records with the values of `columns` (identifiers of kRigColumns),
    // in that order; `withDepth` false writes depth 0.
    std::vector<Record> Records(const std::vector<std::string>& columns, bool withDepth = true) const;
    // A hole "h/" in dir with this run as "1.realtim"; returns the hole's
    // directory.
    std::string WriteHole(const TTestDir& dir, const std::vector<std::string>& columns = kRigColumns,
                          bool withDepth = true) const;
    // The same with records of these columns made elsewhere (a script's,
    // changed as a station would have written them).
    static std::string WriteHole(const TTestDir& dir, const std::vector<std::string>& columns,
                                 const std::vector<Record>& records);

private:
    struct TSample {
        uint32_t Time;
        double Depth, Hook, Block, Wob, Rpm, Flow;
        int Operation;
    };
    void Add(bool onHook, double flow, double rpm, double wob);

    uint32_t FTime, FInterval;
    double FDepth, FBit, FBlock = 2;
    std::vector<TSample> FRecords;
    std::vector<double> FBits;
};

}  // namespace fixtures
