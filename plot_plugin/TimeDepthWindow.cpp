/*
 * Shows the time-depth chart of a hole or an area, with holes of other areas, a plan and a
 * composite added on request. Read takes the sources to a worker thread, which reads the runs and
 * works out the composite, then posts the result to Arrived or Failed on the window's thread; only
 * there do the chart and the widgets change. FLoading marks the time between, when actions that
 * need a settled chart are off. Captions are kept by hole path, so a language switch can rewrite
 * them without reading again.
 */
#include "TimeDepthWindow.h"

#include "ChartDialogs.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "HoleListDialog.h"
#include "MainWindowWatch.h"
#include "Ops.h"
#include "PlotPainter.h"
#include "ReadOutPane.h"
#include "ShownCaption.h"
#include "TimeDepthPaper.h"
#include "Translate.h"
#include "misc.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TGeoObject* RootOf(TGeoObject* o) {
    while (o && o->Parent()) o = o->Parent();
    return o;
}

// Every hole of the tree that `o` belongs to whose area is not one of `areas`.
std::vector<TTimeDepthSource> HolesOutside(TGeoObject* o, const std::vector<std::string>& areas) {
    // Walks the whole tree with its own stack instead of recursion.
    std::vector<TTimeDepthSource> holes;
    std::vector<TGeoObject*> todo{RootOf(o)};
    while (!todo.empty()) {
        TGeoObject* node = todo.back();
        todo.pop_back();
        if (!node) continue;
        if (auto* hole = dynamic_cast<THole*>(node)) {
            TTimeDepthSource s = TimeDepthSourceOf(*hole);
            if (std::find(areas.begin(), areas.end(), s.Area) == areas.end()) holes.push_back(s);
            // A hole's own children are not searched.
            continue;
        }
        // Pushed last to first, so the first child is popped first and the holes come out in the
        // tree's order.
        for (int i = node->ItemCount(); i-- > 0;) todo.push_back(node->Items(i));
    }
    return holes;
}

}  // namespace

TTimeDepthWindow* TTimeDepthWindow::ForHole(THole* hole, QWidget* mainWindow) {
    TTimeDepthSource own = TimeDepthSourceOf(*hole);
    // Passing the hole's path as the plan's hole is what makes the plan actions visible.
    return new TTimeDepthWindow(hole->Caption(), {own}, HolesOutside(hole, {own.Area}), own.Path, mainWindow);
}

TTimeDepthWindow* TTimeDepthWindow::ForArea(TSquare* area, QWidget* mainWindow) {
    std::vector<TTimeDepthSource> own = TimeDepthSourcesOf(*area);
    std::vector<std::string> areas;
    for (const auto& s : own) areas.push_back(s.Area);
    // An area has no single hole to hang a plan on: the empty path hides the plan actions and
    // skips the remembered plan.
    return new TTimeDepthWindow(area->Caption(), own, HolesOutside(area, areas), "", mainWindow);
}

TTimeDepthWindow::TTimeDepthWindow(std::string title, std::vector<TTimeDepthSource> own,
                                   std::vector<TTimeDepthSource> offsets, std::string planHole,
                                   QWidget* mainWindow, std::string settingsFile)
    : QMainWindow(mainWindow, Qt::Window),
      FOffsets(std::move(offsets)),
      FPlanHole(std::move(planHole)),
      FSettingsFile(std::move(settingsFile)) {
    setObjectName("TimeDepthWindow");
    // Closing destroys the window, and its destructor then waits for the worker.
    setAttribute(Qt::WA_DeleteOnClose);
    // Taken before the title is moved into the chart, and while the language that made it is still
    // current.
    FTitle = TShownCaption(title);
    FChart.Title = std::move(title);
    // Must come before the own holes are moved into Read. Offsets are kept too, so Retranslate
    // finds an entry for each of them.
    for (const auto* list : {&own, &FOffsets})
        for (const TTimeDepthSource& s : *list)
            FCaptions[s.Path] = {TShownCaption(s.Caption), TShownCaption(s.Area)};
    BuildUi();
    FCanvas->SetChart(&FChart);
    new TMainWindowWatch(this, mainWindow);
    // The plan remembered for the hole, when it still reads.
    if (!FPlanHole.empty()) FProgress = ToQ(LoadRememberedPlan(FChart, FPlanHole, FSettingsFile));
    Retranslate();
    const QRect area = screen()->availableGeometry();
    resize(std::min(1100, area.width() * 9 / 10), std::min(760, area.height() * 9 / 10));
    // Last, since the worker uses the chart and posts to the window, both of which must be set up
    // by then.
    Read(std::move(own), true);
}

