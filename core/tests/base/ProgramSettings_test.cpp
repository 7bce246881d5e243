// The settings file "Quendel.ini": read with defaults, written key by key,
// other keys kept, a failed write leaving the file as it was.
#include "ProgramSettings.h"

#include "CodePage.h"
#include "Exception.h"
#include "FileIO.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The paths are non-empty on purpose: a test can then tell a key that is missing, which gives
// "/default/data", from a key that is present but empty, which gives "".
TProgramSettings TestDefaults() {
    TProgramSettings d;
    d.DataPath = "/default/data";
    d.ReportsPath = "/default/reports";
    return d;
}

TEST(ProgramSettings, DirectoryNamedInWindows1251IsFoundAgain) {
    TTestDir dir;
    // "Скв 3" in Windows-1251 below a UTF-8 "Данные".
    std::string real = dir.Path("Данные/\xd1\xea\xe2 3");
    // Made on disk before the read, so that the name given back can be checked against a directory
    // that really exists under these bytes.
    fs::create_directories(real);
    // The settings file stays UTF-8 and names the directory again.
    TProgramSettings s = TestDefaults();
    s.DataPath = real;
    WriteProgramSettings(s, dir.Path("Quendel.ini"));
    // The bytes D1 EA E2 are not valid UTF-8, so a path copied raw into the file would fail here.
    EXPECT_TRUE(IsValidUtf8(ReadFileBytes(dir.Path("Quendel.ini"))));
    // Compared byte for byte with the Windows-1251 name: the same name returned in its UTF-8
    // spelling would look right on screen and still fail.
    EXPECT_EQ(ReadProgramSettings(dir.Path("Quendel.ini"), TestDefaults()).DataPath, real);
}

TEST(ProgramSettings, MissingFileGivesTheDefaults) {
    TTestDir dir;
    TProgramSettings s = ReadProgramSettings(dir.Path("Quendel.ini"), TestDefaults());
    EXPECT_EQ(s.Language, "ru");
    EXPECT_EQ(s.Top, 108);
    EXPECT_EQ(s.Left, 80);
    // These values come from TProgramSettings itself, since TestDefaults sets just the two paths.
    // WritesEveryKeyInOrderAsUtf8 spells the height as 585, so a change of the designed height has
    // to be made there too.
    EXPECT_EQ(s.Width, TProgramSettings::kDesignedWidth);
    EXPECT_EQ(s.Height, TProgramSettings::kDesignedHeight);
    EXPECT_EQ(s.TreeWidth, 397);
    EXPECT_EQ(s.ParamsHeight, 233);
    EXPECT_EQ(s.DataPath, "/default/data");
    EXPECT_EQ(s.ReportsPath, "/default/reports");
    EXPECT_EQ(s.Excel, 0);
    EXPECT_EQ(s.DayStart, 0);
}

TEST(ProgramSettings, ReadingEdgeCases) {
    // Each case names only the keys it is about, so its other expected values are the defaults.
    // "/data/" loses its trailing separator, but "/" keeps it, because cutting it would turn the
    // root into an empty path.
    struct Case {
        const char* name;
        std::string text;
        std::string data, reports;
        int32_t excel;
    };
    for (const Case& c : {
             Case{"trailing separator", "[расположение]\nпуть=/data/\nпуть_отчетов=/rep/\n", "/data", "/rep",
                  0},
             Case{"root stays root", "[расположение]\nпуть=/\n", "/", "/default/reports", 0},
             Case{"empty value stays empty", "[расположение]\nпуть=\n", "", "/default/reports", 0},
             Case{"excel 5", "[прочее]\nexcel=5\n", "/default/data", "/default/reports", 5},
             Case{"excel not a number", "[прочее]\nexcel=да\n", "/default/data", "/default/reports", 0},
             Case{"keys ignore letter case", "[РАСПОЛОЖЕНИЕ]\nПУТЬ=/x\n", "/x", "/default/reports", 0},
             Case{"Windows-1251 file", Utf8ToAnsi("[расположение]\nпуть=/данные\n"), "/данные",
                  "/default/reports", 0},
             Case{"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[расположение]\nпуть=/данные\n", "/данные",
                  "/default/reports", 0},
         }) {
        // The checks in the loop share their lines, so the case name is what tells which text
        // failed.
        SCOPED_TRACE(c.name);
        TProgramSettings s = ParseProgramSettings(c.text, TestDefaults());
        EXPECT_EQ(s.DataPath, c.data);
        EXPECT_EQ(s.ReportsPath, c.reports);
        EXPECT_EQ(s.Excel, c.excel);
    }
}

