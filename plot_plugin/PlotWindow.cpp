/*
 * Holds a copy of a run's or a hole's records and shows it through a layout of tracks, on screen
 * and on paper. The canvas points at FData and FLayout in this object, so both are replaced in
 * place and the canvas is told through SetChart. Templates and track edits end in SetLayout, after
 * reading the records again when the copy lacks a curve. Rig states are worked out on a worker
 * thread and join the data later on the window's thread. Texts are set in Retranslate, which also
 * runs once at the end of building.
 */
#include "PlotWindow.h"

#include "ChartDialogs.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "MainWindowWatch.h"
#include "PlotPaper.h"
#include "ReadOutPane.h"
#include "ShownCaption.h"
#include "TrackDialog.h"
#include "Translate.h"
#include "misc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// An empty path later means that the records cannot be read again, and the reloads are skipped.
std::string HoleDirOf(THole* hole) { return hole ? hole->Path() : std::string(); }

}  // namespace

// Copies only the curves that the full default layout names; others are fetched when a template or
// an edited track asks for them.
TPlotWindow* TPlotWindow::ForRace(TRace* race, QWidget* mainWindow) {
    TPlotData data = TPlotData::FromRace(race, FullDefaultLayout().CurveNames());
    return new TPlotWindow(std::move(data), HoleDirOf(race->Hole()), false, mainWindow);
}

TPlotWindow* TPlotWindow::ForHole(THole* hole, QWidget* mainWindow) {
    TPlotData data = TPlotData::FromHole(hole, FullDefaultLayout().CurveNames());
    return new TPlotWindow(std::move(data), HoleDirOf(hole), true, mainWindow);
}

// The order matters: the layout is made from the data, the captions are kept before Retranslate
// overwrites them in FData, and the widgets must exist before the canvas gets its chart and
// Retranslate fills them.
TPlotWindow::TPlotWindow(TPlotData data, std::string holeDir, bool wholeHole, QWidget* mainWindow)
    : QMainWindow(mainWindow, Qt::Window),
      FData(std::move(data)),
      FHoleDir(std::move(holeDir)),
      FWholeHole(wholeHole) {
    setObjectName("PlotWindow");
    // The window deletes itself on closing, so pointers to it from outside must be guarded ones.
    setAttribute(Qt::WA_DeleteOnClose);
    FLayout = DefaultLayout(FData);
    KeepCaptions();
    BuildUi();
    FCanvas->SetChart(&FData, &FLayout);
    FCanvas->SetIndex(TPlotIndex::Time);
    // Without records there is nothing to go to, to show whole or to put on paper.
    for (QAction* a : {FActionGoTo, FActionHome, FActionExport, FActionPreview, FActionPrint})
        a->setEnabled(!FData.Empty());
    FGoTo->setEnabled(!FData.Empty());
    // Not leaked: the watch becomes a child of this window.
    new TMainWindowWatch(this, mainWindow);
    Retranslate();
    // At most nine tenths of the screen, so that the window manager's frame
    // fits on it too (the chart is taller than a 768-pixel screen otherwise).
    const QRect area = screen()->availableGeometry();
    resize(std::min(1100, area.width() * 9 / 10), std::min(800, area.height() * 9 / 10));
    TellRigStates();
}

// The worker's job holds a bare pointer to this window, so the window may not go before the job
// has ended. Raising the generation makes a result still on its way count as outdated.
TPlotWindow::~TPlotWindow() {
    ++FDataGeneration;
    FRigWorker.waitForDone();
}

// Starts working out the rig states of the present records. The worker gets its own copy of the
// input and never touches FData, so the window can go on using or replacing its data meanwhile.
void TPlotWindow::TellRigStates() {
    // Remembered to tell later whether the layout has been changed while the states were worked
    // out.
    FFirstDefault = DefaultLayout(FData);
    const uint64_t generation = ++FDataGeneration;
    auto input = std::make_shared<TPlotData::TRigInput>(FData.RigInput());
    FRigPending = !input->Time.empty();
    if (!FRigPending) return;
    // The settings are read here, on the window's thread, and handed over by value.
    const TRigStateSettings settings = LoadProgramSettings().States;
    // With a single thread the jobs run one after another. An outdated job still runs to its end;
    // only its result is dropped.
    FRigWorker.setMaxThreadCount(1);
    FRigWorker.start([this, input, settings, generation] {
        auto states = std::make_shared<TPlotData::TRigStates>(TPlotData::TellRigStates(*input, settings));
        // The queued call brings the result to the window's thread, the only one that changes
        // FData and the widgets.
        QMetaObject::invokeMethod(
            this,
            [this, states, generation] {
                // If a reload has raised the generation from 4 to 5, the states told for 4 belong
                // to records no longer shown.
                if (generation != FDataGeneration) return;
                FData.SetRigStates(std::move(*states));
                FRigPending = false;
                // A layout still equal to the first default is made anew from the data with its
                // states; one that was chosen or edited is kept and only repainted.
                if (FLayout == FFirstDefault)
                    SetLayout(DefaultLayout(FData));
                else
                    FCanvas->SetChart(&FData, &FLayout);
                UpdateReadOut();
            },
            Qt::QueuedConnection);
    });
}

