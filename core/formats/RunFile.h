// A run's station files: the records of either layout read in one loop each
// (an old run's "N.tim" of 145-byte records, a new run's block stream), and the
// header parameters of a new run file read and rewritten. The run model takes
// whole records and column lists from here and never counts bytes itself.
#pragma once

#include "ByteSource.h"
#include "StationFormat.h"
#include "qdexport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The file holding a run's records: a new-format run file itself; for an old
// run "N.rac" the file "N.tim" beside it, found whatever the letter case of its
// name, or "" when there is none.
QD_API std::string RunRecordsPath(const std::string& runPath, bool OldFormat);

// How reading a run's records ended.
enum class TRunEnd : uint8_t {
    End,  // at the end of the data
    Cut,  // the data ends inside a record or block, which is left out
    Stopped,  // at a block that ends the records: notes, or a type not known here
};

struct TRunRead {
    TRunEnd End = TRunEnd::End;
    // Where reading stopped: the end of the data, the start of the record or
    // block cut off, or the start of the block that ended the records.
    uint64_t Stop = 0;
};

// The readers hand what they find to a taker, in file order:
//   void Expect(size_t records)        at most once, before the first record:
//                                      about how many records the data holds
//   void Record(std::string_view data) one stored record: kOldRecordSize bytes,
//                                      or the data of a type 1 block
//   void Columns(std::string_view data) a column list (the data of a type 2
//                                      block); new layout only
// The views are valid until the taker returns. They are templates so that the
// taker's work is compiled into the loop: a run holds millions of records.

// Old layout: whole records one after the other; a partial one at the end is
// left out.
template <class Taker> TRunRead ReadOldRunRecords(TByteSource& source, Taker& take) {
    take.Expect(size_t(source.Size() / kOldRecordSize));
    while (source.Ensure(kOldRecordSize)) {
        std::string_view bytes = source.Available();
        size_t whole = bytes.size() / kOldRecordSize;
        for (size_t i = 0; i < whole; ++i) take.Record(bytes.substr(i * kOldRecordSize, kOldRecordSize));
        source.Advance(whole * kOldRecordSize);
    }
    return {source.Available().empty() ? TRunEnd::End : TRunEnd::Cut, source.Position()};
}

// New layout: records and column lists; header parameter blocks (read by
// ForEachRunHeaderLine) and empty blocks are passed over; notes and blocks of
// any other type end the records.
template <class Taker> TRunRead ReadNewRunRecords(TByteSource& source, Taker& take) {
    TBlockReader blocks(source);
    TStationBlock b;
    bool expected = false;
    while (blocks.Next(b)) {
        switch (b.Type) {
        case btMeasure:
            if (!expected) {
                // The first record tells roughly how many the data holds.
                take.Expect(size_t(blocks.Left() / (kBlockHeadSize + b.Data.size())) + 1);
                expected = true;
            }
            take.Record(b.Data);
            break;
        case btColumns: take.Columns(b.Data); break;
        case btParams: break;
        default: return {TRunEnd::Stopped, source.Position() - kBlockHeadSize - b.Data.size()};
        }
    }
    return {blocks.Truncated() ? TRunEnd::Cut : TRunEnd::End, source.Position()};
}

template <class Taker> TRunRead ReadRunRecords(TByteSource& source, bool OldFormat, Taker& take) {
    return OldFormat ? ReadOldRunRecords(source, take) : ReadNewRunRecords(source, take);
}

// A stored record as the run model takes it (TRaceParser::ParseMeasures): every
// old record; a new one only when its count byte matches its length.
inline bool DecodeRunRecord(std::string_view data, bool OldFormat, TStoredRecord& rec) {
    if (OldFormat) {
        rec = TStoredRecord::Old(data);
        return true;
    }
    return TStoredRecord::New(data, TCountByteRule::Reject, rec);
}

// The records the run model would keep, handed to a taker decoded in place
// (TStoredRecord) and not kept: for readers that take a part of each record,
// such as a chart's curves or a hole's depth against time, without holding a
// whole run. The taker has Expect and Columns as above, and
//   void Stored(const TStoredRecord& rec)  one record the run model keeps
template <class Taker> struct TStoredRecordTaker {
    Taker& take;
    bool old;
    void Expect(size_t records) { take.Expect(records); }
    void Columns(std::string_view data) { take.Columns(data); }
    [[gnu::always_inline]] void Record(std::string_view data) {
        TStoredRecord rec;
        if (DecodeRunRecord(data, old, rec)) take.Stored(rec);
    }
};

template <class Taker> TRunRead ReadRunStoredRecords(TByteSource& source, bool OldFormat, Taker& take) {
    TStoredRecordTaker<Taker> stored{take, OldFormat};
    return ReadRunRecords(source, OldFormat, stored);
}

// Hands each "name=value" line of every header parameter block (type 3) of a
// new-format run file to `take`, in file order, as ForEachHeaderLine does; a
// block cut off by the end is left out.
QD_API void ForEachRunHeaderLine(
    TByteSource& source, const std::function<void(std::string_view name, std::string_view value)>& take);

// A new-format run file with its header parameters replaced by `lines`
// (HeaderBlockData): their block takes the place of the first header block, or
// goes in front when there is none, and later header blocks go. Every other
// block, empty ones and one cut off by the end included, stays byte for byte.
// False, out untouched, when the lines do not fit in one block.
QD_API bool RewriteRunHeader(std::string_view file, const std::vector<THeaderLine>& lines, std::string& out);
