// Builders of station files for tests and benchmarks: column lists, records and
// whole runs in the old and new layouts, through the library's writers of the
// station layouts (the golden files check those against bytes made by hand).
// Texts are given in UTF-8 and written in Windows-1251, as the station writes them.
#pragma once

#include "StationFormat.h"
#include "TestDir.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtures {

struct Column {
    std::string VarName;  // identifier, such as "вес_на_крюке"
    std::string Name = {};  // display name; the identifier when empty
    std::string Units = {};
    std::string ShortName = {};
    float Min = 0, Max = 0;
};

struct Record {
    uint32_t Time = 0;  // station seconds
    float Height = 0;
    uint8_t Operation = 0;
    std::vector<float> Values;  // one per column, in column order
};

using Params = std::vector<std::pair<std::string, std::string>>;

// The first n identifiers of the parser's built-in table, as columns.
std::vector<Column> KnownColumns(int n);

std::vector<TStationColumn> Descriptors(const std::vector<Column>& columns);
// "inpgti.nbl": old descriptors, each with 12 + 8 + 5 bytes after its strings.
std::string OldColumnList(const std::vector<Column>& columns);
// One old record of 145 bytes; values beyond slot 31 are dropped.
std::string OldRecord(const Record& r);
// A ".tim" file: old records one after the other.
std::string OldRecords(const std::vector<Record>& records);

// Data of a type 2 block: count byte, then the descriptors.
std::string NewColumnList(const std::vector<Column>& columns);
// Data of a type 1 block; the count byte is the number of values unless given.
std::string NewRecord(const Record& r, int countByte = -1);
// Data of a type 3 block: name="value" lines, CR LF after each, a zero byte.
std::string HeaderParams(const Params& params);
// One block of the new stream.
std::string Block(uint8_t type, std::string_view data);
// A whole ".realtim" file: header parameters (if any), column list, records.
std::string NewRunFile(const Params& params, const std::vector<Column>& columns,
                       const std::vector<Record>& records);

// The shared test directory with the names these builders' users write with.
class TempDir : public TTestDir {
public:
    std::string Write(std::string_view rel, std::string_view bytes) const { return WriteBytes(rel, bytes); }
    // UTF-8 text written as Windows-1251, line ends as given.
    std::string WriteText(std::string_view rel, std::string_view utf8) const {
        return WriteBytes(rel, Utf8ToAnsi(utf8));
    }
};

}  // namespace fixtures