void TPlotWindow::BuildUi() {
    // The canvas, and below it the read-out, wrapped over as many lines as
    // the curves need.
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    FCanvas = new TPlotCanvas;
    column->addWidget(FCanvas, 1);
    FReadOut = new TReadOutPane;
    column->addWidget(FReadOut);
    setCentralWidget(centre);
    // The controls get object names here but no texts, so a change of language needs nothing
    // rebuilt.
    auto* bar = addToolBar(QString());
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    FIndexLabel = new QLabel;
    bar->addWidget(FIndexLabel);
    FIndex = new QComboBox;
    FIndex->setObjectName("cbIndex");
    // Only the places count: 0 is time and 1 is depth, as the handler below reads them. The items
    // are added before that handler is connected, so it does not run on a half-built window.
    FIndex->addItems({QString(), QString()});
    bar->addWidget(FIndex);
    FTemplateLabel = new QLabel;
    bar->addWidget(FTemplateLabel);
    FTemplate = new QComboBox;
    FTemplate->setObjectName("cbTemplate");
    FTemplate->setMinimumContentsLength(14);
    bar->addWidget(FTemplate);
    FActionSave = bar->addAction(QString(), this, &TPlotWindow::SaveTemplateAsked);
    FActionSave->setObjectName("ActionSaveTemplate");
    // An index one past the last track stands for a new track in EditTrack and SetTrack.
    FActionAddTrack = bar->addAction(QString(), this, [this] { EditTrack(int(FLayout.Tracks.size())); });
    FActionAddTrack->setObjectName("ActionAddTrack");
    bar->addSeparator();
    FGoTo = new QLineEdit;
    FGoTo->setObjectName("edGoTo");
    FGoTo->setMaximumWidth(170);
    bar->addWidget(FGoTo);
    FActionGoTo = bar->addAction(QString(), this, [this] { GoTo(FGoTo->text()); });
    FActionGoTo->setObjectName("ActionGoTo");
    // Enter goes through the action, so it does nothing while the action is disabled.
    connect(FGoTo, &QLineEdit::returnPressed, FActionGoTo, &QAction::trigger);
    // An emptied field (Esc) has nothing left to refuse.
    connect(FGoTo, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !FGoToRefusal.isEmpty()) TellGoTo(QString());
    });
    FActionHome = bar->addAction(QString(), FCanvas, &TPlotCanvas::ShowAll);
    FActionHome->setObjectName("ActionHome");
    FActionHome->setShortcut(Qt::Key_Home);
    // Paper on a second row: one row holds the view's controls on a window
    // of common width.
    addToolBarBreak();
    bar = addToolBar(QString());
    bar->setObjectName("PaperBar");
    bar->setMovable(false);
    FScaleLabel = new QLabel;
    bar->addWidget(FScaleLabel);
    FScale = new QComboBox;
    FScale->setObjectName("cbScale");
    bar->addWidget(FScale);
    FLandscape = new QCheckBox;
    FLandscape->setObjectName("chLandscape");
    bar->addWidget(FLandscape);
    FActionExport = bar->addAction(QString(), this, &TPlotWindow::ExportAsked);
    FActionExport->setObjectName("ActionExport");
    FActionPreview = bar->addAction(QString(), this, &TPlotWindow::PreviewAsked);
    FActionPreview->setObjectName("ActionPreview");
    FActionPrint = bar->addAction(QString(), this, &TPlotWindow::PrintAsked);
    FActionPrint->setObjectName("ActionPrint");
    FActionPrint->setShortcut(QKeySequence::Print);

    // The canvas must take the index first, because FillScales asks it which list to offer.
    connect(FIndex, &QComboBox::currentIndexChanged, this, [this](int i) {
        FCanvas->SetIndex(i == 1 ? TPlotIndex::Depth : TPlotIndex::Time);
        FillScales();
        UpdateReadOut();
    });
    // The activated signal comes only from the user's choice. With currentIndexChanged,
    // FillTemplates would apply a template each time it refills the box.
    connect(FTemplate, &QComboBox::activated, this,
            [this](int i) { ApplyTemplate(FTemplate->itemData(i).toString()); });
    connect(FCanvas, &TPlotCanvas::ReadOutChanged, this, &TPlotWindow::UpdateReadOut);
    connect(FCanvas, &TPlotCanvas::HeaderClicked, this, &TPlotWindow::EditTrack);
}

