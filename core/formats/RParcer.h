// Station binary layouts and the run parameter parser, which maps a run file's
// columns onto the known drilling parameters.
#pragma once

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

// One decoded run record. Kept by value in contiguous lists: a run may hold
// millions of them.
struct TMeasureRecord {
    TDateTime Time = 0;
    float Height = 0;
    uint8_t operation = 0;
    std::array<float, kKnownParamCount> measures{};  // 0 where the file has no column
};

// ---------------------------------------------------------------- byte access

// Reads little-endian numbers and zero-terminated strings from a byte buffer.
// Nothing is ever read past the end: a value at an offset that does not fit
// reads as 0, and a sequential read that does not fit fails without consuming.
class TByteReader {
public:
    TByteReader() = default;
    explicit TByteReader(std::string_view data) : FData(data) {}

    size_t Size() const { return FData.size(); }
    size_t Pos() const { return FPos; }
    size_t Left() const { return FData.size() - FPos; }
    bool AtEnd() const { return FPos >= FData.size(); }
    std::string_view Data() const { return FData; }

    // Values at an absolute offset; 0 when the buffer ends before the value does.
    uint8_t U8At(size_t off) const { return off < FData.size() ? Byte(off) : 0; }
    uint16_t U16At(size_t off) const { return Fits(off, 2) ? uint16_t(Byte(off) | Byte(off + 1) << 8) : 0; }
    uint32_t U32At(size_t off) const {
        return Fits(off, 4) ? uint32_t(Byte(off)) | uint32_t(Byte(off + 1)) << 8 |
                                  uint32_t(Byte(off + 2)) << 16 | uint32_t(Byte(off + 3)) << 24
                            : 0;
    }
    float F32At(size_t off) const {
        uint32_t bits = U32At(off);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    // Sequential reads from the current position.
    bool ReadU8(uint8_t& v) {
        return Take(1, [&] { v = U8At(FPos); });
    }
    bool ReadU16(uint16_t& v) {
        return Take(2, [&] { v = U16At(FPos); });
    }
    bool ReadU32(uint32_t& v) {
        return Take(4, [&] { v = U32At(FPos); });
    }
    bool ReadF32(float& v) {
        return Take(4, [&] { v = F32At(FPos); });
    }
    bool ReadBytes(size_t n, std::string_view& v) {
        return Take(n, [&] { v = FData.substr(FPos, n); });
    }
    bool Skip(size_t n) {
        return Take(n, [] {});
    }
    // The bytes up to the next zero byte, which is consumed too; false (nothing
    // consumed) when no zero byte follows.
    bool ReadCString(std::string_view& v) {
        size_t z = FData.find('\0', FPos);
        if (z == std::string_view::npos) return false;
        v = FData.substr(FPos, z - FPos);
        FPos = z + 1;
        return true;
    }

private:
    bool Fits(size_t off, size_t n) const { return off <= FData.size() && n <= FData.size() - off; }
    uint8_t Byte(size_t off) const { return uint8_t(FData[off]); }
    template <class F> bool Take(size_t n, F read) {
        if (!Fits(FPos, n)) return false;
        read();
        FPos += n;
        return true;
    }

    std::string_view FData;
    size_t FPos = 0;
};

// Appends little-endian numbers and zero-terminated strings to a byte string.
class TByteWriter {
public:
    explicit TByteWriter(std::string& out) : FOut(out) {}
    TByteWriter& U8(uint8_t v) {
        FOut.push_back(char(v));
        return *this;
    }
    TByteWriter& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    TByteWriter& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    TByteWriter& F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    TByteWriter& Bytes(std::string_view b) {
        FOut.append(b);
        return *this;
    }
    TByteWriter& CString(std::string_view s) { return Bytes(s).U8(0); }

private:
    std::string& FOut;
};

// Bytes of a file (read front to back in large chunks) or of a buffer, so that
// decoders take their records from one buffer without a read per record.
class QD_API TByteSource {
public:
    static constexpr size_t kDefaultChunk = size_t(4) << 20;

