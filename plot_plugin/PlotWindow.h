// The chart window of a run or of a hole's runs. It works on a private copy of
// what it shows (TPlotData), so that the program's tree may be rebuilt while it
// is open; it stays open beside the main window and closes with it.
#pragma once

#include "PlotCanvas.h"
#include "PlotData.h"
#include "PlotLayout.h"
#include "PlotPages.h"
#include "PlotPaper.h"
#include "ShownCaption.h"

#include <QMainWindow>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class TRace;
class TReadOutPane;
class THole;

class TPlotWindow : public QMainWindow {
    Q_OBJECT
public:
    // A window on the run's (or the hole's) records with the default layout;
    // `mainWindow` (may be null) is the window it closes with.
    static TPlotWindow* ForRace(TRace* race, QWidget* mainWindow);
    static TPlotWindow* ForHole(THole* hole, QWidget* mainWindow);
    TPlotWindow(TPlotData data, std::string holeDir, bool wholeHole, QWidget* mainWindow);
    ~TPlotWindow() override;

    void Retranslate();
    // Applies a template by name ("" for the default layout). A template that
    // does not read shows a message naming its file and leaves the default.
    void ApplyTemplate(const QString& name);
    // Replaces a track (or appends one past the last), reading the runs again
    // when it needs curves the copy lacks.
    void SetTrack(int track, const TTrackSpec& given);
    // Moves to a time (as dates are shown, or "YYYY-MM-DD hh:mm[:ss]") or a
    // depth in metres, against either index; false, with the field telling
    // why, when the text is neither or lies outside the records.
    bool GoTo(const QString& text);
    // Why the last go-to was refused; empty after one that went.
    const QString& GoToRefusal() const { return FGoToRefusal; }
    // Saves the layout as the user's template `name`; false with a message on failure.
    bool SaveTemplateAs(const QString& name);
    // Writes the chart's view to a PDF, SVG or PNG at the scale chosen.
    std::vector<std::string> Export(const std::string& file);
    void Print(QPrinter& printer);
    // Where an export is proposed first: the program's reports directory.
    void SetReportsDir(std::string dir) { FReportsDir = std::move(dir); }

    TPlotCanvas* Canvas() const { return FCanvas; }
    const TPlotData& Data() const { return FData; }
    // The rig states (band, bit depth, marks) are told on a worker after the
    // window shows; true until they are in the data it shows (or the data
    // lacks the columns they need).
    bool RigStatesPending() const { return FRigPending; }
    const TPlotLayout& Layout() const { return FLayout; }
    QString ReadOutText() const;

private:
    void BuildUi();
    void FillTemplates();
    void FillScales();
    void UpdateReadOut();
    QString ReadOutText(const TReadOut& r) const;
    void EditTrack(int track);
    void SaveTemplateAsked();
    void ExportAsked();
    void PrintAsked();
    void PreviewAsked();
    TPaperOptions PaperOptions() const;
    void SetLayout(TPlotLayout layout);
    // Keeps the captions of the data's area, hole and runs, made by the tree
    // in the language now, so that Retranslate shows them in another.
    void KeepCaptions();
    // Shows the runs read again with more curves, unless nothing was read.
    void TakeData(TPlotData again);
    // Shows why a go-to was refused on its field (red, with the reason as
    // tool tip); an empty reason puts the field back.
    void TellGoTo(const QString& refusal);
    // Tells the rig states of the data shown on the worker; a result for data
    // replaced meanwhile is dropped.
    void TellRigStates();

    TPlotData FData;
    TPlotLayout FLayout;
    std::string FHoleDir, FReportsDir;
    TShownCaption FCaptions[3];  // the data's area, hole and runs
    bool FWholeHole = false;
    QThreadPool FRigWorker;
    // The default layout as the window first showed the data: while the
    // layout is still that, the rig states' curve joins it when told.
    TPlotLayout FFirstDefault;
    uint64_t FDataGeneration = 0;
    bool FRigPending = false;
    TPlotCanvas* FCanvas = nullptr;
    QComboBox *FIndex = nullptr, *FTemplate = nullptr, *FScale = nullptr;
    QCheckBox* FLandscape = nullptr;
    QLineEdit* FGoTo = nullptr;
    QString FGoToRefusal;
    TReadOutPane* FReadOut = nullptr;
    QLabel *FIndexLabel = nullptr, *FTemplateLabel = nullptr, *FScaleLabel = nullptr;
    QAction *FActionHome = nullptr, *FActionSave = nullptr, *FActionExport = nullptr, *FActionPrint = nullptr,
            *FActionPreview = nullptr, *FActionGoTo = nullptr, *FActionAddTrack = nullptr;
};