// Must follow each replacement of FData: Retranslate writes translated texts over these captions,
// so it needs the ones kept from the fresh copy.
void TPlotWindow::KeepCaptions() {
    FCaptions[0] = TShownCaption(FData.Area);
    FCaptions[1] = TShownCaption(FData.Hole);
    FCaptions[2] = TShownCaption(FData.Run);
}

void TPlotWindow::Retranslate() {
    // The tree's captions that the copy holds, in the language now (the
    // title and the paper's page head show them).
    FData.Area = FCaptions[0].Text();
    FData.Hole = FCaptions[1].Text();
    FData.Run = FCaptions[2].Text();
    // The run is named only on a chart of a single run: hole "12" with run "3" gives "12 - 3", a
    // chart of the whole hole just "12".
    QString what = ToQ(FData.Hole + (FData.Run.empty() || FWholeHole ? "" : " - " + FData.Run));
    setWindowTitle(Tr("Диаграмма параметров") + " - " + what);
    FIndexLabel->setText(Tr("Индекс: "));
    FIndex->setItemText(0, Tr("Время"));
    FIndex->setItemText(1, Tr("Глубина"));
    FTemplateLabel->setText(" " + Tr("Шаблон: "));
    FActionSave->setText(Tr("Сохранить шаблон..."));
    FActionAddTrack->setText(Tr("Добавить дорожку..."));
    FGoTo->setPlaceholderText(Tr("Время или глубина"));
    TellGoTo(QString());  // a refusal is in the language it was told in
    FActionGoTo->setText(Tr("Перейти"));
    FActionHome->setText(Tr("Всё"));
    FActionHome->setToolTip(Tr("Показать всё (Home)"));
    FScaleLabel->setText(" " + Tr("Масштаб: "));
    FLandscape->setText(Tr("Альбомная"));
    FActionExport->setText(Tr("Экспорт..."));
    FActionPreview->setText(Tr("Просмотр..."));
    FActionPreview->setToolTip(Tr("Просмотр печати"));
    FActionPrint->setText(Tr("Печать..."));
    FillTemplates();
    FillScales();
    UpdateReadOut();
    FCanvas->update();
}

// Each item shows a text and carries the template's own name as data. The current one is found by
// the data, so translation does not disturb it; a layout name that is not listed selects the
// default item.
void TPlotWindow::FillTemplates() {
    QString current = ToQ(FLayout.Name);
    FTemplate->clear();
    FTemplate->addItem(Tr("(по умолчанию)"), QString());
    // A template shipped with the program is named in its source language and
    // shown in the language now; the user's are shown as they were named.
    for (const auto& name : TemplateNames()) {
        // Tests whether the template's path begins with the shipped directory.
        const bool shipped = TemplateFile(name).rfind(ShippedTemplatesDir(), 0) == 0;
        FTemplate->addItem(ToQ(shipped ? _(name) : name), ToQ(name));
    }
    int at = FTemplate->findData(current);
    FTemplate->setCurrentIndex(at < 0 ? 0 : at);
}

// Keeps the place in the list, not the value, across a change of index or language. From time to
// depth "6h" at place 2 becomes "1:500", while "24h" at place 4 has no counterpart and falls back
// to one page, as does the first filling, when the place is -1.
void TPlotWindow::FillScales() {
    int keep = FScale->currentIndex();
    FScale->clear();
    FScale->addItem(Tr("одна страница"), QString());
    if (FCanvas->Index() == TPlotIndex::Time)
        for (const char* h : {"1h", "6h", "12h", "24h"})
            FScale->addItem(ToQ(FormatText(_("%s ч на страницу"), std::string(h, std::strlen(h) - 1))), h);
    else
        for (const char* r : {"1:200", "1:500", "1:1000"}) FScale->addItem(r, r);
    FScale->setCurrentIndex(keep >= 0 && keep < FScale->count() ? keep : 0);
}

