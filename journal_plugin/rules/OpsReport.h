// The journal report: a hole's operations journal, or the part the journal
// window's filter shows, written into the template "opers.xls" of the current
// language as the hole's parameters and one block per calendar day with the
// day's operations and its totals: eight kinds, every other kind and the
// whole day. The blocks are laid out so that every printed page begins with
// the document's head or a day's date. The journal window's "Отчёт" and
// `qdtool report` both run it; it drives the spreadsheet only through the
// plug-in base and talks to the user only through the host.
#pragma once

#include "DateTime.h"
#include "sSheetBlocks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IOfficeObject;
class TBasePlugin;
class TOperations;
class TOpsJournalFilter;
class TPluginHost;
class TSpreadSheet;

// How the day blocks are written: the fast fill, or the cursor route that
// steps and writes cell by cell (kept as the reference the fast fill is
// compared with).
enum class TReportFill { Fast, Cursor };

// What a report run produced.
struct TOpsReportResult {
    bool Saved = false;  // false: no office, or cancelled
    std::string FileName;  // the saved report
    int32_t Days = 0;  // day blocks written
    int32_t Rows = 0;  // operation rows written
    int32_t InView = 0;  // rows in the window's view when the report started
};

// Where a day block of "opers.xls" takes its texts.
const TSheetBlockLayout& OpsReportLayout();

// The kinds with a total column of their own in a day block, in the order of
// their columns. Two columns follow them: every other kind, and the whole
// day, so that a day's totals add up to the time on record.
inline constexpr int32_t kReportTotalKinds[8] = {2, 1, 4, 3, 8, 7, 6, 9};

// A written day block on the sheet: its date row and its totals row (from 0)
// and the date as the block shows it.
struct TReportDayRows {
    int32_t First = 0;
    int32_t Last = 0;
    std::string Head;
};

// Lays the day blocks out on printed pages as the office paginates the sheet:
// a day that would run over a page break starts on a new page (a manual break
// before its date row) when it fits on one; a longer day goes on at the top
// of each further page under a copy of its date row marked "(продолжение)".
// Every page then begins with the document's head or a date row. `days` are
// in sheet order and are updated for the rows added; the blocks span the
// columns `left` to `right`.
void KeepDaysOnPages(IOfficeObject& sheet, std::vector<TReportDayRows>& days, int32_t left, int32_t right);

class TOpsReport {
public:
    // Neither is owned; the filter says which hole and which part of its journal.
    TOpsReport(TBasePlugin& APlugin, const TOpsJournalFilter& AFilter);

    // The whole report: the hole's runs cut their journals again, the template
    // is opened, filled and saved under the filter's report name in the
    // reports directory, and handed to the desktop when `Open`. Progress,
    // messages and cancelling go through the host; the spreadsheet is
    // released and the progress closed on every way out, exceptions pass on.
    TOpsReportResult Execute(TReportFill Fill = TReportFill::Fast, bool Open = true);

private:
    TPluginHost& Host() const;
    TSpreadSheet& Sheet() const;
    // Fills and saves the open template; false when the user cancelled.
    bool FillReport(TOpsReportResult& result);
    // Writes the day blocks of the report's span; false when cancelled.
    bool WriteDays(TOpsReportResult& result);
    // Counts one operation row; false when the user has cancelled.
    bool NextRow();
    // After the template block has gone: where the written days are, and
    // their layout on printed pages. `left` and `right` are the block's columns.
    void PaginateDays(int32_t left, int32_t right);

    TBasePlugin& FPlugin;
    const TOpsJournalFilter& FFilter;
    TReportFill FFill = TReportFill::Fast;
    // Progress counting: operation rows written so far, rows in view when the
    // report started, the last percentage computed and the last one sent.
    int32_t FProgress = 0;
    int32_t FMax = 0;
    int32_t Percents = 0;
    int32_t LastPercents = 0;
    std::string FLang;  // of the template and the report's texts
    // The written days in order: the date's text and the operation rows.
    std::vector<std::pair<std::string, int32_t>> FWritten;
};

// The texts of one day's block: the day as `lang` shows dates, each
// operation's times, kind name and note, the eight totals, every other kind
// and the whole. `day` is the block's start, `ops` the day's slice of the
// journal.
TSheetBlock OpsReportDayBlock(TDateTime day, const TOperations& ops, std::string_view lang);
