/*
 * Turns plain test columns and records into station bytes by handing them to the library's own
 * layout writers. Columns pass through `Descriptors` on their way to a column list, records go out
 * in the old or the new layout, and `Block` wraps new data with its type. `NewRunFile` chains
 * these into one stream, and no state is kept between calls.
 */
#include "StationFixtures.h"

#include "CodePage.h"
#include "RParcer.h"
#include "StationFormat.h"

namespace fixtures {

namespace {

TStationColumn Descriptor(const Column& c) {
    return {c.Name.empty() ? c.VarName : c.Name, c.Units, c.ShortName, c.VarName, c.Min, c.Max};
}

}  // namespace

std::vector<Column> KnownColumns(int n) {
    std::vector<Column> columns;
    // Stops at the end of the parser's table, so the result can be shorter than n; zero or less
    // gives no columns.
    for (int i = 0; i < n && i < RaceParcer.Count(); ++i) {
        Column c;
        c.VarName = RaceParcer.Params(i).VarName;
        c.Name = "Колонка " + std::to_string(i);
        columns.push_back(c);
    }
    return columns;
}

std::vector<TStationColumn> Descriptors(const std::vector<Column>& columns) {
    std::vector<TStationColumn> out;
    for (const auto& c : columns) out.push_back(Descriptor(c));
    return out;
}

std::string OldColumnList(const std::vector<Column>& columns) {
    return ::OldColumnList(Descriptors(columns));
}

std::string OldRecord(const Record& r) {
    TOldMeasureRec rec{};
    rec.operation = r.Operation;
    rec.time = r.Time;
    rec.height = rec.height2 = r.Height;
    // Slots beyond the given values keep what `rec{}` put there.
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
    std::string out = ::NewColumnList(Descriptors(columns));
    // The low byte alone is kept: 300 columns write 44 here.
    out[0] = char(uint8_t(columns.size()));  // a count past 255 wraps, as a careless writer's would
    return out;
}

std::string NewRecord(const Record& r, int countByte) {
    std::string out;
    // A count byte given by the caller leaves the values passed on unchanged, so a test can make
    // the two disagree.
    WriteMeasureRecord(out, r.Time, r.Height, r.Operation, r.Values.data(), r.Values.size(), countByte);
    return out;
}

std::string HeaderParams(const Params& params) {
    std::vector<THeaderLine> lines;
    for (const auto& [name, value] : params) lines.push_back({name, value});
    return HeaderBlockData(lines);
}

std::string Block(uint8_t type, std::string_view data) {
    std::string out;
    WriteBlock(out, type, data);
    return out;
}

std::string NewRunFile(const Params& params, const std::vector<Column>& columns,
                       const std::vector<Record>& records) {
    std::string out;
    // Without parameters the block is left out, whereas the column block is written even for an
    // empty list.
    if (!params.empty()) out += Block(btParams, HeaderParams(params));
    out += Block(btColumns, NewColumnList(columns));
    for (const auto& r : records) out += Block(btMeasure, NewRecord(r));
    return out;
}

}  // namespace fixtures
