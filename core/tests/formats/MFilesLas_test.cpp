// LAS files: the layout written, what the reader makes of each kind of line, and
// public files written by other programs.
#include "CodePage.h"
#include "FileIO.h"
#include "MFiles.h"
#include "SourceTree.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Restores the user's decimal separator after a test changed it.
struct TSeparator {
    // Initialised before the constructor body runs, so it holds the old separator and not the one
    // being set.
    std::string Saved = FormatSettings().DecimalSeparator;
    explicit TSeparator(const char* sep) { FormatSettings().DecimalSeparator = sep; }
    ~TSeparator() { FormatSettings().DecimalSeparator = Saved; }
};

// Loads LAS text (UTF-8 here, CP866 on disk) written to `name` in a fresh directory.
std::unique_ptr<TMeasuresFile> LoadLas(const TTestDir& dir, std::string_view text,
                                       const std::string& name = "1.las") {
    // The file name matters: its number comes back as the RaceNumber of the records, 1 for the
    // default name and 7 for "7.las". Calls with the same directory and name write to the same
    // path, which suits the loops below.
    auto f = std::make_unique<TMeasuresFile>(dir.WriteBytes(name, Utf8ToOem(text)));
    f->LoadFromFile();
    return f;
}

// Header parameters read from the file, without the four that loading sets.
std::vector<const TParamRec*> FileParams(const TMeasuresFile& f) {
    // The pointers belong to f, so the list is good only as long as f lives and its parameters
    // stay as they are.
    std::vector<const TParamRec*> ps;
    for (int k = 0; k < f.ParamCount(); ++k) {
        const TParamRec* p = f.GetParamRec(k);
        bool loaded = false;
        for (const char* id : {"время_начала", "время_окончания", "начальная_глубина", "конечная_глубина"})
            loaded = loaded || p->VarName == id;
        if (!loaded) ps.push_back(p);
    }
    return ps;
}

// Decodes CP866 and splits at any kind of line end, so a test that cares about CR LF has to look
// at the raw bytes.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    SplitLines(OemToUtf8(bytes), lines);
    return lines;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// A file with something in every section, made in memory.
void FillSample(TMeasuresFile& f) {
    f.SetParam("скважина", "15");
    f.SetParam("площадь", "\"Южная\"");
    f.SetParam("нач_глубина", "100.5");
    // Has no LAS name, so it is written under one made from its position, counted from 0: Param3.
    f.SetParam("оператор", "Иванов И.И.");
    f.SetFileType(ftLas);  // скважина, площадь and нач_глубина take their LAS names
    auto add = [&](const char* id, const char* units, const char* name) {
        auto c = std::make_unique<TColumnRec>(name, units, "к", id);
        // A range that the LAS text does not carry: WrittenFileReadsBack gets 0 and 100 instead of
        // -5 and 7.
        c->min = -5;
        c->max = 7;
        f.AddColumn(std::move(c));
    };
    add("нагрузка", "т", "Нагрузка на крюке");
    add("GR", "GAPI", "Gamma");
    auto n = std::make_unique<TNoteRec>();
    n->Name = "примечание";
    // Three decimals, to show that note depths are written with two: 100.46.
    n->Height1 = 100.456;
    n->Height2 = 101.0;
    n->UnixTime = 4000000000u;  // past the 32-bit signed range
    n->Color = 255;
    n->text = "Вставка 3 изм.";
    n->vertical = true;
    n->FontSize = 9;
    f.AddNote(std::move(n));
    TMeasureRec r;
    // Time and operation are set although a data line has no place for them; they read back as 0.
    r.UnixTime = 123;
    r.Operation = 2;
    r.Height = 100.126f;
    r.Measures = {1.234567f, -0.5f};
    f.AddMeasure(r);
    // The same record is changed and added again, so the file must keep its own copy of the first
    // one.
    r.Height = 100.25f;
    r.Measures = {2.0f, 1e6f};
    f.AddMeasure(r);
}

}  // namespace

