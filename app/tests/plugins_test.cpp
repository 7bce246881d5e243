// Loading of plug-in libraries from a directory laid out like an installation:
// real shared libraries copied into a temporary program directory.
#include "plugins.h"
#include "ConsoleHost.h"
#include "TestDir.h"
#include "misc.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Copies a test plug-in (its path relative to the program directory) to `name`
// inside `dir`; returns its path.
std::string Install(const TTestDir& dir, const char* plugin, const std::string& name) {
    std::string target = dir.Path(name);
    // `name` may contain a subdirectory such as "plugins/", which has to exist before the copy.
    // Calling this again for a directory that already exists is harmless.
    fs::create_directories(fs::path(target).parent_path());
    // copy_file throws when the target exists, so a test can use each name only once per
    // directory.
    fs::copy_file(ProgramDir() + plugin, target);
    return target;
}

// Whether the library at `path` is mapped into the process.
bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD maps nothing: it returns a handle only if the library is already resident. That
    // handle still adds a reference, so it must be closed again, or the check itself would keep
    // the library mapped and spoil later checks.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// `host` writes to `out`, so `out` is declared first and outlives it. Plug-in lists are locals of
// the test bodies and die before the fixture, which matters because the valid plug-in reports to
// the host from its destructor.
struct PluginsTest : ::testing::Test {
    TTestDir dir;
    std::ostringstream out;
    TConsoleHost host{{}, out};
};

TEST_F(PluginsTest, LeavesOutEveryUnusableLibraryAndClosesIt) {
    // The letter prefixes put unusable libraries both before and after the valid one in name
    // order, so a failure must not end the scan.
    std::vector<std::string> rejected = {
        Install(dir, QD_TEST_PLUGIN_NO_EXPORT, "plugins/a_no_export.so"),
        Install(dir, QD_TEST_PLUGIN_NULL_RESULT, "plugins/b_null_result.so"),
        Install(dir, QD_TEST_PLUGIN_INIT_THROWS, "plugins/c_init_throws.so"),
        dir.WriteBytes("plugins/e_text.so", "not a library\n"),
    };
    std::string valid = Install(dir, QD_TEST_PLUGIN_VALID, "plugins/d_valid.so");
    // A directory with a library's extension, then a real plug-in with the wrong one. Loading the
    // latter would make the count 2.
    fs::create_directories(dir.Path("plugins/f_directory.so"));
    Install(dir, QD_TEST_PLUGIN_VALID, "plugins/g_valid.so.txt");

    auto plugins = LoadProgramPlugins(&host, dir.Dir("plugins"), dir.Dir());
    // Fatal on a mismatch, since GetPlugin(0) below needs an element.
    ASSERT_EQ(plugins->Count(), 1);
    EXPECT_EQ(plugins->Path(), dir.Dir("plugins"));
    EXPECT_EQ(plugins->FileName(0), valid);
    TBasePlugin* plugin = plugins->GetPlugin(0);
    EXPECT_EQ(plugin->Host(), &host);
    EXPECT_EQ(out.str(), "d_valid.so: init\n");
    for (const auto& path : rejected) EXPECT_FALSE(IsLoaded(path)) << path;
    EXPECT_TRUE(IsLoaded(valid));

    ASSERT_EQ(plugin->VerbCount(), 2);
    EXPECT_EQ(plugin->VerbName(0), "Сводка");
    EXPECT_EQ(plugin->VerbName(1), "Журнал");
    EXPECT_TRUE(plugin->CanHandle(0, nullptr));
    EXPECT_FALSE(plugin->CanHandle(1, nullptr));
    // Execute still reaches the plug-in although CanHandle(1, nullptr) was just false: asking
    // first is left to the caller.
    plugin->Execute(1, nullptr);
    EXPECT_EQ(out.str(), "d_valid.so: init\nd_valid.so: verb 1\n");
}

TEST_F(PluginsTest, DestroysEachObjectBeforeItsLibraryIsClosed) {
    std::string first = Install(dir, QD_TEST_PLUGIN_VALID, "plugins/first.so");
    std::string second = Install(dir, QD_TEST_PLUGIN_VALID, "plugins/second.so");
    auto plugins = LoadProgramPlugins(&host, dir.Dir("plugins"), dir.Dir());
    ASSERT_EQ(plugins->Count(), 2);
    // Proves that both were mapped, so the checks at the end show a closing and not a load that
    // never happened.
    ASSERT_TRUE(IsLoaded(first) && IsLoaded(second));
    // Drops the two init lines, leaving only what destruction reports.
    out.str("");
    // The destructors run code of the libraries, the last plug-in first.
    plugins.reset();
    EXPECT_EQ(out.str(), "second.so: destroyed\nfirst.so: destroyed\n");
    EXPECT_FALSE(IsLoaded(first));
    EXPECT_FALSE(IsLoaded(second));
}

