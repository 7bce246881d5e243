// The journal the sensors propose: taken over one operation at a time as an
// edit that undoes, and whether the journal already says the same.
#include "OpsProposal.h"

#include "JournalFixtures.h"
#include "OpsJournalEdit.h"
#include "RigScript.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

using Journal = std::vector<Op>;

// Builds a journal from literal rows; a row that leaves its note out gets an empty text, so
// Content() of the result can be compared with the same rows.
TOperations Make(const Journal& content) {
    TOperations ops;
    for (const Op& o : content) ops.AddOperation(o.start, o.stop, o.kind)->SetText(o.note);
    return ops;
}

TDateTime H(int hour, int minute = 0) { return Jan(6, hour, minute); }

}  // namespace

// Each row runs the whole cycle on a fresh journal: accept inside Record, compare, then Undo back
// to Before. In the first row 10:00 - 12:00 splits around 10:30 - 11:00, and only the earlier part
// keeps the note.
TEST(OpsProposal, AcceptingGivesThePartsItOverlapsAwayAndUndoes) {
    struct TCase {
        const char* Name;
        Journal Before;
        Op Proposed;
        Journal After;
        // Index of the accepted operation in After, counted from 0; AcceptProposed returns it and
        // Record hands it on.
        int Position;
    };
    const TCase cases[] = {
        {"inside one operation: split around it",
         {{H(10), H(12), 4, "промывка"}},
         {H(10, 30), H(11), 2},
         {{H(10), H(10, 30), 4, "промывка"}, {H(10, 30), H(11), 2}, {H(11), H(12), 4}},
         1},
        {"over an operation: it goes, its note stays",
         {{H(9), H(10), 2}, {H(10), H(11), 5, "ожидание"}, {H(11), H(12), 2}},
         {H(9, 30), H(11, 30), 1},
         {{H(9), H(9, 30), 2}, {H(9, 30), H(11, 30), 1, "ожидание"}, {H(11, 30), H(12), 2}},
         1},
        {"into a gap",
         {{H(9), H(10), 2}, {H(12), H(13), 2}},
         {H(10, 30), H(11), 4},
         {{H(9), H(10), 2}, {H(10, 30), H(11), 4}, {H(12), H(13), 2}},
         1},
        {"after the last", {{H(9), H(10), 2}}, {H(10), H(11), 8}, {{H(9), H(10), 2}, {H(10), H(11), 8}}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOperations ops = Make(c.Before);
        // Made without a note, so a note on the accepted operation in After can only come from the
        // journal operation it replaced.
        TOperation proposed(c.Proposed.start, c.Proposed.stop, c.Proposed.kind);
        TOpsEditHistory history;
        // The edit has to run inside Record, on the same journal that Undo is given below.
        int pos = history.Record(ops, 0, [&] { return AcceptProposed(ops, proposed); });
        EXPECT_EQ(Content(ops), c.After);
        EXPECT_EQ(pos, c.Position);
        // Checked before Undo, while the accepted operation is still in the journal.
        EXPECT_TRUE(JournalAgrees(ops, proposed));
        history.Undo(ops);
        EXPECT_EQ(Content(ops), c.Before);
    }
}

TEST(OpsProposal, TheJournalAgreesWhereItCoversTheSpanWithKindsOfTheSameWork) {
    // 11:00 - 12:00 is left uncovered on purpose, and kinds 10 and 13 lie side by side to show
    // that different kinds can count as the same work.
    const TOperations ops =
        Make({{H(9), H(10), 2}, {H(10), H(11), 8}, {H(12), H(13), 10}, {H(13), H(14), 13}});
    struct TCase {
        Op Proposed;
        bool Agrees;
    };
    // Times are in days, so 0.5 / 1440 is half a minute. A start at 8:59:30 still agrees with a
    // journal from 9:00, one at 8:58 does not.
    const TCase cases[] = {
        {{H(9, 30), H(9, 50), 2}, true},
        {{H(9, 30), H(10, 30), 2}, false},  // drilling over the journal's connection
        {{H(9, 30), H(10, 30), 4}, false},
        {{H(10, 30), H(11, 30), 8}, false},  // the gap after 11:00
        {{H(12, 30), H(13, 30), 10}, true},  // both "ПЗР"
        {{H(15), H(16), 2}, false},
        // The journal keeps minutes: half a minute of gap or overlap does not count.
        {{H(9) + 0.5 / 1440, H(9, 30), 2}, true},
        {{H(10, 30), H(11) + 0.5 / 1440, 8}, true},
        {{H(8, 59) + 0.5 / 1440, H(9, 30), 2}, true},
        {{H(8, 58), H(9, 30), 2}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(JournalAgrees(ops, TOperation(c.Proposed.start, c.Proposed.stop, c.Proposed.kind)),
                  c.Agrees)
            << c.Proposed;
}

TEST(OpsProposal, ProposedFromTheRunsRecords) {
    TTestDir dir;
    TRigScript s(1500);
    s.Drill(60, 0.05, 60).Move(1, 2, true, 30).Hold(60, true, 30);
    for (int i = 0; i < 6; ++i) s.Move(4, 25, true).Hold(2, false).Move(2, -25, false).Hold(1, false);
    TRigStateSettings settings;
    settings.BlockWeight = 10;
    TOperations proposed = ProposeJournal(s.WriteHole(dir), settings);
    std::vector<int32_t> kinds;
    for (const TOperation& op : proposed.Items()) kinds.push_back(op.Kind());
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 4, 1}));
    // 1e-9 of a day is under 0.1 ms, so the proposal has to start at the first record itself.
    EXPECT_NEAR(proposed.Items()[0].Start(), s.TimeOf(0), 1e-9);
    // Set before the call, so this covers a cancel already requested at the start: the result is
    // an empty journal, not a partial one.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(ProposeJournal(dir.Dir("h"), settings, &cancel).Count(), 0);
}