// The file is compared as a whole, which fixes the order of sections and keys, the CR LF line ends
// and the blank line after each section, the last one included. A new key has to be added here at
// its place.
TEST(ProgramSettings, WritesEveryKeyInOrderAsUtf8) {
    TTestDir dir;
    TProgramSettings s = TestDefaults();
    s.Language = "en";
    s.DataPath = "/данные";
    // 5 goes in and excel=1 comes out: the writer turns the value into a flag, while the parser
    // alone would keep a 5 found in a file. The value read back below is therefore 1.
    s.Excel = 5;
    s.Width = 1000;
    s.DayStart = 6;
    std::string file = dir.Path("Quendel.ini");
    WriteProgramSettings(s, file);
    EXPECT_EQ(ReadFileBytes(file),
              "[lang]\r\nlanguage=en\r\n\r\n"
              "[расположение]\r\nпуть=/данные\r\nпуть_отчетов=/default/reports\r\n\r\n"
              "[форма]\r\nверх=108\r\nлево=80\r\nширина=1000\r\nвысота=585\r\nширина_дерева=397\r\n"
              "высота_параметров=233\r\n\r\n"
              "[прочее]\r\nexcel=1\r\nначало_суток=6\r\n\r\n");
    TProgramSettings back = ReadProgramSettings(file, TestDefaults());
    EXPECT_EQ(back.Language, "en");
    EXPECT_EQ(back.DataPath, "/данные");
    EXPECT_EQ(back.Width, 1000);
    EXPECT_EQ(back.Excel, 1);
    EXPECT_EQ(back.DayStart, 6);
}

// The hour at which the balance's days begin: 0 to 23, anything else the default.
TEST(ProgramSettings, DayStartHour) {
    for (auto [text, hour] : std::vector<std::pair<std::string, int32_t>>{
             {"6", 6}, {"23", 23}, {"0", 0}, {"24", 0}, {"-1", 0}, {"06:00", 0}, {"", 0}}) {
        SCOPED_TRACE(text);
        // The default hour is 0 here, so a refused text gives 0. "06:00" is refused as a whole and
        // not read as its leading 6, and 24 is already past the last hour.
        EXPECT_EQ(ParseProgramSettings("[прочее]\nначало_суток=" + text + "\n", TestDefaults()).DayStart,
                  hour);
    }
    TProgramSettings outside = TestDefaults();
    outside.DayStart = 30;  // never written as it is
    TTestDir dir;
    WriteProgramSettings(outside, dir.Path("Quendel.ini"));
    // The writer clamps, 30 becoming 23, while the reader answers a value out of range with the
    // default, 24 becoming 0.
    EXPECT_NE(ReadFileBytes(dir.Path("Quendel.ini")).find("начало_суток=23\r\n"), std::string::npos);
}

TEST(ProgramSettings, WritingKeepsOtherKeysAndConvertsAnOldFile) {
    TTestDir dir;
    // An old file in Windows-1251 with bare LF line ends, holding a foreign key inside a known
    // section and a whole foreign section.
    std::string file = dir.WriteBytes(
        "Quendel.ini", Utf8ToAnsi("[прочее]\nexcel=0\nзаметка=своё\n[чужое]\nключ=значение\n"));
    TProgramSettings s = ReadProgramSettings(file, TestDefaults());
    s.Excel = 1;
    WriteProgramSettings(s, file);
    std::string text = ReadFileBytes(file);
    EXPECT_TRUE(IsValidUtf8(text));
    // The changed key keeps its line and the foreign key still follows it directly, so a key the
    // old file lacks, such as начало_суток, must not be put between them. The search text is UTF-8
    // and would not match bytes left in Windows-1251.
    EXPECT_NE(text.find("[прочее]\r\nexcel=1\r\nзаметка=своё\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[чужое]\r\nключ=значение\r\n"), std::string::npos) << text;
}

// A key of a section the program keeps for a plug-in: read and set alone,
// and kept when the program writes its own keys.
TEST(ProgramSettings, AKeyOfAnotherSectionIsSetAloneAndKept) {
    TTestDir dir;
    std::string file = dir.Path("Quendel.ini");
    // Neither the file nor the section exists yet, and the answer is an empty string, not an
    // exception.
    EXPECT_EQ(ReadProgramSetting(file, "планы", "/данные/скв 1"), "");
    WriteProgramSetting(file, "планы", "/данные/скв 1", "/планы/скв 1.csv");
    WriteProgramSetting(file, "планы", "/данные/скв 2", "/планы/2.csv");
    // Placed between the single writes because this one saves the whole settings: a writer that
    // built the file from its own keys alone would lose both plans here.
    WriteProgramSettings(TestDefaults(), file);
    // The key exists already, so its value has to be replaced while its neighbour "скв 2" stays as
    // it is.
    WriteProgramSetting(file, "планы", "/данные/скв 1", "/планы/новый.csv");
    EXPECT_EQ(ReadProgramSetting(file, "планы", "/данные/скв 1"), "/планы/новый.csv");
    EXPECT_EQ(ReadProgramSetting(file, "планы", "/данные/скв 2"), "/планы/2.csv");
    EXPECT_EQ(ReadProgramSettings(file, TestDefaults()).DataPath, "/default/data");
}

