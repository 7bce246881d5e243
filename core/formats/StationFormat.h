// The station's binary layouts in one place: the old 145-byte records and column
// list, the new block stream with its measure records, column lists and header
// parameter block, and the operations journal "opers.bin". Readers above this
// unit never count bytes themselves: they take decoded fields from here, and
// every writer of these layouts goes through here too.
#pragma once

#include "ByteReader.h"
#include "ByteSource.h"
#include "qdexport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- records

// Old record: files N.tim and N.dep are plain sequences of these.
inline constexpr size_t kOldRecordSize = 145;
inline constexpr int kOldSlotCount = 32;
inline constexpr size_t kOldValuesOffset = 13;  // value slot k at 13 + 4k
// Header of a new-format measure record (data of a type 1 block); value k at 18 + 4k.
inline constexpr size_t kMeasureRecHdrSize = 18;
// Bytes of an old column descriptor after its four strings (12 unread, min,
// max, 5 unread), and of a new one (min, max).
inline constexpr size_t kOldDescriptorTail = 25;
inline constexpr size_t kNewDescriptorTail = 8;
// A block's data is at most this long (its length field has two bytes), and a
// count byte holds at most 255 values or descriptors.
inline constexpr size_t kMaxBlockData = 0xFFFF;
inline constexpr size_t kMaxCount = 255;

// The stored records as plain structures, for callers that want the layout
// itself; the library reads and writes them through the functions below.
#pragma pack(push, 1)
struct TOldMeasureRec {
    uint8_t operation;
    uint32_t time;  // station seconds
    float height;
    float height2;
    float measures[kOldSlotCount];
    float time2;
};

struct TMeasureRecHdr {
    uint32_t time;  // station seconds
    float height;
    float height2;
    uint8_t operation;
    uint8_t reserved1, reserved2, reserved3, reserved4;
    uint8_t count;  // values that follow
};

// The whole stored record. Qualified by the unit's name: the measurements-file
// model has a record class of the same name (MFiles.h).
namespace RParcer {
struct TMeasureRec {
    uint32_t time;
    float height;
    float height2;
    uint8_t operation;
    union {
        struct {
            uint8_t reserved1, reserved2, reserved3, reserved4;
        };
        float height3;
    };
    uint8_t count;
    float values[255];
};
}  // namespace RParcer
#pragma pack(pop)
static_assert(sizeof(TOldMeasureRec) == kOldRecordSize);
static_assert(sizeof(TMeasureRecHdr) == kMeasureRecHdrSize);
static_assert(sizeof(RParcer::TMeasureRec) == kMeasureRecHdrSize + 4 * 255);

// What a reader makes of a new-format record whose count byte disagrees with
// the number of values its block length leaves room for.
enum class TCountByteRule : uint8_t {
    // The run loader: no record. Its records feed statistics and derived run
    // figures, where a block that contradicts itself is more likely damaged
    // than short, and one record less does less harm than values of doubtful
    // meaning.
    Reject,
    // The measurements-file model: the values both the count and the length
    // vouch for. It is an editor and converter, and a load followed by a save
    // should keep every value it can.
    TakeSmaller,
};

// One stored record of either layout, decoded where it lies: the bytes must
// outlive it.
class TStoredRecord {
public:
    // An old record; bytes missing at the end of a short one read as 0.
    static TStoredRecord Old(std::string_view bytes) {
        TStoredRecord r(bytes, kOldValuesOffset, kOldSlotCount);
        r.Operation = r.FBytes.U8At(0);
        r.Time = r.FBytes.U32At(1);
        r.Height = r.FBytes.F32At(5);
        return r;
    }
    // The data of a type 1 block; false when it gives no record: under Reject
    // when the count byte differs from the room, under TakeSmaller when there is
    // no room for a value.
    static bool New(std::string_view bytes, TCountByteRule rule, TStoredRecord& rec) {
        int64_t room = (int64_t(bytes.size()) - int64_t(kMeasureRecHdrSize)) / 4;
        int64_t count = uint8_t(bytes.size() > 17 ? bytes[17] : 0);
        if (rule == TCountByteRule::Reject ? count != room : room <= 0) return false;
        rec = TStoredRecord(bytes, kMeasureRecHdrSize, int(count < room ? count : room));
        rec.Time = rec.FBytes.U32At(0);
        rec.Height = rec.FBytes.F32At(4);
        rec.Operation = rec.FBytes.U8At(12);
        return true;
    }

