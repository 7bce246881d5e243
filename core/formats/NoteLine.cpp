// The note-line codec of station note files and of the LAS "~O" section.
#include "NoteLine.h"

namespace {

const char kNotesName[] = "Примечания";

}  // namespace

std::string TNoteTokenizer::Next() {
    if (!FInQuotes)
        while (FPos < FLine.size() && FLine[FPos] == ' ') ++FPos;
    size_t start = FPos;
    // A quote switches the state and stays in the field, and a blank ends the field only outside
    // quotes. So `"a b" 5` gives `a b` first and `5` on the next call. At the end of the line the
    // result is an empty string, which the number fields of DecodeNoteLine read as 0.
    for (; FPos < FLine.size(); ++FPos) {
        char c = FLine[FPos];
        if (c == ' ' && !FInQuotes) break;
        if (c == '"') FInQuotes = !FInQuotes;
    }
    std::string_view field = FLine.substr(start, FPos - start);
    if (!field.empty() && field.front() == '"') field.remove_prefix(1);
    // Tested again after the first cut: a field of one lone quote is empty by now, and back()
    // needs a character.
    if (!field.empty() && field.back() == '"') field.remove_suffix(1);
    return std::string(field);
}

// Integer fields are cut to their width as the station's reader does; a field
// that is no number reads 0.
TNoteRec DecodeNoteLine(std::string_view Line, TNoteLineStyle Style) {
    TNoteTokenizer t(Line);
    auto integer = [&t] { return StrToInt64Def(t.Next(), 0); };
    TNoteRec n;
    // Each Next() consumes a field, so these statements must stay in the line's field order. A
    // station line holds no name, so nothing is consumed for it here.
    n.Name = Style == TNoteLineStyle::Las ? t.Next() : std::string(kNotesName);
    n.Height1 = double(StrToFloatDef(t.Next(), 0));
    n.Height2 = double(StrToFloatDef(t.Next(), 0));
    n.UnixTime = uint32_t(integer());
    n.Color = int32_t(integer());
    n.text = t.Next();
    // Only the low byte counts: 256 reads as false, 257 as true.
    n.vertical = (integer() & 0xFF) != 0;
    n.indices = (integer() & 0xFF) != 0;
    n.FontSize = int32_t(integer());
    return n;
}

TNoteRec ParseNoteLine(std::string_view Line) { return DecodeNoteLine(Line, TNoteLineStyle::Station); }

// Writes the fields in the order DecodeNoteLine reads them; change both together.
std::string EncodeNoteLine(const TNoteRec& N, TNoteLineStyle Style) {
    bool las = Style == TNoteLineStyle::Las;
    auto height = [las](double h) { return las ? FormatFixedPoint(h, 2) : FormatFloatMaxDecimals(h, 2); };
    std::string line = las ? "\"" + N.Name + "\" " : std::string();
    return line + height(N.Height1) + " " + height(N.Height2) + " " + std::to_string(N.UnixTime) + " " +
           std::to_string(N.Color) + " \"" + N.text + "\" " + (N.vertical ? "1" : "0") + " " +
           (N.indices ? "1" : "0") + " " + std::to_string(N.FontSize);
}