TEST(LasWrite, FixedLayoutInCp866WithCrLf) {
    TTestDir dir;
    TMeasuresFile f(dir.Path("7.las"));
    FillSample(f);
    f.SaveToFile();
    std::string bytes = ReadFileBytes(f.FileName());
    EXPECT_NE(bytes.find("\x83\xab\xe3\xa1\xa8\xad\xa0"), std::string::npos);  // "Глубина" in CP866
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "#\r\n");
    std::vector<std::string> lines = Lines(bytes);
    // Before the colon of a parameter line stands one blank and a field of 30 characters aligned
    // to the right: 24 blanks and "-32768", 26 and "WELL", 22 and the eight letters of "оператор".
    // In curve lines the colon is the 40th character. Each number of a data line fills 10
    // characters and is followed by a blank, depths with at most two decimals and values with at
    // most five.
    const std::vector<std::string> expected = {
        "# ------- LAS файл, созданный программой \"" + std::string("qdcore_tests") + "\" ------- #",
        "~Version  information",
        "# ---------------- ИНФОРМАЦИЯ О LAS-ФАЙЛЕ ---------------- #",
        "VERS.                               1.20: CWLS log ASCII Standart - VERSION 1.20",
        "WRAP.                                 NO: One line per depth step",
        "~Well",
        "# ----------------- ЗНАЧЕНИЯ ПАРАМЕТРОВ ------------------ #",
        "NULL.    " + Blanks(1 + 24) + "-32768: Нулевое значение",
        "WELL.    " + Blanks(1 + 26) + "WELL: 15",
        "FLD.     " + Blanks(1 + 25) + "FIELD: \"Южная\"",
        "STRT.M   " + Blanks(1 + 25) + "100.5: FIRST_DEPTH",
        "Param3.  " + Blanks(1 + 22) + "оператор: Иванов И.И.",
        "#",
        "~Curve",
        "# ------------------- НАЗВАНИЯ КРИВЫХ -------------------- #",
        "DEPT.M" + Blanks(33) + ": Глубина",
        "нагрузка.т" + Blanks(29) + ": Нагрузка на крюке",
        "GR  .GAPI" + Blanks(30) + ": Gamma",
        "#",
        "~Other Information",
        "# --------------------- ТЕКСТОВЫЕ ДАННЫЕ --------------------- #",
        "\"примечание\" 100.46 101.00 4000000000 255 \"Вставка 3 изм.\" 1 0 9",
        "#",
        "# ------------------ ЗНАЧЕНИЯ КРИВЫХ ------------------ #",
        "~ASCII Log Data",
        "    100.13    1.23457       -0.5 ",
        "    100.25          2    1000000 ",
        "#",
    };
    EXPECT_EQ(lines, expected);
}

TEST(LasWrite, DecimalPointWhateverTheUserSeparator) {
    // Set before anything is written and restored when the test ends. With a comma left in the
    // numbers, the two searches below would fail.
    TSeparator comma(",");
    TTestDir dir;
    TMeasuresFile f(dir.Path("1.las"));
    FillSample(f);
    std::string bytes;
    f.SaveToStream(bytes);
    // The escaped bytes are "примечание" in CP866.
    EXPECT_NE(bytes.find("\"\xaf\xe0\xa8\xac\xa5\xe7\xa0\xad\xa8\xa5\" 100.46 101.00 "), std::string::npos);
    EXPECT_NE(bytes.find("    100.13    1.23457       -0.5 \r\n"), std::string::npos);
    // Writing with a point must not be done by leaving the user's setting changed.
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
}

TEST(LasWrite, NullParameterFirstAndSpecialMnemonicsValueFirst) {
    TTestDir dir;
    TMeasuresFile f(dir.Path("1.las"));
    auto add = [&](const char* name, const char* units, const char* varName, const char* value) {
        auto p = std::make_unique<TParamRec>();
        p->Name = name, p->units = units, p->VarName = varName, p->value = value;
        f.AddParam(std::move(p));
    };
    // Added before NULL on purpose, to show that NULL is moved to the front.
    add("STEP", "M", "Шаг", "0.1");
    add("NULL", "", "Пусто", "-999.25");
    std::string bytes;
    f.SaveToStream(bytes);
    std::vector<std::string> lines = Lines(bytes);
    ASSERT_GT(lines.size(), 9u);
    // Seven fixed lines come first, so index 7 is the first parameter. The file's own NULL takes
    // the place of the usual -32768 line, since STEP and the closing "#" follow at once. Both
    // carry the value before the colon and the identifier after it, the other way round from WELL.
    EXPECT_EQ(lines[7], "NULL.    " + Blanks(1 + 23) + "-999.25: Пусто");
    EXPECT_EQ(lines[8], "STEP.M   " + Blanks(1 + 27) + "0.1: Шаг");
    EXPECT_EQ(lines[9], "#");
}