    uint32_t Time = 0;  // station seconds
    float Height = 0;
    uint8_t Operation = 0;

    // Value slots of the record: 32 in the old layout, the count in the new.
    int Count() const { return FCount; }
    // Value at a slot; 0 outside the record's slots or past the end of its bytes.
    float Value(int32_t pos) const {
        return pos >= 0 && pos < FCount ? FBytes.F32At(FValues + 4 * size_t(pos)) : 0.0f;
    }
    // Bytes of the first n values when the record holds them all (the values are
    // stored as this machine keeps floats), else null.
    const char* ValueBytes(size_t n) const {
        return n <= size_t(FCount) && FValues + 4 * n <= FBytes.Size() ? FBytes.Data().data() + FValues
                                                                       : nullptr;
    }

    TStoredRecord() = default;

private:
    TStoredRecord(std::string_view bytes, size_t values, int count)
        : FBytes(bytes), FValues(values), FCount(count) {}

    TByteReader FBytes;
    size_t FValues = 0;
    int FCount = 0;
};

// Appends the data of a type 1 block: time, depth twice, the operation five
// times (its byte and the four reserved ones), the count, then the values. The
// count byte is `count` unless countByte (0 to 255) says otherwise.
QD_API void WriteMeasureRecord(std::string& out, uint32_t time, float height, uint8_t operation,
                               const float* values, size_t count, int countByte = -1);
// Appends one old record of kOldRecordSize bytes.
QD_API void WriteOldRecord(std::string& out, const TOldMeasureRec& rec);

// ---------------------------------------------------------------- block stream

// Block types of the new-format stream (N.realtim, N.realdep, N.reallag).
enum TBlockType : uint8_t { btMeasure = 1, btColumns = 2, btParams = 3, btNotes = 4 };
inline constexpr size_t kBlockHeadSize = 3;  // type byte, 16-bit length

struct TStationBlock {
    uint8_t Type = 0;
    std::string_view Data;  // valid until the next block is read
};

// Walks a new-format block stream: a type byte, a 16-bit length L, L bytes.
// Blocks with L = 0 carry nothing and are passed over.
class QD_API TBlockReader {
public:
    explicit TBlockReader(TByteSource& source) : FSource(source) {}
    // The next block; false at the end of the data, or when it ends inside a
    // block (Truncated() then tells).
    bool Next(TStationBlock& block);
    bool Truncated() const { return FTruncated; }
    // Data bytes of the stream still to come.
    uint64_t Left() const { return FSource.Size() - FSource.Position(); }

private:
    TByteSource& FSource;
    bool FTruncated = false;
};

// One block as it lies in a whole stream, for rewriting a stream around it:
// bytes [Begin, End); a block cut off by the end has Complete false and runs to
// the end. Blocks of length 0 are listed too.
struct TRawBlock {
    size_t Begin = 0;
    size_t End = 0;
    uint8_t Type = 0;
    bool Complete = false;
    std::string_view Data(std::string_view bytes) const {
        return bytes.substr(Begin + kBlockHeadSize, End - Begin - kBlockHeadSize);
    }
};
QD_API std::vector<TRawBlock> SplitRawBlocks(std::string_view bytes);

// Appends one block; throws Exception when the data is longer than kMaxBlockData.
QD_API void WriteBlock(std::string& out, uint8_t type, std::string_view data);

// ---------------------------------------------------------------- column lists

// One column descriptor as read; the texts are the raw 8-bit bytes of the file.
struct TColumnDescriptor {
    std::string_view Name, Units, ShortName, VarName;
    float Min = 0, Max = 0;
};

// Reads one descriptor of a column list (old "inpgti.nbl" or the data of a type
// 2 block after its count byte); false, nothing consumed, when the data ends inside it.
QD_API bool ReadColumnDescriptor(TByteReader& r, bool OldFormat, TColumnDescriptor& d);

// One column descriptor to write; texts in UTF-8, written in Windows-1251.
struct TStationColumn {
    std::string Name, Units, ShortName, VarName;
    float Min = 0, Max = 0;
};

