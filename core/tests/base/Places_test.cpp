// Where the program finds its own files and the user's directories, and the
// settings file: real directories, the environment set per test.
#include "Places.h"
#include "CodePage.h"
#include "Exception.h"
#include "ProgramSettings.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or unsets it for nullopt) while it lives.
class TEnvVar {
public:
    TEnvVar(const char* name, std::optional<std::string> value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~TEnvVar() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

TProgramSettings TestDefaults() {
    TProgramSettings d;
    d.DataPath = "/default/data";
    d.ReportsPath = "/default/reports";
    return d;
}

// A home directory of its own, with the XDG variables unset.
struct PlacesTest : ::testing::Test {
    TTestDir home;
    TEnvVar homeVar{"HOME", home.Path()};
    TEnvVar config{"XDG_CONFIG_HOME", std::nullopt};
    TEnvVar data{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(PlacesTest, BuildTreeAndInstallation) {
    TTestDir root;
    fs::create_directories(root.Path("build/release/bin"));
    fs::create_directories(root.Path("usr/bin"));
    fs::create_directories(root.Path("usr/share/quendel"));
    fs::create_directories(root.Path("portable/bin"));
    struct Case {
        const char* program;
        bool installed;
        const char* lib;
        const char* share;
    };
    for (const Case& c : {
             Case{"build/release/bin", false, "build/release/bin/", "build/release/bin/"},
             Case{"usr/bin", true, "usr/lib/quendel/", "usr/share/quendel/"},
             // "bin" alone is not an installation: nothing lies in share/quendel.
             Case{"portable/bin", false, "portable/bin/", "portable/bin/"},
         }) {
        SCOPED_TRACE(c.program);
        TPlaces p = PlacesFor(root.Path(c.program));
        EXPECT_EQ(p.ProgramDir, root.Dir(c.program));
        EXPECT_EQ(p.Installed, c.installed);
        EXPECT_EQ(p.LibDir, root.Path(c.lib));
        EXPECT_EQ(p.ShareDir, root.Path(c.share));
        EXPECT_EQ(PluginsDir(p), root.Path(c.lib) + "plugins/");
        EXPECT_EQ(PluginsFallbackDir(p), root.Path(c.lib));
        EXPECT_EQ(ShareFile("racep.cfg", p), root.Path(c.share) + "racep.cfg");
        EXPECT_EQ(TemplatesDir("en", p), root.Path(c.share) + "templates/en/");
        EXPECT_EQ(CatalogueDir(p), root.Path(c.share) + "locale");
        EXPECT_EQ(HelpDir(p), root.Path(c.share) + "help/");
    }
}

TEST_F(PlacesTest, RunningProgramUsesItsOwnDirectory) {
    // The tests run from a build tree: everything beside the executable.
    EXPECT_EQ(Places().ProgramDir, ProgramDir());
    EXPECT_FALSE(Places().Installed);
    EXPECT_TRUE(FileExists(ShareFile("racep.cfg")));
}

TEST_F(PlacesTest, DocumentsDirectoryAsXdgUserDirGivesIt) {
    struct Case {
        const char* name;
        const char* dirsFile;  // nullptr: no user-dirs.dirs
        std::string expected;
    };
    for (const Case& c : {
             Case{"no file", nullptr, RemoveTrailingSlash(home.Path())},
             Case{"relative to home", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", home.Path("Документы")},
             Case{"absolute", "# comment\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
             Case{"entry missing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", RemoveTrailingSlash(home.Path())},
             Case{"relative path is not taken", "XDG_DOCUMENTS_DIR=\"docs\"\n",
                  RemoveTrailingSlash(home.Path())},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove(home.Path(".config/user-dirs.dirs"));
        if (c.dirsFile) home.WriteBytes(".config/user-dirs.dirs", c.dirsFile);
        EXPECT_EQ(DocumentsDir(), c.expected);
        EXPECT_EQ(DefaultReportsDir(), PathJoin(c.expected, "Quendel"));
    }
    TTestDir config;
    TEnvVar configVar("XDG_CONFIG_HOME", config.Path());
    config.WriteBytes("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(DocumentsDir(), home.Path("Docs"));
}

TEST_F(PlacesTest, XdgHomesFallBackWhenUnsetOrRelative) {
    EXPECT_EQ(ConfigHome(), home.Path(".config"));
    EXPECT_EQ(DataHome(), home.Path(".local/share"));
    EXPECT_EQ(UserSampleDir(), home.Path(".local/share/quendel/sample"));
    {
        TEnvVar relative("XDG_CONFIG_HOME", "relative/dir");
        EXPECT_EQ(ConfigHome(), home.Path(".config"));
    }
    TEnvVar absolute("XDG_DATA_HOME", "/var/data/");
    EXPECT_EQ(DataHome(), "/var/data");
}

TEST_F(PlacesTest, DefaultDataDirectory) {
    struct Case {
        const char* name;
        const char* holeIni;  // where an inpgti.ini lies, nullptr: none
        bool programDir;  // the program's directory is the default
    };
    for (const Case& c : {
             Case{"nothing beside the program", nullptr, false},
             Case{"a hole in the program's directory", "INPGTI.INI", true},
             Case{"a hole one level down", "well5/inpgti.ini", true},
             Case{"only the bundled sample", "sample/well5/inpgti.ini", false},
         }) {
        SCOPED_TRACE(c.name);
        TTestDir program;
        if (c.holeIni) program.WriteAnsi(c.holeIni, "[скважина]\nномер=5\n");
        TPlaces p = PlacesFor(program.Path());
        EXPECT_EQ(DefaultDataDir(p),
                  c.programDir ? RemoveTrailingSlash(program.Path()) : program.Path("sample"));
    }
    // An installation takes the user's copy of the sample once it exists.
    TTestDir prefix;
    fs::create_directories(prefix.Path("bin"));
    fs::create_directories(prefix.Path("share/quendel/sample"));
    TPlaces installed = PlacesFor(prefix.Path("bin"));
    EXPECT_EQ(DefaultDataDir(installed), prefix.Path("share/quendel/sample"));
    fs::create_directories(UserSampleDir());
    EXPECT_EQ(DefaultDataDir(installed), UserSampleDir());
}

TEST_F(PlacesTest, FirstStartOfAnInstallationCopiesTheSampleOnce) {
    TTestDir prefix;
    fs::create_directories(prefix.Path("bin"));
    const std::string ini =
        prefix.WriteAnsi("share/quendel/sample/east/well5/inpgti.ini", "[скважина]\nномер=5\n");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TPlaces installed = PlacesFor(prefix.Path("bin"));

    ASSERT_TRUE(ProvideUserSample(installed));
    const std::string copy = UserSampleDir() + "/east/well5/inpgti.ini";
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(ini));
    EXPECT_EQ(DefaultDataDir(installed), UserSampleDir());
    // The copy is the user's to edit, even where the installed file is read-only.
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
    // Only once: a later start keeps the user's edits, and no partial copy is left.
    prefix.WriteBytes("share/quendel/sample/east/well6/inpgti.ini", "");
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << "edited";
    EXPECT_TRUE(ProvideUserSample(installed));
    EXPECT_EQ(ReadFileBytes(copy), "edited");
    EXPECT_FALSE(fs::exists(UserSampleDir() + "/east/well6"));
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(UserSampleDir()).parent_path()), {}), 1);

    // A build tree keeps its sample beside the program and copies nothing.
    fs::remove_all(UserSampleDir());
    TTestDir program;
    program.WriteAnsi("sample/east/well5/inpgti.ini", "[скважина]\nномер=5\n");
    EXPECT_FALSE(ProvideUserSample(PlacesFor(program.Path())));
    EXPECT_FALSE(fs::exists(UserSampleDir()));
}

TEST_F(PlacesTest, FirstStartWithoutAWritableDataHomeKeepsTheInstalledSample) {
    TTestDir prefix;
    fs::create_directories(prefix.Path("bin"));
    prefix.WriteAnsi("share/quendel/sample/east/well5/inpgti.ini", "[скважина]\nномер=5\n");
    TPlaces installed = PlacesFor(prefix.Path("bin"));
    // The data home is a file: nothing can be made below it.
    TEnvVar fileHome("XDG_DATA_HOME", home.WriteBytes("not-a-directory", ""));
    EXPECT_FALSE(ProvideUserSample(installed));
    EXPECT_EQ(DefaultDataDir(installed), prefix.Path("share/quendel/sample"));
}

TEST_F(PlacesTest, SettingsFileBesideAWritableProgramElseInTheConfiguration) {
    TTestDir program;
    EXPECT_EQ(SettingsFileName(PlacesFor(program.Path())), program.Path("Quendel.ini"));
    EXPECT_EQ(SettingsFileName(PlacesFor("/usr/local/bin")), home.Path(".config/quendel/Quendel.ini"));
    // An installation under a prefix the user may write (~/.local) keeps no
    // settings in its bin/.
    TTestDir prefix;
    fs::create_directories(prefix.Path("bin"));
    fs::create_directories(prefix.Path("share/quendel"));
    EXPECT_EQ(SettingsFileName(PlacesFor(prefix.Path("bin"))), home.Path(".config/quendel/Quendel.ini"));
    TEnvVar config("XDG_CONFIG_HOME", "/etc/xdg-user");
    EXPECT_EQ(SettingsFileName(PlacesFor("/usr/bin")), "/etc/xdg-user/quendel/Quendel.ini");
    // A directory the user may not write (the file system root here, unless
    // the tests run as root).
    if (geteuid() != 0) {
        EXPECT_EQ(SettingsFileName(PlacesFor("/")), "/etc/xdg-user/quendel/Quendel.ini");
    }
}

TEST(Places, RemoveTrailingSlash) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"/data/", "/data"}, Case{"/data", "/data"}, Case{"/", "/"}, Case{"", ""},
                          Case{"/data//", "/data/"}, Case{"rel/", "rel"}})
        EXPECT_EQ(RemoveTrailingSlash(c.in), c.out) << c.in;
}

