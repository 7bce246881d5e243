// The report "Баланс времени и ТЭП" against the real office: the saved ".xls"
// read back with xlrd holds the same figures as `qdtool balance --json` of the
// same object; an area's report, the chart's picture, printing one page wide,
// a cancel and a missing office.
#include "TepReport.h"

#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "JournalFixtures.h"
#include "OpsPlugin.h"
#include "QtTestApp.h"
#include "SheetTestEnv.h"
#include "StationFixtures.h"
#include "Translate.h"
#include "misc.h"

#include <QImage>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <regex>
#include <sstream>

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

TDateTime At(double hours) { return EncodeDateTime(2024, 3, 1) + hours / 24; }

// A run's records every 10 minutes from `from` to `to` hours, the depth rising
// evenly from `top` to `bottom` metres.
std::vector<Record> Drilling(double from, double to, float top, float bottom) {
    std::vector<Record> r;
    for (double h = from; h <= to + 1e-9; h += 1.0 / 6)
        r.push_back({uint32_t(DateTimeToUnixTime(At(h))),
                     float(top + (bottom - top) * (h - from) / (to - from)),
                     2,
                     {1}});
    return r;
}

// When a console host presses Ctrl+C: as the bar first moves past 0, or as
// the progress tells that the office is loaded.
enum class TCancel { Never, FirstMove, OfficeLoad };

// A console host that, when asked, presses Ctrl+C once.
class TBalanceHost : public TConsoleHost {
public:
    TBalanceHost(TConsoleHostSettings settings, std::ostream& out, TCancel cancel)
        : TConsoleHost(std::move(settings), out), FCancel(cancel) {}
    void UpdateProgress(int32_t Percents, const std::string& Msg) override {
        TConsoleHost::UpdateProgress(Percents, Msg);
        if ((FCancel == TCancel::FirstMove && Percents > 0) ||
            (FCancel == TCancel::OfficeLoad && Msg == _("Загрузка приложения электронной таблицы..."))) {
            FCancel = TCancel::Never;
            std::raise(SIGINT);
        }
    }

private:
    TCancel FCancel;
};

// Area "Тест". Hole 7, on 1 March 2024 (hours):
//   04-10 drilling (kind 2), 08-09 an accident (44) inside it, 10-12 tripping,
//   12-13 unknown (0), 13-14 nothing, 14-16 downtime (5), 16-26 drilling
//   across midnight, 26-27 a code outside the table (77);
//   run 1 drills 1000 to 1060 m from 04:00 to 10:00, run 2 1060 to 1160 m
//   from 16:00 to 02:00; run 3 holds no records.
// Hole 8: 3 March 10:00-20:00 repair (7), no runs.
class TepReportTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        qtest::EnsureApp();
        FormatSettings().DecimalSeparator = ",";
        dir.WriteText("d/h7/inpgti.ini",
                      "[скважина]\r\nномер=7\r\nплощадь=Тест\r\nкуст=12\r\nбуровая=БУ-3\r\n");
        WriteJournal(dir.Path("d/h7/opers.bin"), {{At(4), At(10), 2},
                                                  {At(8), At(9), 44},
                                                  {At(10), At(12), 1},
                                                  {At(12), At(13), 0},
                                                  {At(14), At(16), 5},
                                                  {At(16), At(26), 2},
                                                  {At(26), At(27), 77}});
        dir.Write("d/h7/1.realtim", NewRunFile({}, {{"вес_на_крюке"}}, Drilling(4, 10, 1000, 1060)));
        dir.Write("d/h7/2.realtim", NewRunFile({}, {{"вес_на_крюке"}}, Drilling(16, 26, 1060, 1160)));
        dir.WriteText("d/h7/3.rac", "[настройки_рейса]\r\n");  // no records
        dir.WriteText("d/h8/inpgti.ini", "[скважина]\r\nномер=8\r\nплощадь=Тест\r\n");
        WriteJournal(dir.Path("d/h8/opers.bin"), {{At(58), At(68), 7}});
        reports = Path("reports");
        fs::create_directories(reports);
        root = std::make_unique<TRoot>(dir.Dir("d"));
        area = root->Items(0);
        for (int i = 0; i < area->ItemCount(); ++i)
            if (area->Items(i)->Caption() == "Скважина 7") hole = dynamic_cast<THole*>(area->Items(i));
        ASSERT_NE(hole, nullptr);
    }
    void TearDown() override {
        plugin.KillExcel();
        FormatSettings() = TFormatSettings();
        UseLanguage("ru");
        SheetTest::TearDown();
    }
    void UseHost(const std::string& lang, int32_t dayStart, TCancel cancel = TCancel::Never) {
        host =
            std::make_unique<TBalanceHost>(TConsoleHostSettings{reports, "", lang, 1, dayStart}, out, cancel);
        plugin.Init(host.get());
    }
    // qdtool balance of this data, as a user runs it, in the language `lang`.
    nlohmann::json Qdtool(Texts args, const std::string& lang = "ru") {
        args.insert(args.begin(), {ProgramDir() + "qdtool", "--lang", lang, "balance"});
        args.push_back("--json");
        return nlohmann::json::parse(RunCapture(args));
    }

    TempDir dir;
    std::unique_ptr<TRoot> root;
    TGeoObject* area = nullptr;
    THole* hole = nullptr;
    std::string reports;
    std::ostringstream out;
    std::unique_ptr<TBalanceHost> host;
    TOpsPlugin plugin;
};