TEST(LasRead, WrittenFileReadsBack) {
    TTestDir dir;
    TMeasuresFile out(dir.Path("7.las"));
    FillSample(out);
    out.SaveToFile();

    TMeasuresFile f(dir.Path("7.las"));
    f.LoadFromFile();
    std::vector<const TParamRec*> ps = FileParams(f);
    // The NULL line that the writer adds, and the four parameters of the sample.
    ASSERT_EQ(ps.size(), 5u);
    EXPECT_EQ(ps[0]->Name, "NULL");
    EXPECT_EQ(ps[0]->value, "-32768");
    EXPECT_EQ(ps[0]->VarName, "Нулевое значение");
    EXPECT_EQ(f.GetParam("скважина"), "15");
    // The quotes around the value are gone after reading, although the file has them.
    EXPECT_EQ(f.GetParam("площадь"), "Южная");
    EXPECT_EQ(f.GetParam("FIRST_DEPTH"), "100.5");
    EXPECT_EQ(f.GetParamByName("FIRST_DEPTH")->units, "M");
    EXPECT_EQ(f.GetParam("оператор"), "Иванов И.И.");
    EXPECT_EQ(ps[4]->Name, "Param3");
    // Loaded's own parameters, among them the first depth as stored
    EXPECT_EQ(f.GetParam("начальная_глубина"), "100.129997253418");

    ASSERT_EQ(f.ColumnCount(), 2);
    const TColumnRec& c = *f.GetColumn(0);
    EXPECT_EQ(c.VarName, "нагрузка");
    EXPECT_EQ(c.Units, "т");
    EXPECT_EQ(c.Name, "Нагрузка на крюке");
    EXPECT_EQ(c.min, 0);
    EXPECT_EQ(c.max, 100);
    EXPECT_EQ(f.GetColumn(1)->VarName, "GR");

    ASSERT_EQ(f.NotesCount(), 1);
    const TNoteRec& n = *f.GetNoteRec(0);
    EXPECT_EQ(n.Name, "примечание");
    EXPECT_DOUBLE_EQ(n.Height1, 100.46);
    EXPECT_DOUBLE_EQ(n.Height2, 101.0);
    EXPECT_EQ(n.UnixTime, 4000000000u);
    EXPECT_EQ(n.Color, 255);
    EXPECT_EQ(n.text, "Вставка 3 изм.");
    EXPECT_TRUE(n.vertical);
    EXPECT_FALSE(n.indices);
    EXPECT_EQ(n.FontSize, 9);

    ASSERT_EQ(f.MeasuresCount(), 2);
    TMeasureRec r = f.GetMeasure(0);
    EXPECT_EQ(r.Height, 100.13f);
    EXPECT_EQ(r.Measures, (std::vector<float>{1.23457f, -0.5f}));
    EXPECT_EQ(r.UnixTime, 0u);
    EXPECT_EQ(r.Operation, 0);
    // From the file name, 7.las.
    EXPECT_EQ(r.RaceNumber, 7);
    EXPECT_EQ(f.GetMeasure(1).Measures, (std::vector<float>{2.0f, 1e6f}));

    // Written again, the file is the same but for Loaded's parameters.
    std::string again;
    f.SaveToStream(again);
    std::vector<std::string> first = Lines(ReadFileBytes(dir.Path("7.las"))), second = Lines(again);
    // Four lines more, one for each parameter that loading sets. Only the number of lines is
    // compared, not their text.
    EXPECT_EQ(second.size(), first.size() + 4);
}

TEST(LasRead, ValueWithColonIsCutAtTheLastColon) {
    TTestDir dir;
    TMeasuresFile out(dir.Path("1.las"));
    // The line ends in "время_начала: 12.03.2024 10:15". Cut at the last colon, it leaves "15" as
    // the value, and the last word before that colon, "10", becomes the identifier.
    out.SetParam("время_начала", "12.03.2024 10:15");
    out.SaveToFile();
    TMeasuresFile back(dir.Path("1.las"));
    back.LoadFromFile();
    std::vector<const TParamRec*> ps = FileParams(back);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1]->value, "15");
    EXPECT_EQ(ps[1]->VarName, "10");
    EXPECT_EQ(ps[1]->Name, "Param0");
}

