// The chart window as the program opens it: the plug-in loaded from the
// plug-ins directory, its verb run on a real run offscreen; the read-out of a
// known record; the rig states told on a worker; zoom, pan and Home; a tree reload, a language switch and the
// main window's closing with a chart open; the plug-in destroyed with windows
// open.
#include "PlotWindow.h"
#include "ConsoleHost.h"
#include "PlotFixtures.h"
#include "QtTestApp.h"
#include "ReadOutPane.h"
#include "StatePalette.h"
#include "TrackDialog.h"
#include "Translate.h"
#include "plugins.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <sstream>

using namespace plotfx;

namespace {

class PlotWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }

    void SetUp() override {
        setenv("XDG_CONFIG_HOME", fx.dir.Path("config").c_str(), 1);
        // Two hours of records a minute apart; hook load is the record's number.
        std::vector<Record> r;
        for (uint32_t i = 0; i <= 120; ++i)
            r.push_back({kT0 + i * 60, 1000 + float(i) / 10, 2, {float(i), 12, 0.25f, 40}});
        fx.Write({r});
        fx.dir.WriteText("d/h/Примечания.rem",
                         "1003 1003 " + std::to_string(kT0 + 1800) + " 255 \"Газопроявление\" 0 0 9\r\n");
        fx.Build();
        plot = LoadPlotPlugin(&host, plugins);
        ASSERT_NE(plot, nullptr);
        UseLanguage("ru");
    }
    void TearDown() override {
        plugins.reset();
        UseLanguage("ru");
    }

    // The chart windows open now.
    static std::vector<TPlotWindow*> Charts() {
        std::vector<TPlotWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            // The plug-in library has its own copy of the class: found by its name.
            if (w->inherits("TPlotWindow") && w->isVisible()) found.push_back(static_cast<TPlotWindow*>(w));
        return found;
    }
    // Moves the pointer over the body at an index value.
    static void PointAt(TPlotWindow* w, double key) {
        TPlotCanvas* c = w->Canvas();
        TPlotGeometry g = c->Geometry();
        TPlotPainter painter(w->Data(), w->Layout());
        QPoint at(int(g.Tracks[0].center().x()), int(std::lround(painter.YOf(g, c->View(), key))));
        QTest::mouseMove(c, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), c->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
    }
    static QString ReadOut(TPlotWindow* w) { return w->findChild<QLabel*>("ReadOut")->text(); }

    THoleFixture fx;
    std::ostringstream hostOut;
    TConsoleHost host{{}, hostOut};
    std::unique_ptr<TPlugins> plugins;
    TBasePlugin* plot = nullptr;
};

TEST_F(PlotWindowTest, VerbOpensANonModalChartWithTheReadOutOfAKnownRecord) {
    EXPECT_EQ(plot->VerbName(0), "Диаграмма параметров");
    EXPECT_TRUE(plot->CanHandle(0, fx.hole));
    EXPECT_TRUE(plot->CanHandle(0, fx.hole->Race(0)));
    EXPECT_FALSE(plot->CanHandle(0, fx.root->Items(0)));
    plot->Execute(0, fx.hole->Race(0));  // returns with the window open
    ASSERT_EQ(Charts().size(), 1u);
    TPlotWindow* w = Charts()[0];
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Диаграмма параметров - Скважина 7 - Рейс 1");
    EXPECT_EQ(fx.hole->Race(0)->MeasuresList(), nullptr);  // records given back

    // Record 30: 00:30, 1003 m, hook load 30 t.
    PointAt(w, UnixTimeToDateTime(kT0 + 1800));
    QString text = ReadOut(w);
    EXPECT_TRUE(text.contains("01.03.2021 00:30")) << text.toStdString();
    EXPECT_TRUE(text.contains("1003 м")) << text.toStdString();
    EXPECT_TRUE(text.contains("Вес на крюке: 30 т")) << text.toStdString();
    EXPECT_TRUE(text.contains("Суммарный газ: 0.25 %")) << text.toStdString();

    // Depth index: the same record.
    w->findChild<QComboBox*>("cbIndex")->setCurrentIndex(1);
    PointAt(w, 1003);
    EXPECT_TRUE(ReadOut(w).contains("Вес на крюке: 30 т")) << ReadOut(w).toStdString();

    // A second window beside the first.
    plot->Execute(0, fx.hole);
    EXPECT_EQ(Charts().size(), 2u);
}