using Cells = nlohmann::json;

// Names of the files in a directory.
Texts Files(const std::string& dir) {
    Texts names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The rows of the sheet whose column A holds `text`, from 0.
std::vector<size_t> RowsWith(const Cells& cells, const std::string& text) {
    std::vector<size_t> rows;
    for (size_t r = 0; r < cells.size(); ++r)
        if (cells[r][0] == text) rows.push_back(r);
    return rows;
}

// A figure cell against the JSON's figure: a number, or empty for null.
void ExpectFigure(const Cells& cell, const nlohmann::json& figure, const std::string& what) {
    if (figure.is_null())
        EXPECT_EQ(cell, "") << what;
    else if (!cell.is_number())
        ADD_FAILURE() << what << ": " << cell.dump() << " for " << figure.dump();
    else
        EXPECT_NEAR(cell.get<double>(), figure.get<double>(), 1e-9) << what;
}

// The runs' and days' tables: each JSON row's figures in the sheet row whose
// column A holds its name, from column `first` on in `keys` order.
void ExpectTable(const Cells& cells, const nlohmann::json& rows, size_t first, const Texts& keys) {
    for (const auto& r : rows) {
        const std::vector<size_t> at = RowsWith(cells, r["name"]);
        ASSERT_EQ(at.size(), 1u) << r["name"];
        for (size_t k = 0; k < keys.size(); ++k)
            ExpectFigure(cells[at[0]][first + k], r[keys[k]], r["name"].get<std::string>() + " " + keys[k]);
    }
}

const Texts kWindowKeys = {"calendarHours", "productiveHours", "nonProductiveHours", "otherHours",
                           "noRecordHours", "metres",          "mechanicalSpeed",    "runSpeed"};

TEST_F(TepReportTest, HoleReportHoldsTheFiguresOfQdtoolBalance) {
    UseHost("ru", 6);
    TTepReportResult r = TTepReport(plugin, *hole).Execute(false);
    ASSERT_TRUE(r.Saved) << out.str();
    EXPECT_EQ(r.FileName, reports + "/Площадь  Тест  - Скважина 7 - Баланс времени и ТЭП.xls");
    EXPECT_EQ(r.Runs, 3);
    EXPECT_EQ(r.Days, 2);  // from 06:00: 29 February (04:00) and 1 March
    EXPECT_FALSE(r.Chart);
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);

    const nlohmann::json dump = ReadXls(r.FileName);
    const Cells& cells = dump["sheets"][0]["cells"];
    const nlohmann::json j = Qdtool({dir.Path("d/h7"), "--day-start", "6"});
    EXPECT_EQ(cells[2][1], "Скважина 7");
    EXPECT_EQ(cells[4][1], "06:00");
    EXPECT_EQ(cells[3][1],
              ShownDateTime(j["fromDays"].get<double>()) + " – " + ShownDateTime(j["toDays"].get<double>()));
    EXPECT_EQ(cells[5][1], 12.0);  // the hole's parameters filled
    EXPECT_EQ(cells[5][6], "БУ-3");

    // The classes (rows 11 to 16) and the indicators (20 to 24), each with
    // its units, share and formula.
    const Texts classes = {"calendarHours", "productiveHours", "nonProductiveHours", "otherHours", "",
                           "noRecordHours"};
    for (size_t i = 0; i < classes.size(); ++i) {
        if (classes[i].empty()) continue;
        ExpectFigure(cells[10 + i][1], j[classes[i]], classes[i]);
        ExpectFigure(cells[10 + i][3],
                     nlohmann::json(j[classes[i]].get<double>() / j["calendarHours"].get<double>()),
                     classes[i] + " share");
        EXPECT_EQ(cells[10 + i][2], "ч");
    }
    EXPECT_EQ(cells[10][0], "Календарное время");
    EXPECT_EQ(cells[13][0], "Прочее время");
    EXPECT_EQ(cells[13][4], FigureText(TFigure::Other).Formula);
    // The lines of "other": unknown 1 h, downtime 2 h, code 77 1 h.
    EXPECT_EQ(cells[14][4], "Неизвестно 1,00 ч; Простой 2,00 ч; Неизв.(77) 1,00 ч");
    const Texts figures = {"metres", "mechanicalSpeed", "runSpeed", "commercialSpeed", "nptPer1000m"};
    for (size_t i = 0; i < figures.size(); ++i) ExpectFigure(cells[19 + i][1], j[figures[i]], figures[i]);
    EXPECT_EQ(cells[20][0], "Механическая скорость");
    EXPECT_EQ(cells[20][2], "м/ч");
    EXPECT_EQ(cells[20][4], "м ÷ ч бурения (вид 2)");
    EXPECT_NEAR(j["metres"].get<double>(), 160, 1e-3);

    // Categories and kinds: each kind's hours in the row of its code.
    for (const auto& k : j["kinds"]) {
        bool found = false;
        for (const auto& row : cells)
            if (row[1] == std::to_string(k["kind"].get<int>())) {
                found = true;
                EXPECT_EQ(row[2], k["name"]);
                ExpectFigure(row[3], k["hours"], k["name"]);
            }
        EXPECT_TRUE(found) << k.dump();
    }
    const std::vector<size_t> making = RowsWith(cells, "Проходка"), other = RowsWith(cells, "Прочее");
    ASSERT_EQ(making.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(cells[making[0]][3], 17.0);  // drilling 15 h, tripping 2 h
    EXPECT_EQ(cells[other[0]][3], 4.0);

    // Runs and days, and their totals rows.
    ExpectTable(cells, Qdtool({dir.Path("d/h7"), "--by", "run"})["rows"], 3, kWindowKeys);
    ASSERT_EQ(RowsWith(cells, "Рейс 3").size(), 1u);
    EXPECT_EQ(cells[RowsWith(cells, "Рейс 3")[0]][3], "");  // no records: no calendar hours, not 0
    const nlohmann::json days = Qdtool({dir.Path("d/h7"), "--by", "day", "--day-start", "6"})["rows"];
    ASSERT_EQ(days.size(), 2u);
    ExpectTable(cells, days, 1, Texts(kWindowKeys.begin(), kWindowKeys.end() - 1));
    const std::vector<size_t> totals = RowsWith(cells, "Всего");
    ASSERT_EQ(totals.size(), 2u);
    ExpectFigure(cells[totals[0]][8], j["metres"], "runs' metres");
    ExpectFigure(cells[totals[1]][6], j["metres"], "days' metres");
    EXPECT_EQ(cells[totals[1]][1], 48.0);

    // Nothing of the template is left: no report strings, no blocks, no chart's part.
    for (const auto& row : cells)
        for (const auto& cell : row)
            EXPECT_TRUE(!cell.is_string() || cell.get<std::string>().find("%%") == std::string::npos);
    EXPECT_TRUE(RowsWith(cells, "Время–глубина").empty());
}

// The second verb on an area, in English: the holes summed as qdtool sums
// them, no hole's parameters, the time-depth chart, the report opened.
TEST_F(TepReportTest, AreaReportThroughTheVerbInEnglish) {
    UseLanguage("en");
    root = std::make_unique<TRoot>(dir.Dir("d"));  // captions in English
    area = root->Items(0);
    UseHost("en", 0);
    TOpenerLog opener(Path("bin"));
    ASSERT_TRUE(plugin.CanHandle(TOpsPlugin::vbBalance, area));
    plugin.Execute(TOpsPlugin::vbBalance, area);
    const std::string file = reports + "/Field  Тест  - Time balance and drilling indicators.xls";
    ASSERT_TRUE(FileExists(file)) << out.str();
    EXPECT_EQ(ReadFileBytes(opener.Log), file + "\n");

    const nlohmann::json dump = ReadXls(file);
    const Cells& cells = dump["sheets"][0]["cells"];
    const nlohmann::json j = Qdtool({dir.Path("d"), "--area", "тест", "--day-start", "0"}, "en");
    EXPECT_EQ(cells[2][1], "Field \"Тест\"");
    EXPECT_TRUE(RowsWith(cells, "Pad:").empty());
    // The hole's two rows gone, the classes start at row 9.
    EXPECT_EQ(cells[8][0], "Calendar time");
    ExpectFigure(cells[8][1], j["calendarHours"], "calendar");
    ExpectFigure(cells[11][1], j["otherHours"], "other");
    ExpectFigure(cells[17][1], j["metres"], "metres");
    EXPECT_EQ(cells[17][4],
              "Σ over the runs of max(0, the run's deepest record − the well's depth before the run)");
    ExpectTable(cells, Qdtool({dir.Path("d"), "--area", "Тест", "--by", "run"}, "en")["rows"], 3,
                kWindowKeys);
    ExpectTable(cells,
                Qdtool({dir.Path("d"), "--area", "Тест", "--by", "day", "--day-start", "0"}, "en")["rows"], 1,
                Texts(kWindowKeys.begin(), kWindowKeys.end() - 1));
    EXPECT_EQ(RowsWith(cells, "Well 7, Run 2").size(), 1u);

    // The verb pastes the chart plug-in's time-depth chart of the area below
    // the tables: a PNG of the report's size in the saved document.
    EXPECT_EQ(RowsWith(cells, "Time–depth").size(), 1u);
    const std::string bytes = ReadFileBytes(file);
    const size_t png = bytes.find("\x89PNG\r\n\x1a\n");
    ASSERT_NE(png, std::string::npos);
    ASSERT_EQ(bytes.compare(png + 12, 4, "IHDR"), 0);
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(be32(png + 16), 1600u);
    EXPECT_EQ(be32(png + 20), 900u);
    EXPECT_EQ(Files(reports), Texts{ExtractFileName(file)});  // the picture's own file is gone
}

// A chart painter's picture goes in below the tables; printed, the report is
// one page wide: every column heading on the first page, which is A4 across;
// the picture, of the size and resolution the chart's is drawn at, is
// printed whole on a page of its own.
TEST_F(TepReportTest, ChartPictureAndOnePageWide) {
    UseHost("ru", 0);
    TTepReport report(plugin, *area);
    std::string painted;
    report.SetChartPainter([&](TGeoObject& obj, const std::string& png, int width, int height) {
        painted = obj.Caption();
        QImage image(width, height, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(150 / 0.0254));
        image.setDotsPerMeterY(int(150 / 0.0254));
        image.fill(Qt::darkCyan);
        return image.save(QString::fromStdString(png), "PNG");
    });
    TTepReportResult r = report.Execute(false);
    ASSERT_TRUE(r.Saved) << out.str();
    EXPECT_TRUE(r.Chart);
    EXPECT_EQ(painted, area->Caption());
    EXPECT_NE(ReadFileBytes(r.FileName).find("\x89PNG"), std::string::npos);  // the picture is in the file
    EXPECT_EQ(Files(reports), Texts{ExtractFileName(r.FileName)});  // and its PNG is gone
    const nlohmann::json dump = ReadXls(r.FileName);
    EXPECT_EQ(RowsWith(dump["sheets"][0]["cells"], "Время–глубина").size(), 1u);

    RunCapture({QD_OFFICE_DIR "/soffice", "--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + Path("pdf-profile"), "--convert-to", "pdf", "--outdir",
                Path("pdf"), r.FileName});
    const std::string pdf = Path("pdf/" + ChangeFileExt(ExtractFileName(r.FileName), ".pdf"));
    const std::string info = RunCapture({"/usr/bin/pdfinfo", pdf});
    EXPECT_NE(info.find("841.89 x 595"), std::string::npos) << info;  // A4 across
    // The page that holds the runs' table holds its last columns too.
    std::istringstream text(RunCapture({"/usr/bin/pdftotext", "-layout", pdf, "-"}));
    std::string page, runs, chart;
    int pages = 0, chartPage = 0;
    while (std::getline(text, page, '\f')) {
        ++pages;
        if (page.find("По рейсам") != std::string::npos) runs = page;
        if (page.find("Время–глубина") != std::string::npos) chart = page, chartPage = pages;
    }
    ASSERT_FALSE(runs.empty());
    ASSERT_GT(chartPage, 0);
    // The chart begins a page of its own, below the tables.
    EXPECT_EQ(chart.find("По суткам"), std::string::npos) << chart;
    for (const char* word : {"Рейс. скор.", "Мех. скор.", "Без записи", "Проходка, м"})
        EXPECT_NE(runs.find(word), std::string::npos) << word << "\n" << runs;
    // And the chart's picture is printed whole: the picture's colour on the
    // printed page covers a box of the picture's proportions, more than half
    // the page high (a print range that ends above the picture's foot cuts it).
    const std::string shot = Path("pdf/chart");
    RunCapture({"/usr/bin/pdftoppm", "-png", "-r", "40", "-singlefile", "-f", std::to_string(chartPage), "-l",
                std::to_string(chartPage), pdf, shot});
    const QImage printed(QString::fromStdString(shot + ".png"));
    ASSERT_FALSE(printed.isNull());
    QRect box;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x) {
            const QColor c = printed.pixelColor(x, y);
            if (c.red() < 40 && c.green() > 100 && c.blue() > 100 && std::abs(c.green() - c.blue()) < 30)
                box |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(double(box.width()) / box.height(), 1600.0 / 900, 0.1) << box.width() << "x" << box.height();
    EXPECT_GT(box.height(), printed.height() / 2) << box.height() << " of " << printed.height();
}

// The pages of a report printed by LibreOffice as PDF, as text.
Texts PrintedPages(const std::string& report, const std::string& scratch) {
    RunCapture({QD_OFFICE_DIR "/soffice", "--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + scratch + "/profile", "--convert-to", "pdf", "--outdir",
                scratch, report});
    const std::string pdf = scratch + "/" + ChangeFileExt(ExtractFileName(report), ".pdf");
    std::istringstream text(RunCapture({"/usr/bin/pdftotext", "-layout", pdf, "-"}));
    Texts pages;
    for (std::string page; std::getline(text, page, '\f');) pages.push_back(page);
    return pages;
}

// The line of `page` at which a row of a table first shows (a line that
// begins with `row`), and whether a line above it holds `heads`; -1 for a
// page without such rows.
int FirstRowBelowHeads(const std::string& page, const std::regex& row, const std::string& heads,
                       bool& headed) {
    std::istringstream lines(page);
    headed = false;
    int n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        if (std::regex_search(line, row)) return n;
        headed = headed || line.find(heads) != std::string::npos;
    }
    return -1;
}

