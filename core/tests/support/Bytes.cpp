/*
 * Builds the hex dump line by line, holding back the text column until sixteen cells are out, and
 * joins table rows.
 */
#include "Bytes.h"

#include <cstdio>
#include <ostream>

void PrintTo(const TBytes& bytes, std::ostream* os) {
    const std::string& d = bytes.Data;
    *os << d.size() << " bytes";
    char cell[24];
    for (size_t line = 0; line < d.size(); line += 16) {
        std::snprintf(cell, sizeof cell, "%04zx ", line);
        *os << "\n  " << cell;
        std::string text;
        for (size_t i = line; i < line + 16; ++i) {
            if (i == line + 8) *os << ' ';
            // Blank cells keep the text column of a short last line aligned.
            if (i >= d.size()) {
                *os << "   ";
                continue;
            }
            // Without the cast, a signed char holding 0xF1 would widen to a negative int and print
            // as fffffff1.
            const auto b = uint8_t(d[i]);
            std::snprintf(cell, sizeof cell, " %02x", b);
            *os << cell;
            text += b >= 0x20 && b < 0x7F ? char(b) : '.';
        }
        *os << "  |" << text << '|';
    }
}

TBytes ByteTable(std::initializer_list<TByteRow> rows) {
    TBytes out;
    for (const TByteRow& r : rows) out.Data += r.Bytes;
    return out;
}