// The view and the cursor stay where they are; the read-out is made again because its entries
// follow the layout.
void TPlotWindow::SetLayout(TPlotLayout layout) {
    FLayout = std::move(layout);
    FCanvas->SetChart(&FData, &FLayout);
    UpdateReadOut();
}

// An empty name stands for the default layout. Otherwise the template is loaded, missing curves
// are fetched, and only then is it fitted to the data, so that ApplyLayout finds the new curves.
void TPlotWindow::ApplyTemplate(const QString& name) {
    if (name.isEmpty()) {
        SetLayout(DefaultLayout(FData));
    } else {
        TPlotLayout l;
        try {
            l = LoadTemplate(name.toStdString());
        } catch (const std::exception& e) {
            // A template that cannot be loaded leaves the default layout, and the box is brought
            // into line before the message appears.
            SetLayout(DefaultLayout(FData));
            FillTemplates();
            QMessageBox::warning(this, Tr("Шаблон"), ToQ(e.what()));
            return;
        }
        // Curves the copy lacks are read from the runs again.
        bool lacking = false;
        // Only a curve that the runs can supply calls for a reload; one they do not have would
        // still be missing after it.
        for (const auto& n : l.CurveNames())
            if (FData.CurveIndex(n) < 0 && std::any_of(FData.Available().begin(), FData.Available().end(),
                                                       [&](const auto& a) { return SameText(a.VarName, n); }))
                lacking = true;
        if (lacking && !FHoleDir.empty()) {
            std::vector<std::string> wanted = l.CurveNames();
            // The copy is replaced as a whole, so the curves it already has are asked for again
            // along with the new ones.
            for (const auto& c : FData.Curves()) wanted.push_back(c.VarName);
            TakeData(ReloadPlotData(FHoleDir, FData.Sources(), FWholeHole, wanted));
        }
        SetLayout(ApplyLayout(l, FData));
    }
    FillTemplates();
}

// Puts freshly read records in place of the old ones. The old layout stays until the caller sets
// one fitted to the new data, and the rig states are told anew, which also outdates a job still
// running for the old records.
void TPlotWindow::TakeData(TPlotData again) {
    if (again.Empty()) return;  // the runs are gone: the chart keeps what it shows
    FData = std::move(again);
    KeepCaptions();
    FCanvas->SetChart(&FData, &FLayout);
    TellRigStates();
}

// A known index replaces its track, or removes it when no curves are given; another index appends
// a track that has curves and otherwise changes none. With three tracks, index 3 adds a fourth.
// The change is made on a copy, and FLayout takes it only after the data is ready.
void TPlotWindow::SetTrack(int track, const TTrackSpec& given) {
    TPlotLayout l = FLayout;
    if (track >= 0 && size_t(track) < l.Tracks.size()) {
        if (given.Curves.empty())
            l.Tracks.erase(l.Tracks.begin() + track);
        else
            l.Tracks[size_t(track)] = given;
    } else if (!given.Curves.empty()) {
        l.Tracks.push_back(given);
    }
    bool lacking = false;
    for (const auto& c : given.Curves) lacking |= FData.CurveIndex(c.VarName) < 0;
    if (lacking && !FHoleDir.empty()) {
        // Taken from the edited layout, which already holds the new track; curves used by none of
        // its tracks are not asked for.
        std::vector<std::string> wanted = l.CurveNames();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TPlotData again = ReloadPlotData(FHoleDir, FData.Sources(), FWholeHole, wanted);
        QApplication::restoreOverrideCursor();
        TakeData(std::move(again));
    }
    SetLayout(ApplyLayout(l, FData));
}

// A new track starts from an empty specification. The index is passed on unchanged, so SetTrack
// decides between replacing and appending.
void TPlotWindow::EditTrack(int track) {
    TTrackSpec given;
    if (track >= 0 && size_t(track) < FLayout.Tracks.size()) given = FLayout.Tracks[size_t(track)];
    TTrackDialog dialog(given, FData.Available(), this);
    if (dialog.exec() == QDialog::Accepted) SetTrack(track, dialog.Track());
}