// A hole of 60 days and 60 runs: the runs' and the days' tables go on over
// pages, and every page that holds their rows shows the column heads above
// them, so that the figures can be read.
TEST_F(TepReportTest, ContinuedTablesRepeatTheirColumnHeads) {
    dir.WriteText("long/h9/inpgti.ini", "[скважина]\r\nномер=9\r\nплощадь=Долгое\r\n");
    std::vector<Op> ops;
    for (int day = 0; day < 60; ++day) {
        const double h = 24.0 * day;
        ops.push_back({At(h + 8), At(h + 9), 2});
        ops.push_back({At(h + 9), At(h + 20), 1});
        dir.Write(
            "long/h9/" + std::to_string(day + 1) + ".realtim",
            NewRunFile({}, {{"вес_на_крюке"}}, Drilling(h + 8, h + 9, 1000 + 10 * day, 1010 + 10 * day)));
    }
    WriteJournal(dir.Path("long/h9/opers.bin"), ops);
    TRoot longRoot(dir.Dir("long"));
    auto* h9 = dynamic_cast<THole*>(longRoot.Items(0)->Items(0));
    ASSERT_NE(h9, nullptr);
    UseHost("ru", 0);
    TTepReportResult r = TTepReport(plugin, *h9).Execute(false);
    ASSERT_TRUE(r.Saved) << out.str();
    ASSERT_EQ(r.Runs, 60);
    ASSERT_EQ(r.Days, 60);

    const Texts pages = PrintedPages(r.FileName, Path("printed"));
    const std::regex run(R"(^\s*Рейс \d+ )"), day(R"(^\s*\d\d\.\d\d\.\d{4} )");
    int runPages = 0, dayPages = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        bool headed = false;
        if (FirstRowBelowHeads(pages[p], run, "Конец", headed) >= 0) {
            ++runPages;
            EXPECT_TRUE(headed) << "page " << p + 1 << ":\n" << pages[p];
        }
        if (FirstRowBelowHeads(pages[p], day, "Сутки", headed) >= 0) {
            ++dayPages;
            EXPECT_TRUE(headed) << "page " << p + 1 << ":\n" << pages[p];
        }
    }
    EXPECT_GE(runPages, 2);
    EXPECT_GE(dayPages, 2);
    // The copies of the heads are rows of the sheet like the others: the
    // runs' and days' rows are all there once, with their figures.
    const nlohmann::json dump = ReadXls(r.FileName);
    const Cells& cells = dump["sheets"][0]["cells"];
    EXPECT_EQ(RowsWith(cells, "Рейс").size(), size_t(runPages));
    EXPECT_EQ(RowsWith(cells, "Сутки").size(), size_t(dayPages));
    ASSERT_EQ(RowsWith(cells, "Рейс 60").size(), 1u);
    EXPECT_NEAR(cells[RowsWith(cells, "Рейс 60")[0]][8].get<double>(), 10.0, 1e-3);  // metres
}

