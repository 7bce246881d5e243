/*
 * Builds station data as byte strings in memory, so that tests can feed the readers without stored
 * sample files. Columns pass through Descriptor into the shared descriptor writer, in the old or
 * new layout; old records go through the packed struct, new ones are written field by field. For
 * the new layout, Block wraps each piece and NewRunFile joins them in order: parameters, columns,
 * then one block per record. The functions keep no state, but KnownColumns reads the global
 * RaceParcer table.
 */
#include "StationFixtures.h"

#include "CodePage.h"
#include "RParcer.h"
#include "StationWriter.h"

namespace fixtures {

namespace {

// A column without a display name is given its variable name instead, so tests may fill in VarName
// alone.
TStationColumn Descriptor(const Column& c) {
    return {c.Name.empty() ? c.VarName : c.Name, c.Units, c.ShortName, c.VarName, c.Min, c.Max};
}

}  // namespace

// Stops at the end of the parameter table, so the result can be shorter than n; zero or a negative
// n gives no columns.
std::vector<Column> KnownColumns(int n) {
    std::vector<Column> columns;
    for (int i = 0; i < n && i < RaceParcer.Count(); ++i) {
        Column c;
        c.VarName = RaceParcer.Params(i).VarName;
        c.Name = "Колонка " + std::to_string(i);
        columns.push_back(c);
    }
    return columns;
}

std::string OldColumnList(const std::vector<Column>& columns) {
    std::string out;
    for (const auto& c : columns) WriteColumnDescriptor(out, Descriptor(c), true);
    return out;
}

std::string OldRecord(const Record& r) {
    TOldMeasureRec rec{};
    rec.operation = r.Operation;
    rec.time = r.Time;
    rec.height = rec.height2 = r.Height;
    // Slots without a value keep the zero from the initialisation, and values past kOldSlotCount
    // are dropped.
    for (size_t k = 0; k < size_t(kOldSlotCount) && k < r.Values.size(); ++k) rec.measures[k] = r.Values[k];
    std::string out;
    WriteOldRecord(out, rec);
    return out;
}

std::string OldRecords(const std::vector<Record>& records) {
    std::string out;
    for (const auto& r : records) out += OldRecord(r);
    return out;
}

std::string NewColumnList(const std::vector<Column>& columns) {
    // The count has one byte, so 255 columns is the most it can state; 256 would be written as 0.
    std::string out(1, char(uint8_t(columns.size())));
    for (const auto& c : columns) WriteColumnDescriptor(out, Descriptor(c), false);
    return out;
}

// A negative countByte writes the real number of values; any other is written as given, so a test
// can make the count disagree with the data. The header takes 18 bytes, so three values give 18 +
// 3 * 4 = 30.
std::string NewRecord(const Record& r, int countByte) {
    std::string out;
    TByteWriter w(out);
    w.U32(r.Time).F32(r.Height).F32(r.Height).U8(r.Operation);
    for (int i = 0; i < 4; ++i) w.U8(r.Operation);
    w.U8(uint8_t(countByte >= 0 ? countByte : int(r.Values.size())));
    for (float v : r.Values) w.F32(v);
    return out;
}

std::string HeaderParams(const Params& params) {
    std::string text;
    for (const auto& [name, value] : params) text += name + "=\"" + value + "\"\r\n";
    // The terminating zero is built with an explicit length, because appending the literal "\0"
    // would add nothing.
    return Utf8ToAnsi(text) + std::string(1, '\0');
}

std::string Block(uint8_t type, std::string_view data) {
    std::string out;
    WriteBlock(out, type, data);
    return out;
}

std::string NewRunFile(const Params& params, const std::vector<Column>& columns,
                       const std::vector<Record>& records) {
    std::string out;
    // Without parameters the block is left out altogether, not written with only its terminating
    // zero.
    if (!params.empty()) out += Block(btParams, HeaderParams(params));
    out += Block(btColumns, NewColumnList(columns));
    for (const auto& r : records) out += Block(btMeasure, NewRecord(r));
    return out;
}

}  // namespace fixtures