TEST_F(PlotWindowTest, RigStatesJoinTheChartOnceToldOnTheWorker) {
    THoleFixture rig;
    TRigScript script = RigStretch();
    rig.WriteRig({script}, kRigColumns);
    rig.Build();
    plot->Execute(0, rig.hole->Race(0));
    ASSERT_EQ(Charts().size(), 1u);
    TPlotWindow* w = Charts()[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->RigStatesPending(); }, 10000));
    ASSERT_FALSE(w->Data().States().empty());
    // The default layout takes the bit's depth in the depth track.
    bool bitShown = false;
    for (const auto& t : w->Layout().Tracks)
        for (const auto& c : t.Curves) bitShown |= c.VarName == kBitDepthCurve;
    EXPECT_TRUE(bitShown);

    // The band by the state of a record, the connection and the trip on the index.
    TPlotCanvas* c = w->Canvas();
    const TPlotGeometry g = c->Geometry();
    const QImage shot = c->grab().toImage();
    TPlotPainter painter(w->Data(), w->Layout());
    auto pixel = [&](double x, int record) {
        const double y = painter.YOf(g, c->View(), script.TimeOf(record));
        return shot.pixel(int(x), int(std::lround(y))) & 0xFFFFFF;
    };
    // Marks 3 pt wide: connections at the index column's edge, trips beside them.
    const double band = g.StatesColumn.center().x(), connections = g.IndexColumn.right() - 1.5 * g.Pt,
                 trips = g.IndexColumn.right() - 4.5 * g.Pt;
    const int drilling = 15, slips = 38, pulling = script.Next() - 16;
    ASSERT_GT(g.StatesColumn.width(), 0);
    EXPECT_EQ(pixel(band, drilling), kStateColors[size_t(TRigState::Rotary)]);
    EXPECT_EQ(pixel(band, slips), kStateColors[size_t(TRigState::InSlips)]);
    EXPECT_EQ(pixel(band, pulling), kStateColors[size_t(TRigState::TripOut)]);
    EXPECT_EQ(pixel(connections, slips), kConnectionColor);
    EXPECT_EQ(pixel(connections, drilling), 0xFFFFFFu);
    EXPECT_EQ(pixel(trips, pulling), kStateColors[size_t(TRigState::TripOut)]);
    EXPECT_EQ(pixel(trips, slips), 0xFFFFFFu);

    PointAt(w, script.TimeOf(drilling));
    EXPECT_TRUE(ReadOut(w).contains("Бурение с вращением")) << ReadOut(w).toStdString();
    plot->SetLang("en");
    PointAt(w, script.TimeOf(slips));
    EXPECT_TRUE(ReadOut(w).contains("In slips")) << ReadOut(w).toStdString();
}

TEST_F(PlotWindowTest, WheelZoomsAroundThePointerDragPansHomeShowsAll) {
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    TPlotCanvas* c = w->Canvas();
    TPlotView all = c->View();
    TPlotGeometry g = c->Geometry();
    QPointF at(g.Tracks[0].center().x(), g.Body.top() + g.Body.height() / 4);
    double key = TPlotPainter(w->Data(), w->Layout()).KeyAt(g, all, at.y());
    QWheelEvent wheel(at, c->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(c, &wheel);
    EXPECT_NEAR(c->View().Span(), all.Span() * 0.64, 1e-9);
    EXPECT_NEAR(TPlotPainter(w->Data(), w->Layout()).KeyAt(g, c->View(), at.y()), key,
                1e-9);  // stays under the pointer

    TPlotView zoomed = c->View();
    QPoint from(int(at.x()), int(g.Body.center().y())), to = from + QPoint(0, 100);
    QTest::mousePress(c, Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), c->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &drag);
    QTest::mouseRelease(c, Qt::LeftButton, {}, to);
    EXPECT_NEAR(c->View().From, zoomed.From - 100 / g.Body.height() * zoomed.Span(), 1e-9);

    QTest::keyClick(c, Qt::Key_Home);
    EXPECT_EQ(c->View().From, all.From);
    EXPECT_EQ(c->View().To, all.To);
}