namespace {

// A depth typed in metres, "," or "." before the decimals.
std::optional<double> TypedDepth(std::string s) {
    // from_chars knows only the point, whatever the locale. It must also use up the whole text:
    // "1234,5" is read as 1234.5, while "1234 m" is refused.
    std::replace(s.begin(), s.end(), ',', '.');
    double depth = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), depth);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return depth;
}

// The ISO form is tried before the format in which the program shows dates.
std::optional<double> TypedTime(const std::string& s) {
    if (std::optional<double> iso = ParseIsoDateTime(s)) return iso;
    TDateTime t;
    if (TryShownStrToDateTime(s, t)) return t;
    return std::nullopt;
}

}  // namespace

// Moves the view to a typed time or depth and returns whether it did. The text is tried as a time
// first and as a depth only when that fails, so at most one of the two is set. A text that cannot
// be read or lies outside the records leaves the view alone and is answered through TellGoTo.
bool TPlotWindow::GoTo(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    const std::optional<double> time = TypedTime(s);
    const std::optional<double> depth = time ? std::nullopt : TypedDepth(s);
    const TPlotSeries& byTime = FData.Series(TPlotIndex::Time);
    if (byTime.Size() == 0) return false;  // nothing to go to (the field is disabled)
    if (!time && !depth) {
        TellGoTo(Tr("«%1» не прочитано: введите дату и время, например %2, или глубину в метрах")
                     .arg(text.trimmed(), ToQ(ShownDateTime(byTime.Time(0)))));
        return false;
    }
    // Either index takes either: a depth goes to the time the hole first
    // reached it, a time to the hole's depth then.
    const TPlotSeries& byDepth = FData.Series(TPlotIndex::Depth);
    const double d = depth.value_or(0);
    // The first entry of the depth series that is not shallower: with entries at 100, 110 and 120
    // a depth of 105 gives the one at 110. The series' size as the answer means deeper than every
    // entry, which the next check refuses.
    const size_t reached = depth ? byDepth.LowerBound(TPlotIndex::Depth, d) : 0;
    // Both ends of the records count as inside. The size is tested before the first depth is read,
    // as the depth series may be empty even when the time series is not.
    const bool inside = time ? *time >= byTime.Time(0) && *time <= byTime.Time(byTime.Size() - 1)
                             : byDepth.Size() > 0 && d >= byDepth.Depth(0) && reached < byDepth.Size();
    if (!inside) {
        TellGoTo(Tr("«%1» вне записей: время от %2 до %3, глубина от %4 до %5 м")
                     .arg(text.trimmed(), ToQ(ShownDateTime(byTime.Time(0))),
                          ToQ(ShownDateTime(byTime.Time(byTime.Size() - 1))),
                          NumberText(byDepth.Size() ? byDepth.Depth(0) : byTime.Depth(0)),
                          NumberText(byTime.MaxDepth())));
        return false;
    }
    double key = 0;
    // A value of the index's own kind is used exactly as typed; the other kind is translated
    // through a record, the one reached for a depth or the nearest for a time.
    if (FCanvas->Index() == TPlotIndex::Time)
        key = time ? *time : byDepth.Time(reached);
    else
        key = depth ? d : byTime.Depth(byTime.Nearest(TPlotIndex::Time, *time));
    FCanvas->CenterOn(key);
    TellGoTo(QString());
    return true;
}

// Shows a refusal on the field, or clears the last one when given an empty string. The kept text
// lets the field's change handler see whether there is anything to clear.
void TPlotWindow::TellGoTo(const QString& refusal) {
    FGoToRefusal = refusal;
    FGoTo->setToolTip(refusal.isEmpty() ? Tr("Дата и время или глубина в метрах; Enter переходит туда")
                                        : refusal);
    // The field turns red until something it can read is typed.
    QPalette p = FGoTo->style()->standardPalette();
    // The palette starts from the style's standard one each time, so clearing a refusal needs no
    // stored colour.
    if (!refusal.isEmpty()) p.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xE0));
    FGoTo->setPalette(p);
    if (refusal.isEmpty())
        QToolTip::hideText();  // an earlier refusal's, still up
    else if (FGoTo->isVisible())
        QToolTip::showText(FGoTo->mapToGlobal(QPoint(0, FGoTo->height())), refusal, FGoTo);
}

