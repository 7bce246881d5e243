// The inspector's model without a window, checked by Qt's model tester through
// what it goes through: a hole shown, a value written and a value refused, a
// run shown, nothing shown.
#include "ObjInsp.h"

#include "GeoObj.h"
#include "QtModelCheck.h"
#include "RussianFormats.h"
#include "StationFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The value cell of the item with that caption; invalid when there is none.
QModelIndex ValueOf(const TInspectorModel& model, const QString& caption) {
    for (int g = 0; g < model.rowCount(); ++g) {
        QModelIndex group = model.index(g, 0);
        for (int r = 0; r < model.rowCount(group); ++r)
            if (model.index(r, 0, group).data().toString() == caption) return model.index(r, 1, group);
    }
    return {};
}

TEST(InspectorModel, StaysSoundThroughObjectsShownAndValuesWritten) {
    TModelCheck::EnsureApp();
    TRussianFormats formats;
    TempDir dir;
    dir.WriteText("h/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Южная\r\nпроектная_глубина=2726\r\n");
    dir.Write("h/1.realtim", NewRunFile({{"долото", "PDC"}}, {{"давление_на_входе"}},
                                        {{1700000000, 100, 2, {1}}, {1700000060, 101, 2, {2}}}));
    THole hole(nullptr, dir.Path("h/"));
    ASSERT_EQ(hole.GetItemCount(), 1);

    TInspectorModel model;
    TModelCheck check(&model);
    model.SetGroups(InspectorGroups(&hole));
    ASSERT_GT(model.rowCount(), 1);
    const QModelIndex depth = ValueOf(model, "Проектная глубина, м");
    ASSERT_TRUE(depth.isValid());
    EXPECT_TRUE(model.flags(depth) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(depth.siblingAtColumn(0)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy refused(&model, &TInspectorModel::InputRefused);
    EXPECT_TRUE(model.setData(depth, "3 250,5"));
    EXPECT_EQ(hole.GetParam("проектная_глубина"), "3250,50");
    EXPECT_FALSE(model.setData(depth, "abc"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(hole.GetParam("проектная_глубина"), "3250,50");
    EXPECT_FALSE(model.setData(depth.siblingAtColumn(0), "x"));  // captions are not edited

    model.SetGroups(InspectorGroups(hole.Race(0)));
    EXPECT_GT(model.rowCount(), 1);
    model.SetGroups({});
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
