// The journal window's rules without a window: day and run lists, the filter
// they choose, the rows in view and the report name, on real hole directories.
#include "OpsJournalFilter.h"

#include "GeoObj.h"
#include "JournalFixtures.h"
#include "Ops.h"
#include "Translate.h"
#include "misc.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Area "Тест" with hole 7: runs 1 (5 Jan 21:00 to 6 Jan 01:00) and 2 (9 Jan
// 11:00 to 11:30), and a journal of three operations:
//   0: 5 Jan 22:00 - 6 Jan 02:00 kind 2
//   1: 6 Jan 02:00 - 9 Jan 10:00 kind 1 (7 and 8 Jan lie inside it)
//   2: 9 Jan 10:00 - 9 Jan 12:00 kind 4
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop's month names are English: the lists follow the interface's language.
        FormatSettings().ShortMonthNames[0] = "Jan";
        dir.WriteText("h/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Тест\r\n");
        dir.Write("h/1.realtim", NewRunFile({}, {{"вес_на_крюке"}}, RecordsBetween(Jan(5, 21), Jan(6, 1))));
        dir.Write("h/2.realtim",
                  NewRunFile({}, {{"вес_на_крюке"}}, RecordsBetween(Jan(9, 11), Jan(9, 11, 30))));
        WriteJournal(dir.Path("h/opers.bin"),
                     {{Jan(5, 22), Jan(6, 2), 2}, {Jan(6, 2), Jan(9, 10), 1}, {Jan(9, 10), Jan(9, 12), 4}});
        root = std::make_unique<TRoot>(dir.Dir());
        hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
        ASSERT_NE(hole, nullptr);
        filter.SetHole(hole);
    }
    void TearDown() override {
        FormatSettings() = TFormatSettings();
        UseLanguage("ru");
    }

    void ExpectView(int start, int stop, int count) const {
        EXPECT_EQ(filter.StartIndex(), start);
        EXPECT_EQ(filter.StopIndex(), stop);
        EXPECT_EQ(filter.Count(), count);
    }

    TempDir dir;
    std::unique_ptr<TRoot> root;
    THole* hole = nullptr;
    TOpsJournalFilter filter;
};

TEST_F(FilterTest, OpeningFillsBothListsWithoutFilter) {
    std::vector<std::pair<std::string, TDateTime>> days;
    for (const auto& d : filter.Days()) days.push_back({d.Text, d.Date});
    const std::vector<std::pair<std::string, TDateTime>> expected{
        {"Все дни", 0}, {"05-янв-2021", Jan(5, 0)}, {"06-янв-2021", Jan(6, 0)}, {"09-янв-2021", Jan(9, 0)}};
    EXPECT_EQ(days, expected);
    ASSERT_EQ(filter.Races().size(), 3u);
    EXPECT_EQ(filter.Races()[0].Text, "Все рейсы");
    EXPECT_EQ(filter.Races()[0].Race, nullptr);
    EXPECT_EQ(filter.Races()[2].Text, "Рейс 2");
    EXPECT_EQ(filter.Races()[2].Race, hole->Race(1));
    EXPECT_EQ(filter.DayIndex(), 0);
    EXPECT_EQ(filter.RaceIndex(), 0);
    EXPECT_FALSE(filter.Filtered());
    ExpectView(0, 2, 3);
    EXPECT_EQ(filter.PositionOfRow(1), 1);
}

TEST_F(FilterTest, DaysAndTheReportNameFollowTheInterfacesLanguage) {
    UseLanguage("en");
    filter.FillDays();
    filter.ChooseDay(1);
    EXPECT_EQ(filter.Days()[1].Text, "05-Jan-2021");
    EXPECT_EQ(filter.ReportNameSuffix(), "(05-Jan-2021)");
    UseLanguage("ru");
    EXPECT_EQ(filter.ReportNameSuffix(), "(05-янв-2021)");
}