// The chart takes the new name only once the file is written; after a failure it keeps the old
// one, and the template box still matches.
bool TPlotWindow::SaveTemplateAs(const QString& name) {
    TPlotLayout l = FLayout;
    l.Name = name.trimmed().toStdString();
    try {
        SaveTemplate(l);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, Tr("Шаблон"), ToQ(e.what()));
        return false;
    }
    FLayout.Name = l.Name;
    FillTemplates();
    return true;
}

void TPlotWindow::SaveTemplateAsked() {
    QInputDialog ask(this);
    ask.setObjectName("TemplateNameDialog");
    ask.setWindowTitle(Tr("Сохранить шаблон"));
    ask.setLabelText(Tr("Имя шаблона:"));
    ask.setTextValue(ToQ(FLayout.Name));
    // Wide enough for its title and a name of some length.
    ask.resize(std::max(ask.sizeHint().width(), 360), ask.sizeHint().height());
    // A blank name counts as a cancel.
    if (ask.exec() == QDialog::Accepted && !ask.textValue().trimmed().isEmpty())
        SaveTemplateAs(ask.textValue());
}

// Gathers what the paper depends on: the interval now in view, the scale and the orientation. The
// scale is parsed from the item's data, not its translated text, and a default one serves when
// nothing can be parsed.
TPaperOptions TPlotWindow::PaperOptions() const {
    TPaperOptions o;
    o.Range = FCanvas->View();
    o.Scale = TPageScale::Parse(FScale->currentData().toString().toStdString()).value_or(TPageScale{});
    o.Landscape = FLandscape->isChecked();
    return o;
}

// Export, print and preview build the same paper from the same options, so they agree on the
// pages.
std::vector<std::string> TPlotWindow::Export(const std::string& file) {
    return TPlotPaper(FData, FLayout, PaperOptions()).Write(file);
}

void TPlotWindow::Print(QPrinter& printer) { TPlotPaper(FData, FLayout, PaperOptions()).Paint(printer); }

// The leading "::" in this and the next two methods is needed: without it the name would mean the
// method itself, not the free function that shows the dialog.
void TPlotWindow::ExportAsked() {
    // Named as a report of the same object is.
    std::string name = FData.Area.empty() ? FData.Hole : FData.Area + " - " + FData.Hole;
    if (!FWholeHole && !FData.Run.empty()) name += " - " + FData.Run;
    ::ExportAsked(this, FReportsDir, name + " - " + _("Диаграмма параметров"),
                  [this](const std::string& file) { return Export(file); });
}

void TPlotWindow::PrintAsked() {
    ::PrintAsked(this, [this](QPrinter& printer) { Print(printer); });
}

// The options are read at each repaint of the preview, not once when it opens.
void TPlotWindow::PreviewAsked() {
    ::PreviewAsked(this, [this](QPrinter& printer) { Print(printer); });
}

// Before the pointer has been over the tracks there is nothing to read, so the text is empty
// unless the data itself is.
QString TPlotWindow::ReadOutText() const {
    TReadOut r = FCanvas->CurrentReadOut();
    if (!r.Valid) return FData.Empty() ? Tr("нет записей") : QString();
    return ReadOutText(r);
}

QString TPlotWindow::ReadOutText(const TReadOut& r) const {
    QStringList parts{ReadOutEntry(ToQ(ShownDateTime(r.Time))),
                      ReadOutEntry(NumberText(r.Depth) + " " + Tr("м"))};
    if (!r.State.empty()) parts << "<b>" + ReadOutEntry(ToQ(r.State)) + "</b>";
    for (const auto& v : r.Values) {
        // NaN marks a curve without a value at this place; its entry stays, with a dash.
        QString value = std::isnan(v.Value) ? "-" : NumberText(v.Value);
        // A value stays on one line with its name when the read-out wraps.
        parts << ReadOutEntry(ToQ(v.Name) + ": " + value + " " + ToQ(v.Units), ToQ(ColorText(v.Color)));
    }
    return ReadOutJoined(parts);
}

void TPlotWindow::UpdateReadOut() {
    // Room for the read-out of the view's middle before the pointer comes,
    // so that the chart does not shrink under it.
    const TPlotView& v = FCanvas->View();
    // For a view from 100 to 200 this reads at 150. The text only reserves room; the first
    // argument below is what the pane shows.
    const TReadOut middle = TPlotPainter(FData, FLayout).ReadOut(v, v.From + v.Span() / 2);
    FReadOut->SetText(ReadOutText(), middle.Valid ? ReadOutText(middle) : QString());
}
