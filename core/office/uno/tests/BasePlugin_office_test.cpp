// The report steps of the plug-in base class against a real office: the
// template copy under the cleaned report name and the spreadsheet it opens.
#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "SheetTestEnv.h"
#include "misc.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Drives a plug-in's report steps against a real office, in a directory tree that holds templates
// and reports. The fixture writes two one-cell templates and gives the plug-in a host that points
// at both directories. Each test then calls LoadSpreadSheet, which fills a hidden copy, and ends
// it either with PublishReport, which puts the copy under the report name, or with KillExcel,
// which discards it. The checks look at the cell through the office and at the files on disk, so
// that an earlier report is seen to survive until publication.
struct PluginSheetTest : SheetTest {
    // Members are destroyed in reverse order: the plug-in goes before the host whose raw pointer
    // it was given, and the host before the stream passed to it.
    std::ostringstream out;
    std::unique_ptr<TConsoleHost> host;
    TBasePlugin plugin;

    void SetUp() override {
        SheetTest::SetUp();
        fs::create_directories(Path("reports"));
        fs::create_directories(Path("templates/ru"));
        // Templates carry the ".xls" name of the real ones; the office goes by content.
        WriteFods(Path("templates/ru/opers.xls"), {{"Журнал", {{"шаблон журнала"}}}});
        WriteFods(Path("templates/ru/other.xls"), {{"Сводка", {{"другой шаблон"}}}});
        UseHost(1);
    }
    // The document is dropped before the base fixture takes its environment down. KillExcel may
    // also be called when a test has already published.
    void TearDown() override {
        plugin.KillExcel();
        SheetTest::TearDown();
    }
    // The assignment destroys the previous host, so Init must follow at once to give the plug-in
    // the new pointer.
    void UseHost(int32_t excel) {
        host = std::make_unique<TConsoleHost>(
            TConsoleHostSettings{Path("reports"), Path("templates/ru"), "ru", excel}, out);
        plugin.Init(host.get());
    }
    // Call only while a spreadsheet is loaded: the pointer is not checked here.
    Variant A1() { return plugin.SpreadSheet()->GetCellValue(1, 1); }
};

// Binary mode keeps the bytes as they are for comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of the files in the reports directory, without the office's lock
// files of open documents.
std::vector<std::string> Reports(const std::string& dir) {
    std::vector<std::string> names;
    // rfind with position 0 tests the prefix only: other hidden files stay in the list, so a copy
    // left behind would show up.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".~lock.", 0) != 0)
            names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PluginSheetTest, FillsACopyOfTheTemplateAndPublishesItUnderTheCleanedName) {
    // In the first name the colon, slash and backslash each become "_" and the quote a space. The
    // extension is added even to a name that has it, hence "opers.xls.xls".
    struct Case {
        int32_t excel;  // 0 tries Excel first, which this platform cannot start
        const char* name;
        const char* file;
    } cases[] = {
        {0, "a:b/c\\d\"e", "a_b_c_d e.xls"},
        {1, "opers.xls", "opers.xls.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseHost(c.excel);
        std::string report = Path(std::string("reports/") + c.file);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the plug-in runs.
        std::ofstream(report) << "report of yesterday";
        ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", c.name));
        ASSERT_NE(plugin.SpreadSheet(), nullptr);
        // The copy being filled is a hidden file beside the report.
        std::string filled = plugin.SpreadSheet()->FileName();
        EXPECT_EQ(ExtractFileDir(filled), Path("reports"));
        EXPECT_EQ(ExtractFileName(filled).substr(0, 1), ".");
        EXPECT_EQ(ExtractFileExt(filled), ".xls");
        EXPECT_FALSE(plugin.SpreadSheet()->IsExcel());
        EXPECT_TRUE(plugin.SpreadSheet()->DocLoaded());
        EXPECT_EQ(A1(), Variant(std::string("шаблон журнала")));
        EXPECT_EQ(ReadAll(report), "report of yesterday");

        EXPECT_EQ(plugin.PublishReport(), report);
        EXPECT_EQ(plugin.SpreadSheet(), nullptr);
        // No cell was set, so the published file equals the template byte for byte.
        EXPECT_EQ(ReadAll(report), ReadAll(Path("templates/ru/opers.xls")));
        EXPECT_EQ(Reports(Path("reports")), std::vector<std::string>{c.file});
        plugin.KillExcel();  // nothing left to drop
        EXPECT_TRUE(fs::exists(report));
        // The next case expects its own report to be the only file in the directory.
        fs::remove(report);
    }
}

TEST_F(PluginSheetTest, TheReportsDirectoryIsMadeWhenTheFirstReportGoesThere) {
    // Two levels are missing here, as SetUp makes only "reports".
    const std::string dir = Path("reports/new/deeper");
    host = std::make_unique<TConsoleHost>(TConsoleHostSettings{dir, Path("templates/ru"), "ru", 1}, out);
    plugin.Init(host.get());
    EXPECT_FALSE(fs::exists(dir));  // asking the host for it makes nothing
    ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", "Скважина 7"));
    EXPECT_EQ(plugin.PublishReport(), dir + "/Скважина 7.xls");
    EXPECT_EQ(Reports(dir), std::vector<std::string>{"Скважина 7.xls"});
}

TEST_F(PluginSheetTest, AReportNotPublishedLeavesNothingAndTheEarlierReportAlone) {
    std::string stale = Path("reports/Скважина 7.xls");
    std::ofstream(stale) << "report of yesterday";
    ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", "Скважина 7"));
    plugin.SpreadSheet()->SetCellValue(1, 1, std::string("недописанный"));
    // Saving puts the unfinished value on disk, so the test covers a copy that was really written,
    // not just one changed in memory.
    plugin.SpreadSheet()->Save();
    plugin.KillExcel();
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);
    EXPECT_EQ(ReadAll(stale), "report of yesterday");
    EXPECT_EQ(Reports(Path("reports")), std::vector<std::string>{"Скважина 7.xls"});
}

TEST_F(PluginSheetTest, SecondLoadWithoutKillExcelReopensTheFirstDocumentAndCopiesNothing) {
    ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", "первый"));
    TSpreadSheet* first = plugin.SpreadSheet();
    std::string filled = first->FileName();
    // The second load succeeds, but neither its template nor its report name takes effect: the
    // cell, the file name and the published path all remain those of the first.
    ASSERT_TRUE(plugin.LoadSpreadSheet("other.xls", "второй"));
    EXPECT_EQ(plugin.SpreadSheet(), first);
    EXPECT_EQ(plugin.SpreadSheet()->FileName(), filled);
    EXPECT_EQ(A1(), Variant(std::string("шаблон журнала")));
    EXPECT_EQ(Reports(Path("reports")), std::vector<std::string>{ExtractFileName(filled)});
    EXPECT_EQ(plugin.PublishReport(), Path("reports/первый.xls"));
}

TEST_F(PluginSheetTest, MissingTemplateLeavesAnEarlierReportAlone) {
    std::string stale = Path("reports/Скважина 7.xls");
    std::ofstream(stale) << "report of yesterday";
    // Caught by hand because the message is checked too: it must hold the full path of the missing
    // template.
    try {
        plugin.LoadSpreadSheet("нет.xls", "Скважина 7");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(Path("templates/ru/нет.xls")), std::string::npos) << e.what();
    }
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);
    EXPECT_EQ(ReadAll(stale), "report of yesterday");
    EXPECT_EQ(Reports(Path("reports")), std::vector<std::string>{"Скважина 7.xls"});
}

}  // namespace
