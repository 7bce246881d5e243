#include "TepReport.h"

#include "BasePlugin.h"
#include "DateForms.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "Numbers.h"
#include "OfficeReport.h"
#include "Ops.h"
#include "Translate.h"
#include "misc.h"
#include "sSheet.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace {

const char* const kTepTemplate = "tep.xls";
// The chart's picture, in pixels: the width of the printed columns.
constexpr int kChartWidth = 1600;
constexpr int kChartHeight = 900;

Variant Value(const std::optional<double>& v) { return v ? Variant(*v) : Variant(std::string()); }

std::string HoursText(TSeconds s) { return FormatFixed(RoundedHours(s), 2) + " " + _("ч"); }

std::string WindowText(const TTimeBalance& b, std::string_view lang) {
    if (!b.Spanned) return "—";
    return ShownDateTime(FromSeconds(b.From), lang) + " – " + ShownDateTime(FromSeconds(b.To), lang);
}

// A row of Tep_Classes or Tep_Figures.
std::vector<Variant> FigureRow(TFigure f, const TTimeBalance& b, const Variant& share) {
    const TFigureText& t = FigureText(f);
    return {_(t.Name), Value(b.Figure(f)), _(t.Units), share, _(t.Formula)};
}

TVarArray2D Classes(const TTimeBalance& b) {
    auto share = [&b](TSeconds s) { return Value(Share(s, b.Calendar)); };
    std::string lines;
    for (const auto& [kind, seconds] : b.OtherLines())
        lines += (lines.empty() ? "" : "; ") + _(OperationName(kind)) + " " + HoursText(seconds);
    return {
        FigureRow(TFigure::Calendar, b, share(b.Calendar)),
        FigureRow(TFigure::Productive, b, share(b.Class(TBalanceClass::Productive))),
        FigureRow(TFigure::NonProductive, b, share(b.Class(TBalanceClass::NonProductive))),
        FigureRow(TFigure::Other, b, share(b.Class(TBalanceClass::Other))),
        {"    " + _("в том числе"), std::string(), std::string(), std::string(), lines},
        FigureRow(TFigure::NoRecord, b, share(b.NoRecord)),
    };
}

TVarArray2D Figures(const TTimeBalance& b) {
    TVarArray2D rows;
    for (TFigure f : {TFigure::Metres, TFigure::MechanicalSpeed, TFigure::RunSpeed, TFigure::CommercialSpeed,
                      TFigure::NptPer1000m})
        rows.push_back(FigureRow(f, b, std::string()));
    return rows;
}

