// The journal report: a hole's operations journal, or the part the journal
// window's filter shows, written into the template "opers.xls" of the current
// language as the hole's parameters and one block per calendar day with the
// day's operations and its totals for eight kinds. The journal window's
// "Отчёт" and `qdtool report` both run it; it drives the spreadsheet only
// through the plug-in base and talks to the user only through the host.
#pragma once

#include "DateTime.h"
#include "sSheetBlocks.h"

#include <cstdint>
#include <memory>
#include <string>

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
};

// Where a day block of "opers.xls" takes its texts.
const TSheetBlockLayout& OpsReportLayout();

// The kinds with a total in a day block, in the order of their columns.
inline constexpr int32_t kReportTotalKinds[8] = {2, 1, 4, 3, 8, 7, 6, 9};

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

    // Progress counting: operation rows written so far, rows in view when the
    // report started, the last percentage computed and the last one sent.
    int32_t FProgress = 0;
    int32_t FMax = 0;
    int32_t Percents = 0;
    int32_t LastPercents = 0;

private:
    TPluginHost& Host() const;
    TSpreadSheet& Sheet() const;
    // Fills the open template; false when the user cancelled.
    bool FillReport(TOpsReportResult& result, bool Open);
    // Writes the day blocks of the report's span; false when cancelled.
    bool WriteDays(TOpsReportResult& result);
    // Counts one operation row; false when the user has cancelled.
    bool NextRow();

    TBasePlugin& FPlugin;
    const TOpsJournalFilter& FFilter;
    TReportFill FFill = TReportFill::Fast;
};

// The texts of one day's block: the day, each operation's times, kind name
// and note, and the eight totals. `day` is the block's start, `ops` the
// day's slice of the journal.
TSheetBlock OpsReportDayBlock(TDateTime day, const TOperations& ops);
