// The LAS 1.20 text format of the measurements file and the lines it is read by.
#pragma once

#include "MFilesModel.h"
#include "qdexport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TByteSource;

// Lines of a stream read through the stream's own window, so that a file is
// never held whole: CR LF, LF or a lone CR ends a line. A line stays valid until
// the next call of Next.
class QD_API TLasLines {
public:
    explicit TLasLines(TByteSource& Source) : FSource(Source) {}
    bool Next(std::string_view& Line);
    void Hold() { FHeld = true; }  // the next call gives the same line again
    uint64_t RestBytes() const;  // bytes not read yet

private:
    TByteSource& FSource;
    std::string_view FLine;
    bool FHeld = false;
};

// LAS 1.20 text format (CP866 on disk). Reads the layout it writes and simple LAS
// files of the same shape: sections by their first letter, the depth first on
// every data line, the NULL value never applied.
class QD_API TMeasuresReaderWriter_Las : public TMeasuresReaderWriter {
public:
    using TMeasuresReaderWriter::TMeasuresReaderWriter;

    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;

    void LoadFromLines(TLasLines& Lines);
    // Read one section; the line that ends it is left to be read again.
    void LoadParams(TLasLines& Lines);
    void LoadColumns(TLasLines& Lines);
    void LoadNotes(TLasLines& Lines);
    void LoadMeasures(TLasLines& Lines);
    // Parse one trimmed line (UTF-8); the caller keeps the record when it is valid.
    TParamRec GetParamRec(std::string_view s) const;
    TColumnRec GetColumnRec(std::string_view s) const;
    TNoteRec GetNoteRec(std::string_view s) const;
    void GetMeasureRec(std::string_view s, TMeasureRec& Rec) const;  // Rec is reused

    // Append whole lines, each ending in CR LF, to UTF-8 text.
    void SaveToLines(std::string& Text) const;
    void SaveHeader(std::string& Text) const;  // everything before the data lines
    void SaveParams(std::string& Text) const;
    void SaveColumns(std::string& Text) const;
    void SaveNotes(std::string& Text) const;
    void SaveMeasures(std::string& Text) const;  // ASCII only
    static std::string GetParamRecLine(const TParamRec& P);
    static std::string GetColumnRecLine(const TColumnRec& C);
    static std::string GetNoteRecLine(const TNoteRec& N);
    // The data line of record Rec of the file, without its line end.
    std::string GetMeasureRecLine(int Rec) const;

private:
    std::string LineText(std::string_view Raw) const;  // UTF-8 of a line as read

    bool FUnicode = false;  // the file had a byte-order mark and was decoded whole
};

// Writes x with at most `Decimals` decimals (0 to 9), trailing zeros and point
// dropped, decimal point "." ("0.##" for 2): the numbers of LAS data lines.
// Returns the end of the text; Out has room for kMaxLasNumber characters.
inline constexpr size_t kMaxLasNumber = 64;
QD_API char* FormatLasNumber(char* Out, float x, int Decimals);
