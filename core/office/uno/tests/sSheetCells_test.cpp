// Cells, cursor, rows, blocks and formats of a document open in the office,
// checked in the document and in the saved ".xls" read by an independent reader.
#include "GeoObj.h"
#include "SheetTestEnv.h"
#include "misc.h"

#include <filesystem>
#include <fstream>

using Sheets = std::vector<TFixtureSheet>;

namespace {

Variant Text(const char* s) { return std::string(s); }

TCellAddress ActiveAddress(TSpreadSheet& s) { return s.GetActiveCell()->CellAddress(); }

// Answers a few hole report strings, as a hole with these parameters would.
class TReportObject : public TGeoObject {
public:
    TReportObject() : TGeoObject(nullptr, "") {}
    bool ParceReportString(const std::string& s, Variant& v) override {
        if (s.find("%%Скважина.номер") != std::string::npos)
            v = std::string("12-бис");
        else if (s.find("%%Скважина.альтитуда") != std::string::npos)
            v = 105.5;
        else if (s.find("%%Скважина.начало_бурения") != std::string::npos)
            v = TVarDate{45000.5};
        else
            return false;
        return true;
    }
};

}  // namespace

TEST_F(SheetTest, ReadsCellsBySheetAndNameAndKeepsTheActiveSheet) {
    auto s = Open("cells.fods", Sheets{{"Первый", {{"a1", "b1"}, {"a2", "b2"}}}, {"Второй", {{"x1"}}}},
                  {{"Data", "$Первый.$B$1:.$B$2"}});
    EXPECT_FALSE(s->IsExcel());
    EXPECT_EQ(s->SheetCount(), 2);
    EXPECT_EQ(s->GetCellValue(1, 1), Text("a1"));
    EXPECT_EQ(s->GetCellValue(2, 2), Text("b2"));
    EXPECT_EQ(s->GetCellValueByName("Data"), Text("b1"));  // a range reads its first cell
    EXPECT_EQ(s->GetCellValueByName("Второй!A1"), Text("x1"));
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
    EXPECT_TRUE(VarIsEmpty(s->GetCellValueByName("Нет!A1")));
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
    EXPECT_FALSE(s->ActivateSheetByName("Нет"));
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
    TOfficeRef first = s->ActiveSheet();
    EXPECT_TRUE(s->ActivateSheetByName("Второй"));
    EXPECT_EQ(s->GetCellValue(1, 1), Text("x1"));
    s->OoRestoreSheet(first);
    EXPECT_EQ(s->ActiveSheet()->GetName(), "Первый");
    EXPECT_THROW(s->GetCellValueByName("НетТакогоИмени"), Exception);
}

TEST_F(SheetTest, WritesValuesByKindAndSavesAnExcelCopyUnderACleanedName) {
    auto s = Open("values.fods", Sheets{{"Лист1", {{"old"}}}});
    struct Case {
        const char* Cell;
        Variant Value;
        int XlType;  // xlrd: 0 empty, 1 text, 2 number, 3 date
        nlohmann::json Expected;
    };
    const Case cases[] = {
        {"A1", int32_t(42), 2, 42.0},
        {"A2", 2.5, 2, 2.5},
        {"A3", TVarDate{45000.25}, 3, 45000.25},  // a date goes in as its day count, formatted as a date
        {"A4", Text("Бурение #1"), 1, "Бурение #1"},
        {"A5", Text("=1+2"), 2, 3.0},  // typed input: a formula
        {"A6", Text("007"), 2, 7.0},  // typed input: a number
        {"A7", Text("'007"), 1, "007"},
        {"A8", Variant(), 0, ""},
    };
    s->SetCellValue(8, 1, Text("to be cleared"));
    for (const auto& c : cases) s->SetCellValueByName(c.Cell, c.Value);
    s->SetCellValue(1, 2, 1.25);  // B1 by position
    s->GoToCell("A5");
    EXPECT_EQ(s->GetActiveCellValue(), Text("=1+2"));  // the content, not the result

    // The target exists already and is replaced; the name is cleaned.
    std::string target = Path("Отчёт  1 _ a_b_c.xls");
    std::ofstream(target) << "not a workbook";
    s->SaveAs(FDir.string(), "Отчёт \"1\": a/b\\c");
    nlohmann::json dump = ReadXls(target);
    ASSERT_FALSE(dump.is_null());
    const auto& types = dump["sheets"][0]["types"];
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].Cell);
        if (i >= int(types.size())) {  // the reader leaves out trailing empty rows
            EXPECT_EQ(cases[i].XlType, 0);
            continue;
        }
        EXPECT_EQ(types[i][0], cases[i].XlType);
        EXPECT_EQ(DumpCell(dump, 0, i, 0), cases[i].Expected);
    }
    EXPECT_EQ(DumpCell(dump, 0, 0, 1), 1.25);
}

