#include "JournalAudit.h"

#include "GeoObj.h"
#include "RigScript.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TRigStateSettings Settings() {
    TRigStateSettings s;
    s.BlockWeight = 10;
    return s;
}

// A script's hole written and read back: its activities and its records.
struct TAudited {
    TTestDir Dir;
    std::unique_ptr<THole> Hole;
    TRigRun Run;
    std::vector<TRigActivity> Activities;

    explicit TAudited(const TRigScript& s) {
        Hole = std::make_unique<THole>(nullptr, s.WriteHole(Dir));
        Run = RigStatesOf(*Hole->Race(0), Settings());
        Activities = RigActivities(Run);
    }
    std::span<const TMeasureRecord> Records() const {
        const TMeasureList* list = Hole->Race(0)->MeasuresList();
        return {list->data(), list->size()};
    }
};

std::vector<int32_t> Kinds(const std::vector<TRigActivity>& acts) {
    std::vector<int32_t> kinds;
    for (const TRigActivity& a : acts) kinds.push_back(a.Kind);
    return kinds;
}

// Drilling, a connection, drilling, circulating off bottom, six stands
// pulled, half an hour in the slips, reaming.
TRigScript Working() {
    TRigScript s(1500);
    s.Drill(60, 0.05, 60);
    s.Move(2, 1, true).Hold(3, true).Hold(6, false).Move(3, 25, false).Hold(4, false).Hold(2, true);
    s.Move(2, -1, true, 30).Drill(60, 0.05, 60);
    s.Move(1, 2, true, 30).Hold(60, true, 30);
    for (int i = 0; i < 6; ++i) s.Move(4, 25, true).Hold(2, false).Move(2, -25, false).Hold(1, false);
    s.Hold(180, false).Hold(2, true).Move(30, -20, true, 30, 60);
    return s;
}

}  // namespace

TEST(JournalAudit, KindsAgreeWhereTheyStandForTheSameWork) {
    struct TCase {
        int32_t Activity, Code;
        bool Agrees;
    };
    const TCase activity[] = {
        {2, 2, true},
        {2, 24, true},  // drilling under complications is drilling
        {8, 2, false},  // a connection lumped into drilling is a disagreement
        {2, 8, false},
        {1, 12, true},  // running casing is a trip
        {3, 9, true},
        {3, 23, true},  // hole opening, reaming in the casing category
        {4, 2, false},
        {4, 19, true},
        {1, 4, false},
        {kNoActivity, 10, true},  // still: agrees with "ПЗР", which no sensor tells
        {kNoActivity, 7, true},
        {kNoActivity, 2, false},
        {kNoActivity, 1, false},
        {kAnyActivity, 4, true},  // unknown agrees with everything
        {2, 0, true},  // so does "Неизвестно"
        {2, 99, false},
    };
    for (const TCase& c : activity)
        EXPECT_EQ(ActivityAgrees(c.Activity, c.Code), c.Agrees) << c.Activity << " " << c.Code;
    const TCase codes[] = {{10, 13, true}, {5, 7, false}, {2, 8, false},
                           {4, 19, true},  {0, 7, true},  {1, 2, false}};
    for (const TCase& c : codes)
        EXPECT_EQ(KindsAgree(c.Activity, c.Code), c.Agrees) << c.Activity << " " << c.Code;
    EXPECT_TRUE(SensorsTell(46));  // "спо" under accidents
    EXPECT_FALSE(SensorsTell(6));  // "ГИС"
}

TEST(JournalAudit, ActivitiesOfTheStates) {
    TAudited a(Working());
    EXPECT_EQ(Kinds(a.Activities), (std::vector<int32_t>{2, 8, 2, 4, 1, kNoActivity, 3}));
    ASSERT_EQ(a.Run.Connections.size(), 1u);
    EXPECT_NEAR(a.Activities[1].Start, a.Run.Connections[0].LeaveBottom, 1e-9);
    EXPECT_NEAR(a.Activities[1].Stop, a.Run.Connections[0].WeightOn, 1e-9);
    EXPECT_EQ(a.Activities[3].State, TRigState::Circulating);
    ASSERT_EQ(a.Run.Trips.size(), 1u);
    EXPECT_NEAR(a.Activities[4].Start, a.Run.Trips[0].Start, 1e-9);
    EXPECT_EQ(a.Activities[4].State, TRigState::TripOut);  // though longer in the slips than moving
    // Continuous: each activity ends where the next begins.
    for (size_t i = 1; i < a.Activities.size(); ++i)
        EXPECT_NEAR(a.Activities[i].Start, a.Activities[i - 1].Stop, 1e-9) << i;

    TOperations proposed = ProposedJournal(a.Activities);
    ASSERT_EQ(proposed.Count(), 6);  // the slips make no operation
    EXPECT_EQ(proposed.Items()[5].Kind(), 3);
    EXPECT_LT(proposed.Items()[4].Stop(), proposed.Items()[5].Start());
}

