// The plug-in base class and the console host.
#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "FileIO.h"
#include "TestDir.h"
#include "Translate.h"
#include "misc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(BasePlugin, WithoutOverridesOffersNoVerbsAndAcceptsEveryObject) {
    TBasePlugin plugin;
    EXPECT_EQ(plugin.Host(), nullptr);
    EXPECT_EQ(plugin.VerbCount(), 0);
    EXPECT_EQ(plugin.VerbName(0), "");
    EXPECT_TRUE(plugin.CanHandle(0, nullptr));
    EXPECT_TRUE(plugin.CanHandle(65535, nullptr));
    plugin.Execute(0, nullptr);

    std::ostringstream out;
    TConsoleHost host({}, out);
    plugin.Init(&host);
    EXPECT_EQ(plugin.Host(), &host);
}

TEST(BasePlugin, SetLangKeepsTheCodeAndSwitchesTheSharedCatalogue) {
    std::string before = CurrentLanguage();
    TBasePlugin plugin;
    EXPECT_EQ(plugin.Lang(), "");
    plugin.SetLang("en");
    EXPECT_EQ(plugin.Lang(), "en");
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(_("Прервано пользователем."), "Interrupted by the user.");
    UseLanguage(before);
}

// A console host whose "EXCEL" parameter is set by the test.
struct TExcelParamHost : TConsoleHost {
    Variant Excel;
    std::vector<std::string> Asked;
    explicit TExcelParamHost(std::ostream& out) : TConsoleHost({}, out) {}
    Variant GetParam(const std::string& PName) override {
        Asked.push_back(PName);
        return SameText(PName, "EXCEL") ? Excel : Variant(TVarNull{});
    }
};

struct TPreferExcelPlugin : TBasePlugin {
    using TBasePlugin::PreferExcel;
};

TEST(BasePlugin, PreferExcelOnlyForTheNumberZero) {
    struct Case {
        Variant excel;
        bool prefer;
    } cases[] = {
        {int32_t(0), true},   {0.0, true},         {int32_t(1), false},  {int32_t(5), false},
        {int32_t(-1), false}, {TVarNull{}, false}, {TVarEmpty{}, false}, {std::string("0"), false},
    };
    std::ostringstream out;
    TExcelParamHost host(out);
    TPreferExcelPlugin plugin;
    plugin.Init(&host);
    for (const Case& c : cases) {
        host.Excel = c.excel;
        host.Asked.clear();
        EXPECT_EQ(plugin.PreferExcel(), c.prefer) << VarTypeName(c.excel) << " " << VarToStr(c.excel);
        EXPECT_EQ(host.Asked, std::vector<std::string>{"EXCEL"});
    }
}

TEST(BasePlugin, ReportNamesAreCleanedAndAlwaysGetXls) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"a:b/c\\d\"e", "a_b_c_d e.xls"},
        {"Скважина 12: рейс 3", "Скважина 12_ рейс 3.xls"},
        {"opers.xls", "opers.xls.xls"},
        {"../up", ".._up.xls"},
        {"", ".xls"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportFileName("/reports", c.name), std::string("/reports/") + c.file) << c.name;
    }
    // An empty reports directory means the current directory, never the root.
    EXPECT_EQ(ReportFileName("", "x"), "x.xls");
}

// Puts an opener named xdg-open first on PATH that writes the arguments it gets,
// one per line, into `args`, then runs `then` (a shell line; it ends with
// status 0 by default); without `install` no opener can be found at all.
struct FakeOpener {
    TTestDir dir;
    std::string args = dir.Path("args");
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";

    explicit FakeOpener(bool install = true, const std::string& then = "") {
        if (install) {
            std::string script = dir.WriteBytes("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" +
                                                                args + ".part'\nmv '" + args + ".part' '" +
                                                                args + "'\n" + then + "\n");
            fs::permissions(script, fs::perms::owner_all);
        }
        setenv("PATH", (install ? dir.Path() + ":" + oldPath : dir.Path()).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", oldPath.c_str(), 1); }

    // The lines the opener wrote; empty when it has not run within a while.
    std::string WaitForArgs() const {
        for (int i = 0; i < 1000 && !fs::exists(args); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(BasePlugin, LaunchHandsTheDocumentToTheOpenerAsOneArgument) {
    struct Case {
        std::string doc, arg;
    } cases[] = {
        {"/reports/Скважина 7 $(touch gotcha); 'x\" *.xls",
         "/reports/Скважина 7 $(touch gotcha); 'x\" *.xls"},
        {"-rf.xls", "./-rf.xls"},
    };
    for (const Case& c : cases) {
        FakeOpener opener;
        TBasePlugin().Launch(c.doc);
        EXPECT_EQ(opener.WaitForArgs(), "1\n" + c.arg + "\n");
        EXPECT_FALSE(fs::exists("gotcha"));
    }
}

// The user learns where the report is whenever the desktop cannot show it.
TEST(BasePlugin, LaunchSaysWhereTheReportIsWhenTheOpenerCannotShowIt) {
    struct Case {
        const char* Name;
        bool Install;
        std::string Then;  // what the opener does after taking the file
        std::string Said;  // the first line of the message; empty: nothing said
    } cases[] = {
        {"no opener", false, "", "Не удалось открыть отчёт: программа xdg-open не найдена."},
        {"the opener fails", true, "exit 3",
         "Не удалось открыть отчёт: программа xdg-open завершилась с кодом 3."},
        {"the opener is killed", true, "kill -9 $$",
         "Не удалось открыть отчёт: программа xdg-open завершилась с кодом 137."},
        {"the report is shown", true, "", ""},
        // The waiting child writes nowhere: one that kept this process's
        // output open would keep CTest waiting for it to end.
        {"the opener waits for the application it started", true, "exec sleep 30 >/dev/null 2>&1", ""},
    };
    TTestDir reports;
    const std::string doc = reports.Path("Скважина 7 - Журнал операций.xls");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeOpener opener(c.Install, c.Then);
        std::ostringstream out;
        TConsoleHost host({}, out);
        TBasePlugin plugin;
        plugin.Init(&host);
        plugin.SetOpenerWaitMs(500);
        const auto start = std::chrono::steady_clock::now();
        plugin.Launch(doc);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        if (c.Said.empty())
            EXPECT_EQ(out.str(), "");
        else
            EXPECT_EQ(out.str(), c.Said + "\nФайл: " + doc + "\nПапка: " + ExtractFileDir(doc) + "\n");
    }
    // Without a host there is no one to tell: nothing happens.
    FakeOpener none(false);
    EXPECT_NO_THROW(TBasePlugin().Launch(doc));
}

TEST(BasePlugin, NotOpenedMessageNamesTheFullPathAndItsFolder) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(NotOpenedMessage("Нет.", "/r/a b/./x.xls"), "Нет.\nФайл: /r/a b/x.xls\nПапка: /r/a b");
    EXPECT_EQ(NotOpenedMessage("Нет.", "x.xls"), "Нет.\nФайл: " + cwd + "/x.xls\nПапка: " + cwd);
    std::string before = CurrentLanguage();
    UseLanguage("en");
    EXPECT_EQ(NotOpenedMessage("No.", "/r/x.xls"), "No.\nFile: /r/x.xls\nFolder: /r");
    UseLanguage(before);
}

}  // namespace