    // Opens a file for reading (others may still be writing it); throws
    // Exception naming the file when it cannot be opened.
    static TByteSource FromFile(const std::string& path, size_t chunk = kDefaultChunk);
    // A buffer that must outlive the source.
    static TByteSource FromBytes(std::string_view bytes);

    TByteSource(TByteSource&& other) noexcept;
    TByteSource& operator=(TByteSource&&) = delete;
    ~TByteSource();

    // Makes at least n bytes available at the current position; false when the
    // data ends first (what is left stays available). Throws Exception on a read error.
    bool Ensure(size_t n);
    std::string_view Available() const { return FView.substr(FPos); }
    void Advance(size_t n) { FPos += n < FView.size() - FPos ? n : FView.size() - FPos; }
    // Bytes in the data: the file's size when it was opened, or the buffer's.
    uint64_t Size() const { return FSize; }
    // Bytes consumed so far.
    uint64_t Position() const { return FConsumed + FPos; }

private:
    TByteSource() = default;
    bool Refill(size_t n);

    int FFd = -1;
    std::string FPath;
    std::unique_ptr<char[]> FBuf;  // left uninitialised: filled by reads only
    size_t FCap = 0;
    std::string_view FView;  // the current window of the data
    size_t FPos = 0;  // position in FView
    uint64_t FConsumed = 0;  // bytes before FView
    uint64_t FSize = 0;
    bool FEof = false;
};

// ---------------------------------------------------------------- layouts

// Old record: files N.tim and N.dep are plain sequences of these.
inline constexpr size_t kOldRecordSize = 145;
inline constexpr int kOldSlotCount = 32;  // value slot k at offset 13 + 4k
// Bytes of an old column descriptor after its four strings (12 unread, min,
// max, 5 unread), and of a new one (min, max).
inline constexpr size_t kOldDescriptorTail = 25;
inline constexpr size_t kNewDescriptorTail = 8;
// Header of a new-format measure record (block type 1); value k at 18 + 4k.
inline constexpr size_t kMeasureRecHdrSize = 18;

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

// Decoders of the plain records; bytes missing at the end read as 0.
QD_API TOldMeasureRec ReadOldMeasureRec(std::string_view bytes);
QD_API TMeasureRecHdr ReadMeasureRecHdr(std::string_view bytes);

// Block types of the new-format stream (N.realtim, N.realdep, N.reallag).
enum TBlockType : uint8_t { btMeasure = 1, btColumns = 2, btParams = 3, btNotes = 4 };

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

// Appends one block (data of at most 65535 bytes) to `out`.
QD_API void WriteBlock(std::string& out, uint8_t type, std::string_view data);

// One column descriptor; the texts are the raw 8-bit bytes of the file.
struct TColumnDescriptor {
    std::string_view Name, Units, ShortName, VarName;
    float Min = 0, Max = 0;
};

// Reads one descriptor of a column list (old "inpgti.nbl" or the data of a type
// 2 block after its count byte); false when the data ends inside it.
QD_API bool ReadColumnDescriptor(TByteReader& r, bool OldFormat, TColumnDescriptor& d);

// ---------------------------------------------------------------- name=value lists

// Value of the first line whose text before its first "=" equals `name`
// ignoring letter case; empty if there is none. Quotes are kept.
QD_API std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name);
// Replaces the first line of that name by name=value, or appends one; an empty
// value removes the first line of that name.
QD_API void SetValueOfName(std::vector<std::string>& lines, std::string_view name, std::string_view value);
// Hands each "name=value" line of a header parameter block (type 3) to `take`,
// cut at its first "=": the text is Windows-1251 and ends at its first zero
// byte; lines without "=" are skipped. Quotes are kept.
QD_API void ForEachHeaderLine(std::string_view data,
                              const std::function<void(std::string_view name, std::string_view value)>& take);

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
    // rec; false for a new-format record whose count byte does not match its length.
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
};

// The parser shared by the whole library.
QD_API extern TRaceParser RaceParcer;
