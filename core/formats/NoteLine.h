// Note lines of station note files and of a LAS file's "~O" section.
#pragma once

#include "MFilesRecords.h"
#include "qdexport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Cuts a note line into fields: blank-separated, double quotes group blanks and
// one quote at each end of a field is removed. The in-quotes state carries over
// from field to field.
class QD_API TNoteTokenizer {
public:
    explicit TNoteTokenizer(std::string_view Line) : FLine(Line) {}
    std::string Next();

private:
    std::string_view FLine;
    size_t FPos = 0;
    bool FInQuotes = false;
};

// The two note lines: a station note file's (".rem": heights "0.##" in the
// current decimal separator, the notes named "Примечания") and a LAS file's
// "~O" section (the name in quotes first, heights with two decimals and a
// point). The fields that follow are the same: heights, time, colour, text in
// quotes, the vertical and indices flags, font size.
enum class TNoteLineStyle : uint8_t { Station, Las };
QD_API TNoteRec DecodeNoteLine(std::string_view Line, TNoteLineStyle Style);
QD_API std::string EncodeNoteLine(const TNoteRec& N, TNoteLineStyle Style);
// One line of a station note file.
QD_API TNoteRec ParseNoteLine(std::string_view Line);