TEST(LasRead, ParameterLines) {
    // A line is cut at its last colon. The last word before it is the identifier, and what lies
    // between the first dot and that word is the units: "X.U   a b:c:d" gives X, "U   a", "b:c"
    // and "d". For STRT the word before the colon is the value and the text after it the
    // identifier. A line with either half empty is dropped, so a blank right before the colon
    // loses the whole line.
    struct Case {
        std::string Line;
        bool Kept;
        std::string Name, Units, VarName, Value;
    } cases[] = {
        {"STRT.M 100.0 : START DEPTH", false, "", "", "", ""},  // the number ends up in the units
        {"STRT.M 100.0: START DEPTH", true, "STRT", "M", "START DEPTH", "100.0"},
        {"STRT.M        1670.000000:", false, "", "", "",
         ""},  // special: the empty description is the identifier
        {"WELL.                WELL:   ANY ET AL #12", true, "WELL", "", "WELL", "ANY ET AL #12"},
        {"COMP.             COMPANY:   # ANY OIL COMPANY", true, "COMP", "", "COMPANY", "# ANY OIL COMPANY"},
        {"DATE.            LOG DATE:   25-DEC-1988", true, "DATE", "            LOG", "DATE", "25-DEC-1988"},
        {"FLD .               FIELD:   EDAM", true, "FLD ", "", "FIELD", "EDAM"},
        {"X.U   a b:c:d", true, "X", "U   a", "b:c", "d"},
        {"скважина: 15", true, "", "", "скважина", "15"},
        {":15", false, "", "", "", ""},
        {"WELL. WELL", false, "", "", "", ""},
        {"WELL.    WELL:", false, "", "", "", ""},
    };
    TTestDir dir;
    for (const auto& c : cases) {
        // The section line is needed, since parameter lines before any section are passed over.
        auto f = LoadLas(dir, "~W\r\n" + c.Line + "\r\n");
        std::vector<const TParamRec*> ps = FileParams(*f);
        // An assertion, because the checks below use ps[0].
        ASSERT_EQ(ps.size(), c.Kept ? 1u : 0u) << c.Line;
        if (!c.Kept) continue;
        EXPECT_EQ(ps[0]->Name, c.Name) << c.Line;
        EXPECT_EQ(ps[0]->units, c.Units) << c.Line;
        EXPECT_EQ(ps[0]->VarName, c.VarName) << c.Line;
        EXPECT_EQ(ps[0]->value, c.Value) << c.Line;
    }
}

TEST(LasRead, CurveLines) {
    // The mnemonic ends at the first dot and the name starts after the last colon; all between
    // them is units, so "A.B.C : x:y" gives A, "B.C : x" and y, and an API code stays in the
    // units. Without a dot the units are empty. A line lacking the colon, the mnemonic or the name
    // makes no column.
    struct Case {
        std::string Line;
        bool Kept;
        std::string VarName, Units, Name;
    } cases[] = {
        {"GR   .GAPI  : Gamma", true, "GR", "GAPI", "Gamma"},
        {"DT  .US/M     \t\t     :  2  SONIC TRANSIT TIME", true, "DT", "US/M", "2  SONIC TRANSIT TIME"},
        {"RHOB.K/M3   45 350 01 00:  BULK", true, "RHOB", "K/M3   45 350 01 00", "BULK"},
        {"ETIM.M : 1  DEPTH", true, "ETIM", "M", "1  DEPTH"},
        {"SP : potential", true, "SP", "", "potential"},
        {"A.B.C : x:y", true, "A", "B.C : x", "y"},
        {"DEPT.M : Depth", false, "", "", ""},
        {"DEPT : Depth", false, "", "", ""},
        {"dept.M : Depth", true, "dept", "M", "Depth"},  // only DEPT exactly is the depth
        {"URAN  .PPM      : ", false, "", "", ""},
        {".PPM : uranium", false, "", "", ""},
        {"GR.GAPI Gamma", false, "", "", ""},
        {": Gamma", false, "", "", ""},
    };
    TTestDir dir;
    for (const auto& c : cases) {
        auto f = LoadLas(dir, "~C\r\n" + c.Line + "\r\n");
        ASSERT_EQ(f->ColumnCount(), c.Kept ? 1 : 0) << c.Line;
        if (!c.Kept) continue;
        EXPECT_EQ(f->GetColumn(0)->VarName, c.VarName) << c.Line;
        EXPECT_EQ(f->GetColumn(0)->Units, c.Units) << c.Line;
        EXPECT_EQ(f->GetColumn(0)->Name, c.Name) << c.Line;
    }
}