TEST_F(FilterTest, DayAndRunChoicesResetEachOther) {
    filter.ChooseRace(1);
    filter.ChooseDay(2);  // 6 Jan: operations 0 and 1 overlap it
    EXPECT_EQ(filter.RaceIndex(), 0);
    EXPECT_TRUE(filter.Filtered());
    EXPECT_EQ(filter.FilterStart(), Jan(6, 0));
    EXPECT_EQ(filter.FilterStop(), Jan(7, 0));
    ExpectView(0, 1, 2);

    filter.ChooseRace(2);  // 9 Jan 11:00 - 11:30: operation 2 only
    EXPECT_EQ(filter.DayIndex(), 0);
    EXPECT_DOUBLE_EQ(filter.FilterStart(), Jan(9, 11));
    EXPECT_DOUBLE_EQ(filter.FilterStop(), Jan(9, 11, 30));
    ExpectView(2, 2, 1);
    EXPECT_EQ(filter.PositionOfRow(0), 2);
    EXPECT_EQ(filter.RowOfPosition(2), 0);

    // "Все рейсы": no filter, the filter window keeps its values.
    filter.ChooseRace(0);
    EXPECT_FALSE(filter.Filtered());
    EXPECT_DOUBLE_EQ(filter.FilterStart(), Jan(9, 11));
    ExpectView(0, 2, 3);

    filter.ChooseDay(99);  // not in the list: nothing changes
    EXPECT_FALSE(filter.Filtered());
}

TEST_F(FilterTest, SelectRaceChoosesListedRunsOnly) {
    EXPECT_TRUE(filter.SelectRace(hole->Race(0)));
    EXPECT_EQ(filter.RaceIndex(), 1);
    ExpectView(0, 0, 1);
    EXPECT_FALSE(filter.SelectRace(nullptr));  // "Все рейсы" is not looked at
    EXPECT_EQ(filter.RaceIndex(), 1);
    TRace stranger(nullptr, "");
    EXPECT_FALSE(filter.SelectRace(&stranger));
}

TEST_F(FilterTest, RefreshFollowsEditsOfTheJournal) {
    filter.ChooseDay(3);  // 9 Jan: operations 1 and 2
    ExpectView(1, 2, 2);
    filter.Operations()->Delete(0);
    filter.Refresh();
    ExpectView(0, 1, 2);
    filter.Operations()->Delete(1);
    filter.Operations()->Delete(0);
    filter.Refresh();
    ExpectView(0, -1, 0);
}

TEST_F(FilterTest, ReportNameAndSpanFollowTheFilter) {
    TDateTime b = 0, e = 0;
    EXPECT_EQ(filter.ReportName(), "Площадь \"Тест\" - Скважина 7 - Журнал операций");
    ASSERT_TRUE(filter.ReportSpan(b, e));
    EXPECT_EQ(b, Jan(5, 22));
    EXPECT_EQ(e, Jan(9, 12));

    filter.ChooseDay(1);
    EXPECT_EQ(filter.ReportName(), "Площадь \"Тест\" - Скважина 7 - Журнал операций(05-янв-2021)");
    ASSERT_TRUE(filter.ReportSpan(b, e));
    EXPECT_EQ(b, Jan(5, 0));
    EXPECT_EQ(e, Jan(6, 0));

    filter.ChooseRace(2);
    EXPECT_EQ(filter.ReportNameSuffix(), "(Рейс 2)");
}

TEST(Filter, EmptyJournalAndNoHole) {
    TempDir dir;
    dir.WriteText("h/inpgti.ini", "[скважина]\r\nномер=1\r\n");
    THole hole(nullptr, dir.Dir("h"));
    TOpsJournalFilter filter;
    filter.SetHole(&hole);  // no runs, no "opers.bin": an empty journal is built and written
    EXPECT_TRUE(FileExists(dir.Path("h/opers.bin")));
    EXPECT_EQ(filter.Days().size(), 1u);
    EXPECT_EQ(filter.Races().size(), 1u);
    EXPECT_EQ(filter.Count(), 0);
    EXPECT_EQ(filter.StopIndex(), -1);
    TDateTime b, e;
    EXPECT_FALSE(filter.ReportSpan(b, e));
    EXPECT_EQ(filter.ReportName(), "Скважина 1 - Журнал операций");

    TOpsJournalFilter none;
    none.SetHole(nullptr);
    EXPECT_EQ(none.Operations(), nullptr);
    EXPECT_EQ(none.Count(), 0);
}

}  // namespace
