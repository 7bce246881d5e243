/*
 * Puts a report's messages and progress on a text stream and turns Ctrl+C into a flag that the
 * report polls. StartProgress installs the signal handler, UpdateProgress redraws only on a
 * change, UserAbort reads the flag and DoneProgress puts the former handler back. The flag is
 * shared by the whole process, while the other state belongs to each host. Messages go through
 * EndBar first, because a drawn bar leaves the cursor on its own line.
 */
#include "ConsoleHost.h"

#include "FileIO.h"
#include "Places.h"
#include "ProgramSettings.h"
#include "Translate.h"
#include "misc.h"

#include <unistd.h>
#include <algorithm>
#include <iostream>

namespace {

// Set by the Ctrl+C handler while a report runs; read by UserAbort.
volatile sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

TConsoleHost::TConsoleHost(TConsoleHostSettings settings) : TConsoleHost(std::move(settings), std::cerr) {
    // Set after the delegated constructor, which leaves FBar false, so a stream given by the
    // caller gets plain lines.
    FBar = isatty(STDERR_FILENO) != 0;
}

TConsoleHost::TConsoleHost(TConsoleHostSettings settings, std::ostream& out)
    : FSettings(std::move(settings)), FOut(out) {
    std::string& save = FSettings.SavePath;
    // A lone "/" is kept: stripping it would leave an empty path, which then becomes ".".
    if (save.size() > 1 && save.back() == '/') save.pop_back();
    if (save.empty()) save = ".";
    std::string& templates = FSettings.TemplatesPath;
    templates = templates.empty() ? TemplatesDir(FSettings.Lang) : IncludeTrailingSlash(templates);
}

TConsoleHost::~TConsoleHost() {
    if (FInProgress) DoneProgress();
}

void TConsoleHost::ShowMessage(const std::string& Msg) {
    EndBar();
    FOut << Msg << std::endl;
}

void TConsoleHost::StartProgress(const std::string& Msg) {
    if (!Msg.empty()) FProgressText = Msg;
    FPercents = 0;
    FAbortShown = false;
    // A repeated start only resets the text and percents: installing the handler again could store
    // OnInterrupt itself in FOldAction and lose the former action. A pending Ctrl+C also stays
    // pending.
    if (!FInProgress) {
        gInterrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program
        sigaction(SIGINT, &action, &FOldAction);
        FInProgress = true;
    }
    ShowProgressLine();
}

void TConsoleHost::UpdateProgress(int32_t Percents, const std::string& Msg) {
    bool changed = Percents != FPercents || (!Msg.empty() && Msg != FProgressText);
    FPercents = Percents;
    if (!Msg.empty()) FProgressText = Msg;
    if (changed) ShowProgressLine();
}

bool TConsoleHost::UserAbort() {
    if (!FInProgress) return true;
    if (!gInterrupted) return false;
    if (!FAbortShown) {
        EndBar();
        FOut << _("Прервано пользователем.") << std::endl;
        FAbortShown = true;
    }
    return true;
}

void TConsoleHost::DoneProgress() {
    if (!FInProgress) return;
    EndBar();
    sigaction(SIGINT, &FOldAction, nullptr);
    FInProgress = false;
}

std::string TConsoleHost::SavePath() { return FSettings.SavePath; }
std::string TConsoleHost::TemplatesPath() { return FSettings.TemplatesPath; }
std::string TConsoleHost::GetCurrentLocale() { return FSettings.Lang; }

Variant TConsoleHost::GetParam(const std::string& PName) {
    if (UpperCase(PName) == "EXCEL") return int32_t(FSettings.Excel != 0);  // the settings' index, 0 or 1
    if (SameText(PName, kDayStartParam)) return FSettings.DayStart;
    return TVarNull{};
}

void TConsoleHost::SetParam(const std::string&, const Variant&) {}

void TConsoleHost::ShowProgressLine() {
    if (!FBar) {
        FOut << '[' << FPercents << "%] " << FProgressText << std::endl;
        return;
    }
    constexpr int kWidth = 30;
    // Clamped for the bar alone: 50 fills 15 of the 30 cells, 120 fills all 30 but is still
    // printed as 120%.
    const int filled = std::clamp(FPercents, 0, 100) * kWidth / 100;
    // Back to the line's start, the bar, the text, the rest of the line cleared.
    FOut << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), ' ') << "] "
         << FPercents << "% " << FProgressText << "\033[K" << std::flush;
    FBarShown = true;
}

void TConsoleHost::EndBar() {
    if (!FBarShown) return;
    FOut << std::endl;
    FBarShown = false;
}
