/*
 * Forwards plug-ins' calls to the main window, its progress window and its settings dialog,
 * keeping no state but the window pointer. A long job calls StartProgress, then UpdateProgress
 * with UserAbort polled in between, then DoneProgress. The main window's enabled state is the
 * sign, shared by these calls, of whether a job is running.
 */
#include "QdPluginHost.h"

#include "Main.h"
#include "Places.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QtText.h"
#include "Text.h"
#include "TimeBalance.h"

#include <QApplication>
#include <QMessageBox>

void TqdPluginHost::ShowMessage(const std::string& Msg) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), ToQ(Msg), QMessageBox::Ok,
                    parent ? parent : FMain);
    box.setObjectName("HostMessage");
    box.exec();
}

void TqdPluginHost::StartProgress(const std::string& Msg) {
    TProgressForm* progress = FMain->ProgressForm();
    if (!Msg.empty()) progress->SetText(ToQ(Msg));
    QApplication::processEvents();
    progress->BlockOwner();
    progress->SetProgress(0);
    // Closing the progress window sets the flag, so without this reset the next job's first
    // UserAbort would report an abort.
    progress->SetAborted(false);
    progress->ShowProgress();
    QApplication::processEvents();
}

void TqdPluginHost::UpdateProgress(int32_t Percents, const std::string& Msg) {
    TProgressForm* progress = FMain->ProgressForm();
    progress->SetProgress(Percents);
    if (!Msg.empty()) progress->SetText(ToQ(Msg));
}

bool TqdPluginHost::UserAbort() {
    QApplication::processEvents();
    if (FMain->isEnabled()) return true;
    bool aborted = FMain->ProgressForm()->Aborted();
    // With the window enabled, later polls return true at the check above until StartProgress
    // blocks it again.
    if (aborted) FMain->setEnabled(true);
    return aborted;
}

void TqdPluginHost::DoneProgress() { FMain->ProgressForm()->close(); }

std::string TqdPluginHost::SavePath() { return FMain->SavePath(); }

std::string TqdPluginHost::TemplatesPath() { return FMain->TemplatesPath(); }

std::string TqdPluginHost::GetCurrentLocale() { return FMain->Lang(); }

Variant TqdPluginHost::GetParam(const std::string& PName) {
    if (UpperCase(PName) == "EXCEL") return int32_t(FMain->PropForm()->ExcelApp());
    if (SameText(PName, kDayStartParam)) return int32_t(FMain->PropForm()->DayStart());
    return TVarNull{};
}

void TqdPluginHost::SetParam(const std::string&, const Variant&) {}
