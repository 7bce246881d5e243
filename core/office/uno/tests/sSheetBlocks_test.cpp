// Day blocks on the real journal template, written by the cursor route and by
// the fast fill: both must leave the same document.
#include "SheetTestEnv.h"
#include "sSheetBlocks.h"

#include <filesystem>

namespace {

TSheetBlock Day(const std::string& day, std::vector<std::vector<std::string>> lines) {
    TSheetBlock b{day, std::move(lines), {}};
    for (size_t i = 0; i < 8; ++i) b.Totals.push_back("'" + std::to_string(i) + ":0" + std::to_string(i));
    return b;
}

// Days that reach every path: one line, two, nine (the line row doubled and
// then partly copied), notes a typed input would change, an empty note after
// a filled one, a note of two lines.
std::vector<TSheetBlock> Days() {
    std::vector<TSheetBlock> days;
    days.push_back(Day("2024-мар-01", {{"14:00 - 22:00", "Бурение", "забой 1500"}}));
    days.push_back(Day("2024-мар-02", {{"00:00 - 02:00", "СПО", "=1+1"}, {"02:00 - 03:00", "Простой", ""}}));
    std::vector<std::vector<std::string>> many;
    for (int i = 0; i < 9; ++i)
        many.push_back({"0" + std::to_string(i) + ":00 - 0" + std::to_string(i) + ":30", "Промывка",
                        i == 3   ? "007"
                        : i == 5 ? "долото\nсменено"
                        : i == 7 ? "1/2"
                                 : ""});
    days.push_back(Day("2024-мар-04", std::move(many)));
    return days;
}

class SheetBlocksTest : public SheetTest {
protected:
    // A copy of the Russian template filled with `days` by one route, saved
    // and closed, as the report finishes it.
    std::string Fill(const std::string& name, bool fast) {
        std::string path = Path(name);
        std::filesystem::copy_file(ProgramDir() + "templates/ru/opers.xls", path);
        TSpreadSheet s(path);
        s.Load(false);
        EXPECT_TRUE(s.DocLoaded());
        s.BeginUpdate();
        if (fast) {
            TSheetBlockFiller filler(s, kJournalLayout);
            for (const auto& day : Days()) filler.Write(day);
        } else {
            for (const auto& day : Days())
                EXPECT_TRUE(WriteBlockByCursor(s, kJournalLayout, day, [] { return true; }));
        }
        s.EndUpdate();
        s.Go("One_Piece");
        s.DeleteRow();
        s.GoToCell("a1");
        s.Save();
        s.Unload();
        return path;
    }
};

TEST_F(SheetBlocksTest, FastFillWritesTheSameDocumentAsTheCursorRoute) {
    nlohmann::json cursor = ReadXls(Fill("cursor.xls", false));
    nlohmann::json fast = ReadXls(Fill("fast.xls", true));
    ASSERT_FALSE(cursor.is_null());
    ASSERT_FALSE(fast.is_null());
    for (const char* part : {"cells", "types", "formats", "heights"}) {
        const auto& a = cursor["sheets"][0][part];
        const auto& b = fast["sheets"][0][part];
        EXPECT_EQ(a.size(), b.size()) << part;
        for (size_t r = 0; r < std::min(a.size(), b.size()); ++r)
            EXPECT_EQ(a[r], b[r]) << part << " row " << r + 1;
    }
    EXPECT_EQ(cursor["names"], fast["names"]);

    // The texts stay texts; the blocks follow each other above "One_Cell".
    const auto& cells = fast["sheets"][0]["cells"];
    auto cell = [&](int row, char col) { return cells[row - 1][col - 'A']; };
    EXPECT_EQ(cell(10, 'B'), "2024-мар-01");
    EXPECT_EQ(cell(12, 'K'), "забой 1500");
    EXPECT_EQ(cell(15, 'O'), "7:07");
    EXPECT_EQ(cell(17, 'B'), "2024-мар-02");
    EXPECT_EQ(cell(19, 'K'), "=1+1");
    EXPECT_EQ(cell(20, 'F'), "Простой");
    EXPECT_EQ(cell(20, 'K'), "");
    EXPECT_EQ(cell(25, 'B'), "2024-мар-04");
    EXPECT_EQ(cell(30, 'K'), "007");
    EXPECT_EQ(cell(32, 'K'), "долото\nсменено");
    EXPECT_EQ(cell(34, 'K'), "1/2");
    EXPECT_EQ(cell(35, 'B'), "08:00 - 08:30");
    EXPECT_EQ(cell(38, 'A'), "Итого за сутки:");
    EXPECT_EQ(cell(38, 'B'), "0:00");
    EXPECT_EQ(fast["names"]["One_Cell"]["rows"], nlohmann::json({39, 40}));
}

}  // namespace