// Go to a time or a depth against either index: a depth against time is the
// time the hole first reached it, a time against depth the hole's depth
// then. What does not read, or lies outside the records, is refused on the
// field with the reason, never silently.
TEST_F(PlotWindowTest, GoToTakesATimeOrADepthAgainstEitherIndex) {
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    auto* field = w->findChild<QLineEdit*>("edGoTo");
    auto t = [](int seconds) { return UnixTimeToDateTime(kT0 + seconds); };
    // Records a minute apart from 00:00 on 1 March 2021, 1000 m and 0.1 m more each.
    struct TCase {
        int Index;  // 0 time, 1 depth
        const char* Typed;
        double Key;  // NaN: refused
        const char* Said;  // in the refusal
    } cases[] = {
        {0, "2021-03-01 01:00", t(3600), ""},
        {0, "01.03.2021 01:10", t(4200), ""},
        {0, "1005,5", t(55 * 60), ""},
        {1, "1005.5", 1005.5, ""},
        {1, "01.03.2021 01:00", 1006, ""},
        {0, "вчера", NAN, "не прочитано"},
        {1, "12 м", NAN, "01.03.2021 00:00"},
        {0, "1200", NAN, "вне записей"},
        {0, "999", NAN, "1000"},
        {1, "02.03.2021 00:00", NAN, "02:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        w->findChild<QComboBox*>("cbIndex")->setCurrentIndex(c.Index);
        const double before = w->Canvas()->CursorKey();
        field->setText(QString::fromUtf8(c.Typed));
        QTest::keyClick(field, Qt::Key_Return);
        if (std::isnan(c.Key)) {
            EXPECT_EQ(w->Canvas()->CursorKey(), before);
            EXPECT_TRUE(w->GoToRefusal().contains(QString::fromUtf8(c.Said)))
                << w->GoToRefusal().toStdString();
            EXPECT_EQ(field->toolTip(), w->GoToRefusal());
        } else {
            EXPECT_NEAR(w->Canvas()->CursorKey(), c.Key, 1e-6);
            EXPECT_TRUE(w->GoToRefusal().isEmpty()) << w->GoToRefusal().toStdString();
        }
    }
}

// Export proposes a file named as a report of the same object would be, in
// the program's reports directory, or the nearest folder above it before the
// first report makes it (it opened in the working directory with no name).
TEST_F(PlotWindowTest, ExportProposesANamedFileInTheReportsDirectory) {
    fx.dir.WriteText("reports/old.xls", "");
    const std::string name = "/Площадь  Север  - Скважина 7 - Рейс 1 - Диаграмма параметров.pdf";
    for (const char* reports : {"reports", "reports/not/yet"}) {
        SCOPED_TRACE(reports);
        std::ostringstream out;
        TConsoleHostSettings settings;
        settings.SavePath = fx.dir.Path(reports);
        TConsoleHost reportsHost(settings, out);
        plugins.reset();
        plot = LoadPlotPlugin(&reportsHost, plugins);
        ASSERT_NE(plot, nullptr);
        plot->Execute(0, fx.hole->Race(0));
        QString proposed;
        qtest::OnNextModal([&proposed](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        Charts().at(0)->findChild<QAction*>("ActionExport")->trigger();
        EXPECT_EQ(proposed.toStdString(), fx.dir.Path("reports") + name);
        plugins.reset();
    }
}

// Print preview shows the pages the printer would get, at the scale chosen.
TEST_F(PlotWindowTest, PrintPreviewShowsThePages) {
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    auto* scale = w->findChild<QComboBox*>("cbScale");
    for (auto [data, pages] : {std::pair{"", 1}, std::pair{"1h", 2}}) {
        SCOPED_TRACE(data);
        scale->setCurrentIndex(scale->findData(QString(data)));
        int shown = -1;
        qtest::OnNextModal([&shown](QWidget* modal) {
            auto* preview = modal->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(preview, nullptr);
            preview->updatePreview();
            shown = preview->pageCount();
            modal->close();
        });
        w->findChild<QAction*>("ActionPreview")->trigger();
        EXPECT_EQ(shown, pages);
    }
}

TEST_F(PlotWindowTest, ChartKeepsWorkingAfterTheTreeIsRebuiltAndTheLanguageChanges) {
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    fx.root.reset();  // the program's reload frees the runs
    fx.Build();
    plot->SetLang("en");
    // The captions the window kept from the tree follow the language too.
    EXPECT_EQ(w->windowTitle().toStdString(), "Parameter chart - Well 7 - Run 1");
    EXPECT_EQ(w->Data().Hole, "Well 7");  // the paper's page head
    plot->SetLang("ru");
    EXPECT_EQ(w->windowTitle().toStdString(), "Диаграмма параметров - Скважина 7 - Рейс 1");
    plot->SetLang("en");
    EXPECT_EQ(w->findChild<QComboBox*>("cbIndex")->itemText(1).toStdString(), "Depth");
    // The template shipped with the program in the language now, found by its own name.
    auto* templates = w->findChild<QComboBox*>("cbTemplate");
    const int shipped = templates->findData(QString("Бурение"));
    ASSERT_GE(shipped, 0);
    EXPECT_EQ(templates->itemText(shipped).toStdString(), "Drilling");
    PointAt(w, UnixTimeToDateTime(kT0 + 600));
    EXPECT_TRUE(ReadOut(w).contains(": 10 т")) << ReadOut(w).toStdString();
    QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // A track edited to a curve the copy lacks reads the runs again from their files.
    TTrackSpec given;
    given.Curves.push_back({"объем_емкости", 0x0000FF, 1, TLineStyle::Solid, 0, 100, false});
    w->SetTrack(99, given);
    ASSERT_GE(w->Data().CurveIndex("объем_емкости"), 0);
    EXPECT_EQ(w->Layout().Tracks.back().Curves[0].VarName, "объем_емкости");
    PointAt(w, UnixTimeToDateTime(kT0 + 600));
    EXPECT_TRUE(ReadOut(w).contains(": 40 м3")) << ReadOut(w).toStdString();
}

TEST_F(PlotWindowTest, TemplatesAndTheTrackDialog) {
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    // The header of the second track opens its dialog; pick weight on bit alone.
    qtest::OnNextModal([](QWidget* modal) {
        auto* d = modal->inherits("TTrackDialog") ? static_cast<TTrackDialog*>(modal) : nullptr;
        ASSERT_NE(d, nullptr);
        auto* curve = d->findChild<QComboBox*>("cbCurve0");
        curve->setCurrentIndex(curve->findData(QString("нагрузка")));
        d->findChild<QComboBox*>("cbCurve1")->setCurrentIndex(0);
        d->accept();
    });
    TPlotGeometry g = w->Canvas()->Geometry();
    QTest::mouseClick(w->Canvas(), Qt::LeftButton, {}, g.TrackHeaders[1].center().toPoint());
    ASSERT_EQ(w->Layout().Tracks[1].Curves.size(), 1u);
    EXPECT_EQ(w->Layout().Tracks[1].Curves[0].VarName, "нагрузка");
    EXPECT_EQ(w->Layout().Tracks[1].Curves[0].Max, 30);  // the station's range

    ASSERT_TRUE(w->SaveTemplateAs("Мой"));
    auto* templates = w->findChild<QComboBox*>("cbTemplate");
    EXPECT_EQ(templates->currentText().toStdString(), "Мой");
    w->ApplyTemplate("");
    EXPECT_EQ(w->Layout().Tracks[1].Curves.size(), 2u);
    w->ApplyTemplate("Мой");
    EXPECT_EQ(w->Layout().Tracks[1].Curves.size(), 1u);

    // A broken template: a message naming its file, and the default layout.
    fx.dir.WriteBytes("config/quendel/plots/Битый.json", "{");
    QString said;
    qtest::OnNextModal([&said](QWidget* modal) {
        said = modal->findChild<QLabel*>("qt_msgbox_label")->text();
        modal->close();
    });
    w->ApplyTemplate("Битый");
    EXPECT_TRUE(said.contains("Битый.json")) << said.toStdString();
    EXPECT_EQ(w->Layout(), DefaultLayout(w->Data()));
}

// A main window with a change not saved: its close asks whether to close
// without saving, as the program's does, and stays open on "No".
class TUnsavedMainWindow : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* e) override {
        QMessageBox box(QMessageBox::Question, "Quendel",
                        "Изменённые параметры не сохранены. Закрыть программу без сохранения?",
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName("UnsavedBox");
        e->setAccepted(box.exec() == QMessageBox::Yes);
    }
};

TEST_F(PlotWindowTest, ChartsCloseWithTheMainWindowOnlyWhenItClosesAndGoWithThePlugin) {
    auto* main = new TUnsavedMainWindow;
    main->setObjectName("MainForm");
    main->show();
    plot->Execute(0, fx.hole->Race(0));
    QPointer<TPlotWindow> first = Charts().at(0);
    EXPECT_EQ(first->parentWidget(), main);
    // The close refused twice (a chart stays through more than one refusal),
    // then accepted.
    for (auto answer : {QMessageBox::No, QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer);
        bool asked = false;
        qtest::OnNextModal([&asked, answer](QWidget* modal) {
            asked = modal->objectName() == "UnsavedBox";
            static_cast<QMessageBox*>(modal)->button(answer)->click();
        });
        main->close();
        QApplication::processEvents();
        EXPECT_TRUE(asked);
        bool closed = answer == QMessageBox::Yes;
        EXPECT_EQ(main->isVisible(), !closed);
        EXPECT_EQ(!first.isNull() && first->isVisible(), !closed);
        if (closed) break;
        // Minimised after the refusal, the main window is still open.
        main->showMinimized();
        QApplication::processEvents();
        EXPECT_TRUE(!first.isNull() && first->isVisible());
        main->showNormal();
    }
    delete main;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    plot->Execute(0, fx.hole);
    QPointer<TPlotWindow> second = Charts().at(0);
    plugins.reset();  // the plug-in object goes before its library
    EXPECT_TRUE(second.isNull());
}

TEST_F(PlotWindowTest, CtrlWAndEscCloseTheChart) {
    auto open = [&] {
        plot->Execute(0, fx.hole->Race(0));
        QPointer<TPlotWindow> w = Charts().at(0);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    };
    auto closed = [](const QPointer<TPlotWindow>& w) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    };
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_W, QKeyCombination(Qt::Key_Escape)}) {
        QPointer<TPlotWindow> w = open();
        QTest::keyClick(w->Canvas(), key.key(), key.keyboardModifiers());
        EXPECT_TRUE(closed(w)) << key.toCombined();
    }
    // Esc in the go-to field empties it first, with its refusal; Ctrl+W
    // closes at once.
    QPointer<TPlotWindow> w = open();
    auto* goTo = w->findChild<QLineEdit*>("edGoTo");
    goTo->setFocus();
    QTest::keyClicks(goTo, "abc");
    QTest::keyClick(goTo, Qt::Key_Return);
    ASSERT_TRUE(goTo->toolTip().contains("abc"));
    QTest::keyClick(goTo, Qt::Key_Escape);
    ASSERT_FALSE(closed(w));
    EXPECT_TRUE(goTo->text().isEmpty());
    EXPECT_FALSE(goTo->toolTip().contains("abc"));
    QTest::keyClick(goTo, Qt::Key_Escape);
    EXPECT_TRUE(closed(w));
    w = open();
    goTo = w->findChild<QLineEdit*>("edGoTo");
    goTo->setFocus();
    QTest::keyClicks(goTo, "12:");
    QTest::keyClick(goTo, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(closed(w));
}

