#include "OpsReport.h"

#include "BasePlugin.h"
#include "GeoObj.h"
#include "Ops.h"
#include "OpsJournalFilter.h"
#include "Translate.h"
#include "misc.h"
#include "sSheet.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kTemplate = "opers.xls";

// The first midnight after t (for a t at midnight, the next one).
TDateTime NextMidnight(TDateTime t) { return std::floor(t) + 1; }

std::string HoursMinutes(TDateTime t) { return FormatDateTime("hh:nn", t); }

}  // namespace

const TSheetBlockLayout& OpsReportLayout() {
    // The day in B of the block's first row; the operation row third, with
    // times in B, kind in F and note in K; the totals three rows below the
    // last operation in B, C, E, G, I, K, M and O. The block starts in column
    // A, one column left of "One_Cell".
    static const TSheetBlockLayout layout{
        "One_Piece", "One_Cell", 1, 7, 1, 2, {1, 5, 10}, 3, {1, 2, 4, 6, 8, 10, 12, 14}};
    return layout;
}

TSheetBlock OpsReportDayBlock(TDateTime day, const TOperations& ops) {
    TSheetBlock block;
    block.Head = FormatDateTime("yyyy-mmm-dd", day);
    for (const TOperation& op : ops.Items())
        block.Lines.push_back({HoursMinutes(op.Start()) + " - " + HoursMinutes(op.Stop()),
                               _(OperationName(op.Kind())), op.Text()});
    for (int32_t kind : kReportTotalKinds) block.Totals.push_back(TimeAsHH_MM(ops.TimeOf(kind, 0, 0)));
    return block;
}

TOpsReport::TOpsReport(TBasePlugin& APlugin, const TOpsJournalFilter& AFilter)
    : FPlugin(APlugin), FFilter(AFilter) {}

TPluginHost& TOpsReport::Host() const { return *FPlugin.Host(); }
TSpreadSheet& TOpsReport::Sheet() const { return *FPlugin.SpreadSheet(); }

TOpsReportResult TOpsReport::Execute(TReportFill Fill, bool Open) {
    FFill = Fill;
    TOpsReportResult result;
    const std::string name = FFilter.ReportName();
    FFilter.Hole()->UpdateOperations();
    Host().StartProgress(_("Загрузка приложения электронной таблицы..."));
    try {
        if (!FPlugin.LoadSpreadSheet(kTemplate, name)) {
            Host().ShowMessage(_("Не найдены Excel или OpenOffice"));
        } else {
            Host().UpdateProgress(0, _("Формирование отчёта..."));
            result.Saved = FillReport(result, Open);
        }
    } catch (...) {
        FPlugin.KillExcel();
        Host().DoneProgress();
        throw;
    }
    FPlugin.KillExcel();
    Host().DoneProgress();
    return result;
}

bool TOpsReport::FillReport(TOpsReportResult& result, bool Open) {
    TSpreadSheet& s = Sheet();
    s.FillParams("Hole_Params", FFilter.Hole());
    const TOperations* ops = FFilter.Operations();
    if (ops && ops->Count() > 0) {
        FProgress = 0;
        FMax = FFilter.Count();
        LastPercents = 0;
        if (!WriteDays(result)) return false;
    }
    // A cancel is released without saving: KillExcel drops the copy.
    if (Host().UserAbort()) return false;
    s.Go("One_Piece");
    s.DeleteRow();  // the template block leaves the document
    s.GoToCell("a1");
    s.Save();
    Host().DoneProgress();
    result.FileName = FPlugin.PublishReport();
    FPlugin.KillExcel();
    if (Open) FPlugin.Launch(result.FileName);
    return true;
}

bool TOpsReport::WriteDays(TOpsReportResult& result) {
    TDateTime start = 0, stop = 0;
    if (!FFilter.ReportSpan(start, stop)) return true;
    const TOperations& ops = *FFilter.Operations();
    TSpreadSheet& s = Sheet();
    std::unique_ptr<TSheetBlockFiller> filler;
    if (FFill == TReportFill::Fast) filler = std::make_unique<TSheetBlockFiller>(s, OpsReportLayout());
    s.BeginUpdate();
    bool complete = true;
    for (TDateTime b = start; b < stop && complete; b = NextMidnight(b)) {
        std::unique_ptr<TOperations> day = ops.Slice(b, std::min(stop, NextMidnight(b)));
        if (day->Count() == 0) continue;
        TSheetBlock block = OpsReportDayBlock(b, *day);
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
        }
    }
    s.EndUpdate();
    return complete;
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
