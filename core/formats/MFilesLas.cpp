// LAS 1.20 text format of the measurements file: a fixed, self-describing layout
// written line by line, and a simple reader of that layout and of LAS files of
// the same shape. On disk the text is in the OEM code page (CP866).
#include "MFilesLas.h"
#include "NoteLine.h"

#include "CodePage.h"
#include "FileIO.h"
#include "RParcer.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// ---- text pieces ----

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Characters (not bytes) of UTF-8 text: the file holds one byte per character.
size_t CharCount(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// "%-Ns": s padded with blanks on the right to `width` characters, never cut.
void AppendPadRight(std::string& out, std::string_view s, size_t width) {
    out += s;
    size_t n = CharCount(s);
    if (n < width) out.append(width - n, ' ');
}

// "%Ns": s padded with blanks on the left.
void AppendPadLeft(std::string& out, std::string_view s, size_t width) {
    size_t n = CharCount(s);
    if (n < width) out.append(width - n, ' ');
    out += s;
}

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

// A number of a data line, read with StrToFloatDef (point or comma, default 0)
// and held as a 32-bit float. Plain numbers with a point take the direct road.
float LasFloat(std::string_view t) {
    const char* b = t.data();
    const char* e = b + t.size();
    const char* digit = b != e && *b == '-' ? b + 1 : b;
    if (digit != e && ((*digit >= '0' && *digit <= '9') || *digit == '.')) {
        float v;
        auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && r.ptr == e) return v;
    }
    long double v = StrToFloatDef(t, 0);
    // halfway between the largest float and the next power of two rounds to infinity
    constexpr long double kOverflow = 0x1.ffffffp127L;
    if (v >= kOverflow) return HUGE_VALF;
    if (v <= -kOverflow) return -HUGE_VALF;
    return float(v);
}

// Reads the blank-ended token at p as LasFloat does and returns its end. A plain
// decimal of up to 15 digits is its digits divided by a power of ten, both exact
// doubles, so the quotient is the correctly rounded double; rounding that to a
// float is correct too unless it lies exactly halfway between two floats.
const char* ParseToken(const char* p, const char* e, float& v) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    bool negative = q != e && *q == '-';
    q += negative;
    uint64_t m = 0;
    int digits = 0, decimals = -1;
    for (; q != e; ++q) {
        if (*q >= '0' && *q <= '9') {
            if (m >= (uint64_t(1) << 53) / 10) break;  // too many digits for the short road
            m = m * 10 + uint64_t(*q - '0');
            ++digits;
            decimals += decimals >= 0;
        } else if (*q == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (digits > 0 && decimals <= 22 && (q == e || *q == ' ')) {
        double d = decimals > 0 ? double(m) / kPow10[decimals] : double(m);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        bool halfway = (bits & ((uint64_t(1) << 29) - 1)) == uint64_t(1) << 28;
        if (d == 0 || (d >= FLT_MIN && d <= FLT_MAX && !halfway)) {
            v = negative ? -float(d) : float(d);
            return q;
        }
    }
    while (q != e && *q != ' ') ++q;
    v = LasFloat(std::string_view(p, size_t(q - p)));
    return q;
}

// First CR or LF in [p, e), or e; eight bytes at a time.
const char* FindLineEnd(const char* p, const char* e) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr uint64_t kLf = kOnes * '\n', kCr = kOnes * '\r';
    for (; e - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        uint64_t a = w ^ kLf, b = w ^ kCr;
        if (((a - kOnes) & ~a & kHigh) | ((b - kOnes) & ~b & kHigh)) break;
    }
    while (p != e && *p != '\n' && *p != '\r') ++p;
    return p;
}

// The section loader chosen by the letter after "~"; 0 for none.
char SectionKind(std::string_view line) {
    if (line.size() < 2 || line[0] != '~') return 0;
    char c = line[1];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    switch (c) {
    case 'A': return 'A';
    case 'C': return 'C';
    case 'O':
    case 'T': return 'O';
    case 'W': return 'W';
    default: return 0;
    }
}