TEST_F(PlotWindowTest, RunWithoutRecordsSaysSo) {
    fx.Write({{}});
    fx.Build();
    plot->Execute(0, fx.hole->Race(0));
    TPlotWindow* w = Charts().at(0);
    EXPECT_EQ(ReadOut(w).toStdString(), "нет записей");
    w->grab();
    // Nothing to go to or to put on paper.
    for (const char* name : {"ActionGoTo", "ActionHome", "ActionExport", "ActionPreview", "ActionPrint"})
        EXPECT_FALSE(w->findChild<QAction*>(name)->isEnabled()) << name;
    EXPECT_FALSE(w->findChild<QLineEdit*>("edGoTo")->isEnabled());
}

// A read-out wraps between its entries only: never inside a date, nor after
// the slash of a unit ("m/" ending one line, "h" beginning the next).
TEST(ReadOutEntry, KeepsToOneLine) {
    qtest::EnsureApp();
    QStringList entries;
    for (int i = 0; i < 12; ++i)
        entries << ReadOutEntry("Rate of penetration: 0 m/h", "#2ca02c") << ReadOutEntry("10/4/2025 19:47")
                << ReadOutEntry("2025-01-02 07:44");
    QTextDocument doc;
    doc.setHtml(ReadOutJoined(entries));
    const QString plain = doc.toPlainText();
    // Widths that hold the longest entry (a longer one breaks where it must).
    const int widest = QFontMetrics(doc.defaultFont()).horizontalAdvance("Rate of penetration: 0 m/h") + 20;
    // Every width over a stretch, so that each break opportunity comes to a line's end.
    for (int width = widest; width < widest * 2; ++width) {
        SCOPED_TRACE(width);
        doc.setTextWidth(width);
        doc.documentLayout();  // lays the document out
        QTextLayout* layout = doc.firstBlock().layout();
        ASSERT_GT(layout->lineCount(), 1);
        for (int l = 1; l < layout->lineCount(); ++l) {
            const QString before =
                plain.mid(layout->lineAt(l - 1).textStart(), layout->lineAt(l - 1).textLength());
            // The blank between two entries ends every line but the last.
            ASSERT_TRUE(before.endsWith(' ')) << before.toStdString();
        }
    }
}

}  // namespace
