// The journal report's day-block sequence on the real template.
#include "SheetTestEnv.h"
#include "sSheetBlocks.h"

#include <filesystem>

// Two days of different length are written so that the second shows whether the first moved
// everything below it by the right number of rows.
TEST_F(SheetTest, DayBlocksGoAboveOneCellAndTheTemplateBlockIsDeleted) {
    // The report's name carries Cyrillic, "#" and "%": the office must write
    // exactly this file.
    std::string report = Path("Куст 5 - Скв #12 - 100% журнал.xls");
    std::filesystem::copy_file(ProgramDir() + "templates/ru/opers.xls", report);
    TSpreadSheet s(report);
    s.Load(false);
    ASSERT_TRUE(s.DocLoaded());
    // One total for each column B, C, E, G, I, K, M and O. The leading apostrophe is not part of
    // the saved text, so the check below strips it with substr(1).
    const std::vector<std::string> totals1 = {"'02:00", "'01:00", "'00:00", "'00:00",
                                              "'00:00", "'00:00", "'00:00", "'00:00"};
    const std::vector<std::string> totals2 = {"'00:00", "'00:00", "'00:00", "'00:00",
                                              "'00:00", "'00:00", "'00:00", "'04:30"};
    s.BeginUpdate();
    auto always = [] { return true; };
    WriteBlockByCursor(s, kJournalLayout,
                       TSheetBlock{"2024-мар-01",
                                   {{"08:00 - 10:00", "Бурение", "забой 1500"}, {"10:00 - 11:00", "СПО", ""}},
                                   totals1},
                       always);
    WriteBlockByCursor(
        s, kJournalLayout,
        TSheetBlock{"2024-мар-02", {{"00:00 - 04:30", "Расширка", "долото Ø215,9 #2"}}, totals2}, always);
    s.EndUpdate();
    // The rows checked below are counted after this deletion.
    s.Go("One_Piece");
    s.DeleteRow();
    s.GoToCell("a1");
    s.Save();
    s.Unload();
    EXPECT_EQ(std::filesystem::directory_iterator(FDir)->path().filename(), ExtractFileName(report));

    nlohmann::json dump = ReadXls(report);
    ASSERT_FALSE(dump.is_null());
    const auto& cells = dump["sheets"][0]["cells"];
    // Takes the row from 1 and the column as a letter, while the dump counts from 0: cell(12, 'F')
    // reads cells[11][5].
    auto cell = [&](int row, char col) { return cells[row - 1][col - 'A'].get<std::string>(); };
    // day 1: rows 10 to 17
    EXPECT_EQ(cell(10, 'A'), "Дата:");
    EXPECT_EQ(cell(10, 'B'), "2024-мар-01");
    EXPECT_EQ(cell(12, 'B'), "08:00 - 10:00");
    EXPECT_EQ(cell(12, 'F'), "Бурение");
    EXPECT_EQ(cell(12, 'K'), "забой 1500");
    EXPECT_EQ(cell(13, 'B'), "10:00 - 11:00");
    EXPECT_EQ(cell(13, 'F'), "СПО");
    EXPECT_EQ(cell(13, 'K'), "");
    // The last operation is in row 13, so the totals are three below in row 16 and their captions
    // in row 15. Day 2 has one line: operation in 20, captions in 22, totals in 23.
    EXPECT_EQ(cell(15, 'B'), "Бурение");
    EXPECT_EQ(cell(15, 'O'), "Расширка");
    const char columns[] = "BCEGIKMO";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cell(16, columns[i]), totals1[size_t(i)].substr(1)) << columns[i];
    // day 2: rows 18 to 24
    EXPECT_EQ(cell(18, 'B'), "2024-мар-02");
    EXPECT_EQ(cell(20, 'F'), "Расширка");
    EXPECT_EQ(cell(20, 'K'), "долото Ø215,9 #2");
    EXPECT_EQ(cell(22, 'M'), "ГИС");
    EXPECT_EQ(cell(23, 'O'), "04:30");
    EXPECT_EQ(cell(23, 'A'), "Итого за сутки:");
    // the template block left; "One_Cell" moved down below the last block
    EXPECT_EQ(dump["names"]["One_Cell"]["rows"], nlohmann::json({24, 25}));
    EXPECT_EQ(cell(8, 'F'), "Операция");
}