// A hole without runs: no runs' table at all, heading included; the days
// still there; no metres.
TEST_F(TepReportTest, HoleWithoutRunsHasNoRunsTable) {
    UseHost("ru", 0);
    THole* h8 = nullptr;
    for (int i = 0; i < area->ItemCount(); ++i)
        if (area->Items(i)->Caption() == "Скважина 8") h8 = dynamic_cast<THole*>(area->Items(i));
    ASSERT_NE(h8, nullptr);
    TTepReportResult r = TTepReport(plugin, *h8).Execute(false);
    ASSERT_TRUE(r.Saved) << out.str();
    EXPECT_EQ(r.Runs, 0);
    EXPECT_EQ(r.Days, 1);
    const nlohmann::json dump = ReadXls(r.FileName);
    const Cells& cells = dump["sheets"][0]["cells"];
    EXPECT_TRUE(RowsWith(cells, "По рейсам").empty());
    EXPECT_TRUE(RowsWith(cells, "Рейс").empty());
    EXPECT_EQ(RowsWith(cells, "По суткам").size(), 1u);
    EXPECT_EQ(RowsWith(cells, "Всего").size(), 1u);  // the days' totals only
    EXPECT_EQ(cells[19][1], "");  // metres: none, not 0
    EXPECT_EQ(cells[13][1], 10.0);  // other time: 10 h of repair
}