TEST(LasRead, DataLines) {
    // Blanks separate the tokens, and the first is the depth. A line is dropped when the depth is
    // 0 or no number, or when no value follows. A value that cannot be read becomes 0 and keeps
    // its place, so the 7 in the line of odd tokens is still the seventh value. A number too big
    // for a float becomes infinite, and one too small becomes 0.
    struct Case {
        std::string Line;
        bool Kept;
        float Height;
        std::vector<float> Values;
    } cases[] = {
        {"0 1 2", false, 0, {}},
        {"100 5", true, 100, {5}},
        {"100,5 5", true, 100.5f, {5}},
        {"100\t5", false, 0, {}},  // a tab does not separate: one token that is no number
        {"100\t 5", true, 100, {5}},
        {"100", false, 0, {}},  // no value
        {"  100    5   6,25  ", true, 100, {5, 6.25f}},
        {"1e2 -5 +3 .5 5.", true, 100, {-5, 3, 0.5f, 5}},
        {"abc 5", false, 0, {}},
        {"100 abc 1.2.3 1,5,0 nan inf 0x10 7", true, 100, {0, 0, 0, 0, 0, 0, 7}},
        {"100 1e50 -1e50 1e-50", true, 100, {HUGE_VALF, -HUGE_VALF, 0}},
        {"-5 1", true, -5, {1}},
        {"100 1 2 3 4 5 6 7 8 9", true, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // more values than curves
    };
    TTestDir dir;
    for (const auto& c : cases) {
        // One curve is declared throughout; the case with nine values shows that the number of
        // curves does not limit a record.
        auto f = LoadLas(dir, "~C\r\nGR.GAPI : Gamma\r\n~A\r\n" + c.Line + "\r\n");
        ASSERT_EQ(f->MeasuresCount(), c.Kept ? 1 : 0) << c.Line;
        if (!c.Kept) continue;
        TMeasureRec r = f->GetMeasure(0);
        EXPECT_EQ(r.Height, c.Height) << c.Line;
        EXPECT_EQ(r.Measures, c.Values) << c.Line;
        EXPECT_EQ(r.RaceNumber, 1);
    }
}

TEST(LasRead, SectionsByTheirFirstLetter) {
    TTestDir dir;
    // The letter after the tilde decides, in either case, and the rest of the line is free text. A
    // section may come back: both ~A parts add their records, and ~T and ~O both give notes. The
    // last line has no line end and must still be read.
    auto f = LoadLas(dir,
                     "WELL.   WELL: before any section\n"
                     "~V\n"
                     "WELL.   WELL: version section\n"
                     "~P parameters\n"
                     "BHT .DEGC  35.5: TEMP\n"
                     "~w\n"
                     "# WELL.  WELL: comment\n"
                     "WELL.   WELL: 15\n"
                     " ~A indented: not a section line, but it ends the section\n"
                     "WELL.   WELL: passed over\n"
                     "~c\n"
                     "GR.GAPI : Gamma\n"
                     "~\n"
                     "~T notes\n"
                     "\"n\" 100.5 0 0 0 \"text with blanks\" 0 0 9\n"
                     "\"n\" 0 0 0 0 \"no depth, no time\" 0 0 9\n"
                     "~ASCII\n"
                     "#  DEPTH  GR\n"
                     "100 1\n"
                     "\n"
                     "~Other\n"
                     "\"o\" 1 2 3 4 \"x\" 256 1 10\n"
                     "~Ascii again\n"
                     "101 2");
    std::vector<const TParamRec*> ps = FileParams(*f);
    // Only the line below "~w" counts. Those before any section, in ~V, in ~P, behind "#" and
    // after the indented tilde are left out.
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0]->value, "15");
    ASSERT_EQ(f->ColumnCount(), 1);
    // Three note lines but two notes: the one with neither depth nor time is dropped.
    ASSERT_EQ(f->NotesCount(), 2);
    EXPECT_EQ(f->GetNoteRec(0)->text, "text with blanks");
    EXPECT_EQ(f->GetNoteRec(0)->Height1, 100.5);
    EXPECT_FALSE(f->GetNoteRec(1)->vertical);  // 256: the low byte is 0
    EXPECT_TRUE(f->GetNoteRec(1)->indices);
    EXPECT_EQ(f->GetNoteRec(1)->FontSize, 10);
    ASSERT_EQ(f->MeasuresCount(), 2);
    EXPECT_EQ(f->GetHeight(1), 101);
}