std::vector<TTepTable> Kinds(const TTimeBalance& b) {
    std::vector<TTepTable> tables;
    for (int32_t c = 0; c < kBalanceCategories; ++c) {
        const TSeconds seconds = b.Category(c);
        if (seconds <= 0) continue;
        TTepTable t;
        t.Block.Head = _(CategoryName(c));
        t.Block.Totals = {std::string()};
        t.Figures.push_back({Hours(seconds), Value(Share(seconds, b.Calendar))});
        for (const auto& [kind, s] : b.Kinds) {
            if (BalanceCategory(kind) != c) continue;
            t.Block.Lines.push_back({std::to_string(kind), _(OperationName(kind))});
            t.Figures.push_back({Hours(s), Value(Share(s, b.Calendar))});
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// The time figures of a run's or a day's row, then `speeds`.
std::vector<Variant> WindowFigures(const TTimeBalance& b, std::initializer_list<TFigure> speeds) {
    std::vector<Variant> row;
    for (TFigure f : {TFigure::Calendar, TFigure::Productive, TFigure::NonProductive, TFigure::Other,
                      TFigure::NoRecord, TFigure::Metres})
        row.push_back(Value(b.Figure(f)));
    for (TFigure f : speeds) row.push_back(Value(b.Figure(f)));
    return row;
}

std::optional<TTepTable> Runs(const std::vector<TTimeBalance>& runs, std::string_view lang) {
    if (runs.empty()) return std::nullopt;
    TTepTable t;
    TTimeBalance sum;
    const auto speeds = {TFigure::MechanicalSpeed, TFigure::RunSpeed};
    for (const TTimeBalance& r : runs) {
        const std::string from = r.Spanned ? ShownDateTime(FromSeconds(r.From), lang) : "";
        const std::string to = r.Spanned ? ShownDateTime(FromSeconds(r.To), lang) : "";
        t.Block.Lines.push_back({r.Caption, from, to});
        t.Figures.push_back(WindowFigures(r, speeds));
        sum += r;
    }
    t.Block.Totals = {std::string()};
    t.Figures.push_back(WindowFigures(sum, speeds));
    return t;
}

std::optional<TTepTable> Days(const std::vector<TTimeBalance>& days, std::string_view lang) {
    if (days.empty()) return std::nullopt;
    TTepTable t;
    TTimeBalance sum;
    for (const TTimeBalance& d : days) {
        t.Block.Lines.push_back({ShownDate(FromSeconds(d.From), lang)});
        t.Figures.push_back(WindowFigures(d, {TFigure::MechanicalSpeed}));
        sum += d;
    }
    t.Block.Totals = {std::string()};
    t.Figures.push_back(WindowFigures(sum, {TFigure::MechanicalSpeed}));
    return t;
}

// The first page break after row `after` and before row `before`, or -1.
int32_t BreakBetween(IOfficeObject& sheet, int32_t after, int32_t before) {
    for (int32_t b : sheet.RowPageBreaks())
        if (b > after && b < before) return b;
    return -1;
}

// Puts a copy of the row `heads` of the columns of `part` at row `at` and
// begins a page there: in a new whole row (so that the heights and page
// breaks below move with it), or in place of an empty row between blocks,
// which would only open the page.
void RepeatHeadsAt(IOfficeObject& sheet, const TRangeAddress& part, int32_t heads, int32_t at) {
    const TTextArray2D row =
        sheet.CellRangeByPosition(part.StartColumn, at, part.EndColumn, at)->GetFormulaArray();
    const bool empty = std::all_of(row.begin(), row.end(), [](const std::vector<std::string>& cells) {
        return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
    });
    const TRangeAddress all = sheet.RangeAddress();
    if (!empty) sheet.InsertCellsDown({all.Sheet, all.StartColumn, at, all.EndColumn, at});
    sheet.CopyRange({part.StartColumn, at, part.Sheet},
                    {part.Sheet, part.StartColumn, heads, part.EndColumn, heads});
    sheet.CellRangeByPosition(0, at, 0, at)->SetRowsPropertyValue("OptimalHeight", true);
    StartPageAt(sheet, at);
}

}  // namespace

void KeepHeadingsWithTables(IOfficeObject& sheet, const std::vector<TTepPart>& parts, bool chart) {
    // A table's heading, its column heads and its first row.
    constexpr int32_t kHeadRows = 3;
    // The tables from the top: a row put in moves the pages below it.
    for (const TTepPart& part : parts) {
        if (!part.Written) continue;
        const int32_t head = sheet.CellRangeByName(part.Heading)->RangeAddress().StartRow;
        if (BreakBetween(sheet, head, head + kHeadRows) >= 0) StartPageAt(sheet, head);
        const TRangeAddress columns = sheet.CellRangeByName(part.Whole)->RangeAddress();
        // A page that begins inside the rows (not on the anchor's empty row
        // below them) begins with the column heads; the rows of that page
        // are then looked for the next break.
        for (int32_t done = head + kHeadRows - 1;;) {
            const int32_t end = sheet.CellRangeByName(part.Anchor)->RangeAddress().StartRow;
            const int32_t at = BreakBetween(sheet, done, end);
            if (at < 0) break;
            RepeatHeadsAt(sheet, columns, head + 1, at);
            done = at + 1;
        }
    }
    if (chart) StartPageAt(sheet, sheet.CellRangeByName("Tep_ChartPart")->RangeAddress().StartRow);
}

const TSheetBlockLayout& TepKindLayout() {
    // The category's name in A of its first row, one row per kind (code in B,
    // name in C), an empty row; hours and share in D and E.
    static const TSheetBlockLayout layout{"Tep_KindPiece", "Tep_KindCell", 1, 3, 0, 1, {1, 2}, 1, {1}};
    return layout;
}

const TSheetBlockLayout& TepRunLayout() {
    // One row per run (caption, start, end in A to C), the totals row below.
    static const TSheetBlockLayout layout{"Tep_RunPiece", "Tep_RunCell", 1, 2, 0, 0, {0, 1, 2}, 1, {1}};
    return layout;
}

const TSheetBlockLayout& TepDayLayout() {
    // One row per day (its date in A), the totals row below.
    static const TSheetBlockLayout layout{"Tep_DayPiece", "Tep_DayCell", 1, 2, 0, 0, {0}, 1, {1}};
    return layout;
}

TTepTables TepTables(const TObjectBalance& b, int32_t dayStart, std::string_view lang) {
    const TTimeBalance& whole = b.Whole();
    TTepTables t;
    t.Object = whole.Caption;
    t.Period = WindowText(whole, lang);
    t.DayStart = Int2HhNn(std::clamp(dayStart, 0, 23) * 60);
    t.Classes = Classes(whole);
    t.Figures = Figures(whole);
    t.Kinds = Kinds(whole);
    t.Runs = Runs(b.Runs(), lang);
    t.Days = Days(b.Days(), lang);
    return t;
}

TTepReport::TTepReport(TBasePlugin& APlugin, TGeoObject& AObj) : FPlugin(APlugin), FObj(AObj) {}

std::string TTepReport::ReportName(const TGeoObject& obj) {
    std::string name;
    if (dynamic_cast<const THole*>(&obj) && obj.Parent()) name = obj.Parent()->Caption() + " - ";
    return name + obj.Caption() + " - " + _("Баланс времени и ТЭП");
}

int32_t TTepReport::HostDayStart(TPluginHost& host) {
    const Variant v = host.GetParam(kDayStartParam);
    const int32_t* hour = std::get_if<int32_t>(&v);
    return hour && *hour >= 0 && *hour <= 23 ? *hour : 0;
}

TPluginHost& TTepReport::Host() const { return *FPlugin.Host(); }

bool TTepReport::Progress(int32_t percents, const std::string& text) {
    Host().UpdateProgress(percents, text);
    return !Host().UserAbort();
}

TTepReportResult TTepReport::Execute(bool Open) {
    FLang = Host().GetCurrentLocale();
    TTepReportResult result;
    TBalanceOptions options;
    options.DayStart = HostDayStart(Host());
    std::optional<TTepTables> tables;
    TOfficeReportSteps steps;
    steps.Template = kTepTemplate;
    steps.Name = ReportName(FObj);
    steps.FirstText = _("Расчёт баланса времени...");
    // The records are the long part: the bar's first half, hole by hole.
    steps.Prepare = [&] {
        const TObjectBalance balance = TObjectBalance::Of(
            FObj, options, [this](int done, int all) { return Progress(done * 50 / std::max(all, 1)); });
        if (balance.Complete()) tables = TepTables(balance, options.DayStart, FLang);
        return tables.has_value();
    };
    steps.LoadAt = 50;
    steps.FillAt = 60;
    steps.Fill = [&] { return FillReport(*tables, result); };
    const TOfficeReport made = RunOfficeReport(FPlugin, steps, Open);
    result.Saved = made.Saved;
    result.FileName = made.FileName;
    return result;
}

bool TTepReport::FillReport(const TTepTables& tables, TTepReportResult& result) {
    TSpreadSheet& s = *FPlugin.SpreadSheet();
    TOfficeRef sheet = s.ActiveSheet();
    auto put = [&sheet](const char* name, const TVarArray2D& values) {
        sheet->CellRangeByName(name)->SetDataArray(values);
    };
    if (dynamic_cast<THole*>(&FObj)) s.FillParams("Hole_Params", &FObj);
    s.BeginUpdate();
    put("Tep_Object", {{tables.Object}});
    put("Tep_Period", {{tables.Period}});
    put("Tep_DayStart", {{tables.DayStart}});
    put("Tep_Classes", tables.Classes);
    put("Tep_Figures", tables.Figures);
    bool going = Progress(70);
    if (going) {
        WriteTables(TepKindLayout(), kTepKindFigureColumn, tables.Kinds);
        if (tables.Runs) WriteTables(TepRunLayout(), kTepRunFigureColumn, {*tables.Runs});
        if (tables.Days) WriteTables(TepDayLayout(), kTepDayFigureColumn, {*tables.Days});
        going = Progress(90);
    }
    s.EndUpdate();
    if (!going) return false;
    result.Categories = int32_t(tables.Kinds.size());
    result.Runs = tables.Runs ? int32_t(tables.Runs->Block.Lines.size()) : 0;
    result.Days = tables.Days ? int32_t(tables.Days->Block.Lines.size()) : 0;

    // The template's blocks leave the document (a table without rows with
    // its heading), and the hole's parameters from an area's report; then
    // the chart goes in below the tables.
    const std::vector<TTepPart> parts = {
        {"Tep_KindPiece", "Tep_KindPart", "Tep_KindHead", "Tep_KindCell", !tables.Kinds.empty()},
        {"Tep_RunPiece", "Tep_RunPart", "Tep_RunHead", "Tep_RunCell", tables.Runs.has_value()},
        {"Tep_DayPiece", "Tep_DayPart", "Tep_DayHead", "Tep_DayCell", tables.Days.has_value()}};
    for (const TTepPart& part : parts) {
        s.Go(part.Written ? part.Piece : part.Whole);
        s.DeleteRow();
    }
    if (!dynamic_cast<THole*>(&FObj)) {
        s.Go("Hole_Params");
        s.DeleteRow();
    }
    result.Chart = PasteChart();
    if (!result.Chart) {
        s.Go("Tep_ChartPart");
        s.DeleteRow();
    }
    KeepHeadingsWithTables(*sheet, parts, result.Chart);
    s.GoToCell("a1");
    s.Save();
    return true;
}

void TTepReport::WriteTables(const TSheetBlockLayout& layout, int32_t figureColumn,
                             const std::vector<TTepTable>& tables) {
    TSpreadSheet& s = *FPlugin.SpreadSheet();
    TOfficeRef sheet = s.ActiveSheet();
    TSheetBlockFiller filler(s, layout);
    const int32_t left = sheet->CellRangeByName(layout.Piece)->RangeAddress().StartColumn + figureColumn;
    for (const TTepTable& t : tables) {
        // The block goes in at the anchor's row; its figures beside its texts.
        const int32_t top = sheet->CellRangeByName(layout.Anchor)->RangeAddress().StartRow;
        filler.Write(t.Block);
        const int32_t columns = int32_t(t.Figures.front().size()), rows = int32_t(t.Figures.size());
        sheet->CellRangeByPosition(left, top, left + columns - 1, top + rows - 1)->SetDataArray(t.Figures);
    }
}

bool TTepReport::PasteChart() {
    if (!FPainter) return false;
    const std::string png = PathJoin(Host().SavePath(), ".tep-chart-" + std::to_string(getpid()) + ".png");
    struct TRemove {
        std::string Path;
        ~TRemove() {
            std::error_code ec;
            std::filesystem::remove(Path, ec);
        }
    } remove{png};
    if (!FPainter(FObj, png, kChartWidth, kChartHeight) || !FileExists(png)) return false;
    TSpreadSheet& s = *FPlugin.SpreadSheet();
    s.Go("Tep_Chart");
    s.PastePicture(png);
    return true;
}
