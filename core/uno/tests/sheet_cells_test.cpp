/*
 * Checks cell reading in a two-sheet spreadsheet by position, by range name and by sheet-qualified
 * address.
 */
#include "SheetTestEnv.h"
#include "misc.h"

using Sheets = std::vector<TFixtureSheet>;

TEST_F(SheetTest, ReadsAndWritesCellsByPositionAndName)
{
    auto s = Open("cells.fods", Sheets{{"Первый", {{"a1", "b1"}, {"a2", "b2"}}}, {"Второй", {{"x1"}}}},
                  {{"Data", "$Первый.$B$1:.$B$2"}});
    EXPECT_FALSE(s->IsExcel());
    EXPECT_EQ(s->SheetCount(), 2);
    EXPECT_EQ(s->GetCellValue(1, 1), Variant(std::string("a1")));
    EXPECT_EQ(s->GetCellValue(2, 2), Variant(std::string("b2")));
    EXPECT_EQ(s->GetCellValueByName("Data"), Variant(std::string("b1")));  // a range reads its first cell
    EXPECT_EQ(s->GetCellValueByName("Второй!A1"), Variant(std::string("x1")));
    // The lookup just before read a cell of the second sheet, yet the active sheet must stay the
    // first.
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
    EXPECT_TRUE(VarIsEmpty(s->GetCellValueByName("Нет!A1")));
    // A lookup on a missing sheet must not change it either.
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
}
