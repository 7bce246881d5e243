/*
 * Serializes column descriptors and old measurement records by appending bytes to the caller's
 * string, so that repeated calls build up a list or a file image.
 */
#include "StationWriter.h"

#include "CodePage.h"

void WriteColumnDescriptor(std::string& out, const TStationColumn& c, bool OldFormat) {
    TByteWriter w(out);
    for (const std::string* s : {&c.Name, &c.Units, &c.ShortName, &c.VarName}) w.CString(Utf8ToAnsi(*s));
    if (OldFormat) w.Bytes(std::string(12, '\0'));
    w.F32(c.Min).F32(c.Max);
    if (OldFormat) w.Bytes(std::string(5, '\0'));
}

std::string OldColumnList(const std::vector<TStationColumn>& columns) {
    std::string out;
    for (const auto& c : columns) WriteColumnDescriptor(out, c, true);
    return out;
}

void WriteOldRecord(std::string& out, const TOldMeasureRec& rec) {
    TByteWriter w(out);
    // Slots start at byte 13 (1 + 3 * 4); 32 of them and time2 make 145 bytes.
    w.U8(rec.operation).U32(rec.time).F32(rec.height).F32(rec.height2);
    for (int k = 0; k < kOldSlotCount; ++k) w.F32(rec.measures[k]);  // packed: read by value
    w.F32(rec.time2);
}
