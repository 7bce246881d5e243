// Byte strings in tests: tables of hand-written bytes, one row per field, and
// failure messages that show bytes as hex.
//
//     const TBytes record = ByteTable({
//         {0x02},                    // operation 2
//         {0x00, 0xF1, 0x53, 0x65},  // time 1700000000 (0x6553F100)
//         Fill(8, 0x00),             // two floats, 0
//     });
//     EXPECT_EQ(TBytes(written), record);
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

// A byte string that tests compare. GoogleTest prints it (PrintTo) as its
// size and hex lines of 16 bytes after their offset, the printable ASCII
// bytes beside them.
struct TBytes {
    std::string Data;

    TBytes() = default;
    TBytes(std::string data) : Data(std::move(data)) {}
    TBytes(std::string_view data) : Data(data) {}
    TBytes(const char* data) = delete;  // a literal with a zero byte would be cut: use string_view(p, n)
    bool operator==(const TBytes&) const = default;
    size_t size() const { return Data.size(); }
};
void PrintTo(const TBytes& bytes, std::ostream* os);

// One row of a byte table: the bytes of one field as written by hand.
struct TByteRow {
    std::string Bytes;
    TByteRow(std::initializer_list<uint8_t> bytes) : Bytes(bytes.begin(), bytes.end()) {}
    explicit TByteRow(std::string bytes) : Bytes(std::move(bytes)) {}
};
// A row of n copies of one byte (unread or reserved bytes, zero slots).
inline TByteRow Fill(size_t n, uint8_t byte) { return TByteRow(std::string(n, char(byte))); }
// The rows one after the other.
TBytes ByteTable(std::initializer_list<TByteRow> rows);