TEST(LasRead, EncodingsAndEmptyFiles) {
    TTestDir dir;
    // CP866 on disk
    auto cp866 = LoadLas(dir, "~C\r\nнагрузка.т : Нагрузка\r\n");
    ASSERT_EQ(cp866->ColumnCount(), 1);
    EXPECT_EQ(cp866->GetColumn(0)->Name, "Нагрузка");
    // a UTF-8 file with a byte-order mark is read as UTF-8
    TMeasuresFile utf8(dir.WriteBytes("bom.las", "\xEF\xBB\xBF~C\r\nнагрузка.т : Нагрузка\r\n"));
    utf8.LoadFromFile();
    ASSERT_EQ(utf8.ColumnCount(), 1);
    EXPECT_EQ(utf8.GetColumn(0)->VarName, "нагрузка");
    // nothing in it, and a header without data
    for (std::string text : {"", "~A\r\n", "~Version\r\n~W\r\n~C\r\n~A"}) {
        auto f = LoadLas(dir, text);
        EXPECT_EQ(f->MeasuresCount(), 0);
        EXPECT_EQ(f->ColumnCount(), 0);
    }
    // a name that is no LAS name is read and written as LAS
    TMeasuresFile txt(dir.WriteBytes("x.txt", "~A\r\n100 5\r\n"));
    txt.LoadFromFile();
    // The type stays unknown, yet the lines are read by the LAS rules.
    EXPECT_EQ(txt.FileType(), ftUnknown);
    EXPECT_EQ(txt.MeasuresCount(), 1);
}

TEST(LasNumbers, SameDigitsAsTheFixedPointFormatter) {
    // Text is compared with text, so the separator is set to a point to keep the user's setting
    // from making the two differ.
    TSeparator point(".");
    // 0.125 and 0.375 lie exactly halfway at two decimals and 0.015625 at five, so they show how
    // ties are rounded. -4e-6 rounds to zero at both, which brings in the sign of a zero.
    std::vector<float> values = {0.0f,     -0.0f,    1.0f,       -1.5f,       0.015625f,  0.125f,
                                 0.375f,   2.5e-6f,  -4e-6f,     123456.789f, 99999.999f, 1e11f,
                                 -9.9e11f, 1e12f,    3e20f,      -3.4e38f,    1e-30f,     0.999995f,
                                 0.005f,   100.125f, 16777217.0f};
    // A fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) values.push_back(wide(rng));
    // Random bit patterns reach tiny and huge exponents that the even spread over a million hardly
    // ever gives.
    for (int i = 0; i < 20000; ++i) {
        uint32_t b = bits(rng);
        float x;
        std::memcpy(&x, &b, 4);
        // Infinities and NaNs are left out here and checked by their text below.
        if (std::isfinite(x)) values.push_back(x);
    }
    for (float x : values)
        for (int decimals : {2, 5}) {
            char buf[kMaxLasNumber];
            // The call fills buf before the string is built from it, and its result marks the end
            // of the text, so no closing zero is relied on.
            std::string got(buf, FormatLasNumber(buf, x, decimals));
            ASSERT_EQ(got, FormatFloatMaxDecimals(x, decimals)) << x << " " << decimals;
        }
    char buf[kMaxLasNumber];
    EXPECT_EQ(std::string(buf, FormatLasNumber(buf, std::numeric_limits<float>::infinity(), 5)), "INF");
    EXPECT_EQ(std::string(buf, FormatLasNumber(buf, std::numeric_limits<float>::quiet_NaN(), 2)), "NAN");
}