// The whole rest of a stream as one view.
std::string_view ReadRest(TByteSource& Stream) {
    size_t want = size_t(Stream.Size() - Stream.Position());
    while (Stream.Ensure(want + 1)) want = Stream.Available().size();
    return Stream.Available();
}

// File name of the running program without directory and extension.
std::string ProgramName() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.stem().string();
}

const char* const kNullName = "NULL";
const size_t kNumberWidth = 10;  // "%10s " of every number of a data line

}  // namespace

// ---- numbers of data lines ----

// Up to 5 decimals the value times 10^Decimals is exact in double precision (a
// float's 24-bit significand times 5^5, 12 bits), so rounding it to an integer,
// half to even, gives the digits the fixed-point formatter gives.
char* FormatLasNumber(char* Out, float x, int Decimals) {
    static const double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5};
    double a = std::fabs(double(x));
    if (Decimals >= 0 && Decimals <= 5 && a < 1e12) {
        double scaled = std::nearbyint(double(x) * kPow10[Decimals]);
        auto k = int64_t(scaled);
        uint64_t u = k < 0 ? uint64_t(-k) : uint64_t(k);
        auto unit = uint64_t(kPow10[Decimals]);
        char* p = Out;
        if (k < 0) *p++ = '-';
        p = std::to_chars(p, Out + kMaxLasNumber, u / unit).ptr;
        uint64_t frac = u % unit;
        if (frac != 0) {
            *p++ = '.';
            for (int d = Decimals - 1; d >= 0; --d) {
                p[d] = char('0' + frac % 10);
                frac /= 10;
            }
            p += Decimals;
            while (p[-1] == '0') --p;
        }
        return p;
    }
    std::string s = FormatMaxDecimalsPoint(x, Decimals);
    size_t n = std::min(s.size(), kMaxLasNumber);
    std::memcpy(Out, s.data(), n);
    return Out + n;
}

// ---- lines ----

bool TLasLines::Next(std::string_view& Line) {
    if (FHeld) {
        FHeld = false;
        Line = FLine;
        return true;
    }
    size_t end = 0;  // searched so far in the current window
    for (;;) {
        std::string_view w = FSource.Available();
        end = size_t(FindLineEnd(w.data() + end, w.data() + w.size()) - w.data());
        // A line end, or a CR that may still be followed by LF, needs the next byte.
        bool ended = end < w.size() && (w[end] == '\n' || end + 1 < w.size());
        if (!ended) {
            // More bytes: the window moves (views are renewed) and grows only
            // for a line longer than itself.
            size_t had = w.size();
            FSource.Ensure(std::max(had + 1, 2 * had));
            w = FSource.Available();
            if (w.size() > had) continue;
        }
        if (w.empty()) return false;
        size_t skip = end;
        if (end < w.size()) skip += w[end] == '\r' && end + 1 < w.size() && w[end + 1] == '\n' ? 2 : 1;
        FLine = Line = w.substr(0, end);
        FSource.Advance(skip);
        return true;
    }
}

uint64_t TLasLines::RestBytes() const {
    return FSource.Size() > FSource.Position() ? FSource.Size() - FSource.Position() : 0;
}

// ---- reading ----

void TMeasuresReaderWriter_Las::LoadFromStream(TByteSource& Stream) {
    FMeasuresFile->Clear();
    Stream.Ensure(3);
    FUnicode = HasByteOrderMark(Stream.Available());
    if (!FUnicode) {
        // CP866 keeps ASCII as it is, and every character the reader looks for is
        // ASCII: lines are cut from the bytes and only the texts are converted.
        TLasLines lines(Stream);
        LoadFromLines(lines);
        return;
    }
    std::string text = DecodeText(ReadRest(Stream), TCodePage::Oem866);
    TByteSource decoded = TByteSource::FromBytes(text);
    TLasLines lines(decoded);
    LoadFromLines(lines);
}

std::string TMeasuresReaderWriter_Las::LineText(std::string_view Raw) const {
    return FUnicode ? std::string(Raw) : OemToUtf8(Raw);
}

