// The object tree's model without a window, checked by Qt's model tester
// through what it goes through: a tree shown, runs' spans arriving, the find
// narrowing and widening it, a hole renumbered, a reload and an empty tree.
#include "ObjTree.h"

#include "GeoObj.h"
#include "QtModelCheck.h"
#include "RaceSpanLoader.h"
#include "StationFixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Two areas: "Южная" with holes 1 (two runs with records, one old run without)
// and 2 (one run), "Северная" with hole 5 (one run); few rows, as the tester
// walks them all after every change.
struct ObjTreeModelTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TRoot> root;

    void SetUp() override {
        TModelCheck::EnsureApp();
        auto hole = [&](const std::string& d, const std::string& area, int number) {
            dir.WriteText("data/" + d + "/inpgti.ini",
                          "[скважина]\r\nномер=" + std::to_string(number) + "\r\nплощадь=" + area + "\r\n");
        };
        auto run = [&](const std::string& path, uint32_t start) {
            dir.Write("data/" + path, NewRunFile({{"долото", "PDC"}}, {{"давление_на_входе"}},
                                                 {{start, 100, 2, {1}}, {start + 60, 101, 2, {2}}}));
        };
        hole("s/w1", "Южная", 1);
        run("s/w1/1.realtim", 1700000000);
        run("s/w1/2.realtim", 1700010000);
        dir.Write("data/s/w1/3.rac", "");
        hole("s/w2", "Южная", 2);
        run("s/w2/1.realtim", 1700020000);
        hole("n/w5", "Северная", 5);
        run("n/w5/4.realtim", 1700030000);
        root = std::make_unique<TRoot>(dir.Path("data"));
    }

    // Every run's span asked for (as a view asks while it draws the rows)
    // and taken, the window's thread handing them to the model.
    static void TakeAllSpans(TObjTreeModel& model, TRaceSpanLoader& spans) {
        std::function<void(const QModelIndex&)> ask = [&](const QModelIndex& parent) {
            for (int r = 0; r < model.rowCount(parent); ++r) {
                QModelIndex i = model.index(r, 0, parent);
                model.data(i.siblingAtColumn(TObjTreeModel::colTime));
                ask(i);
            }
        };
        ask({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return spans.Idle(); }, 10000));
    }

    // The captions of the rows, indented by depth.
    static std::vector<std::string> Rows(const TObjTreeModel& model, const QModelIndex& parent = {}) {
        std::vector<std::string> rows;
        for (int r = 0; r < model.rowCount(parent); ++r) {
            QModelIndex i = model.index(r, 0, parent);
            rows.push_back(i.data().toString().toStdString());
            for (const std::string& below : Rows(model, i)) rows.push_back("  " + below);
        }
        return rows;
    }
};

TEST_F(ObjTreeModelTest, StaysSoundThroughSpansFindRenumberingAndReloads) {
    TRaceSpanLoader spans(nullptr, TRaceSpanLoader::smWindowThread);
    TObjTreeModel model(&spans);
    TModelCheck check(&model);

    model.SetRoot(root.get());
    using V = std::vector<std::string>;
    EXPECT_EQ(Rows(model),
              (V{"Площадь \"Северная\"", "  Скважина 5", "    Рейс 4", "Площадь \"Южная\"", "  Скважина 2",
                 "    Рейс 1", "  Скважина 1", "    Рейс 1", "    Рейс 2", "    Рейс 3"}));

    // The spans arrive as rows are drawn: each run's time and depth cells change.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    TakeAllSpans(model, spans);
    EXPECT_EQ(changed.count(), 5);
    QModelIndex run4 = model.index(0, TObjTreeModel::colDepth, model.index(0, 0, model.index(0, 0)));
    EXPECT_EQ(run4.data().toString(), "100.00 - 101.00");

    // The find narrows the rows to what it keeps, and an empty find brings
    // them all back.
    model.SetFind("рейс 2");
    EXPECT_EQ(Rows(model), (V{"Площадь \"Южная\"", "  Скважина 1", "    Рейс 2"}));
    model.SetFind("нет такого");
    EXPECT_EQ(model.rowCount(), 0);
    model.SetFind("");
    EXPECT_EQ(Rows(model).size(), 10u);

    // A hole renumbered to the number of its neighbour: their rows change.
    TGeoObject* hole2 = model.Object(model.index(0, 0, model.index(1, 0)));
    ASSERT_NE(hole2, nullptr);
    hole2->SetParam("номер", "1");
    model.ObjectChanged(hole2);

    // A reload: a new tree of the same directory, its spans taken afresh.
    spans.Clear();
    auto again = std::make_unique<TRoot>(dir.Path("data"));
    model.SetRoot(again.get());
    root = std::move(again);
    TakeAllSpans(model, spans);
    EXPECT_EQ(Rows(model).size(), 10u);

    model.Retranslate();
    spans.Clear();
    model.SetRoot(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
