#include "OpsReport.h"

#include "BasePlugin.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "OfficeReport.h"
#include "Ops.h"
#include "OpsJournalFilter.h"
#include "Translate.h"
#include "misc.h"
#include "sSheet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

const char* const kTemplate = "opers.xls";

// The first midnight after t (for a t at midnight, the next one).
TDateTime NextMidnight(TDateTime t) { return std::floor(t) + 1; }

std::string HoursMinutes(TDateTime t) { return FormatDateTime("hh:nn", t); }

bool HasTotalColumn(int32_t kind) {
    return std::find(std::begin(kReportTotalKinds), std::end(kReportTotalKinds), kind) !=
           std::end(kReportTotalKinds);
}

// The day whose rows below its date row hold `row`, or -1 (a page that begins
// on a date row, or outside the days, begins well).
int DayInside(const std::vector<TReportDayRows>& days, int32_t row) {
    for (size_t i = 0; i < days.size(); ++i)
        if (days[i].First < row && row <= days[i].Last) return int(i);
    return -1;
}

// Puts a copy of day `d`'s date row, marked as continued, at row `at` (a
// whole new row, so that the heights and page breaks below move with it) and
// begins a page there. The day's rows span the columns `left` to `right`.
void ContinueDayAt(IOfficeObject& sheet, const TReportDayRows& d, int32_t at, int32_t left, int32_t right) {
    const TRangeAddress all = sheet.RangeAddress();
    sheet.InsertCellsDown({all.Sheet, all.StartColumn, at, all.EndColumn, at});
    sheet.CopyRange({left, at, all.Sheet}, {all.Sheet, left, d.First, right, d.First});
    sheet.CellByPosition(left + OpsReportLayout().HeadColumn, at)
        ->SetString(d.Head + " " + _("(продолжение)"));
    sheet.CellRangeByPosition(0, at, 0, at)->SetRowsPropertyValue("OptimalHeight", true);
    StartPageAt(sheet, at);
}

}  // namespace

const TSheetBlockLayout& OpsReportLayout() {
    // The day in B of the block's first row; the operation row third, with
    // times in B, kind in F and note in K; the totals three rows below the
    // last operation in B, C, E, G, I, K, M and O, every other kind in Q and
    // the whole day in S. The block starts in column A, one column left of
    // "One_Cell".
    static const TSheetBlockLayout layout{
        "One_Piece", "One_Cell", 1, 7, 1, 2, {1, 5, 10}, 3, {1, 2, 4, 6, 8, 10, 12, 14, 16, 18}};
    return layout;
}

TSheetBlock OpsReportDayBlock(TDateTime day, const TOperations& ops, std::string_view lang) {
    TSheetBlock block;
    block.Head = ShownDate(day, lang);
    std::set<int32_t> kinds;
    for (const TOperation& op : ops.Items()) {
        block.Lines.push_back({HoursMinutes(op.Start()) + " - " + HoursMinutes(op.Stop()),
                               _(OperationName(op.Kind())), op.Text()});
        kinds.insert(op.Kind());
    }
    double other = 0, whole = 0;
    for (int32_t kind : kinds) {
        const double time = ops.TimeOf(kind, 0, 0);
        whole += time;
        if (!HasTotalColumn(kind)) other += time;
    }
    for (int32_t kind : kReportTotalKinds) block.Totals.push_back(TimeAsHH_MM(ops.TimeOf(kind, 0, 0)));
    block.Totals.push_back(TimeAsHH_MM(other));
    block.Totals.push_back(TimeAsHH_MM(whole));
    return block;
}

void KeepDaysOnPages(IOfficeObject& sheet, std::vector<TReportDayRows>& days, int32_t left, int32_t right) {
    const int32_t lineRow = OpsReportLayout().LineRow;
    int moved = -1;  // the day last moved to a new page: it is not moved twice
    for (int32_t done = -1;;) {  // the pages that begin up to row `done` are laid out
        const std::vector<int32_t> breaks = sheet.RowPageBreaks();
        int32_t top = 0, at = -1;  // the page that ends inside a day, and where it ends
        int day = -1;
        for (int32_t b : breaks) {
            if (b > done && (day = DayInside(days, b)) >= 0) {
                at = b;
                break;
            }
            top = std::max(top, b);
        }
        if (day < 0) return;
        TReportDayRows& d = days[size_t(day)];
        const bool fits = d.Last - d.First < at - top;  // on a page as long as this one
        const bool noLine = at <= d.First + lineRow;  // this page would hold none of its operations
        if (top < d.First && day != moved && (fits || noLine)) {
            // The day begins the next page.
            StartPageAt(sheet, d.First);
            moved = day;
            done = d.First;
            continue;
        }
        // The day goes on at the top of the next page under its date.
        ContinueDayAt(sheet, d, at, left, right);
        d.Last += 1;
        for (size_t i = size_t(day) + 1; i < days.size(); ++i) days[i].First += 1, days[i].Last += 1;
        done = at;
    }
}

