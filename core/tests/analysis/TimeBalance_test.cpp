// The balance of calendar time on hand-made journals of real hole directories,
// with figures worked out by hand, and on the bundled sample data.
#include "TimeBalance.h"

#include "GeoObj.h"
#include "Ops.h"
#include "SourceTree.h"
#include "StationFixtures.h"
#include "misc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

using fixtures::Record;

constexpr TSeconds kHour = 3600;

// 1 March 2024 plus `hours`.
TDateTime At(double hours) { return EncodeDateTime(2024, 3, 1) + hours / 24; }

struct Op {
    double From, To;  // hours from 1 March 00:00
    int32_t Kind;
};

// A hole directory "h<number>" of area "Тест" with this journal and these
// runs' records ((hours, depth) pairs), read as the program reads it.
class Holes {
public:
    THole* Hole(int number, const std::vector<Op>& ops,
                const std::vector<std::vector<std::pair<double, float>>>& runs = {}) {
        const std::string h = "h" + std::to_string(number) + "/";
        dir.WriteText(h + "inpgti.ini", "[скважина]\nномер=" + std::to_string(number) + "\nплощадь=Тест\n");
        TOperations journal;
        for (const Op& op : ops) journal.AddOperation(At(op.From), At(op.To), op.Kind);
        journal.SetFileName(dir.Path(h + "opers.bin"));
        journal.Save();
        for (size_t r = 0; r < runs.size(); ++r) {
            std::vector<Record> records;
            for (auto [hours, depth] : runs[r])
                records.push_back({uint32_t(DateTimeToUnixTime(At(hours))), depth, 2, {1}});
            dir.Write(h + std::to_string(r + 1) + ".realtim",
                      fixtures::NewRunFile({}, {{"вес_на_крюке"}}, records));
        }
        root = std::make_unique<TRoot>(dir.Path());
        return Find(number);
    }
    THole* Find(int number) const {
        for (int i = 0; i < root->Items(0)->ItemCount(); ++i)
            if (root->Items(0)->Items(i)->Caption() == "Скважина " + std::to_string(number))
                return static_cast<THole*>(root->Items(0)->Items(i));
        return nullptr;
    }
    fixtures::TempDir dir;
    std::unique_ptr<TRoot> root;
};

// The four classes in hours, and the check that they add up to the second.
struct Classes {
    double Calendar, Productive, NonProductive, Other, NoRecord;
    bool operator==(const Classes&) const = default;
};

Classes ClassesOf(const TTimeBalance& b) {
    EXPECT_EQ(b.Class(TBalanceClass::Productive) + b.Class(TBalanceClass::NonProductive) +
                  b.Class(TBalanceClass::Other) + b.Class(TBalanceClass::NoRecord),
              b.Calendar)
        << b.Caption;
    return {Hours(b.Calendar), Hours(b.Class(TBalanceClass::Productive)),
            Hours(b.Class(TBalanceClass::NonProductive)), Hours(b.Class(TBalanceClass::Other)),
            Hours(b.NoRecord)};
}

std::ostream& operator<<(std::ostream& o, const Classes& c) {
    return o << "{" << c.Calendar << ", " << c.Productive << ", " << c.NonProductive << ", " << c.Other
             << ", " << c.NoRecord << "}";
}

std::map<int32_t, double> KindHours(const TKindSeconds& kinds) {
    std::map<int32_t, double> h;
    for (auto [kind, s] : kinds) h[kind] = Hours(s);
    return h;
}

