// The byte cursor and the byte writer: little-endian numbers and zero-terminated
// strings over one buffer. The station layouts (StationFormat) read block
// heads, the fixed fields of records, column lists and the journal's pilot
// record through the cursor, and write through the writer. Two hot paths work
// on plain pointers instead, each checking its own bounds: a record's values
// are copied in bulk once the record says they lie within it
// (TStoredRecord::ValueBytes), and the journal's operation records are read
// and appended field by field (ReadJournalRecord, WriteJournalRecord).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "values are copied as the files store them");

// Reads from a byte buffer. Nothing is ever read past the end: a value at an
// offset that does not fit reads as 0, and a sequential read that does not fit
// fails without consuming anything.
class TByteReader {
public:
    TByteReader() = default;
    explicit TByteReader(std::string_view data) : FData(data) {}

    size_t Size() const { return FData.size(); }
    size_t Pos() const { return FPos; }
    size_t Left() const { return FData.size() - FPos; }
    bool AtEnd() const { return FPos >= FData.size(); }
    std::string_view Data() const { return FData; }
    std::string_view Rest() const { return FData.substr(FPos); }
    // Moves to an absolute position (at most the end).
    void Seek(size_t pos) { FPos = pos < FData.size() ? pos : FData.size(); }

    // Values at an absolute offset; 0 when the buffer ends before the value does.
    uint8_t U8At(size_t off) const { return off < FData.size() ? uint8_t(FData[off]) : 0; }
    uint16_t U16At(size_t off) const { return At<uint16_t>(off); }
    uint32_t U32At(size_t off) const { return At<uint32_t>(off); }
    int32_t I32At(size_t off) const { return At<int32_t>(off); }
    float F32At(size_t off) const { return At<float>(off); }
    double F64At(size_t off) const { return At<double>(off); }

    // Sequential reads from the current position.
    bool ReadU8(uint8_t& v) { return Take(v); }
    bool ReadU16(uint16_t& v) { return Take(v); }
    bool ReadU32(uint32_t& v) { return Take(v); }
    bool ReadI32(int32_t& v) { return Take(v); }
    bool ReadF32(float& v) { return Take(v); }
    bool ReadF64(double& v) { return Take(v); }
    bool ReadBytes(size_t n, std::string_view& v) {
        if (!Fits(FPos, n)) return false;
        v = FData.substr(FPos, n);
        FPos += n;
        return true;
    }
    bool Skip(size_t n) {
        if (!Fits(FPos, n)) return false;
        FPos += n;
        return true;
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
    // The bytes up to the next zero byte (consumed) or to the end of the data.
    std::string_view ReadCStringOrRest() {
        std::string_view rest = Rest();
        const void* zero = rest.empty() ? nullptr : std::memchr(rest.data(), 0, rest.size());
        size_t n = zero ? size_t(static_cast<const char*>(zero) - rest.data()) : rest.size();
        FPos += zero ? n + 1 : n;
        return rest.substr(0, n);
    }

private:
    bool Fits(size_t off, size_t n) const { return off <= FData.size() && n <= FData.size() - off; }
    template <class T> T At(size_t off) const {
        T v{};
        if (Fits(off, sizeof v)) std::memcpy(&v, FData.data() + off, sizeof v);
        return v;
    }
    template <class T> bool Take(T& v) {
        if (!Fits(FPos, sizeof v)) return false;
        std::memcpy(&v, FData.data() + FPos, sizeof v);
        FPos += sizeof v;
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
    TByteWriter& U16(uint16_t v) { return Put(v); }
    TByteWriter& U32(uint32_t v) { return Put(v); }
    TByteWriter& I32(int32_t v) { return Put(v); }
    TByteWriter& F32(float v) { return Put(v); }
    TByteWriter& F64(double v) { return Put(v); }
    TByteWriter& Bytes(std::string_view b) {
        FOut.append(b);
        return *this;
    }
    TByteWriter& Fill(size_t n, uint8_t byte) {
        FOut.append(n, char(byte));
        return *this;
    }
    TByteWriter& CString(std::string_view s) { return Bytes(s).U8(0); }
    size_t Size() const { return FOut.size(); }

private:
    template <class T> TByteWriter& Put(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        FOut.append(b, sizeof v);
        return *this;
    }

    std::string& FOut;
};