TOpsReport::TOpsReport(TBasePlugin& APlugin, const TOpsJournalFilter& AFilter)
    : FPlugin(APlugin), FFilter(AFilter) {}

TPluginHost& TOpsReport::Host() const { return *FPlugin.Host(); }
TSpreadSheet& TOpsReport::Sheet() const { return *FPlugin.SpreadSheet(); }

TOpsReportResult TOpsReport::Execute(TReportFill Fill, bool Open) {
    FFill = Fill;
    FLang = Host().GetCurrentLocale();
    TOpsReportResult result;
    TOfficeReportSteps steps;
    steps.Template = kTemplate;
    steps.Name = FFilter.ReportName();
    steps.Fill = [&] { return FillReport(result); };
    FFilter.Hole()->UpdateOperations();
    const TOfficeReport made = RunOfficeReport(FPlugin, steps, Open);
    result.Saved = made.Saved;
    result.FileName = made.FileName;
    return result;
}

bool TOpsReport::FillReport(TOpsReportResult& result) {
    TSpreadSheet& s = Sheet();
    s.FillParams("Hole_Params", FFilter.Hole());
    const TOperations* ops = FFilter.Operations();
    if (ops && ops->Count() > 0) {
        FProgress = 0;
        FMax = FFilter.Count();
        result.InView = FMax;
        LastPercents = 0;
        if (!WriteDays(result)) return false;
    }
    if (Host().UserAbort()) return false;
    s.Go("One_Piece");
    const TRangeAddress piece = s.ActiveSheet()->CellRangeByName("One_Piece")->RangeAddress();
    s.DeleteRow();  // the template block leaves the document
    if (!FWritten.empty()) PaginateDays(piece.StartColumn, piece.EndColumn);
    s.GoToCell("a1");
    s.Save();
    return true;
}

bool TOpsReport::WriteDays(TOpsReportResult& result) {
    TDateTime start = 0, stop = 0;
    if (!FFilter.ReportSpan(start, stop)) return true;
    const TOperations& ops = *FFilter.Operations();
    TSpreadSheet& s = Sheet();
    FWritten.clear();
    std::unique_ptr<TSheetBlockFiller> filler;
    if (FFill == TReportFill::Fast) filler = std::make_unique<TSheetBlockFiller>(s, OpsReportLayout());
    s.BeginUpdate();
    bool complete = true;
    for (TDateTime b = start; b < stop && complete; b = NextMidnight(b)) {
        std::unique_ptr<TOperations> day = ops.Slice(b, std::min(stop, NextMidnight(b)));
        if (day->Count() == 0) continue;
        TSheetBlock block = OpsReportDayBlock(b, *day, FLang);
        if (filler) {
            // The day goes in whole: its rows are counted (and a cancel
            // looked for) before it is written.
            for (int i = 0; i < day->Count() && complete; ++i) complete = NextRow();
            if (complete) filler->Write(block);
        } else {
            complete = WriteBlockByCursor(s, OpsReportLayout(), block, [this] { return NextRow(); });
        }
        if (complete) {
            ++result.Days;
            result.Rows += day->Count();
            FWritten.emplace_back(block.Head, day->Count());
        }
    }
    s.EndUpdate();
    return complete;
}

void TOpsReport::PaginateDays(int32_t left, int32_t right) {
    const TSheetBlockLayout& L = OpsReportLayout();
    TOfficeRef sheet = Sheet().ActiveSheet();
    // The blocks lie one after the other right above the anchor.
    int32_t end = sheet->CellRangeByName(L.Anchor)->RangeAddress().StartRow;
    std::vector<TReportDayRows> days(FWritten.size());
    for (size_t i = FWritten.size(); i-- > 0;) {
        const int32_t lines = FWritten[i].second;
        const int32_t first = end - (L.Height + lines - 1);
        days[i] = {first, first + L.LineRow + lines - 1 + L.TotalsGap, FWritten[i].first};
        end = first;
    }
    KeepDaysOnPages(*sheet, days, left, right);
}

bool TOpsReport::NextRow() {
    ++FProgress;
    if (Host().UserAbort()) return false;
    // Rows split at midnight outnumber the rows in view: the bar stops at 100.
    Percents = FProgress * 100 / std::max(FMax, 1);
    if (Percents != LastPercents) {
        Host().UpdateProgress(std::min(Percents, 100), "");
        LastPercents = Percents;
    }
    return true;
}