TEST(ProgramSettings, RigStateThresholdsAreReadAndNeverWritten) {
    TTestDir dir;
    std::string file = dir.WriteBytes("Quendel.ini",
                                      "[состояния]\nвес_блока=14,5\nпорог_веса=3\nрасход=abc\nдавление=-2\n"
                                      "обороты=0\nнагрузка=1.5\nу_забоя=0.5\nдвижение=2\nпауза_спо=30\n");
    // Holds the built-in thresholds, which a refused entry must fall back to: text that is no
    // number, a negative one and 0 alike. Both "14,5" and "1.5" are read, whichever separator the
    // user typed.
    TRigStateSettings d;
    TRigStateSettings s = ReadProgramSettings(file, TestDefaults()).States;
    EXPECT_EQ(s.BlockWeight, 14.5);
    EXPECT_EQ(s.HookMargin, 3);
    EXPECT_EQ(s.Flow, d.Flow) << "not a number";
    EXPECT_EQ(s.Pressure, d.Pressure) << "below 0";
    EXPECT_EQ(s.Rotation, d.Rotation) << "0";
    EXPECT_EQ(s.Wob, 1.5);
    EXPECT_EQ(s.OnBottom, 0.5);
    EXPECT_EQ(s.Movement, 2);
    EXPECT_EQ(s.TripPause, 30);
    EXPECT_EQ(ReadProgramSettings(dir.Path("none.ini"), TestDefaults()).States.BlockWeight, 0)
        << "found in the records";

    // The program's own writing leaves the section as the user typed it.
    TProgramSettings all = ReadProgramSettings(file, TestDefaults());
    // Changed in memory only. If the writer saved the thresholds, 99 would replace the text "abc"
    // that is looked for below.
    all.States.Flow = 99;
    WriteProgramSettings(all, file);
    EXPECT_NE(ReadFileBytes(file).find("расход=abc\r\nдавление=-2\r\n"), std::string::npos);
}

// A file marked as UTF-8 with lines an 8-bit editor added: saved twice, it
// must still give its settings (it was written back unmarked with the stray
// bytes, read next time as Windows-1251 as a whole, and every key was lost).
TEST(ProgramSettings, MarkedFileWithStrayBytesKeepsItsSettingsOverSaves) {
    TTestDir dir;
    const std::string mark = "\xEF\xBB\xBF";
    // The start is marked UTF-8 and the tail is Windows-1251, so no single encoding fits the whole
    // file.
    std::string file =
        dir.WriteBytes("Quendel.ini", mark + "[форма]\nверх=54\n[расположение]\nпуть=/данные\n" +
                                          Utf8ToAnsi("[чужое]\nключ=значение\n"));
    // The first round reads the mixed file, the second reads what the first save made of it.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        TProgramSettings s = ReadProgramSettings(file, TestDefaults());
        EXPECT_EQ(s.Top, 54);
        EXPECT_EQ(s.DataPath, "/данные");
        WriteProgramSettings(s, file);
        std::string bytes = ReadFileBytes(file);
        // An assertion, because the next check skips three bytes and means nothing unless they are
        // the mark.
        ASSERT_EQ(bytes.substr(0, 3), mark);
        EXPECT_TRUE(IsValidUtf8(bytes.substr(3)));
        EXPECT_NE(bytes.find("[чужое]\r\nключ=значение\r\n"), std::string::npos) << bytes;
    }
    EXPECT_EQ(ReadProgramSettings(file, TestDefaults()).Top, 54);
}

TEST(ProgramSettings, WritingCreatesTheDirectoryOrFailsLeavingTheFile) {
    TTestDir dir;
    WriteProgramSettings(TestDefaults(), dir.Path("config/quendel/Quendel.ini"));
    EXPECT_TRUE(FileExists(dir.Path("config/quendel/Quendel.ini")));

    // A plain file takes the name of the directory, so the directory cannot be made and the write
    // has to throw.
    dir.WriteBytes("blocked", "a file where the directory should be");
    EXPECT_THROW(WriteProgramSettings(TestDefaults(), dir.Path("blocked/Quendel.ini")), Exception);

    std::string file = dir.WriteBytes("Quendel.ini", "[lang]\r\nlanguage=en\r\n");
    {
        // Eight bytes are just "[lang]\r\n", far less than the full settings. The limit lives only
        // inside these braces, and the old text must then be found whole, not cut or half
        // replaced.
        TFileSizeLimit full(8);  // the disk fills up while writing
        EXPECT_THROW(WriteProgramSettings(TestDefaults(), file), Exception);
    }
    EXPECT_EQ(ReadFileBytes(file), "[lang]\r\nlanguage=en\r\n");
}

}  // namespace