// Appends one descriptor: four zero-terminated texts, then min and max; the old
// layout has 12 unused bytes before them and 5 after.
QD_API void WriteColumnDescriptor(std::string& out, const TStationColumn& column, bool OldFormat);
// An old column list ("inpgti.nbl"): the descriptors one after the other.
QD_API std::string OldColumnList(const std::vector<TStationColumn>& columns);
// The data of a type 2 block: the count byte (at most 255), then the descriptors.
QD_API std::string NewColumnList(const std::vector<TStationColumn>& columns);

// ---------------------------------------------------------------- header parameters

// Hands each "name=value" line of a header parameter block (type 3) to `take`,
// cut at its first "=": the text is Windows-1251 and ends at its first zero
// byte; lines without "=" are skipped. Quotes are kept.
QD_API void ForEachHeaderLine(std::string_view data,
                              const std::function<void(std::string_view name, std::string_view value)>& take);

struct THeaderLine {
    std::string_view Name, Value;  // UTF-8
};
// The data of a header parameter block: name="value" for every line with a
// name (the value as it is, not escaped), CR LF after each, in Windows-1251,
// and a terminating zero byte. The caller checks it against kMaxBlockData.
QD_API std::string HeaderBlockData(const std::vector<THeaderLine>& lines);

// ---------------------------------------------------------------- operations journal

// "opers.bin": a 22-byte pilot record (signature, version, record count, four
// reserved bytes), then operation records back to back: start and stop
// (doubles), kind (32-bit), the note in Windows-1251 and a zero byte.
inline constexpr char kJournalSignature[10] = "OPERS_LOG";  // with its zero byte
inline constexpr int32_t kJournalVersion = 4;
inline constexpr size_t kJournalPilotSize = 22;
inline constexpr size_t kJournalRecordHead = 20;  // start, stop, kind

// True when the bytes begin with a valid pilot record; Count gets its record
// count (a hint only) and the cursor stands after the pilot.
inline bool ReadJournalPilot(TByteReader& r, int32_t& Count) {
    std::string_view sig;
    if (r.Left() < kJournalPilotSize || !r.ReadBytes(sizeof kJournalSignature, sig) ||
        sig != std::string_view(kJournalSignature, sizeof kJournalSignature))
        return false;
    int32_t version = 0;
    r.ReadI32(version);
    r.ReadI32(Count);
    r.Skip(4);
    return version == kJournalVersion;
}

struct TJournalRecord {
    double Start = 0, Stop = 0;
    int32_t Kind = 0;
    std::string_view Note;  // Windows-1251; a note may run to the end of the data
};
// Reads the operation record at p (the data ends at end); returns the position
// after it, or null (nothing read) when fewer than 20 bytes are left. Inline and
// on plain pointers, with no search for the common empty note: a journal holds
// many records and is read in one loop.
inline const char* ReadJournalRecord(const char* p, const char* end, TJournalRecord& rec) {
    if (size_t(end - p) < kJournalRecordHead) return nullptr;
    std::memcpy(&rec.Start, p, 8);
    std::memcpy(&rec.Stop, p + 8, 8);
    std::memcpy(&rec.Kind, p + 16, 4);
    const char* note = p + kJournalRecordHead;
    if (note < end && *note != 0) {
        auto zero = static_cast<const char*>(std::memchr(note, 0, size_t(end - note)));
        const char* noteEnd = zero ? zero : end;
        rec.Note = std::string_view(note, size_t(noteEnd - note));
        return noteEnd < end ? noteEnd + 1 : end;
    }
    rec.Note = {};
    return note < end ? note + 1 : end;  // past the zero byte, or at the end
}
QD_API void WriteJournalPilot(std::string& out, int32_t count);
// Appends one operation record. The note is given in Windows-1251; a zero byte
// in it would end it early, so it is cut there. Always inline, each field
// appended on its own (the appends then become plain stores into reserved
// room): a journal holds many records and is written in one loop.
[[gnu::always_inline]] inline void WriteJournalRecord(std::string& out, double start, double stop,
                                                      int32_t kind, std::string_view ansiNote = {}) {
    out.append(reinterpret_cast<const char*>(&start), sizeof start);
    out.append(reinterpret_cast<const char*>(&stop), sizeof stop);
    out.append(reinterpret_cast<const char*>(&kind), sizeof kind);
    out.append(ansiNote.substr(0, ansiNote.find('\0')));
    out.push_back(0);
}
