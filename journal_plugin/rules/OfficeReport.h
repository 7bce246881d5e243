// The run that every report of the journal plug-in makes in the spreadsheet
// office: progress shown, the template opened under the report's name,
// filled, saved and published in the reports directory, handed to the
// desktop; the progress closed and the spreadsheet released on every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class IOfficeObject;
class TBasePlugin;

struct TOfficeReportSteps {
    std::string Template;  // in the host's templates directory
    std::string Name;  // the report's name
    // Shown when the progress starts; empty: the office's loading text.
    std::string FirstText;
    // Before the office is asked (optional); false stops there: cancelled,
    // as does a cancel the host reports once it is done.
    std::function<bool()> Prepare;
    int32_t LoadAt = 0;  // the bar when the office is asked, after Prepare
    int32_t FillAt = 0;  // the bar when the filling starts
    // Fills the open spreadsheet and saves it; false: cancelled, nothing kept.
    std::function<bool()> Fill;
};

struct TOfficeReport {
    bool Saved = false;  // false: cancelled, or no office (the host was told)
    std::string FileName;  // the published report
};

// Runs the steps; exceptions pass on after the progress is closed and the
// spreadsheet released. The report is opened when `open` and saved.
TOfficeReport RunOfficeReport(TBasePlugin& plugin, const TOfficeReportSteps& steps, bool open);

// Makes the sheet's row `row` begin a printed page.
void StartPageAt(IOfficeObject& sheet, int32_t row);
