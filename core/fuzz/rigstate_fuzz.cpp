// Rig states, flat time and the audit over any record values a station may
// write (NaN, infinities, times going back, gaps, a block weight that is not
// there): nothing crashes or hangs, and what comes out is whole: a state and
// a bit depth within the hole per record, segments that cover the records,
// activities and spans in order, time no longer than the records span.
//
// Input: a byte of the columns present (one bit each: hook load, block,
// weight on bit, rotary speed, pressure, flow), a byte choosing the block
// weight (0: found in the records) and the day's start hour, then records of
// 31 bytes: seconds since the last (i16: times may go back), depth, operation
// code, six values.
#include "FlatTime.h"
#include "JournalAudit.h"
#include "RigState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

template <class T> T Take(const uint8_t*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRecord = 2 + 4 + 1 + 6 * 4;
    if (size < 2) return 0;
    const uint8_t columnsPresent = data[0], choice = data[1];
    const uint8_t* p = data + 2;
    const int slots[6] = {0, 19, 20, 3, 4, 16};
    std::vector<TMeasureRecord> records;
    uint32_t t = 1700000000;
    while (p + kRecord <= data + size) {
        TMeasureRecord r;
        t += uint32_t(int32_t(Take<int16_t>(p)));  // times may go back
        r.Time = UnixTimeToDateTime(t);
        r.Height = Take<float>(p);
        r.operation = Take<uint8_t>(p);
        for (int slot : slots) r.measures[size_t(slot)] = Take<float>(p);
        records.push_back(r);
    }
    TRigColumns c;
    int* fields[6] = {&c.Hook, &c.Block, &c.Wob, &c.Rpm, &c.Pressure, &c.Flow};
    for (int i = 0; i < 6; ++i)
        if (columnsPresent & (1 << i)) *fields[i] = slots[i];
    c.ZeroPressure = 1.5;
    TRigStateSettings s;
    s.BlockWeight = (choice & 0x0F) * 2.0;
    TRigOptions o;
    o.DayStartHour = (choice >> 4) % 24;

    TRigRun run = RigStates(records, c, s, o);
    Check(run.Records == int(records.size()) && run.States.size() == records.size() &&
          run.BitDepth.size() == records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        Check(int(run.States[i]) >= 0 && int(run.States[i]) < kRigStateCount);
        const double bit = run.BitDepth[i], depth = records[i].Height;
        if (!std::isnan(bit)) Check(bit >= 0 && (!(depth > 0) || bit <= depth + 1e-3));
    }
    int next = 0;
    for (const TRigSegment& g : run.Segments) {
        Check(g.First == next && g.Last >= g.First && g.Stop >= g.Start);
        next = g.Last + 1;
    }
    Check(next == int(records.size()));
    double span = 0;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].Time > records[i - 1].Time) span += RigSeconds(records[i].Time - records[i - 1].Time);
    Check(run.Totals.RecordSeconds() <= span + 1e-3);
    for (const TRigConnection& k : run.Connections) {
        Check(k.LeaveBottom <= k.SlipsSet && k.SlipsSet <= k.SlipsPulled);
        if (k.HasWeightOn) Check(k.SlipsPulled <= k.WeightOn);
    }
    for (const TRigTrip& k : run.Trips) Check(k.Start <= k.Stop && k.Metres() >= 10);

    std::vector<TRigActivity> acts = RigActivities(run);
    for (size_t i = 0; i < acts.size(); ++i) {
        Check(acts[i].Start <= acts[i].Stop);
        if (i > 0) Check(acts[i - 1].Stop <= acts[i].Start + 1e-9);
    }
    TOperations proposed = ProposedJournal(acts);
    std::vector<TAuditStretch> found = AuditRun(records, acts, &proposed, 0);
    for (const TAuditStretch& a : found) Check(a.Start <= a.Stop);
    AuditRun(records, acts, nullptr, 5);

    std::vector<TRigHoleRun> runs(1);
    runs[0].Rig = std::move(run);
    FlatFigures(FlatTotal(runs), FlatBenchmark(runs));
    for (const TFlatRow& row : FlatRowsByDay(runs)) FlatFigures(row, FlatBenchmark(runs));
    return 0;
}
