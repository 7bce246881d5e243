// The time-depth window as the program opens it: the plug-in's second verb on
// a hole and on an area of real run files offscreen; the read-out of a known
// moment; offset holes of another area, the composite and a plan remembered in
// the settings; the tree destroyed while the window is open; a window closed
// while it reads.
#include "TimeDepthWindow.h"
#include "ConsoleHost.h"
#include "FileIO.h"
#include "Ops.h"
#include "PlotFixtures.h"
#include "QtTestApp.h"
#include "TimeDepthPaper.h"
#include "Translate.h"
#include "plugins.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

using namespace plotfx;

namespace {

class TimeDepthWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }

    void SetUp() override {
        // Area "Север": hole 7 drills 1000 to 1012 m in two runs an hour
        // apart, records a minute apart; hole 8 starts a day later and drills
        // faster. Area "Юг": hole 9.
        WriteHole("d/h", "7", "Север", {Drilling(kT0, 1000, 0.1f, 60), Drilling(kT0 + 7200, 1006, 0.1f, 60)});
        WriteHole("d/h8", "8", "Север", {Drilling(kT0 + 86400, 990, 0.5f, 60)});
        WriteHole("d/h9", "9", "Юг", {Drilling(kT0, 500, 0.2f, 30)});
        // Hole 7's journal: drilling, then a complication over the second run's start.
        TOperations j;
        j.AddOperation(UnixTimeToDateTime(kT0), UnixTimeToDateTime(kT0 + 3600), 2);
        j.AddOperation(UnixTimeToDateTime(kT0 + 3600), UnixTimeToDateTime(kT0 + 9000), 25);
        j.SetFileName(dir.Path("d/h/opers.bin"));
        j.Save();
        root = std::make_unique<TRoot>(dir.Dir("d"));
        plot = LoadPlotPlugin(&host, plugins);
        ASSERT_NE(plot, nullptr);
        UseLanguage("ru");
    }
    void TearDown() override {
        qtest::DropPendingAnswers();
        plugins.reset();
        UseLanguage("ru");
    }

    // Records `step` seconds apart, each `rise` metres deeper.
    static std::vector<Record> Drilling(uint32_t start, float depth, float rise, int count) {
        std::vector<Record> r;
        for (int i = 0; i < count; ++i)
            r.push_back({start + uint32_t(i) * 60, depth + rise * float(i), 2, {float(i), 10, 0.5f, 40}});
        return r;
    }
    void WriteHole(const std::string& at, const std::string& number, const std::string& area,
                   const std::vector<std::vector<Record>>& runs) {
        dir.WriteText(at + "/inpgti.ini", "[скважина]\r\nномер=" + number + "\r\nплощадь=" + area + "\r\n");
        for (size_t i = 0; i < runs.size(); ++i)
            dir.Write(at + "/" + std::to_string(i + 1) + ".realtim", NewRunFile({}, PlotColumns(), runs[i]));
    }
    TGeoObject* Area(const std::string& name) {
        for (int i = 0; i < root->ItemCount(); ++i)
            if (root->Items(i)->Caption().find(name) != std::string::npos) return root->Items(i);
        return nullptr;
    }
    THole* Hole(const std::string& caption) {
        for (int i = 0; i < root->ItemCount(); ++i)
            for (int k = 0; k < root->Items(i)->ItemCount(); ++k)
                if (root->Items(i)->Items(k)->Caption() == caption)
                    return dynamic_cast<THole*>(root->Items(i)->Items(k));
        return nullptr;
    }
    // The time-depth windows open now; the plug-in has its own copy of the class.
    static std::vector<TTimeDepthWindow*> Charts() {
        std::vector<TTimeDepthWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TTimeDepthWindow") && w->isVisible())
                found.push_back(static_cast<TTimeDepthWindow*>(w));
        return found;
    }
    static bool WaitLoaded(TTimeDepthWindow* w) {
        return QTest::qWaitFor([w] { return !w->Loading(); }, 10000);
    }
    static QString ReadOutAt(TTimeDepthWindow* w, double day) {
        w->Canvas()->SetCursorDay(day);
        return w->findChild<QLabel*>("ReadOut")->text();
    }

    TempDir dir;
    std::unique_ptr<TRoot> root;
    std::ostringstream hostOut;
    TConsoleHost host{{}, hostOut};
    std::unique_ptr<TPlugins> plugins;
    TBasePlugin* plot = nullptr;
};