TEST(TimeBalance, HandMadeJournals) {
    struct Case {
        const char* what;
        std::vector<Op> ops;
        int32_t dayStart;
        Classes whole;
        std::map<int32_t, double> kinds;  // hours
        std::vector<Classes> days;
    } cases[] = {
        {"gaps are no record",
         {{8, 10, 2}, {12, 15, 1}},
         0,
         {7, 5, 0, 0, 2},
         {{1, 3}, {2, 2}},
         {{24, 5, 0, 0, 19}}},
        {"an accident inside drilling holds its hour, drilling goes on after it",
         {{8, 12, 2}, {10, 11, 44}},
         0,
         {4, 3, 1, 0, 0},
         {{2, 3}, {44, 1}},
         {{24, 3, 1, 0, 20}}},
        {"an overlap goes to the later-starting operation",
         {{8, 12, 2}, {11, 14, 4}},
         0,
         {6, 6, 0, 0, 0},
         {{2, 3}, {4, 3}},
         {{24, 6, 0, 0, 18}}},
        {"of equal starts the later in the journal holds the time",
         {{8, 10, 2}, {8, 9, 5}},
         0,
         {2, 1, 0, 1, 0},
         {{2, 1}, {5, 1}},
         {{24, 1, 0, 1, 22}}},
        {"a day boundary inside an operation splits it",
         {{22, 27, 1}},
         0,
         {5, 5, 0, 0, 0},
         {{1, 5}},
         {{24, 2, 0, 0, 22}, {24, 3, 0, 0, 21}}},
        {"days from 06:00",
         {{22, 27, 1}, {29, 32, 2}},
         6,
         {10, 8, 0, 0, 2},
         {{1, 5}, {2, 3}},
         {{24, 6, 0, 0, 18}, {24, 2, 0, 0, 22}}},
        {"a journal starting before the day start opens the day before",
         {{4, 7, 2}},
         6,
         {3, 3, 0, 0, 0},
         {{2, 3}},
         {{24, 2, 0, 0, 22}, {24, 1, 0, 0, 23}}},
        {"days inside a gap of the journal are left out",
         {{20, 22, 2}, {74, 75, 4}},
         0,
         {55, 3, 0, 0, 52},
         {{2, 2}, {4, 1}},
         {{24, 2, 0, 0, 22}, {24, 1, 0, 0, 23}}},
        {"an empty journal has no calendar time and no days", {}, 0, {0, 0, 0, 0, 0}, {}, {}},
        {"code 0 is other time, not drilling",
         {{0, 2, 0}, {2, 3, 2}},
         0,
         {3, 1, 0, 2, 0},
         {{0, 2}, {2, 1}},
         {{24, 1, 0, 2, 21}}},
        {"codes outside the table, downtime and repair are other time",
         {{0, 1, 77}, {1, 2, -3}, {2, 4, 5}, {4, 5, 7}, {5, 6, 24}},
         0,
         {6, 0, 1, 5, 0},
         {{-3, 1}, {5, 2}, {7, 1}, {24, 1}, {77, 1}},
         {{24, 0, 1, 5, 18}}},
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holes holes;
        THole* hole = holes.Hole(number++, c.ops);
        ASSERT_NE(hole, nullptr);
        TObjectBalance b = TObjectBalance::Of(*hole, {c.dayStart, true});
        EXPECT_EQ(ClassesOf(b.Whole()), c.whole);
        EXPECT_EQ(KindHours(b.Whole().Kinds), c.kinds);
        std::vector<Classes> days;
        for (const TTimeBalance& d : b.Days()) {
            days.push_back(ClassesOf(d));
            const TSeconds day = 24 * kHour;
            EXPECT_EQ(((d.From - ToSeconds(At(0))) % day + day) % day, c.dayStart * kHour);
        }
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(b.Whole().Metres, std::nullopt);  // no runs: no records
        EXPECT_EQ(b.Whole().MechanicalSpeed(), std::nullopt);
        EXPECT_EQ(b.Whole().CommercialSpeed(), std::nullopt);
    }
}

TEST(TimeBalance, KindsCategoriesAndOtherLines) {
    Holes holes;
    THole* hole = holes.Hole(1, {{0, 1, 0},
                                 {1, 3, 2},
                                 {3, 4, 13},
                                 {4, 5, 10},
                                 {5, 6, 26},
                                 {6, 7, 36},
                                 {7, 8, 48},
                                 {8, 9, 5},
                                 {9, 10, 7},
                                 {10, 11, 99}});
    const TObjectBalance balance = TObjectBalance::Of(*hole, {});
    const TTimeBalance& b = balance.Whole();
    const double expected[kBalanceCategories] = {2, 1, 1, 1, 1, 1, 4};
    for (int32_t c = 0; c < kBalanceCategories; ++c) EXPECT_EQ(Hours(b.Category(c)), expected[c]) << c;
    EXPECT_EQ(KindHours(b.OtherLines()), (std::map<int32_t, double>{{0, 1}, {5, 1}, {7, 1}, {99, 1}}));
    EXPECT_DOUBLE_EQ(*Share(b.Class(TBalanceClass::Other), b.Calendar), 4.0 / 11);
    EXPECT_EQ(Share(0, 0), std::nullopt);
    EXPECT_EQ(CategoryName(0), "Проходка");
    EXPECT_EQ(CategoryName(5), "Аварии");
    EXPECT_EQ(CategoryName(6), "Прочее");
    EXPECT_EQ(BalanceCategory(0), 6);
    EXPECT_EQ(BalanceCategory(54), 6);
    EXPECT_EQ(BalanceCategory(9), 0);
    // Two decimals as a cell shows them: 3870 s is 1.075 h, which reads 1.08.
    EXPECT_EQ(RoundedHours(3870), 1.08);
    EXPECT_EQ(RoundedHours(3869), 1.07);
    EXPECT_EQ(RoundedHours(-3870), -1.08);
}