TEST_F(SheetTest, CursorStepsAndRowCopies) {
    auto s = Open("rows.fods", Sheets{{"Лист1", {{"a", "b", "c"}, {"x"}, {"", "", "", "", "far"}}}},
                  {{"Block", "$Лист1.$B$1:.$C$3"}});
    s->GoToCell("C3");
    s->StepDown(2);
    s->StepRight(1);
    struct Step {
        void (TSpreadSheet::*Move)(int32_t);
        int32_t By, Column, Row;
    };
    EXPECT_EQ(ActiveAddress(*s).Column, 3);
    EXPECT_EQ(ActiveAddress(*s).Row, 4);
    const Step steps[] = {{&TSpreadSheet::StepUp, 1, 3, 3},
                          {&TSpreadSheet::StepLeft, 2, 1, 3},
                          {&TSpreadSheet::StepDown, 40, 1, 43},
                          {&TSpreadSheet::StepUp, 40, 1, 3}};
    for (const auto& st : steps) {
        (s.get()->*st.Move)(st.By);
        EXPECT_EQ(ActiveAddress(*s).Column, st.Column);
        EXPECT_EQ(ActiveAddress(*s).Row, st.Row);
    }
    s->Home();
    EXPECT_EQ(ActiveAddress(*s).Column, 0);
    s->Go("Block");  // an area is selected: no single active cell
    EXPECT_EQ(s->GetSelection()->ColumnCount(), 2);
    EXPECT_EQ(s->GetSelection()->RowCount(), 3);
    EXPECT_THROW(s->GetActiveCell(), Exception);

    // CopyRow duplicates the row below itself and ends on the copy in column A,
    // also for cells beyond the row's own last value.
    s->GoToCell("B1");
    s->CopyRow();
    EXPECT_EQ(ActiveAddress(*s).Column, 0);
    EXPECT_EQ(ActiveAddress(*s).Row, 1);
    const char* expected[][5] = {
        {"a", "b", "c", "", ""}, {"a", "b", "c", "", ""}, {"x", "", "", "", ""}, {"", "", "", "", "far"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(s->GetCellValue(r + 1, c + 1), Text(expected[r][c])) << r << "," << c;
    s->GoToCell("B3");
    s->SelectRow();
    EXPECT_EQ(s->GetSelection()->RowCount(), 1);
    s->DeleteRow();
    EXPECT_EQ(s->GetCellValue(3, 5), Text("far"));
    EXPECT_EQ(s->GetCellValue(3, 1), Text(""));
}

TEST_F(SheetTest, DataArrayFormatsAndReportStrings) {
    auto s = Open("block.fods",
                  Sheets{{"Лист1",
                          {{"a", "b"},
                           {"c", "d"},
                           {"e", "f"},
                           {"%%Скважина.номер", "просто текст", "%%Скважина.альтитуда м"},
                           {"%%Скважина.начало_бурения", "%%Скважина.неизвестно", "%%Рейс.номер"}}}},
                  {{"Block", "$Лист1.$A$1:.$B$3"}, {"Hole_Params", "$Лист1.$A$4:.$C$5"}});
    const TVarArray2D shortData = {{Text("x"), Text("y")}, {Text("z"), Text("w")}};
    const TVarArray2D narrowData = {{Text("x"), Text("y")}, {Text("z")}, {Text("u"), Text("v")}};
    try {
        s->SetDataArray("Block", shortData);
        ADD_FAILURE() << "a 2-row block went into 3 rows";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Несовпадение числа строчек");
    }
    try {
        s->SetDataArray("Block", narrowData);
        ADD_FAILURE() << "a short row went into 2 columns";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Несовпадение числа столбцов");
    }
    EXPECT_EQ(s->GetCellValue(1, 1), Text("a"));  // nothing written
    s->SetDataArray("Block", {{int32_t(10), 1.5}, {Text("текст"), TVarDate{45000}}, {Variant(), Text("=1")}});

    s->GoToCell("A1");
    s->SetColor(255);  // pure red, red in the low byte
    s->SetBold(true);
    s->GoToCell("B1");
    s->SetBold(true);
    s->SetBold(false);
    s->SetColor(0xFF0000);  // pure blue

    s->FillParams("Hole_Params", std::make_unique<TReportObject>().get());

    s->SaveAs(FDir.string(), "block");
    nlohmann::json dump = ReadXls(Path("block.xls"));
    ASSERT_FALSE(dump.is_null());
    const auto& sheet = dump["sheets"][0];
    EXPECT_EQ(sheet["cells"][0], nlohmann::json({10.0, 1.5, ""}));
    EXPECT_EQ(sheet["cells"][1], nlohmann::json({"текст", 45000.0, ""}));
    EXPECT_EQ(sheet["cells"][2], nlohmann::json({"", "=1", ""}));  // block values are never formulas
    EXPECT_EQ(sheet["color"][0][0], nlohmann::json({255, 0, 0}));
    EXPECT_EQ(sheet["bold"][0][0], 1);
    EXPECT_EQ(sheet["color"][0][1], nlohmann::json({0, 0, 255}));
    EXPECT_EQ(sheet["bold"][0][1], 0);
    // report strings: known names replaced by typed values, the rest untouched
    EXPECT_EQ(sheet["cells"][3], nlohmann::json({"12-бис", "просто текст", 105.5}));
    EXPECT_EQ(sheet["cells"][4], nlohmann::json({45000.5, "%%Скважина.неизвестно", "%%Рейс.номер"}));
}

TEST_F(SheetTest, SaveReportsItsOwnMessageAndVisibilityIsKept) {
    std::filesystem::create_directories(Path("sub"));
    std::string file = PathJoin(Path("sub"), "doc.xls");
    WriteFods(Path("doc.fods"), Sheets{{"Лист1", {{"a"}}}});
    {
        TSpreadSheet s(Path("doc.fods"));
        s.Load(false);
        s.SaveAs(Path("sub"), "doc");
    }
    TSpreadSheet missing(Path("нет такого.xls"));
    EXPECT_THROW(missing.Load(false), Exception);  // the office's failure passes out
    TSpreadSheet s(file);
    s.Load(true);  // Excel preferred: Calc opens it
    ASSERT_TRUE(s.DocLoaded());
    EXPECT_FALSE(s.IsExcel());
    EXPECT_FALSE(s.Visible());
    s.SetVisible(false);
    s.SetVisible(true);
    EXPECT_TRUE(s.Visible());
    s.SetVisible(false);
    s.SetCellValue(1, 1, Text("b"));
    s.Save();
    EXPECT_EQ(DumpCell(ReadXls(file), 0, 0, 0), "b");  // saved in place, still an ".xls"
    // The document's own file cannot be written any more.
    std::filesystem::remove(file);
    std::filesystem::create_directories(PathJoin(file, "blocked"));
    try {
        s.Save();
        ADD_FAILURE() << "saved into a removed directory";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка сохранения отчёта.");
    }
}