TEST_F(TimeDepthWindowTest, SecondVerbOpensAHolesChartWithTheReadOutOfAKnownMoment) {
    EXPECT_EQ(plot->VerbCount(), 2);
    EXPECT_EQ(plot->VerbName(1), "Время–глубина");
    THole* hole = Hole("Скважина 7");
    ASSERT_NE(hole, nullptr);
    struct Case {
        int verb;
        TGeoObject* object;
        bool takes;
    } cases[] = {{1, hole, true},       {1, Area("Север"), true}, {1, hole->Race(0), false},
                 {0, hole, true},       {0, hole->Race(0), true}, {0, Area("Север"), false},
                 {1, root.get(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(plot->CanHandle(c.verb, c.object), c.takes) << c.verb << " " << c.object->Caption();

    plot->Execute(1, hole);  // returns with the window open, its holes being read
    ASSERT_EQ(Charts().size(), 1u);
    TTimeDepthWindow* w = Charts()[0];
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w->windowTitle().toStdString(), "Время–глубина - Скважина 7");
    ASSERT_EQ(w->Chart().Holes().size(), 1u);
    EXPECT_EQ(hole->Race(0)->MeasuresList(), nullptr);  // the tree's runs read nothing

    // Half an hour in: 00:30 on 1 March (the journal and the records begin at
    // midnight), 1003 m, drilling, run 1.
    QString text = ReadOutAt(w, 30.0 / 1440);
    EXPECT_TRUE(text.contains("Сутки 0.021")) << text.toStdString();
    EXPECT_TRUE(text.contains("01.03.2021 00:30")) << text.toStdString();
    EXPECT_TRUE(text.contains("1003 м")) << text.toStdString();
    EXPECT_TRUE(text.contains(ToQ(OperationName(2)))) << text.toStdString();
    EXPECT_TRUE(text.contains("рейс 1")) << text.toStdString();
    // Between the runs the depth holds and the complication shows.
    text = ReadOutAt(w, 100.0 / 1440);
    EXPECT_TRUE(text.contains("1005.9 м")) << text.toStdString();
    EXPECT_TRUE(text.contains(ToQ(OperationName(25)))) << text.toStdString();
    EXPECT_FALSE(text.contains("рейс")) << text.toStdString();

    // Wheel zooms the days around the pointer, Home shows all.
    TTimeDepthView all = w->Canvas()->View();
    TTimeDepthGeometry g = w->Canvas()->Geometry();
    QPoint at(int(g.Body.center().x()), int(g.Body.center().y()));
    QWheelEvent wheel(QPointF(at), w->Canvas()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->Canvas(), &wheel);
    EXPECT_LT(w->Canvas()->View().Span(), all.Span());
    QTest::keyClick(w->Canvas(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(w->Canvas()->View().Span(), all.Span());

    // English, the tree's captions that the window kept included.
    plot->SetLang("en");
    EXPECT_EQ(w->windowTitle().toStdString(), "Time–depth - Well 7");
    EXPECT_TRUE(ReadOutAt(w, 30.0 / 1440).contains("Day 0.021")) << ReadOutAt(w, 30.0 / 1440).toStdString();
    EXPECT_TRUE(ReadOutAt(w, 30.0 / 1440).contains("Well 7: ")) << ReadOutAt(w, 30.0 / 1440).toStdString();
}

TEST_F(TimeDepthWindowTest, AnAreasHolesWithTheCompositeAndOffsetsOfAnotherArea) {
    plot->Execute(1, Area("Север"));
    TTimeDepthWindow* w = Charts().at(0);
    ASSERT_TRUE(WaitLoaded(w));
    ASSERT_EQ(w->Chart().Holes().size(), 2u);
    EXPECT_TRUE(w->Chart().CompositeShown());
    EXPECT_FALSE(w->findChild<QAction*>("ActionPlan")->isVisible());  // a plan belongs to a hole
    // Hole 8 drills faster: at an hour in, the composite is its depth.
    QString text = ReadOutAt(w, 1.0 / 24);
    EXPECT_TRUE(text.contains("Лучший композит: 1019.5 м")) << text.toStdString();
    w->findChild<QAction*>("ActionComposite")->trigger();
    EXPECT_FALSE(w->Chart().CompositeShown());
    EXPECT_FALSE(ReadOutAt(w, 1.0 / 24).contains("Лучший композит"));

    // The other area's hole, from the list.
    std::vector<TTimeDepthSource> choices = w->OffsetChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].Caption, "Скважина 9");
    qtest::OnNextModal([](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>("lwHoles");
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().contains("Юг"));
        // The find field narrows the list, in any letter case.
        auto* find = modal->findChild<QLineEdit*>("edFind");
        find->setText("север");
        EXPECT_TRUE(list->item(0)->isHidden());
        find->setText("ЮГ");
        EXPECT_FALSE(list->item(0)->isHidden());
        list->item(0)->setCheckState(Qt::Checked);
        static_cast<QDialog*>(modal)->accept();
    });
    w->findChild<QAction*>("ActionOffsets")->trigger();
    ASSERT_TRUE(WaitLoaded(w));
    ASSERT_EQ(w->Chart().Holes().size(), 3u);
    EXPECT_EQ(w->Chart().OwnHoles(), 2u);
    EXPECT_TRUE(w->OffsetChoices().empty());
    EXPECT_FALSE(w->findChild<QAction*>("ActionOffsets")->isEnabled());
    EXPECT_TRUE(ReadOutAt(w, 10.0 / 1440).contains("Скважина 9")) << ReadOutAt(w, 10.0 / 1440).toStdString();
    plot->SetLang("en");
    EXPECT_EQ(w->Chart().Holes()[2].Caption, "Well 9");
    EXPECT_EQ(w->Chart().Holes()[2].Area, "Field \"Юг\"");
    EXPECT_FALSE(w->Chart().CompositeShown());  // still as the user left it
    EXPECT_EQ(w->Chart().OwnHoles(), 2u);
    plot->SetLang("ru");

    // The tree goes (a reload): the window keeps its own copy.
    root.reset();
    EXPECT_TRUE(ReadOutAt(w, 10.0 / 1440).contains("1001 м")) << ReadOutAt(w, 10.0 / 1440).toStdString();
    std::string png = dir.Path("area.png");
    EXPECT_EQ(w->Export(png), std::vector<std::string>{png});
    EXPECT_TRUE(FileExists(png));
}

// An area of many holes: the read-out of every hole at the pointer scrolls
// within a few lines, and the chart keeps its room whatever the pointer
// does (it had collapsed under a read-out of 40 lines, and jumped at the
// first move of the pointer).
TEST_F(TimeDepthWindowTest, ManyHolesKeepTheChartItsRoom) {
    for (int i = 0; i < 40; ++i)
        WriteHole("d/many" + std::to_string(i), std::to_string(100 + i), "Много",
                  {Drilling(kT0 + uint32_t(i) * 600, 900 + float(i), 0.2f, 6)});
    root = std::make_unique<TRoot>(dir.Dir("d"));
    plot->Execute(1, Area("Много"));
    TTimeDepthWindow* w = Charts().at(0);
    ASSERT_TRUE(WaitLoaded(w));
    ASSERT_EQ(w->Chart().Holes().size(), 40u);
    QApplication::processEvents();
    auto* pane = w->findChild<QWidget*>("ReadOutPane");
    const int canvas = w->Canvas()->height(), readOut = pane->height();
    for (double day : {1.0 / 1440, 3.0 / 1440, 0.0}) {
        w->Canvas()->SetCursorDay(day);
        QApplication::processEvents();
        EXPECT_EQ(w->Canvas()->height(), canvas) << day;
        EXPECT_EQ(pane->height(), readOut) << day;
    }
    EXPECT_TRUE(w->findChild<QLabel*>("ReadOut")->text().contains("Скважина 139"));
    EXPECT_LE(readOut, 5 * pane->fontMetrics().lineSpacing());
    EXPECT_GE(canvas, w->centralWidget()->height() / 2);
}

TEST_F(TimeDepthWindowTest, APlanIsReadWithItsSkippedLinesToldAndRememberedForTheHole) {
    std::string settings = dir.Path("config/Quendel.ini");
    TTimeDepthSource hole = TimeDepthSourceOf(*Hole("Скважина 7"));
    auto open = [&] {
        auto* w = new TTimeDepthWindow("Скважина 7", {hole}, {}, hole.Path, nullptr, settings);
        w->show();
        return w;
    };
    TTimeDepthWindow* w = open();
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_FALSE(w->Chart().HasPlan());
    // A file that cannot be read: a message naming it, no plan.
    QString said;
    qtest::AnswerNextBox(QMessageBox::Ok, &said);
    EXPECT_FALSE(w->SetPlanFile(ToQ(dir.Path("нет.csv"))));
    EXPECT_TRUE(said.contains("нет.csv")) << said.toStdString();
    // Two lines without a pair, told in one message.
    std::string plan = dir.Write("plan.csv", "сутки;глубина\n0;1000\n0,1;1010\nчто-то\n");
    qtest::AnswerNextBox(QMessageBox::Ok, &said);
    ASSERT_TRUE(w->SetPlanFile(ToQ(plan)));
    EXPECT_TRUE(said.contains("plan.csv") && said.contains(": 2")) << said.toStdString();
    EXPECT_EQ(w->Chart().Plan.Points.size(), 2u);
    EXPECT_TRUE(ReadOutAt(w, 0.05).contains("План: 1005 м")) << ReadOutAt(w, 0.05).toStdString();
    EXPECT_EQ(RememberedPlanFile(hole.Path, settings), plan);
    delete w;

    // The next window of the hole shows it again; without a plan it is forgotten.
    w = open();
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w->Chart().PlanFile, plan);
    w->ClearPlan();
    EXPECT_EQ(RememberedPlanFile(hole.Path, settings), "");
    delete w;
    EXPECT_EQ(ReadFileBytes(dir.Path("d/h/inpgti.ini")).find("plan"),
              std::string::npos);  // never in the station's files
}