// Metres and speeds against figures worked out by hand. The journal:
//   08-13 drilling (kind 2), 13-15 tripping (1), 15-16 connection (8),
//   16-18 accident (44), 18-20 downtime (5)
// run 1 from 08:00 at 1000 m to 13:00 at 1100 m, run 2 from 15:00 at 1100 m
// to 16:00 at 1120 m.
TEST(TimeBalance, MetresAndSpeeds) {
    Holes holes;
    THole* hole = holes.Hole(1, {{8, 13, 2}, {13, 15, 1}, {15, 16, 8}, {16, 18, 44}, {18, 20, 5}},
                             {{{8, 1000}, {10, 1050}, {13, 1100}}, {{15, 1100}, {16, 1120}}});
    TObjectBalance b = TObjectBalance::Of(*hole, {});
    const TTimeBalance& w = b.Whole();
    EXPECT_EQ(w.Calendar, 12 * kHour);
    EXPECT_EQ(w.Metres, 120.0);
    EXPECT_EQ(w.MechanicalSpeed(), 24.0);  // 120 m / 5 h
    EXPECT_EQ(w.RunSpeed(), 15.0);  // 120 m / (5 + 2 + 1) h
    EXPECT_EQ(w.CommercialSpeed(), 7200.0);  // 120 m x 720 / 12 h
    EXPECT_NEAR(*w.NptPer1000m(), 2000.0 / 120, 1e-12);  // 2 h x 1000 / 120 m

    ASSERT_EQ(b.Runs().size(), 2u);
    const TTimeBalance& r1 = b.Runs()[0];
    EXPECT_EQ(r1.Caption, "Рейс 1");
    EXPECT_EQ(r1.Calendar, 5 * kHour);
    EXPECT_EQ(r1.Metres, 100.0);
    EXPECT_EQ(r1.MechanicalSpeed(), 20.0);
    // The run's own report figure is the same function of the same time.
    EXPECT_EQ(hole->Race(0)->GetParam("скорость_бурения"), FormatFixed(*r1.MechanicalSpeed(), 2));
    const TTimeBalance& r2 = b.Runs()[1];
    EXPECT_EQ(r2.Calendar, 1 * kHour);
    EXPECT_EQ(r2.Metres, 20.0);
    EXPECT_EQ(r2.MechanicalSpeed(), std::nullopt);  // no drilling in it
    EXPECT_EQ(r2.RunSpeed(), 20.0);
    EXPECT_EQ(*r1.Metres + *r2.Metres, *w.Metres);
    ASSERT_EQ(b.Days().size(), 1u);
    EXPECT_EQ(b.Days()[0].Metres, 120.0);

    // A run on its own: its span, its days cut to it, metres counted against
    // the runs before it.
    TObjectBalance run = TObjectBalance::Of(*hole->Race(1), {});
    EXPECT_EQ(run.Whole().Caption, "Скважина 1, Рейс 2");
    EXPECT_EQ(ClassesOf(run.Whole()), (Classes{1, 1, 0, 0, 0}));
    EXPECT_EQ(run.Whole().Metres, 20.0);
    ASSERT_EQ(run.Days().size(), 1u);
    EXPECT_EQ(run.Days()[0].Calendar, 1 * kHour);
    EXPECT_EQ(run.Days()[0].Metres, 20.0);  // its deepest is its last record, at the window's end

    // Without the records: the journal's figures alone, nothing of the runs.
    TObjectBalance journal = TObjectBalance::Of(*hole, {0, false});
    EXPECT_EQ(journal.Whole().Calendar, w.Calendar);
    EXPECT_EQ(journal.Whole().Metres, std::nullopt);
    EXPECT_TRUE(journal.Runs().empty());
}