void TMeasuresReaderWriter_Las::LoadFromLines(TLasLines& Lines) {
    std::string_view line;
    while (Lines.Next(line)) {
        switch (SectionKind(line)) {
        case 'A': LoadMeasures(Lines); break;
        case 'C': LoadColumns(Lines); break;
        case 'O': LoadNotes(Lines); break;
        case 'W': LoadParams(Lines); break;
        default: break;  // a line outside a section, or a section nobody reads
        }
    }
}

namespace {

// Walks one section: hands every content line (trimmed) to `parse` and stops on
// the "~" line that opens the next section, leaving it to be read again.
template <class F> void ForSectionLines(TLasLines& Lines, F parse) {
    std::string_view line;
    while (Lines.Next(line)) {
        std::string_view s = TrimView(line);
        if (s.size() < 2 || s[0] == '#') continue;
        if (s[0] == '~') {
            Lines.Hold();
            return;
        }
        parse(s);
    }
}

}  // namespace

void TMeasuresReaderWriter_Las::LoadParams(TLasLines& Lines) {
    ForSectionLines(Lines, [&](std::string_view s) {
        TParamRec p = GetParamRec(LineText(s));
        if (p.GetValid()) FMeasuresFile->AddParam(std::make_unique<TParamRec>(std::move(p)));
    });
}

void TMeasuresReaderWriter_Las::LoadColumns(TLasLines& Lines) {
    ForSectionLines(Lines, [&](std::string_view s) {
        TColumnRec c = GetColumnRec(LineText(s));
        if (!c.GetValid() || c.VarName == "DEPT") return;
        c.pos = FMeasuresFile->ColumnCount();  // value k of a data line is column k
        FMeasuresFile->AddColumn(std::make_unique<TColumnRec>(std::move(c)));
    });
}

void TMeasuresReaderWriter_Las::LoadNotes(TLasLines& Lines) {
    ForSectionLines(Lines, [&](std::string_view s) {
        TNoteRec n = GetNoteRec(LineText(s));
        if (n.GetValid()) FMeasuresFile->AddNote(std::make_unique<TNoteRec>(std::move(n)));
    });
}

// Numbers are ASCII: data lines are read from the bytes as they are.
void TMeasuresReaderWriter_Las::LoadMeasures(TLasLines& Lines) {
    TMeasuresFile& f = *FMeasuresFile;
    TMeasureRec rec;
    bool reserved = false;
    ForSectionLines(Lines, [&](std::string_view s) {
        GetMeasureRec(s, rec);
        if (!rec.GetValid()) return;
        if (!reserved) {
            // room for as many lines like this one as the rest of the file holds
            size_t rows = size_t(Lines.RestBytes() / (s.size() + 1)) + 1;
            f.Store().Reserve(f.Store().Size() + rows, rec.Measures.size());
            reserved = true;
        }
        f.AddMeasure(rec);
    });
}

// mnemonic.units  field: value, where the field runs back from the last ":" to
// the nearest blank; for STRT, STOP, STEP and NULL value and field change places.
TParamRec TMeasuresReaderWriter_Las::GetParamRec(std::string_view s) const {
    TParamRec p;
    size_t colon = s.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return p;
    p.value = TrimView(s.substr(colon + 1));
    size_t blank = s.substr(0, colon).rfind(' ');
    size_t from = blank == std::string_view::npos ? 0 : blank;
    p.VarName = TrimView(s.substr(from, colon - from));
    std::string_view mnemonic =
        blank == std::string_view::npos ? std::string_view() : TrimView(s.substr(0, blank));
    size_t dot = mnemonic.find('.');
    if (dot != std::string_view::npos) {
        p.Name = mnemonic.substr(0, dot);
        p.units = mnemonic.substr(dot + 1);
    } else {
        p.Name = mnemonic;
    }
    if (p.SpecialCase()) std::swap(p.value, p.VarName);
    return p;
}

