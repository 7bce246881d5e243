// The time-depth chart window of a hole or of an area's holes. It holds no
// pointer into the program's tree: it is given what reading the holes needs
// (TTimeDepthSource) and reads them on other threads, the run files of all
// holes side by side, while the window goes on; holes of other areas can be
// added from a list, the best composite shown or not, and for a hole a plan
// curve read from a CSV file, which the program's settings remember. It stays
// open beside the main window and closes with it.
#pragma once

#include "ShownCaption.h"
#include "TimeDepthCanvas.h"
#include "TimeDepthChart.h"

#include <QMainWindow>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class TReadOutPane;
class QPrinter;
class THole;
class TSquare;

class TTimeDepthWindow : public QMainWindow {
    Q_OBJECT
public:
    // A window on a hole or on every hole of an area; the holes of the
    // tree's other areas are offered as offsets. `mainWindow` (may be null)
    // is the window it closes with.
    static TTimeDepthWindow* ForHole(THole* hole, QWidget* mainWindow);
    static TTimeDepthWindow* ForArea(TSquare* area, QWidget* mainWindow);
    // `planHole`: the directory whose plan the window shows and remembers,
    // "" for none (an area), in `settingsFile` ("": the program's).
    TTimeDepthWindow(std::string title, std::vector<TTimeDepthSource> own,
                     std::vector<TTimeDepthSource> offsets, std::string planHole, QWidget* mainWindow,
                     std::string settingsFile = {});
    // Stops the reading and waits for it.
    ~TTimeDepthWindow() override;

    void Retranslate();
    // Whether holes are being read.
    bool Loading() const { return FLoading; }
    // Reads these holes and adds them as offsets.
    void AddOffsets(std::vector<TTimeDepthSource> holes);
    // Reads a plan and remembers it for the hole; false with a message when
    // it cannot be read. Lines that hold no pair are counted in one message.
    bool SetPlanFile(const QString& file);
    void ClearPlan();
    void SetCompositeShown(bool shown);
    // Writes the view to a PDF, SVG or PNG page.
    std::vector<std::string> Export(const std::string& file);
    void Print(QPrinter& printer);
    // Where an export is proposed first: the program's reports directory.
    void SetReportsDir(std::string dir) { FReportsDir = std::move(dir); }

    const TTimeDepthChart& Chart() const { return FChart; }
    TTimeDepthCanvas* Canvas() const { return FCanvas; }
    // The holes that can be added: those of the tree's other areas, less
    // those added.
    std::vector<TTimeDepthSource> OffsetChoices() const;
    QString ReadOutText() const;

signals:
    // The reading has ended: every hole asked for is in the chart, or the
    // status says why not.
    void Loaded();

private:
    void BuildUi();
    void Read(std::vector<TTimeDepthSource> holes, bool own);
    void Arrived(std::vector<TTimeDepthHole> holes, std::vector<TDepthStep> composite, bool own);
    void Failed(const std::string& why);
    void ShowProgress(size_t done, size_t total);
    void UpdateActions();
    // The chart's holes with their captions in the language now.
    void RecaptionHoles();
    void UpdateReadOut();
    QString ReadOutText(const TTimeDepthReadOut& r) const;
    void AddOffsetsAsked();
    void PlanAsked();
    void ExportAsked();
    void PrintAsked();
    void PreviewAsked();

    TTimeDepthChart FChart;
    std::vector<TTimeDepthSource> FOffsets;
    // The captions the tree gave, kept for a language switch: the chart's,
    // and each hole's with its area's by the hole's directory.
    TShownCaption FTitle;
    std::map<std::string, std::pair<TShownCaption, TShownCaption>> FCaptions;
    std::string FPlanHole, FSettingsFile, FReportsDir;
    // The reading: its thread, and whether it is to stop.
    std::thread FReader;
    std::shared_ptr<std::atomic<bool>> FStop;
    bool FLoading = false;
    bool FShown = false;  // the first holes have arrived
    QString FProgress;
    TTimeDepthCanvas* FCanvas = nullptr;
    TReadOutPane* FReadOut = nullptr;
    QLabel* FStatus = nullptr;
    QCheckBox* FLandscape = nullptr;
    QAction *FActionOffsets = nullptr, *FActionComposite = nullptr, *FActionPlan = nullptr,
            *FActionNoPlan = nullptr, *FActionHome = nullptr, *FActionExport = nullptr,
            *FActionPrint = nullptr, *FActionPreview = nullptr;
};
