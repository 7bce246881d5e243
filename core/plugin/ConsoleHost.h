// Host services for running plug-ins without windows: messages and progress go
// to standard error (a bar redrawn in place on a terminal, else one line per
// change), Ctrl+C cancels a running report.
#pragma once

#include "BasePlugin.h"
#include "qdexport.h"

#include <signal.h>
#include <cstdint>
#include <iosfwd>
#include <string>

struct TConsoleHostSettings {
    std::string SavePath;  // reports directory; empty means the current directory
    std::string TemplatesPath;  // templates directory; empty means templates/<Lang>/ beside the program
    std::string Lang = "ru";
    int32_t Excel = 1;  // preferred spreadsheet application: 0 Microsoft Excel, else Calc
    int32_t DayStart = 0;  // the hour a report's day starts at ("начало_суток")
};

class QD_API TConsoleHost : public TPluginHost {
public:
    explicit TConsoleHost(TConsoleHostSettings settings);
    // Writes to `out` instead of standard error.
    TConsoleHost(TConsoleHostSettings settings, std::ostream& out);
    ~TConsoleHost() override;
    TConsoleHost(const TConsoleHost&) = delete;
    TConsoleHost& operator=(const TConsoleHost&) = delete;

    void ShowMessage(const std::string& Msg) override;
    // Shows the text and, until DoneProgress, turns Ctrl+C into a cancel request
    // (a second Ctrl+C ends the program as usual).
    void StartProgress(const std::string& Msg) override;
    void UpdateProgress(int32_t Percents, const std::string& Msg) override;
    // True outside StartProgress/DoneProgress, and between them once the user
    // pressed Ctrl+C.
    bool UserAbort() override;
    void DoneProgress() override;
    std::string SavePath() override;
    std::string TemplatesPath() override;
    std::string GetCurrentLocale() override;
    Variant GetParam(const std::string& PName) override;
    void SetParam(const std::string& PName, const Variant& Value) override;

private:
    void ShowProgressLine();
    void EndBar();  // ends a bar drawn in place, so that the next text starts a line

    TConsoleHostSettings FSettings;
    std::ostream& FOut;
    bool FInProgress = false;
    bool FAbortShown = false;
    bool FBar = false;  // progress drawn as a bar in place (standard error is a terminal)
    bool FBarShown = false;
    int32_t FPercents = 0;
    std::string FProgressText;
    struct sigaction FOldAction {};
};