// The picture a report pastes: the chart of a hole or an area as the window
// opens on it, drawn into a PNG of the size asked for; nothing for what has
// no chart.
TEST_F(TimeDepthWindowTest, AHolesOrAnAreasChartAsAPictureForAReport) {
    struct Case {
        TGeoObject* object;
        size_t curves;
    } cases[] = {{Hole("Скважина 7"), 1}, {Area("Север"), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->Caption());
        std::string png = dir.Path("картинка.png");
        ASSERT_TRUE(WriteTimeDepthPicture(*c.object, png, 900, 600));
        QImage image(ToQ(png));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(900, 600));
        // Each hole's colour is in it: its curve was drawn.
        for (size_t i = 0; i < c.curves; ++i) {
            bool found = false;
            for (int y = 0; y < image.height() && !found; ++y)
                for (int x = 0; x < image.width() && !found; ++x)
                    found = (image.pixel(x, y) & 0xFFFFFF) == HoleColor(i);
            EXPECT_TRUE(found) << i;
        }
    }
    EXPECT_FALSE(WriteTimeDepthPicture(*Hole("Скважина 7")->Race(0), dir.Path("run.png")));
    EXPECT_FALSE(FileExists(dir.Path("run.png")));
    try {
        WriteTimeDepthPicture(*Hole("Скважина 7"), dir.Path("нет/такого/каталога.png"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("каталога.png"), std::string::npos) << e.what();
    }
}

TEST_F(TimeDepthWindowTest, AWindowClosedWhileItReadsStopsTheReading) {
    for (int i = 0; i < 5; ++i) {
        plot->Execute(1, Area("Север"));
        TTimeDepthWindow* w = Charts().back();
        w->close();  // deletes itself, waiting for its reading
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(Charts().empty());
    QTest::qWait(20);  // posted progress of the readings finds no window
}

}  // namespace
