// The host services that plug-ins reach the program through: messages, the
// progress window, the reports and templates directories, the language and the
// preferred spreadsheet application.
#pragma once

#include "BasePlugin.h"

class TMainForm;

// Reaches the one main window, its progress window and its settings dialog.
class TqdPluginHost : public TPluginHost {
public:
    explicit TqdPluginHost(TMainForm* main) : FMain(main) {}

    // A modal box titled with the application title, with an OK button.
    void ShowMessage(const std::string& Msg) override;
    // Text (empty keeps the standing one), pending input handled, the main
    // window disabled, bar at 0, not aborted; the window shown, translated and
    // painted; pending input handled again.
    void StartProgress(const std::string& Msg) override;
    // Bar (above 100 shown as 100) repainted at once; a non-empty Msg replaces the text.
    void UpdateProgress(int32_t Percents, const std::string& Msg) override;
    // Pending input handled; true when the main window is enabled (no progress
    // is shown), else the progress window's aborted flag, which also gives the
    // main window its input back.
    bool UserAbort() override;
    // Closes the progress window: the main window is enabled, Aborted set.
    void DoneProgress() override;
    // The reports directory, created when it is missing.
    std::string SavePath() override;
    std::string TemplatesPath() override;
    std::string GetCurrentLocale() override;
    // "EXCEL" in any letter case: the settings dialog's preferred application
    // (0 Microsoft Excel, 1 OpenOffice/LibreOffice); "начало_суток": the hour
    // at which the balance's days begin; Null for any other name.
    Variant GetParam(const std::string& PName) override;
    void SetParam(const std::string& PName, const Variant& Value) override;

private:
    TMainForm* FMain;
};