TEST_F(PluginsTest, FallsBackToTheProgramDirectory) {
    struct Case {
        const char* name;
        bool brokenPluginsDir;
    };
    for (const Case& c : {Case{"no plugins directory", false}, Case{"only unusable plug-ins", true}}) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case: "report.so" is installed in both, and a broken library
        // must not carry over.
        TTestDir programDir;
        if (c.brokenPluginsDir) Install(programDir, QD_TEST_PLUGIN_NULL_RESULT, "plugins/broken.so");
        std::string beside = Install(programDir, QD_TEST_PLUGIN_VALID, "report.so");
        auto plugins = LoadProgramPlugins(&host, programDir.Dir("plugins"), programDir.Dir());
        // Path() gives the directory the plug-ins were finally taken from, not the one tried
        // first.
        EXPECT_EQ(plugins->Path(), programDir.Dir());
        ASSERT_EQ(plugins->Count(), 1);
        EXPECT_EQ(plugins->FileName(0), beside);
    }
}

TEST_F(PluginsTest, PluginsDirectoryWinsOverTheProgramDirectory) {
    // A usable plug-in that must stay out: the two directories are not merged.
    Install(dir, QD_TEST_PLUGIN_VALID, "beside.so");
    std::string inside = Install(dir, QD_TEST_PLUGIN_VALID, "plugins/inside.so");
    auto plugins = LoadProgramPlugins(&host, dir.Dir("plugins"), dir.Dir());
    ASSERT_EQ(plugins->Count(), 1);
    EXPECT_EQ(plugins->FileName(0), inside);
}

// Here even the plugins directory is missing, and the result is still a list object, not null.
TEST_F(PluginsTest, NoPluginAnywhereLeavesAnEmptyList) {
    auto plugins = LoadProgramPlugins(&host, dir.Dir("plugins"), dir.Dir());
    EXPECT_EQ(plugins->Count(), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PluginsTest, SortsByFileNameIgnoringLetterCase) {
    // Byte order would put "Cyan" before "bravo" and "Ярус" before "отчёт"; the
    // Russian order puts Cyrillic before Latin.
    for (const char* name : {"Cyan.so", "bravo.so", "Alpha.so", "Ярус.so", "отчёт.so"})
        Install(dir, QD_TEST_PLUGIN_VALID, std::string("plugins/") + name);
    TPlugins plugins(dir.Path("plugins"), &host);
    plugins.Load();
    std::vector<std::string> names;
    for (int i = 0; i < plugins.Count(); ++i) names.push_back(ExtractFileName(plugins.FileName(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"отчёт.so", "Ярус.so", "Alpha.so", "bravo.so", "Cyan.so"}));
}

TEST_F(PluginsTest, LoadingAgainReplacesTheList) {
    std::string path = Install(dir, QD_TEST_PLUGIN_VALID, "plugins/valid.so");
    TPlugins plugins(dir.Dir("plugins"), &host);
    plugins.Load();
    // The old object is destroyed before the new one is initialised, as the order of the messages
    // below shows.
    plugins.Load();
    EXPECT_EQ(plugins.Count(), 1);
    EXPECT_EQ(out.str(), "valid.so: init\nvalid.so: destroyed\nvalid.so: init\n");
    plugins.Clear();
    EXPECT_EQ(plugins.Count(), 0);
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(PluginsTest, ExceptionFromAPluginArrivesWithItsMessage) {
    Install(dir, QD_TEST_PLUGIN_EXECUTE_THROWS, "plugins/throws.so");
    auto plugins = LoadProgramPlugins(&host, dir.Dir("plugins"), dir.Dir());
    ASSERT_EQ(plugins->Count(), 1);
    TBasePlugin* plugin = plugins->GetPlugin(0);
    // Caught by hand so that the message can be compared as well as the type; FAIL covers the case
    // where Execute returns normally.
    try {
        plugin->Execute(0, nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Нет данных для отчёта по рейсу");
    }
}

}  // namespace