// identifier.units  ...: display name
TColumnRec TMeasuresReaderWriter_Las::GetColumnRec(std::string_view s) const {
    TColumnRec c;
    size_t colon = s.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return c;
    c.Name = TrimView(s.substr(colon + 1));
    std::string_view field = TrimView(s.substr(0, colon));
    size_t dot = field.find('.');
    if (dot != std::string_view::npos) {
        c.Units = TrimView(field.substr(dot + 1));
        c.VarName = TrimView(field.substr(0, dot));
    } else {
        c.VarName = field;
    }
    return c;
}

// "name" height1 height2 time colour "text" vertical indices font-size
TNoteRec TMeasuresReaderWriter_Las::GetNoteRec(std::string_view s) const {
    return DecodeNoteLine(s, TNoteLineStyle::Las);
}

// Depth and values cut at runs of blanks (a tab does not separate).
void TMeasuresReaderWriter_Las::GetMeasureRec(std::string_view s, TMeasureRec& Rec) const {
    Rec.Height = 0;
    Rec.UnixTime = 0;
    Rec.Operation = 0;
    Rec.RaceNumber = FMeasuresFile->RaceNumber();
    Rec.Measures.clear();
    const char* p = s.data();
    const char* e = p + s.size();
    bool first = true;
    while (p != e) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        float v;
        p = ParseToken(p, e, v);
        if (first)
            Rec.Height = v;
        else
            Rec.Measures.push_back(v);
        first = false;
    }
}

// ---- writing ----

// The header is converted to CP866; the data lines are ASCII, the same bytes in
// either code page, and go to the stream as they are made.
void TMeasuresReaderWriter_Las::SaveToStream(std::string& Stream) {
    std::string header;
    SaveHeader(header);
    Stream += Utf8ToOem(header);
    const TMeasureStore& store = FMeasuresFile->Store();
    // a number takes 11 characters unless it is wider than its field
    size_t dataBytes = store.Size() * ((store.Stride() + 1) * (kNumberWidth + 1) + 2) + 3;
    Stream.reserve(Stream.size() + dataBytes + dataBytes / 16);
    SaveMeasures(Stream);
    AppendLine(Stream, "#");
}

void TMeasuresReaderWriter_Las::SaveToLines(std::string& Text) const {
    SaveHeader(Text);
    SaveMeasures(Text);
    AppendLine(Text, "#");
}

void TMeasuresReaderWriter_Las::SaveHeader(std::string& Text) const {
    AppendLine(Text, "# ------- LAS файл, созданный программой \"" + ProgramName() + "\" ------- #");
    AppendLine(Text, "~Version  information");
    AppendLine(Text, "# ---------------- ИНФОРМАЦИЯ О LAS-ФАЙЛЕ ---------------- #");
    AppendLine(Text, "VERS.                               1.20: CWLS log ASCII Standart - VERSION 1.20");
    AppendLine(Text, "WRAP.                                 NO: One line per depth step");
    AppendLine(Text, "~Well");
    AppendLine(Text, "# ----------------- ЗНАЧЕНИЯ ПАРАМЕТРОВ ------------------ #");
    SaveParams(Text);
    AppendLine(Text, "#");
    AppendLine(Text, "~Curve");
    AppendLine(Text, "# ------------------- НАЗВАНИЯ КРИВЫХ -------------------- #");
    SaveColumns(Text);
    AppendLine(Text, "#");
    AppendLine(Text, "~Other Information");
    AppendLine(Text, "# --------------------- ТЕКСТОВЫЕ ДАННЫЕ --------------------- #");
    SaveNotes(Text);
    AppendLine(Text, "#");
    AppendLine(Text, "# ------------------ ЗНАЧЕНИЯ КРИВЫХ ------------------ #");
    AppendLine(Text, "~ASCII Log Data");
}

namespace {

// "%-9s %30s: %s"
std::string ParamLine(std::string_view mnemonic, std::string_view field, std::string_view value) {
    std::string line;
    AppendPadRight(line, mnemonic, 9);
    line += ' ';
    AppendPadLeft(line, field, 30);
    line += ": ";
    line += value;
    return line;
}

// "%-39s: %s"
std::string CurveLine(std::string_view field, std::string_view name) {
    std::string line;
    AppendPadRight(line, field, 39);
    line += ": ";
    line += name;
    return line;
}

}  // namespace

