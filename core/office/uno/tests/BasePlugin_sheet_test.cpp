// The report steps of the plug-in base class against a real office: the
// template copy under the cleaned report name and the spreadsheet it opens.
#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "SheetTestEnv.h"
#include "misc.h"

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks how a plug-in makes a report from a template, using a real office. The fixture writes two
// one-cell templates and gives the plug-in a host that points at them and at the reports
// directory. LoadSpreadSheet is expected to copy the template straight to the report's path and
// open it there, and KillExcel to let go of the spreadsheet. The tests compare what the office
// reads with what lies on disk.
struct PluginSheetTest : SheetTest {
    // Declared so that the plug-in is destroyed first, then the host it points to, then the
    // stream.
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
    // Lets go of the document while the base fixture's environment still stands.
    void TearDown() override {
        plugin.KillExcel();
        SheetTest::TearDown();
    }
    // Replacing the host destroys the old one, so the plug-in is initialised again with the new
    // pointer.
    void UseHost(int32_t excel) {
        host = std::make_unique<TConsoleHost>(
            TConsoleHostSettings{Path("reports"), Path("templates/ru"), "ru", excel}, out);
        plugin.Init(host.get());
    }
    Variant A1() { return plugin.SpreadSheet()->GetCellValue(1, 1); }
};

// Yields an empty string when the file cannot be opened.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PluginSheetTest, CopiesTheTemplateUnderTheCleanedNameAndOpensIt) {
    // Characters unfit for a file name are replaced, and ".xls" is added whatever the name ends
    // with: "opers.xls" gives "opers.xls.xls".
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
        ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", c.name));
        std::string report = Path(std::string("reports/") + c.file);
        ASSERT_NE(plugin.SpreadSheet(), nullptr);
        EXPECT_EQ(plugin.SpreadSheet()->FileName(), report);
        EXPECT_FALSE(plugin.SpreadSheet()->IsExcel());
        EXPECT_TRUE(plugin.SpreadSheet()->DocLoaded());
        EXPECT_EQ(A1(), Variant(std::string("шаблон журнала")));
        // Opening the copy must not alter it: its bytes still match the template while the
        // document is loaded.
        EXPECT_EQ(ReadAll(report), ReadAll(Path("templates/ru/opers.xls")));
        plugin.KillExcel();
        EXPECT_EQ(plugin.SpreadSheet(), nullptr);
        plugin.KillExcel();  // nothing left to drop
    }
}

TEST_F(PluginSheetTest, SecondLoadWithoutKillExcelReopensTheFirstDocument) {
    ASSERT_TRUE(plugin.LoadSpreadSheet("opers.xls", "первый"));
    TSpreadSheet* first = plugin.SpreadSheet();
    ASSERT_TRUE(plugin.LoadSpreadSheet("other.xls", "второй"));
    // The second template is still copied to its own report file, although the spreadsheet stays
    // on the first document.
    EXPECT_EQ(ReadAll(Path("reports/второй.xls")), ReadAll(Path("templates/ru/other.xls")));
    EXPECT_EQ(plugin.SpreadSheet(), first);
    EXPECT_EQ(plugin.SpreadSheet()->FileName(), Path("reports/первый.xls"));
    EXPECT_EQ(A1(), Variant(std::string("шаблон журнала")));
}

TEST_F(PluginSheetTest, MissingTemplateLeavesAnEarlierReportAlone) {
    std::string stale = Path("reports/Скважина 7.xls");
    std::ofstream(stale) << "report of yesterday";
    try {
        plugin.LoadSpreadSheet("нет.xls", "Скважина 7");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(Path("templates/ru/нет.xls")), std::string::npos) << e.what();
    }
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);
    // A missing template must fail before the existing report is overwritten.
    EXPECT_EQ(ReadAll(stale), "report of yesterday");
}

}  // namespace