// The journal says "Промывка" over the second drilling and "ПЗР" over the
// trip, and lumps the connection into the drilling; the records' codes are
// right but for three minutes of "Ремонт".
TEST(JournalAudit, StretchesWhereTheReadingsDisagree) {
    TAudited a(Working());
    const auto& acts = a.Activities;
    ASSERT_EQ(acts.size(), 7u);
    auto activityAt = [&](TDateTime t) {
        for (const TRigActivity& x : acts)
            if (x.Start < t && t <= x.Stop) return x.Kind;
        return kAnyActivity;
    };
    std::vector<TMeasureRecord> records(a.Records().begin(), a.Records().end());
    for (TMeasureRecord& r : records) {
        const int32_t kind = activityAt(r.Time);
        r.operation = uint8_t(kind >= 0 ? kind : kind == kNoActivity ? 13 : 0);
    }
    for (int i = 20; i < 38; ++i) records[size_t(i)].operation = 7;
    TOperations journal;
    const int32_t kinds[] = {2, 2, 4, 4, 10, 13, 3};
    for (size_t i = 0; i < acts.size(); ++i)
        journal.AddOperation(i == 0 ? acts[0].Start - 1.0 / 24 : acts[i].Start, acts[i].Stop, kinds[i]);

    auto stretches = AuditRun(records, acts, &journal, 5);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].JournalKind, 4);
    EXPECT_EQ(stretches[0].RecordKind, 2);
    EXPECT_EQ(stretches[0].Activity, 2);
    EXPECT_EQ(stretches[0].State, TRigState::Rotary);
    EXPECT_NEAR(stretches[0].Start, acts[2].Start, 1e-9);
    EXPECT_NEAR(stretches[0].Stop, acts[2].Stop, 1e-9);
    EXPECT_EQ(stretches[1].JournalKind, 10);
    EXPECT_EQ(stretches[1].RecordKind, 1);
    EXPECT_EQ(stretches[1].Activity, 1);

    // A shorter limit finds the connection of under five minutes and the
    // three minutes of "Ремонт" too; without a journal only the codes are
    // checked.
    auto shorter = AuditRun(records, acts, &journal, 2);
    ASSERT_EQ(shorter.size(), 4u);
    const TAuditStretch& connection = shorter[1];
    EXPECT_EQ(connection.JournalKind, 2);
    EXPECT_EQ(connection.RecordKind, 8);
    EXPECT_EQ(connection.Activity, 8);
    EXPECT_NEAR(connection.Start, acts[1].Start, 1e-9);
    EXPECT_NEAR(connection.Stop, acts[1].Stop, 1e-9);
    // Codes the station switched a record late leave each stretch whole,
    // with the code of most of its time.
    std::vector<TMeasureRecord> late = records;
    for (size_t i = late.size() - 1; i > 0; --i) late[i].operation = late[i - 1].operation;
    auto lagging = AuditRun(late, acts, &journal, 2);
    ASSERT_EQ(lagging.size(), 4u);
    EXPECT_NEAR(lagging[1].Start, acts[1].Start, 1e-9);
    EXPECT_NEAR(lagging[1].Stop, acts[1].Stop, 1e-9);
    EXPECT_EQ(lagging[1].RecordKind, 8);

    auto codes = AuditRun(records, acts, nullptr, 2);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].RecordKind, 7);
    EXPECT_EQ(codes[0].JournalKind, kNoJournal);
    EXPECT_NEAR(codes[0].Minutes(), 3, 1e-6);
}
