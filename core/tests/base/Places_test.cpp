// Where the program finds its own files, the user's directories and the
// settings file: real directories, the environment set per test.
#include "Places.h"

#include "FileIO.h"
#include "ProcessFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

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

TEST(Places, ForceDirectoriesMakesEveryMissingParent) {
    TTestDir dir;
    EXPECT_TRUE(ForceDirectories(dir.Path("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(dir.Path("a/b/c")));
    EXPECT_TRUE(ForceDirectories(dir.Path("a/b")));  // already there
    dir.WriteBytes("file", "x");
    EXPECT_FALSE(ForceDirectories(dir.Path("file/sub")));
    EXPECT_FALSE(ForceDirectories(""));
}

}  // namespace
