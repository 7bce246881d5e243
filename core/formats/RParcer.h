// The run parameter parser, which maps a run file's columns onto the known
// drilling parameters. The byte layouts it reads are those of StationFormat.
#pragma once

#include "BigBlocks.h"
#include "ParamLines.h"
#include "StationFormat.h"
#include "misc.h"
#include "qdexport.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Number of drilling parameters the parser knows; fixes the slot order of records.
inline constexpr int kKnownParamCount = 57;

// Asks for a record whose values are left as the memory holds them, for a
// decoder that writes them all (TRaceParser::ParseMeasures does).
struct TUnfilledRecord {};

// One decoded run record. Kept by value in contiguous lists: a run may hold
// millions of them.

struct TMeasureRecord {
    TDateTime Time = 0;
    float Height = 0;
    uint8_t operation = 0;
    std::array<float, kKnownParamCount> measures;  // 0 where the file has no column

    TMeasureRecord() : measures{} {}
    // Clearing the values of a million records before decoding them costs as
    // much as the decoding.
    explicit TMeasureRecord(TUnfilledRecord) {}
};

// A run's records in file order. Big lists are mapped directly in huge pages
// (BigBlocks.h): a run of a million records fills 244 MB.
using TMeasureList = TBigVector<TMeasureRecord>;

// ---------------------------------------------------------------- parser

// One known drilling parameter.
struct TParamRecord {
    int32_t pos = -1;  // column of the file being read, -1 when it has none
    std::string Name;  // display name: the default caption or the file's
    std::string VarName;  // identifier
    float LeftAnchor = 0;  // lower threshold for statistics
};

class QD_API TRaceParser {
public:
    TRaceParser();

    void Clear();
    void LoadDefParams();  // the 57 built-in parameters, no columns
    void ResetParams();  // forgets the columns; names and anchors stay

    int Count() const { return int(FParams.size()); }
    const TParamRecord& Params(int index) const { return FParams[size_t(index)]; }
    int IndexOfParam(std::string_view pname) const;  // ignores letter case; -1 if unknown
    double Lows(int index) const { return FParams[size_t(index)].LeftAnchor; }
    double GetLeftAnchorByName(std::string_view name) const;
    void SetLeftAnchorByName(std::string_view name, double value);
    double GetLeftAnchorByIdx(int index) const { return Lows(index); }
    void SetLeftAnchorByIdx(int index, double value) { FParams[size_t(index)].LeftAnchor = float(value); }

    // Maps the columns of a column list (old "inpgti.nbl" or a type 2 block's data).
    void ParceParams(std::string_view s, bool OldFormat);
    // Converts one stored record (145 old bytes or a type 1 block's data) into
    // rec, writing every field of it; false (rec untouched) for a new-format
    // record whose count byte does not match its length.
    bool ParseMeasures(std::string_view s, bool OldFormat, TMeasureRecord& rec) const;
    std::optional<TMeasureRecord> ParseMeasures(std::string_view s, bool OldFormat) const;
    // Lower thresholds of pressure and flow from the hole's name=value lines.
    void ParceAnchors(const std::vector<std::string>& str);

    // Copies the header parameters (type 3 blocks) of a block stream into Params.
    static void LoadParamsFromStream(TByteSource& Stream, std::vector<std::string>& Params);
    // The same for a file; throws Exception when the file cannot be opened.
    static void LoadParamsFromFile(const std::string& FName, std::vector<std::string>& Params);

private:
    struct TSlotMap {
        int32_t pos;
        int32_t slot;
    };
    void Add(std::string VarName, std::string Name, float LeftAnchor);
    void MappingChanged();

    std::vector<TParamRecord> FParams;
    std::vector<std::string> FKeys;  // lower-case identifiers for lookups
    std::vector<TSlotMap> FMap;  // mapped entries ordered by column
    bool FInOrder = true;  // column k feeds entry k for every mapped entry
};

// The parser shared by the whole library and its callers. The run loader does
// not work on it: every run load maps its columns and sets its anchors on a
// parser of its own, and then copies that into RaceParcer, so that RaceParcer
// shows the run loaded last. Loads on other threads copy under a lock; a
// thread other than the one that reads RaceParcer directly takes a copy with
// RaceParserSnapshot.
QD_API extern TRaceParser RaceParcer;
QD_API void PublishRaceParser(const TRaceParser& Parser);
QD_API TRaceParser RaceParserSnapshot();
// The built-in table, untouched by any load.
QD_API const TRaceParser& DefaultRaceParser();