TTimeDepthWindow::~TTimeDepthWindow() {
    // The progress callback sees the flag at its next call, so closing may wait until the reading
    // gets that far. The join has to happen here, while the members the worker uses still exist.
    if (FStop) *FStop = true;
    if (FReader.joinable()) FReader.join();
}

void TTimeDepthWindow::BuildUi() {
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    FCanvas = new TTimeDepthCanvas;
    column->addWidget(FCanvas, 1);
    FReadOut = new TReadOutPane;
    column->addWidget(FReadOut);
    setCentralWidget(centre);
    auto* bar = addToolBar(QString());
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    FActionOffsets = bar->addAction(QString(), this, &TTimeDepthWindow::AddOffsetsAsked);
    FActionOffsets->setObjectName("ActionOffsets");
    FActionComposite = bar->addAction(QString());
    FActionComposite->setObjectName("ActionComposite");
    FActionComposite->setCheckable(true);
    // Set before the connection is made, so the first tick does not run SetCompositeShown.
    FActionComposite->setChecked(FChart.CompositeWanted);
    connect(FActionComposite, &QAction::toggled, this, &TTimeDepthWindow::SetCompositeShown);
    FActionPlan = bar->addAction(QString(), this, &TTimeDepthWindow::PlanAsked);
    FActionPlan->setObjectName("ActionPlan");
    FActionNoPlan = bar->addAction(QString(), this, &TTimeDepthWindow::ClearPlan);
    FActionNoPlan->setObjectName("ActionNoPlan");
    FActionHome = bar->addAction(QString(), FCanvas, &TTimeDepthCanvas::ShowAll);
    FActionHome->setObjectName("ActionHome");
    FActionHome->setShortcut(Qt::Key_Home);
    bar->addSeparator();
    FLandscape = new QCheckBox;
    FLandscape->setObjectName("chLandscape");
    FLandscape->setChecked(true);
    bar->addWidget(FLandscape);
    FActionExport = bar->addAction(QString(), this, &TTimeDepthWindow::ExportAsked);
    FActionExport->setObjectName("ActionExport");
    FActionPreview = bar->addAction(QString(), this, &TTimeDepthWindow::PreviewAsked);
    FActionPreview->setObjectName("ActionPreview");
    FActionPrint = bar->addAction(QString(), this, &TTimeDepthWindow::PrintAsked);
    FActionPrint->setObjectName("ActionPrint");
    FActionPrint->setShortcut(QKeySequence::Print);
    FStatus = new QLabel;
    FStatus->setObjectName("Status");
    FStatus->setContentsMargins(8, 0, 4, 0);
    bar->addWidget(FStatus);
    connect(FCanvas, &TTimeDepthCanvas::ReadOutChanged, this, &TTimeDepthWindow::UpdateReadOut);
}

void TTimeDepthWindow::Retranslate() {
    FChart.Title = FTitle.Text();
    // The offsets are rewritten even during a reading, because the worker has its own copy of the
    // sources. The hole list and later readings take their captions from here.
    for (TTimeDepthSource& s : FOffsets) {
        s.Caption = FCaptions[s.Path].first.Text();
        s.Area = FCaptions[s.Path].second.Text();
    }
    // The holes being read are left to their arrival: the reading takes the
    // composite from the chart meanwhile.
    if (!FLoading) RecaptionHoles();
    setWindowTitle(Tr("Время–глубина") + " - " + ToQ(FChart.Title));
    FActionOffsets->setText(Tr("Скважины других площадей..."));
    FActionComposite->setText(Tr("Лучший композит"));
    FActionPlan->setText(Tr("План..."));
    FActionNoPlan->setText(Tr("Без плана"));
    FActionHome->setText(Tr("Всё"));
    FActionHome->setToolTip(Tr("Показать всё (Home)"));
    FLandscape->setText(Tr("Альбомная"));
    FActionExport->setText(Tr("Экспорт..."));
    FActionPreview->setText(Tr("Просмотр..."));
    FActionPreview->setToolTip(Tr("Просмотр печати"));
    FActionPrint->setText(Tr("Печать..."));
    UpdateActions();
    UpdateReadOut();
    FCanvas->update();
}

