/*
 * Encodes and decodes the station's binary layouts. Writers append fields in file order to a
 * string, while the block and descriptor readers give views into the source bytes, which must stay
 * in place while the views are used. A header block takes two steps: HeaderBlockData makes its
 * data, then WriteBlock puts the type and length in front.
 */
#include "StationFormat.h"

#include "CodePage.h"
#include "Exception.h"
#include "Text.h"

#include <algorithm>

// ---------------------------------------------------------------- records

void WriteMeasureRecord(std::string& out, uint32_t time, float height, uint8_t operation, const float* values,
                        size_t count, int countByte) {
    TByteWriter w(out);
    w.U32(time)
        .F32(height)
        .F32(height)
        .Fill(5, operation)
        .U8(uint8_t(countByte < 0 ? count : size_t(countByte)));
    // countByte changes the stored byte only, never how many values follow. With count 3 and
    // countByte 5, a reader finds room for 3 values: Reject drops the record, TakeSmaller keeps 3.
    w.Bytes(std::string_view(reinterpret_cast<const char*>(values), 4 * count));
}

void WriteOldRecord(std::string& out, const TOldMeasureRec& rec) {
    TByteWriter w(out);
    w.U8(rec.operation).U32(rec.time).F32(rec.height).F32(rec.height2);
    for (int k = 0; k < kOldSlotCount; ++k) w.F32(rec.measures[k]);  // packed: read by value
    w.F32(rec.time2);
}

// ---------------------------------------------------------------- block stream

bool TBlockReader::Next(TStationBlock& block) {
    for (;;) {
        if (!FSource.Ensure(kBlockHeadSize)) {
            // One or two leftover bytes are a cut head; none at all is a normal end.
            FTruncated = !FSource.Available().empty();
            return false;
        }
        TByteReader head(FSource.Available());
        uint8_t type = head.U8At(0);
        size_t len = head.U16At(1);
        if (!FSource.Ensure(kBlockHeadSize + len)) {
            // Nothing has been consumed, so the source still stands at the start of the cut block,
            // which ReadNewRunRecords reports as Stop.
            FTruncated = true;
            return false;
        }
        block.Type = type;
        block.Data = FSource.Available().substr(kBlockHeadSize, len);
        FSource.Advance(kBlockHeadSize + len);
        if (len > 0) return true;
    }
}

std::vector<TRawBlock> SplitRawBlocks(std::string_view bytes) {
    std::vector<TRawBlock> blocks;
    TByteReader r(bytes);
    size_t pos = 0;
    while (pos < bytes.size()) {
        TRawBlock b;
        b.Begin = pos;
        b.Type = r.U8At(pos);
        size_t length = r.U16At(pos + 1);
        // The head test comes first: with fewer than 3 bytes left the unsigned subtraction would
        // wrap. With 10 bytes left, a length of 7 fits and 8 does not.
        b.Complete = pos + kBlockHeadSize <= bytes.size() && length <= bytes.size() - pos - kBlockHeadSize;
        b.End = b.Complete ? pos + kBlockHeadSize + length : bytes.size();
        blocks.push_back(b);
        // End is always past pos, so the loop ends and the blocks cover the input without gaps.
        pos = b.End;
    }
    return blocks;
}

void WriteBlock(std::string& out, uint8_t type, std::string_view data) {
    if (data.size() > kMaxBlockData) throw Exception("Station block longer than 65535 bytes");
    TByteWriter(out).U8(type).U16(uint16_t(data.size())).Bytes(data);
}

// ---------------------------------------------------------------- column lists

bool ReadColumnDescriptor(TByteReader& r, bool OldFormat, TColumnDescriptor& d) {
    size_t start = r.Pos();
    // Filled apart from `d`, which keeps its old contents when the read fails.
    TColumnDescriptor t;
    bool ok = r.ReadCString(t.Name) && r.ReadCString(t.Units) && r.ReadCString(t.ShortName) &&
              r.ReadCString(t.VarName);
    if (ok && OldFormat) {
        // F32At leaves the cursor where it is. The Skip below moves over all 25 bytes and fails if
        // they are not there, which discards these two values.
        t.Min = r.F32At(r.Pos() + 12);
        t.Max = r.F32At(r.Pos() + 16);
        ok = r.Skip(kOldDescriptorTail);
    } else if (ok) {
        ok = r.ReadF32(t.Min) && r.ReadF32(t.Max);
    }
    if (!ok) {
        r.Seek(start);
        return false;
    }
    d = t;
    return true;
}

void WriteColumnDescriptor(std::string& out, const TStationColumn& c, bool OldFormat) {
    TByteWriter w(out);
    for (const std::string* s : {&c.Name, &c.Units, &c.ShortName, &c.VarName}) w.CString(Utf8ToAnsi(*s));
    if (OldFormat) w.Fill(12, 0);
    w.F32(c.Min).F32(c.Max);
    // 12 + 4 + 4 + 5 bytes make up the kOldDescriptorTail that the reader skips.
    if (OldFormat) w.Fill(5, 0);
}

std::string OldColumnList(const std::vector<TStationColumn>& columns) {
    std::string out;
    for (const auto& c : columns) WriteColumnDescriptor(out, c, true);
    return out;
}

std::string NewColumnList(const std::vector<TStationColumn>& columns) {
    std::string out(1, char(std::min(columns.size(), kMaxCount)));
    for (const auto& c : columns) WriteColumnDescriptor(out, c, false);
    return out;
}

// ---------------------------------------------------------------- header parameters

void ForEachHeaderLine(std::string_view data,
                       const std::function<void(std::string_view name, std::string_view value)>& take) {
    std::vector<std::string> lines;
    // The converted lines live in this function, so the views given to `take` end with the call.
    SplitLines(AnsiToUtf8(data.substr(0, data.find('\0'))), lines);
    for (const auto& line : lines) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            take(std::string_view(line).substr(0, eq), std::string_view(line).substr(eq + 1));
    }
}

std::string HeaderBlockData(const std::vector<THeaderLine>& lines) {
    std::string text;
    for (const auto& l : lines)
        if (!l.Name.empty()) {
            text += l.Name;
            text += "=\"";
            text += l.Value;
            text += "\"\r\n";
        }
    // The block limit applies to this converted text: a Cyrillic letter has two bytes in UTF-8 but
    // one here.
    std::string data = Utf8ToAnsi(text);
    data += '\0';
    return data;
}

// ---------------------------------------------------------------- operations journal

void WriteJournalPilot(std::string& out, int32_t count) {
    // 10 + 4 + 4 + 4 bytes give kJournalPilotSize, and ReadJournalPilot refuses any other
    // signature or version.
    TByteWriter(out)
        .Bytes(std::string_view(kJournalSignature, sizeof kJournalSignature))
        .I32(kJournalVersion)
        .I32(count)
        .I32(0);
}