TEST(TimeBalance, RunsWithoutRecordsGiveNoSpeeds) {
    Holes holes;
    THole* hole = holes.Hole(1, {{8, 13, 2}}, {{}, {}});
    TObjectBalance b = TObjectBalance::Of(*hole, {});
    EXPECT_EQ(b.Whole().Calendar, 5 * kHour);
    for (TFigure f : {TFigure::Metres, TFigure::MechanicalSpeed, TFigure::RunSpeed, TFigure::CommercialSpeed,
                      TFigure::NptPer1000m})
        EXPECT_EQ(b.Whole().Figure(f), std::nullopt) << int(f);
    ASSERT_EQ(b.Runs().size(), 2u);
    EXPECT_EQ(b.Runs()[0].Calendar, 0);
    EXPECT_FALSE(b.Runs()[0].Spanned);
    // A run's span is its records': without them not even its hours are known.
    for (int32_t f = 0; f < kFigureCount; ++f) EXPECT_EQ(b.Runs()[0].Figure(TFigure(f)), std::nullopt) << f;
    // The hole's journal time needs no records.
    EXPECT_EQ(b.Whole().Figure(TFigure::Productive), 5.0);
}

// An area is the sum of its holes: calendar, kinds, metres; its days add
// the holes' days of the same date; progress is told hole by hole and a
// stop leaves the holes done.
TEST(TimeBalance, AreaIsTheSumOfItsHoles) {
    Holes holes;
    holes.Hole(1, {{8, 12, 2}, {12, 14, 44}}, {{{8, 500}, {12, 540}}});
    holes.Hole(2, {{30, 34, 1}, {34, 35, 5}});
    TGeoObject* area = holes.root->Items(0);
    std::vector<std::pair<int, int>> told;
    TObjectBalance b = TObjectBalance::Of(*area, {}, [&](int done, int all) {
        told.push_back({done, all});
        return true;
    });
    EXPECT_TRUE(b.Complete());
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(ClassesOf(b.Whole()), (Classes{11, 8, 2, 1, 0}));
    EXPECT_EQ(b.Whole().Metres, 40.0);
    EXPECT_EQ(b.Whole().From, ToSeconds(At(8)));
    EXPECT_EQ(b.Whole().To, ToSeconds(At(35)));
    ASSERT_EQ(b.Runs().size(), 1u);
    EXPECT_EQ(b.Runs()[0].Caption, "Скважина 1, Рейс 1");
    ASSERT_EQ(b.Days().size(), 2u);
    EXPECT_EQ(ClassesOf(b.Days()[0]), (Classes{24, 4, 2, 0, 18}));
    EXPECT_EQ(ClassesOf(b.Days()[1]), (Classes{24, 4, 0, 1, 19}));

    TObjectBalance first = TObjectBalance::Of(*area, {}, [](int, int) { return false; });
    EXPECT_FALSE(first.Complete());
    EXPECT_EQ(first.Whole().Calendar, TObjectBalance::Of(*area->Items(0), {}).Whole().Calendar);
}

// The bundled sample data, copied (holes without a journal write one): every
// balance adds up, runs' and days' metres add up to the hole's, and an
// area's figures are its holes' summed.
TEST(TimeBalance, SampleDataAddsUp) {
    fixtures::TempDir dir;
    std::filesystem::copy(SourcePath("sample/data"), dir.Path("data"),
                          std::filesystem::copy_options::recursive);
    TRoot root(dir.Path("data"));
    int drilled = 0;
    for (int a = 0; a < root.ItemCount(); ++a) {
        TGeoObject* area = root.Items(a);
        TTimeBalance sum;
        for (int h = 0; h < area->ItemCount(); ++h) {
            auto* hole = static_cast<THole*>(area->Items(h));
            SCOPED_TRACE(hole->Path());
            for (int32_t dayStart : {0, 6}) {
                TObjectBalance b = TObjectBalance::Of(*hole, {dayStart, true});
                ClassesOf(b.Whole());
                double runs = 0, days = 0;
                for (const TTimeBalance& r : b.Runs()) ClassesOf(r), runs += r.Metres.value_or(0);
                for (const TTimeBalance& d : b.Days()) ClassesOf(d), days += d.Metres.value_or(0);
                EXPECT_NEAR(runs, b.Whole().Metres.value_or(0), 1e-6);
                EXPECT_NEAR(days, b.Whole().Metres.value_or(0), 1e-6);
                if (dayStart == 0) sum += b.Whole();
                drilled += b.Whole().Metres.value_or(0) > 0 && b.Whole().Calendar > 0;
            }
        }
        TObjectBalance b = TObjectBalance::Of(*area, {});
        EXPECT_EQ(b.Whole().Calendar, sum.Calendar);
        EXPECT_EQ(b.Whole().Kinds, sum.Kinds);
        EXPECT_EQ(b.Whole().Metres, sum.Metres);
        ClassesOf(b.Whole());
    }
    EXPECT_GE(drilled, 8);  // four simulated holes, at both day starts
}

}  // namespace