// Changes the chart's holes, so it may run only when the worker no longer reads them: outside a
// reading, or in Arrived, which the worker posts as its last act. A hole without a kept caption
// stays as it is.
void TTimeDepthWindow::RecaptionHoles() {
    const std::vector<TTimeDepthHole>& holes = FChart.Holes();
    for (size_t i = 0; i < holes.size(); ++i)
        if (auto kept = FCaptions.find(holes[i].Path); kept != FCaptions.end())
            FChart.SetCaptions(i, kept->second.first.Text(), kept->second.second.Text());
}

void TTimeDepthWindow::UpdateActions() {
    // Off as well once every offset is already in the chart.
    FActionOffsets->setEnabled(!FLoading && !OffsetChoices().empty());
    // A composite of a single hole would only repeat it.
    FActionComposite->setEnabled(FChart.Holes().size() > 1);
    FActionPlan->setVisible(!FPlanHole.empty());
    FActionNoPlan->setVisible(!FPlanHole.empty());
    FActionNoPlan->setEnabled(FChart.HasPlan());
    FActionExport->setEnabled(!FLoading);
    FActionPreview->setEnabled(!FLoading);
    FActionPrint->setEnabled(!FLoading);
    // The status is always taken from FProgress, so whoever changes the message sets that field
    // first.
    FStatus->setText(FProgress);
}

// The offsets not yet in the chart, compared by path, since captions change with the language.
std::vector<TTimeDepthSource> TTimeDepthWindow::OffsetChoices() const {
    std::vector<TTimeDepthSource> left;
    for (const auto& s : FOffsets)
        if (std::none_of(FChart.Holes().begin(), FChart.Holes().end(),
                         [&](const auto& h) { return h.Path == s.Path; }))
            left.push_back(s);
    return left;
}

// ---------------------------------------------------------------- reading

void TTimeDepthWindow::Read(std::vector<TTimeDepthSource> holes, bool own) {
    if (FReader.joinable()) FReader.join();  // the last reading, ended already
    FLoading = true;
    FProgress = Tr("Чтение рейсов...");
    UpdateActions();
    // A fresh flag for each reading, shared with the thread: the window sets it and the worker
    // checks it.
    FStop = std::make_shared<std::atomic<bool>>(false);
    // The window outlives the thread (its destructor waits), so the thread
    // may post to it; the chart's holes are only read meanwhile.
    FReader = std::thread([this, stop = FStop, holes = std::move(holes), own] {
        // Runs during the reading, off the window's thread, so it only queues the count for the
        // window and returns false once a stop is asked for.
        auto progress = [this, stop](size_t done, size_t total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
            return !*stop;
        };
        // Shared pointers let the queued call carry the results without copying the holes, while
        // the lambda itself stays copyable.
        auto read = std::make_shared<std::vector<TTimeDepthHole>>();
        auto composite = std::make_shared<std::vector<TDepthStep>>();
        try {
            *read = ReadTimeDepth(holes, 0, progress);
            // On a stop nothing is posted: a partial reading is dropped and the composite is not
            // worked out.
            if (*stop) return;
            *composite = FChart.CompositeWith(*read);
        } catch (const std::exception& e) {
            // Out of memory, most likely: the chart stays as it was, and says why.
            QMetaObject::invokeMethod(
                this, [this, why = std::string(e.what())] { Failed(why); }, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, read, composite, own] { Arrived(std::move(*read), std::move(*composite), own); },
            Qt::QueuedConnection);
    });
}

void TTimeDepthWindow::ShowProgress(size_t done, size_t total) {
    // A count delivered after the reading has ended must not overwrite its outcome.
    if (!FLoading) return;
    FProgress = ToQ(FormatText(_("Прочитано рейсов: %s из %s"), std::to_string(done), std::to_string(total)));
    // Sets the label alone; UpdateActions would also go through the offset choices at each count.
    FStatus->setText(FProgress);
}