// Files larger than the read window: lines that cross its end, each kind of line
// end, and a line longer than the window itself.
TEST(LasRead, LinesAcrossTheReadWindow) {
    TTestDir dir;
    std::string text = "~A\r\n";
    const char* ends[] = {"\r\n", "\r", "\n"};
    const int rows = 500000;  // about 6 MB
    // The three line ends take turns, so in one file a lone CR, a lone LF and the pair all have to
    // be told apart.
    for (int i = 1; i <= rows; ++i) text += std::to_string(i) + " 5" + ends[i % 3];
    std::string longLine = "1";
    for (int k = 0; k < 2500000; ++k) longLine += " 7";  // 5 MB
    // The section after the data ends in a lone CR at the very end of the file and must still give
    // its column.
    TMeasuresFile f(dir.WriteBytes("1.las", text + "~C\r\nGR.GAPI : Gamma\r"));
    f.LoadFromFile();
    ASSERT_EQ(f.MeasuresCount(), rows);
    // A step of 4999 leaves 1 when divided by 3, so the sample meets each kind of line end in
    // turn. The depths stay far below 16777216, so they are exact as floats.
    for (int i = 0; i < rows; i += 4999) ASSERT_EQ(f.GetHeight(i), i + 1);
    // One value, so the last data line was not joined with what follows it.
    EXPECT_EQ(f.GetMeasureCount(rows - 1), 1);
    EXPECT_EQ(f.ColumnCount(), 1);
    TMeasuresFile one(dir.WriteBytes("2.las", "~A\n" + longLine + "\n~C\nGR.GAPI : Gamma\n"));
    one.LoadFromFile();
    ASSERT_EQ(one.MeasuresCount(), 1);
    EXPECT_EQ(one.GetMeasureCount(0), 2500000);
    EXPECT_EQ(one.GetMeasures(0, 2499999), 7);
    // The column stands after the long line: it is found only if the reader saw where that line
    // ended.
    EXPECT_EQ(one.ColumnCount(), 1);
}

// Data lines are read with correct rounding to float, whatever road a number takes.
TEST(LasNumbers, ReadAsCorrectlyRoundedFloats) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> digits(1, 12), decimals(0, 13), coin(0, 1), digit(0, 9);
    // Values at the edges of float: 16777217 lies halfway between two floats and goes to the even
    // one, 16777216. The 39-digit number is exactly halfway between the largest float and the next
    // step, where rounding gives infinity, and 3.4028235677973366e38 lies just below it.
    std::vector<std::string> tokens = {"16777215",
                                       "16777216",
                                       "16777217",
                                       "0.1",
                                       "1677721.5",
                                       "9999999.9",
                                       "0.00000000001",
                                       "-0.0000000001",
                                       "3.4028235e38",
                                       "123456789012345678901",
                                       "33554434",
                                       "1234.56702",
                                       "3.4028235677973366e38",
                                       "340282356779733661637539395458142568448",
                                       "0.000000000000000000000000000000000000011754943508222875"};
    for (int i = 0; i < 5000; ++i) {
        std::string t = coin(rng) ? "-" : "";
        for (int d = digits(rng); d > 0; --d) t += char('0' + digit(rng));
        // Zero decimals leaves out the point as well, so whole numbers are among the tokens.
        if (int n = decimals(rng); n > 0) {
            t += '.';
            while (n-- > 0) t += char('0' + digit(rng));
        }
        tokens.push_back(t);
    }
    std::string text = "~A\r\n";
    // Ten tokens to a line behind a depth of 1, which keeps the line from being dropped. Token i
    // is thus value i % 10 of record i / 10, and the last line may be shorter.
    for (size_t i = 0; i < tokens.size(); i += 10) {
        text += "1";
        for (size_t k = i; k < std::min(i + 10, tokens.size()); ++k) text += " " + tokens[k];
        text += "\r\n";
    }
    TTestDir dir;
    auto f = LoadLas(dir, text);
    // Rounded up, to count a last line that is not full.
    ASSERT_EQ(size_t(f->MeasuresCount()), (tokens.size() + 9) / 10);
    for (size_t i = 0; i < tokens.size(); ++i) {
        float want = std::strtof(tokens[i].c_str(), nullptr);  // correctly rounded, infinite past the range
        ASSERT_EQ(f->GetMeasures(int(i / 10), int(i % 10)), want) << tokens[i];
    }
}