TEST(ProgramSettings, DirectoryNamedInWindows1251IsFoundAgain) {
    TTestDir dir;
    // "Скв 3" in Windows-1251 below a UTF-8 "Данные".
    std::string real = dir.Path("Данные/\xd1\xea\xe2 3");
    fs::create_directories(real);
    // The settings file stays UTF-8 and names the directory again.
    TProgramSettings s = TestDefaults();
    s.DataPath = real;
    WriteProgramSettings(s, dir.Path("Quendel.ini"));
    EXPECT_TRUE(IsValidUtf8(ReadFileBytes(dir.Path("Quendel.ini"))));
    EXPECT_EQ(ReadProgramSettings(dir.Path("Quendel.ini"), TestDefaults()).DataPath, real);
}

TEST(Places, ForceDirectoriesMakesEveryMissingParent) {
    TTestDir dir;
    EXPECT_TRUE(ForceDirectories(dir.Path("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(dir.Path("a/b/c")));
    EXPECT_TRUE(ForceDirectories(dir.Path("a/b")));  // already there
    dir.WriteBytes("file", "x");
    EXPECT_FALSE(ForceDirectories(dir.Path("file/sub")));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST(CodePage, Utf8OrAnsiKeepsUtf8AndDecodesTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        std::string text;
    };
    for (const Case& c : {
             Case{"ascii", "well 5", true, "well 5"},
             Case{"utf-8 Cyrillic", "Скважина", true, "Скважина"},
             Case{"Windows-1251", "\xd1\xea\xe2\xe0\xe6\xe8\xed\xe0", false, "Скважина"},
             Case{"cut sequence", "\xd0", false, "Р"},
             Case{"overlong slash", "\xc0\xaf", false, "АЇ"},
             Case{"surrogate", "\xed\xa0\x80", false, "н\xc2\xa0Ђ"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(Utf8OrAnsi(c.bytes), c.text);
    }
}

// ---------------------------------------------------------------- settings file

TEST(ProgramSettings, MissingFileGivesTheDefaults) {
    TTestDir dir;
    TProgramSettings s = ReadProgramSettings(dir.Path("Quendel.ini"), TestDefaults());
    EXPECT_EQ(s.Language, "ru");
    EXPECT_EQ(s.Top, 108);
    EXPECT_EQ(s.Left, 80);
    EXPECT_EQ(s.Width, TProgramSettings::kDesignedWidth);
    EXPECT_EQ(s.Height, TProgramSettings::kDesignedHeight);
    EXPECT_EQ(s.TreeWidth, 397);
    EXPECT_EQ(s.ParamsHeight, 233);
    EXPECT_EQ(s.DataPath, "/default/data");
    EXPECT_EQ(s.ReportsPath, "/default/reports");
    EXPECT_EQ(s.Excel, 0);
}

TEST(ProgramSettings, ReadingEdgeCases) {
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
        SCOPED_TRACE(c.name);
        TProgramSettings s = ParseProgramSettings(c.text, TestDefaults());
        EXPECT_EQ(s.DataPath, c.data);
        EXPECT_EQ(s.ReportsPath, c.reports);
        EXPECT_EQ(s.Excel, c.excel);
    }
}

TEST(ProgramSettings, WritesEveryKeyInOrderAsUtf8) {
    TTestDir dir;
    TProgramSettings s = TestDefaults();
    s.Language = "en";
    s.DataPath = "/данные";
    s.Excel = 5;
    s.Width = 1000;
    std::string file = dir.Path("Quendel.ini");
    WriteProgramSettings(s, file);
    EXPECT_EQ(ReadFileBytes(file),
              "[lang]\r\nlanguage=en\r\n\r\n"
              "[расположение]\r\nпуть=/данные\r\nпуть_отчетов=/default/reports\r\n\r\n"
              "[форма]\r\nверх=108\r\nлево=80\r\nширина=1000\r\nвысота=585\r\nширина_дерева=397\r\n"
              "высота_параметров=233\r\n\r\n"
              "[прочее]\r\nexcel=1\r\n\r\n");
    TProgramSettings back = ReadProgramSettings(file, TestDefaults());
    EXPECT_EQ(back.Language, "en");
    EXPECT_EQ(back.DataPath, "/данные");
    EXPECT_EQ(back.Width, 1000);
    EXPECT_EQ(back.Excel, 1);
}

TEST(ProgramSettings, WritingKeepsOtherKeysAndConvertsAnOldFile) {
    TTestDir dir;
    std::string file = dir.WriteBytes(
        "Quendel.ini", Utf8ToAnsi("[прочее]\nexcel=0\nзаметка=своё\n[чужое]\nключ=значение\n"));
    TProgramSettings s = ReadProgramSettings(file, TestDefaults());
    s.Excel = 1;
    WriteProgramSettings(s, file);
    std::string text = ReadFileBytes(file);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_NE(text.find("[прочее]\r\nexcel=1\r\nзаметка=своё\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[чужое]\r\nключ=значение\r\n"), std::string::npos) << text;
}

TEST(ProgramSettings, RigStateThresholdsAreReadAndNeverWritten) {
    TTestDir dir;
    std::string file = dir.WriteBytes("Quendel.ini",
                                      "[состояния]\nвес_блока=14,5\nпорог_веса=3\nрасход=abc\nдавление=-2\n"
                                      "обороты=0\nнагрузка=1.5\nу_забоя=0.5\nдвижение=2\nпауза_спо=30\n");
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
    std::string file =
        dir.WriteBytes("Quendel.ini", mark + "[форма]\nверх=54\n[расположение]\nпуть=/данные\n" +
                                          Utf8ToAnsi("[чужое]\nключ=значение\n"));
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        TProgramSettings s = ReadProgramSettings(file, TestDefaults());
        EXPECT_EQ(s.Top, 54);
        EXPECT_EQ(s.DataPath, "/данные");
        WriteProgramSettings(s, file);
        std::string bytes = ReadFileBytes(file);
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

    dir.WriteBytes("blocked", "a file where the directory should be");
    EXPECT_THROW(WriteProgramSettings(TestDefaults(), dir.Path("blocked/Quendel.ini")), Exception);

    std::string file = dir.WriteBytes("Quendel.ini", "[lang]\r\nlanguage=en\r\n");
    {
        TFileSizeLimit full(8);  // the disk fills up while writing
        EXPECT_THROW(WriteProgramSettings(TestDefaults(), file), Exception);
    }
    EXPECT_EQ(ReadFileBytes(file), "[lang]\r\nlanguage=en\r\n");
}

}  // namespace