// Ends a successful reading on the window's thread. Holes that carry an error are added like the
// others, and their errors go to the status, as in "A: reason; B: reason".
void TTimeDepthWindow::Arrived(std::vector<TTimeDepthHole> holes, std::vector<TDepthStep> composite,
                               bool own) {
    // Counted before the holes are moved away.
    size_t added = holes.size();
    std::string errors;
    for (const auto& h : holes)
        if (!h.Error.empty()) errors += (errors.empty() ? "" : "; ") + h.Caption + ": " + h.Error;
    FChart.Add(std::move(holes), std::move(composite));
    if (own) FChart.SetOwnHoles(added);
    RecaptionHoles();  // read from captions of the language before a switch
    FLoading = false;
    FProgress = ToQ(errors);
    // Only the first arrival fits the view to the data; offsets added later leave the user's zoom
    // alone.
    if (!FShown) {
        FShown = true;
        FCanvas->ShowAll();
    }
    FCanvas->update();
    UpdateActions();
    UpdateReadOut();
    // Comes last, so that listeners find the chart, actions and read-out already up to date.
    emit Loaded();
}

// The chart has not been touched, and FShown keeps its value, so if the first reading fails, a
// later one still fits the view. Loaded is sent here too: it means that the reading ended, not
// that it succeeded.
void TTimeDepthWindow::Failed(const std::string& why) {
    FLoading = false;
    FProgress = ToQ(why);
    UpdateActions();
    emit Loaded();
}

void TTimeDepthWindow::AddOffsets(std::vector<TTimeDepthSource> holes) {
    // Read joins the previous thread, so starting one during a reading would freeze the window
    // until that one finished.
    if (holes.empty() || FLoading) return;
    Read(std::move(holes), false);
}

void TTimeDepthWindow::AddOffsetsAsked() {
    THoleListDialog dialog(OffsetChoices(), this);
    if (dialog.exec() == QDialog::Accepted) AddOffsets(dialog.Chosen());
}

// ---------------------------------------------------------------- plan, composite

bool TTimeDepthWindow::SetPlanFile(const QString& file) {
    std::string name = file.toStdString();
    // Read into a local first, so a file that fails or holds no points leaves the plan shown
    // before in place.
    TPlanCurve plan;
    try {
        plan = ReadPlanCurve(name);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, Tr("План"), ToQ(e.what()));
        return false;
    }
    if (plan.Points.empty()) {
        QMessageBox::warning(this, Tr("План"),
                             ToQ(FormatText(_("В файле \"%s\" нет ни одной пары \"сутки;глубина\"."), name)));
        return false;
    }
    // Skipped lines are only reported; the points that were read are still used.
    if (plan.Skipped > 0)
        QMessageBox::information(
            this, Tr("План"),
            ToQ(FormatText(_("В файле \"%s\" пропущено строк без пары \"сутки;глубина\": %s."), name,
                           std::to_string(plan.Skipped))));
    FChart.Plan = std::move(plan);
    FChart.PlanFile = name;
    // Failing to remember the file costs only the next opening: the plan is already in the chart,
    // so the result is still true.
    try {
        RememberPlanFile(FPlanHole, name, FSettingsFile);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, Tr("План"), ToQ(e.what()));
    }
    FCanvas->update();
    UpdateActions();
    UpdateReadOut();
    return true;
}

void TTimeDepthWindow::ClearPlan() {
    // Cleared before the settings are written, so the plan leaves the chart even if the writing
    // fails.
    FChart.Plan = {};
    FChart.PlanFile.clear();
    try {
        RememberPlanFile(FPlanHole, "", FSettingsFile);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, Tr("План"), ToQ(e.what()));
    }
    FCanvas->update();
    UpdateActions();
    UpdateReadOut();
}

void TTimeDepthWindow::PlanAsked() {
    // Starts in the folder of the current plan, or at the hole's path when there is none.
    QString dir = FChart.PlanFile.empty() ? ToQ(FPlanHole) : QFileInfo(ToQ(FChart.PlanFile)).absolutePath();
    QString file = QFileDialog::getOpenFileName(this, Tr("План скважины"), dir,
                                                Tr("Сутки и глубина") + " (*.csv *.txt);;* (*)");
    // The name is empty when the dialog was cancelled.
    if (!file.isEmpty()) SetPlanFile(file);
}