TEST_F(TepReportTest, CancelWhileTheBalanceIsWorkedOutAndNoOffice) {
    UseHost("ru", 0, TCancel::FirstMove);
    TTepReportResult cancelled = TTepReport(plugin, *area).Execute(false);
    EXPECT_FALSE(cancelled.Saved);
    EXPECT_NE(out.str().find("Прервано пользователем."), std::string::npos) << out.str();
    EXPECT_TRUE(fs::is_empty(reports));

    const TOfficeOptions saved = GetOfficeOptions();
    TOfficeOptions options = saved;
    options.OfficeProgram = Path("no-office/soffice.bin");
    options.PipeName += "_none";
    TScopedOfficeOptions none(options);
    UseHost("ru", 0);
    out.str("");
    TTepReportResult r = TTepReport(plugin, *hole).Execute(false);
    EXPECT_FALSE(r.Saved);
    EXPECT_NE(out.str().find("Не найдены Excel или OpenOffice"), std::string::npos) << out.str();
    EXPECT_TRUE(fs::is_empty(reports));
    EXPECT_EQ(plugin.SpreadSheet(), nullptr);

    // A cancel pressed once the balance is worked out: the office is not asked.
    UseHost("ru", 0, TCancel::OfficeLoad);
    out.str("");
    EXPECT_FALSE(TTepReport(plugin, *hole).Execute(false).Saved);
    EXPECT_NE(out.str().find("Прервано пользователем."), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Не найдены Excel или OpenOffice"), std::string::npos) << out.str();
}

}  // namespace
