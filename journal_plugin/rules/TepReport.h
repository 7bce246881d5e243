// The report "Баланс времени и ТЭП" of a hole or an area: the balance of
// calendar time by class, the drilling indicators, the hours per category and
// kind, and the figures per run and per day, each figure with the formula
// that gives it, written into the template "tep.xls" of the current language
// (the fast fill for the tables that grow), then saved in the reports
// directory and handed to the desktop as the journal report is. The journal
// plug-in's second verb runs it; it drives the spreadsheet only through the
// plug-in base and talks to the user only through the host.
#pragma once

#include "TimeBalance.h"
#include "sSheetBlocks.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IOfficeObject;
class TBasePlugin;
class TGeoObject;
class TPluginHost;

// Draws the time-depth chart of a hole or an area into a PNG file of about
// `width` by `height` pixels; false when there is nothing to draw. The
// chart's rules belong to the chart plug-in: the report pastes what a painter
// gives below its tables, and leaves the chart's part out without one.
using TTepChartPainter =
    std::function<bool(TGeoObject& obj, const std::string& pngPath, int width, int height)>;

// What a report run produced.
struct TTepReportResult {
    bool Saved = false;  // false: no office, or cancelled
    std::string FileName;  // the saved report
    int32_t Categories = 0;  // category blocks written
    int32_t Runs = 0;  // rows of the runs' table
    int32_t Days = 0;  // rows of the days' table
    bool Chart = false;  // the chart's picture was pasted
};

// One of the tables that grow: its texts for the fast fill and its figures,
// one row for every sheet row from the block's first on, from the table's
// first figure column on ("" where a figure is empty).
struct TTepTable {
    TSheetBlock Block;
    TVarArray2D Figures;
};

// Everything the report writes, worked out before the office is asked.
struct TTepTables {
    std::string Object;  // the object's caption
    std::string Period;  // its calendar window
    std::string DayStart;  // "06:00"
    TVarArray2D Classes;  // Tep_Classes: name, hours, units, share, formula
    TVarArray2D Figures;  // Tep_Figures: name, value, units, "", formula
    std::vector<TTepTable> Kinds;  // one per category with time
    std::optional<TTepTable> Runs;  // none without runs
    std::optional<TTepTable> Days;  // none without days
};

// The layouts of the template's repeated blocks, and the column (from the
// block's first) of each table's first figure.
const TSheetBlockLayout& TepKindLayout();
const TSheetBlockLayout& TepRunLayout();
const TSheetBlockLayout& TepDayLayout();
inline constexpr int32_t kTepKindFigureColumn = 3;  // D: hours, E: share
inline constexpr int32_t kTepRunFigureColumn = 3;  // D to K
inline constexpr int32_t kTepDayFigureColumn = 1;  // B to H

// One of the tables that grow, by the names of its template block, of the
// whole part (heading, column heads, block), of its heading and of the anchor
// below its rows, and whether rows were written.
struct TTepPart {
    const char* Piece;
    const char* Whole;
    const char* Heading;
    const char* Anchor;
    bool Written;
};

// Lays the filled sheet out on printed pages: a written table whose heading,
// column heads and first row would fall on two pages begins the next page;
// every later page of a table begins with a copy of its column heads, so
// that its figures can be read; and the chart's part begins a page when there
// is a chart.
void KeepHeadingsWithTables(IOfficeObject& sheet, const std::vector<TTepPart>& parts, bool chart);

// The texts and figures of the report of a balance; dates as `lang` shows them.
TTepTables TepTables(const TObjectBalance& b, int32_t dayStart, std::string_view lang);

class TTepReport {
public:
    // Neither is owned.
    TTepReport(TBasePlugin& APlugin, TGeoObject& AObj);

    // "<area> - <hole> - Баланс времени и ТЭП" or "<area> - Баланс времени и ТЭП".
    static std::string ReportName(const TGeoObject& obj);
    // The hour the host gives as "начало_суток" (0..23), else 0.
    static int32_t HostDayStart(TPluginHost& host);

    void SetChartPainter(TTepChartPainter painter) { FPainter = std::move(painter); }

    // The whole report: the balance is worked out (the runs' records are
    // loaded hole by hole, with progress, and a cancel stops there), the
    // template is opened, filled and saved under ReportName in the reports
    // directory, and handed to the desktop when `Open`. The spreadsheet is
    // released and the progress closed on every way out; exceptions pass on.
    TTepReportResult Execute(bool Open = true);

private:
    TPluginHost& Host() const;
    // Fills and saves the open template; false when the user cancelled.
    bool FillReport(const TTepTables& tables, TTepReportResult& result);
    // Writes a table's blocks with the fast fill and their figures beside them.
    void WriteTables(const TSheetBlockLayout& layout, int32_t figureColumn,
                     const std::vector<TTepTable>& tables);
    // Pastes the painter's chart at "Tep_Chart"; false when there is none.
    bool PasteChart();
    // Tells the progress; false when the user has cancelled.
    bool Progress(int32_t percents, const std::string& text = {});

    TBasePlugin& FPlugin;
    TGeoObject& FObj;
    TTepChartPainter FPainter;
    std::string FLang;
};