void TTimeDepthWindow::SetCompositeShown(bool shown) {
    FChart.CompositeWanted = shown;
    // Keeps the button in step when called from code. The change fires toggled and enters this
    // method once more, where the states already agree, so it goes no deeper.
    if (FActionComposite->isChecked() != shown) FActionComposite->setChecked(shown);
    FCanvas->update();
    UpdateReadOut();
}

// ---------------------------------------------------------------- paper

std::vector<std::string> TTimeDepthWindow::Export(const std::string& file) {
    // The paper takes the days now in view, not the full range, and the orientation ticked at this
    // moment.
    TTimeDepthPaperOptions o;
    o.Range = FCanvas->View();
    o.Landscape = FLandscape->isChecked();
    return TTimeDepthPaper(FChart, o).Write(file);
}

// Serves both printing and the preview, so the two show the same range and orientation.
void TTimeDepthWindow::Print(QPrinter& printer) {
    TTimeDepthPaperOptions o;
    o.Range = FCanvas->View();
    o.Landscape = FLandscape->isChecked();
    TTimeDepthPaper(FChart, o).Paint(printer);
}

// The leading :: picks the shared function; without it the name would mean this method.
void TTimeDepthWindow::ExportAsked() {
    ::ExportAsked(this, FReportsDir, FChart.Title + " - " + _("Время–глубина"),
                  [this](const std::string& file) { return Export(file); });
}

void TTimeDepthWindow::PrintAsked() {
    ::PrintAsked(this, [this](QPrinter& printer) { Print(printer); });
}

void TTimeDepthWindow::PreviewAsked() {
    ::PreviewAsked(this, [this](QPrinter& printer) { Print(printer); });
}

// ---------------------------------------------------------------- read-out

QString TTimeDepthWindow::ReadOutText() const {
    // An empty chart says "no records" only once the reading is over; until then the line stays
    // blank.
    if (FChart.Empty()) return FLoading ? QString() : Tr("нет записей");
    TTimeDepthReadOut r = FCanvas->CurrentReadOut();
    if (!r.Valid) return QString();
    return ReadOutText(r);
}

QString TTimeDepthWindow::ReadOutText(const TTimeDepthReadOut& r) const {
    // The day comes first, then one entry for each hole, then the composite and the plan if they
    // have a value at that day. Each is wrapped by ReadOutEntry, so lines break only between
    // entries.
    QStringList parts{ReadOutEntry(ToQ(FormatText(_("Сутки %s"), NumberText(r.Day).toStdString())))};
    for (const auto& h : r.Holes) {
        QString text = ToQ(h.Caption) + ": " + ToQ(ShownDateTime(h.Date));
        // Tests whether there is a depth, not its value, so a depth of 0 is still shown.
        if (h.Depth) text += ", " + NumberText(*h.Depth) + " " + Tr("м");
        if (h.Kind) text += ", " + ToQ(_(OperationName(*h.Kind)));
        // A negative number means no run at that day; run 0 is shown.
        if (h.Run >= 0) text += ", " + ToQ(FormatText(_("рейс %s"), std::to_string(h.Run)));
        parts << ReadOutEntry(text, ToQ(ColorText(h.Color)));
    }
    if (r.Composite)
        parts << ReadOutEntry(Tr("Лучший композит") + ": " + NumberText(*r.Composite) + " " + Tr("м"));
    if (r.Plan) parts << ReadOutEntry(Tr("План") + ": " + NumberText(*r.Plan) + " " + Tr("м"));
    return ReadOutJoined(parts);
}

void TTimeDepthWindow::UpdateReadOut() {
    // Room for the read-out of the view's middle before the pointer comes,
    // so that the chart does not shrink under it.
    const TTimeDepthView& v = FCanvas->View();
    QString middle;
    // Asks the painter directly, because the canvas gives nothing before it has a cursor. A view
    // from day 10 with a span of 20 is sampled at day 20. The sample only sets the pane's height
    // and is not shown.
    if (!FChart.Empty()) middle = ReadOutText(TTimeDepthPainter(FChart).ReadOut(v.FromDay + v.Span() / 2));
    FReadOut->SetText(ReadOutText(), middle);
}
