// Dates written into cells carry a date format of the interface's language,
// so that they show, print and read back as dates and not as day counts.
#include "FileIO.h"
#include "GeoObj.h"
#include "SheetTestEnv.h"
#include "Translate.h"
#include "misc.h"

#include <fstream>
#include <sstream>

#ifndef QD_OFFICE_DIR
#define QD_OFFICE_DIR "/usr/lib/libreoffice/program"
#endif

namespace {

// Answers the hole's start of drilling, as a hole whose parameter is a date does.
class TStartedHole : public TGeoObject {
public:
    explicit TStartedHole(double days) : TGeoObject(nullptr, ""), FDays(days) {}
    bool ParceReportString(const std::string& s, Variant& v) override {
        if (s.find("%%Скважина.начало_бурения") == std::string::npos) return false;
        v = TVarDate{FDays};
        return true;
    }

private:
    double FDays;
};

// The number format of a cell of the dump (the seventh part of its format text).
std::string FormatCode(const nlohmann::json& dump, int row, int col) {
    std::string text = dump["sheets"][0]["formats"][row][col];
    for (int i = 0; i < 6; ++i) text.erase(0, text.find('|') + 1);
    return text.substr(0, text.find('|'));
}

// The cells as the office shows them: the workbook converted to UTF-8 CSV by
// an office of its own (profile in `dir`), one line per row.
std::vector<std::string> ShownRows(const std::string& book, const std::string& dir) {
    RunCapture({QD_OFFICE_DIR "/soffice", "--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + dir + "/csv-profile", "--convert-to",
                "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir, book});
    std::ifstream csv(ChangeFileExt(book, ".csv"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(csv, line);) rows.push_back(line);
    return rows;
}

class SheetDatesTest : public SheetTest {
protected:
    void TearDown() override {
        UseLanguage("ru");
        FormatSettings() = TFormatSettings();
        SheetTest::TearDown();
    }
};

TEST_F(SheetDatesTest, DatesGetTheDateFormOfTheInterfaceLanguage) {
    struct Case {
        const char* Lang;
        double Days;
        const char* Saved;  // the format as the office saves it in the workbook
        const char* Shown;  // the cell as the office shows it
    };
    // Each row written in its language: the date by a cell write in A and by
    // a report string in B. 45659 is 2 January 2025.
    const Case cases[] = {
        {"ru", 45659, "[$-419]dd/mm/yyyy", "02.01.2025"},
        {"ru", 45659.75, "[$-419]dd/mm/yyyy\\ hh:mm", "02.01.2025 18:00"},
        {"ru", 25569, "[$-419]dd/mm/yyyy", "01.01.1970"},  // a date, not the number 25569
        {"en", 45659, "[$-409]mm/dd/yyyy", "01/02/2025"},  // the desktop's short date form
        {"en", 45659 + 1.0 / 1440, "[$-409]mm/dd/yyyy\\ hh:mm", "01/02/2025 00:01"},
    };
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < std::size(cases); ++i) rows.push_back({"", "%%Скважина.начало_бурения"});
    rows.push_back({"", "%%Скважина.другое"});
    auto s = Open("dates.fods", {{"Лист1", rows}});
    FormatSettings().DateSeparator = "/";
    FormatSettings().ShortDateFormat = "mm/dd/yyyy";
    for (size_t i = 0; i < std::size(cases); ++i) {
        UseLanguage(cases[i].Lang);
        FormatSettings().Language = cases[i].Lang;
        const int32_t row = int32_t(i) + 1;
        s->SetCellValue(row, 1, TVarDate{cases[i].Days});
        TStartedHole hole(cases[i].Days);
        s->GoToCell("B" + std::to_string(row));
        s->FillSelection(&hole);  // the report string's way
    }
    s->SetCellValue(int32_t(std::size(cases)) + 1, 1, 42.5);  // a number keeps the general format
    s->SaveAs(FDir.string(), "dates");
    s->Unload();

    const std::string book = Path("dates.xls");
    nlohmann::json dump = ReadXls(book);
    ASSERT_FALSE(dump.is_null());
    const std::vector<std::string> shown = ShownRows(book, FDir.string());
    ASSERT_EQ(shown.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.Lang) + " " + std::to_string(c.Days));
        const int row = int(i);
        for (int col : {0, 1}) {
            EXPECT_EQ(dump["sheets"][0]["types"][row][col], 3) << col;  // xlrd: a date cell
            EXPECT_DOUBLE_EQ(dump["sheets"][0]["cells"][row][col].get<double>(), c.Days) << col;
            EXPECT_EQ(FormatCode(dump, row, col), c.Saved) << col;
        }
        EXPECT_EQ(shown[i], std::string(c.Shown) + "," + c.Shown);
    }
    const int last = int(std::size(cases));
    EXPECT_EQ(dump["sheets"][0]["types"][last][0], 2);  // xlrd: a number
    EXPECT_EQ(FormatCode(dump, last, 0), "General");
    EXPECT_EQ(shown[size_t(last)], "42.5,%%Скважина.другое");
}

}  // namespace