void TMeasuresReaderWriter_Las::SaveParams(std::string& Text) const {
    const TMeasuresFile& f = *FMeasuresFile;
    bool haveNull = false;
    for (int k = 0; k < f.ParamCount(); ++k)
        if (f.GetParamRec(k)->Name == kNullName) {
            AppendLine(Text, GetParamRecLine(*f.GetParamRec(k)));
            haveNull = true;
        }
    if (!haveNull) AppendLine(Text, ParamLine("NULL.", "-32768", "Нулевое значение"));
    for (int k = 0; k < f.ParamCount(); ++k)
        if (f.GetParamRec(k)->Name != kNullName) AppendLine(Text, GetParamRecLine(*f.GetParamRec(k)));
}

std::string TMeasuresReaderWriter_Las::GetParamRecLine(const TParamRec& P) {
    std::string mnemonic = P.Name + "." + P.units;
    return P.SpecialCase() ? ParamLine(mnemonic, P.value, P.VarName)
                           : ParamLine(mnemonic, P.VarName, P.value);
}

void TMeasuresReaderWriter_Las::SaveColumns(std::string& Text) const {
    AppendLine(Text, CurveLine("DEPT.M", "Глубина"));
    for (int k = 0; k < FMeasuresFile->ColumnCount(); ++k)
        AppendLine(Text, GetColumnRecLine(*FMeasuresFile->GetColumn(k)));
}

std::string TMeasuresReaderWriter_Las::GetColumnRecLine(const TColumnRec& C) {
    std::string field;
    AppendPadRight(field, C.VarName, 4);
    field += '.';
    field += C.Units;
    return CurveLine(field, C.Name);
}

void TMeasuresReaderWriter_Las::SaveNotes(std::string& Text) const {
    for (int k = 0; k < FMeasuresFile->NotesCount(); ++k)
        AppendLine(Text, GetNoteRecLine(*FMeasuresFile->GetNoteRec(k)));
}

std::string TMeasuresReaderWriter_Las::GetNoteRecLine(const TNoteRec& N) {
    return EncodeNoteLine(N, TNoteLineStyle::Las);
}

namespace {

// "%10s " of one number of a data line, written at p.
char* PutNumber(char* p, float x, int decimals) {
    char buf[kMaxLasNumber];
    size_t n = size_t(FormatLasNumber(buf, x, decimals) - buf);
    if (n < kNumberWidth) {
        std::memset(p, ' ', kNumberWidth - n);
        p += kNumberWidth - n;
    }
    std::memcpy(p, buf, n);
    p += n;
    *p++ = ' ';
    return p;
}

// Writes the data line of record i (depth "0.##", values "0.#####") into `line`.
size_t MeasureLine(const TMeasureStore& store, size_t i, std::vector<char>& line) {
    size_t count = store.Count(i);
    line.resize((count + 1) * (kMaxLasNumber + 1));
    char* p = PutNumber(line.data(), store.Height(i), 2);
    const float* v = store.Values(i);
    for (size_t k = 0; k < count; ++k) p = PutNumber(p, v[k], 5);
    return size_t(p - line.data());
}

}  // namespace

void TMeasuresReaderWriter_Las::SaveMeasures(std::string& Text) const {
    const TMeasureStore& store = FMeasuresFile->Store();
    std::vector<char> line;
    for (size_t i = 0; i < store.Size(); ++i) {
        size_t n = MeasureLine(store, i, line);
        Text.append(line.data(), n);
        Text += "\r\n";
    }
}

std::string TMeasuresReaderWriter_Las::GetMeasureRecLine(int Rec) const {
    std::vector<char> line;
    size_t n = MeasureLine(FMeasuresFile->Store(), size_t(Rec), line);
    return std::string(line.data(), n);
}