// Public files written by other programs; the figures are those of their README.
TEST(LasRead, FilesOfOtherPrograms) {
    // First and Last follow the order of the file, not the size of the depth: most of these logs
    // run upwards, 1670 to 1669.75. The tab-separated file gives no records because a tab does not
    // separate tokens, and the file without curves still gives its 8063. Params counts the header
    // lines kept by the rules of ParameterLines, so 0 is a valid outcome.
    struct Case {
        const char* File;
        std::vector<std::string> Curves;
        int Records;
        float First, Last;
        size_t Params;
    } cases[] = {
        {"sample.las", {"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"}, 3, 1670, 1669.75f, 8},
        {"sample_minimal.las", {"RHOB", "NPHI", "MSFL", "SFLA", "ILM", "ILD", "SP"}, 2, 635, 634.875f, 8},
        {"6038187_v1.2.las",
         {"CALI", "DFAR", "DNEAR", "GAMN", "NEUT", "PR", "SP", "COND"},
         2732,
         0.05f,
         136.6f,
         0},
        {"sample_2.0_universal_newline.las",
         {"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"},
         3,
         1670,
         1669.75f,
         0},
        {"skip_data_section_comments.las",
         {"ETIM", "BSG1", "BQP1", "POMS", "POPV", "HMS1"},
         4,
         0.3f,
         0.6f,
         8},
        {"comma_decimal_mark.las",
         {"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"},
         3,
         1670,
         1669.75f,
         8},
        {"sample_2.0_tab_dlm.las", {"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"}, 0, 0, 0, 0},
        {"autodepthindex_point_one_inch.las", {}, 8063, 986904, 890160, 0},
    };
    for (const auto& c : cases) {
        // Read in place from the source tree and never saved, so the sample files stay as they
        // are.
        TMeasuresFile f(PathJoin(SourcePath("core/tests/data/las"), c.File));
        f.LoadFromFile();
        std::vector<std::string> curves;
        for (int k = 0; k < f.ColumnCount(); ++k) curves.push_back(f.GetColumn(k)->VarName);
        EXPECT_EQ(curves, c.Curves) << c.File;
        EXPECT_EQ(f.MeasuresCount(), c.Records) << c.File;
        EXPECT_EQ(f.StartHeight(), c.First) << c.File;
        EXPECT_EQ(f.EndHeight(), c.Last) << c.File;
        EXPECT_EQ(FileParams(f).size(), c.Params) << c.File;
        EXPECT_EQ(f.ParamCount(), int(c.Params) + 4) << c.File;  // and the four that loading sets
    }
    TMeasuresFile sample(SourcePath("core/tests/data/las/sample.las"));
    sample.LoadFromFile();
    // Asked for by the program's own identifier, though the file has it under WELL.
    EXPECT_EQ(sample.GetParam("скважина"), "ANY ET AL OIL WELL #12");
    // The "#" belongs to the value: it marks a comment only at the start of a line.
    EXPECT_EQ(sample.GetParam("COMPANY"), "# ANY OIL COMPANY LTD.");
    EXPECT_EQ(sample.GetColumn(0)->Units, "US/M");
    EXPECT_EQ(sample.GetMeasure(2).Measures,
              (std::vector<float>{123.45f, 2550, 0.45f, 123.45f, 123.45f, 110.2f, 105.6f}));
    // the free text under ~Other is cut like a note line: one of its lines has a depth
    ASSERT_EQ(sample.NotesCount(), 1);
    EXPECT_EQ(sample.GetNoteRec(0)->Name, "between");
    EXPECT_EQ(sample.GetNoteRec(0)->Height1, 625);
    TMeasuresFile comma(SourcePath("core/tests/data/las/comma_decimal_mark.las"));
    comma.LoadFromFile();
    EXPECT_EQ(comma.GetMeasure(1).Measures[3], 123.42f);  // written 123,420
}
