/*
 * Simulates a rig as running state: time, hole depth, bit depth and block height. Each step method
 * changes that state record by record and calls Add, which stores a sample and the bit's depth
 * side by side and moves the clock on. Records turns the samples into the chosen columns, and
 * WriteHole puts them on disk.
 */
#include "RigScript.h"

#include "DateTime.h"

#include <algorithm>

namespace fixtures {

const std::vector<std::string> kRigColumns = {"вес_на_крюке",   "тальблок",          "нагрузка",
                                              "обороты_ротора", "давление_на_входе", "расход_на_входе"};

TRigScript::TRigScript(double depth, uint32_t start, uint32_t interval)
    : FTime(start), FInterval(interval), FDepth(depth), FBit(depth) {}

void TRigScript::Add(bool onHook, double flow, double rpm, double wob) {
    // Weight on the bit is taken off the hook: with the default weights and wob 8, 10 + 60 - 8 =
    // 62; in the slips only the block's 10 is left.
    const double hook = onHook ? BlockWeight + StringWeight - wob : BlockWeight;
    FRecords.push_back({FTime, FDepth, hook, FBlock, onHook ? wob : 0, rpm, flow, OperationCode});
    FBits.push_back(FBit);
    FTime += FInterval;
}

TRigScript& TRigScript::Drill(int records, double metresPerRecord, double rpm, double flow, double wob) {
    for (int i = 0; i < records; ++i) {
        FDepth += metresPerRecord;
        // Drilling puts the bit on bottom, wherever earlier steps left it.
        FBit = FDepth;
        FBlock -= metresPerRecord;
        Add(true, flow, rpm, wob);
    }
    return *this;
}

TRigScript& TRigScript::Move(int records, double travel, bool onHook, double flow, double rpm) {
    for (int i = 0; i < records; ++i) {
        FBlock += travel / records;
        // Depth grows downwards, so a rising block lessens it: travel 2 over 4 records lifts the
        // bit 0.5 each time. The clamp keeps the bit between surface and bottom, while the block
        // travels on.
        if (onHook) FBit = std::clamp(FBit - travel / records, 0.0, FDepth);
        Add(onHook, flow, rpm, 0);
    }
    return *this;
}

TRigScript& TRigScript::Hold(int records, bool onHook, double flow, double rpm) {
    for (int i = 0; i < records; ++i) Add(onHook, flow, rpm, 0);
    return *this;
}

TRigScript& TRigScript::Gap(uint32_t seconds) {
    // Add has already moved the clock on, so at interval 10 a gap of 60 leaves 70 seconds between
    // records.
    FTime += seconds;
    return *this;
}

double TRigScript::TimeOf(int record) const { return UnixTimeToDateTime(FRecords[size_t(record)].Time); }

std::vector<Record> TRigScript::Records(const std::vector<std::string>& columns, bool withDepth) const {
    std::vector<Record> out;
    for (const TSample& s : FRecords) {
        Record r;
        r.Time = s.Time;
        r.Height = withDepth ? float(s.Depth) : 0;
        r.Operation = uint8_t(s.Operation);
        for (const std::string& c : columns) {
            // An identifier matched by none of the tests below still gets a value, 0, so values
            // and columns stay aligned.
            double v = 0;
            if (c == "вес_на_крюке") v = s.Hook;
            if (c == "тальблок") v = s.Block;
            if (c == "нагрузка") v = s.Wob;
            if (c == "обороты_ротора") v = s.Rpm;
            // Pressure follows from flow: 30 gives 20 + 2 * 30 = 80, and no flow gives 0.5.
            if (c == "давление_на_входе") v = s.Flow > 0 ? 20 + 2 * s.Flow : 0.5;
            if (c == "расход_на_входе") v = s.Flow;
            r.Values.push_back(float(v));
        }
        out.push_back(r);
    }
    return out;
}

std::string TRigScript::WriteHole(const TTestDir& dir, const std::vector<std::string>& columns,
                                  bool withDepth) const {
    return WriteHole(dir, columns, Records(columns, withDepth));
}

std::string TRigScript::WriteHole(const TTestDir& dir, const std::vector<std::string>& columns,
                                  const std::vector<Record>& records) {
    std::vector<Column> cols;
    for (const std::string& c : columns) cols.push_back({c});
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=Тест\nнулевое_давление=1.5\n");
    dir.WriteBytes("h/1.realtim", NewRunFile({}, cols, records));
    return dir.Dir("h");
}

}  // namespace fixtures
