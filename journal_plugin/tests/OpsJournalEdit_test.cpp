// The journal window's editing rules without the window: deleting so that only
// the deleted operation's gap closes, storing with its checks and the trims of
// overlapped neighbours, overlap marks, and the undo history.
#include "OpsJournalEdit.h"

#include "JournalFixtures.h"
#include "Ops.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fixtures;

namespace {

using Journal = std::vector<Op>;

// Builds a journal in memory from the expected-value form, so that a test can state its input and
// its result in the same notation.
TOperations Make(const Journal& content) {
    TOperations ops;
    for (const Op& o : content) ops.AddOperation(o.start, o.stop, o.kind)->SetText(o.note);
    return ops;
}

// A time on 6 January 2021, the date that the refusal texts below spell out.
TDateTime H(int hour, int minute = 0) { return Jan(6, hour, minute); }

// ---------------------------------------------------------------- delete

struct DeleteCase {
    // Shown with a failure, to tell which row of the table broke.
    const char* name;
    Journal before;
    // Position to delete, counted in the journal before the deletion.
    int pos;
    Journal after;
    // The position DeleteOperation returns, counted afterwards: the merged operation, the one that
    // moved into the freed place, or the new last one; -1 once the journal is empty.
    int select;
};

// Besides the closed gap, the cases pin what must stay as it was. In the fourth, the break from
// 10:00 to 10:30 and the two adjoining operations of kind 13 survive, so a deletion that tidied
// the whole journal would fail. In the last, the earlier neighbour keeps its stop at 12:00
// although the later one starts at 11:30.
TEST(OpsJournalEdit, DeleteClosesOnlyItsOwnGap) {
    const DeleteCase cases[] = {
        {"neighbours of one kind merge, notes joined in time order",
         {{H(10), H(11), 2, "забой 1500"}, {H(11), H(12), 1}, {H(12), H(13), 2, "забой 1520"}},
         1,
         {{H(10), H(13), 2, "забой 1500; забой 1520"}},
         0},
        {"an empty note adds nothing",
         {{H(10), H(11), 2}, {H(11), H(12), 1}, {H(12), H(13), 2, "забой 1520"}},
         1,
         {{H(10), H(13), 2, "забой 1520"}},
         0},
        {"neighbours of different kinds: the one before is stretched",
         {{H(10), H(11), 2}, {H(11), H(12), 1}, {H(12), H(13), 4}},
         1,
         {{H(10), H(12), 2}, {H(12), H(13), 4}},
         1},
        {"a gap elsewhere and neighbours of one kind elsewhere stay",
         {{H(8), H(9), 13, "ПЗР"},
          {H(9), H(10), 13, "Смена долота"},
          {H(10, 30), H(11), 2},
          {H(11), H(12), 13},
          {H(12), H(13), 4, "Промывка"},
          {H(13), H(14), 13}},
         3,
         {{H(8), H(9), 13, "ПЗР"},
          {H(9), H(10), 13, "Смена долота"},
          {H(10, 30), H(12), 2},
          {H(12), H(13), 4, "Промывка"},
          {H(13), H(14), 13}},
         3},
        {"the first: nothing else changes",
         {{H(10), H(11), 2}, {H(11), H(12), 1}, {H(12), H(13), 1}},
         0,
         {{H(11), H(12), 1}, {H(12), H(13), 1}},
         0},
        {"the last: the one before keeps its stop",
         {{H(10), H(11), 2}, {H(11), H(12), 1}, {H(12), H(13), 2}},
         2,
         {{H(10), H(11), 2}, {H(11), H(12), 1}},
         1},
        {"the only one", {{H(10), H(11), 2}}, 0, {}, -1},
        {"an overlap between the neighbours is not cut",
         {{H(10), H(12), 2}, {H(11), H(12), 1}, {H(11, 30), H(13), 4}},
         1,
         {{H(10), H(12), 2}, {H(11, 30), H(13), 4}},
         1},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOperations ops = Make(c.before);
        EXPECT_EQ(DeleteOperation(ops, c.pos), c.select);
        // The whole journal is compared, so a change far from the deleted position shows up too.
        EXPECT_EQ(Content(ops), c.after);
    }
}

// ---------------------------------------------------------------- store

const Journal kDay{
    {H(10), H(11), 2, "бур"}, {H(11), H(12), 1}, {H(12), H(13), 4, "промывка"}, {H(13), H(14), 2}};

// A refusal is a text for the user, and an empty one means that the values may be stored.
TEST(OpsJournalEdit, StoreRefusesStopBeforeStartAndNotesTheCodePageLacks) {
    TOperations ops = Make(kDay);
    TStoreCheck check = CheckStore(ops, 1, {H(12), H(11, 30), 1, ""});
    EXPECT_EQ(check.Refusal,
              "Операция не сохранена: её окончание (06.01.2021 11:30) раньше начала (06.01.2021 12:00).");
    // Times that differ by seconds only are told apart.
    check = CheckStore(ops, 1, {H(12) + 30 * a60STime / 60, H(12), 1, ""});
    // In hours and minutes both times would read 12:00, so this message has to carry seconds.
    EXPECT_EQ(
        check.Refusal,
        "Операция не сохранена: её окончание (06.01.2021 12:00:00) раньше начала (06.01.2021 12:00:30).");

    check = CheckStore(ops, 2, {H(12), H(13), 4, "объём 12 м³"});
    // Only the quoted character is looked for, which leaves the rest of the wording free.
    EXPECT_NE(check.Refusal.find("«³»"), std::string::npos) << check.Refusal;
    // Cyrillic, "№" and the dashes are in the code page.
    EXPECT_EQ(CheckStore(ops, 2, {H(12), H(13), 4, "Смена долота № 3 — «ок»"}).Refusal, "");
}

struct StoreCase {
    const char* name;
    // Position of the edited operation in kDay, before the store.
    int pos;
    TOpValues values;
    // Positions, before the store, of the operations the new times overlap. Touching does not
    // count: 11:00–12:30 at position 1 gives only 2, not the operation that ends at 11:00.
    std::vector<int> overlapped;
    // Empty when nothing is overlapped, since then there is nothing to agree to.
    std::string question;
    Journal after;
    // Where the stored operation ends up, which differs from pos when its new start changes the
    // order.
    int stored;
    // When position 3 moves into the operation at 0 and splits it, two entries now lie ahead of
    // the old position 2, which becomes 4. A followed operation that is swallowed leads to the one
    // that took it in: 2 becomes 1.
    int follow, followed;  // a position before the store and after it
};

// Every case starts from a fresh kDay, so the positions refer to its four operations and no case
// depends on another.
TEST(OpsJournalEdit, StoreTrimsWhatItOverlapsOnceAgreed) {
    const StoreCase cases[] = {
        {"only the note of a row that already overlaps: no question",
         1,
         {H(11), H(12), 1, "подъём"},
         {},
         "",
         {kDay[0], {H(11), H(12), 1, "подъём"}, kDay[2], kDay[3]},
         1,
         2,
         2},
        {"the stop moved into the next: it begins at the new stop",
         1,
         {H(11), H(12, 30), 1, ""},
         {2},
         "Операция перекрывает соседнюю (12:00–13:00). Обрезать соседнюю?",
         {kDay[0], {H(11), H(12, 30), 1}, {H(12, 30), H(13), 4, "промывка"}, kDay[3]},
         1,
         3,
         3},
        {"the start moved into the one before: it ends at the new start",
         1,
         {H(10, 15), H(12), 1, ""},
         {0},
         "Операция перекрывает соседнюю (10:00–11:00). Обрезать соседнюю?",
         {{H(10), H(10, 15), 2, "бур"}, {H(10, 15), H(12), 1}, kDay[2], kDay[3]},
         1,
         0,
         0},
        {"a neighbour covered completely is removed, its note appended",
         1,
         {H(11), H(13, 30), 1, "подъём"},
         {2, 3},
         "Операция перекрывает соседнюю (12:00–13:00, 13:00–14:00). Обрезать соседнюю?",
         {kDay[0], {H(11), H(13, 30), 1, "подъём; промывка"}, {H(13, 30), H(14), 2}},
         1,
         2,
         1},
        {"inside another: it is split, the note staying with the earlier part",
         3,
         {H(10, 20), H(10, 40), 7, "ремонт"},
         {0},
         "Операция перекрывает соседнюю (10:00–11:00). Обрезать соседнюю?",
         {{H(10), H(10, 20), 2, "бур"},
          {H(10, 20), H(10, 40), 7, "ремонт"},
          {H(10, 40), H(11), 2},
          kDay[1],
          kDay[2]},
         1,
         2,
         4},
        {"moved past a neighbour without overlapping: it takes its place by start",
         0,
         {H(14), H(15), 2, "бур"},
         {},
         "",
         {kDay[1], kDay[2], kDay[3], {H(14), H(15), 2, "бур"}},
         3,
         1,
         0},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOperations ops = Make(kDay);
        TStoreCheck check = CheckStore(ops, c.pos, c.values);
        EXPECT_EQ(check.Refusal, "");
        EXPECT_EQ(check.Overlapped, c.overlapped);
        EXPECT_EQ(check.Question, c.question);
        // A copy, because StoreOperation rewrites the position through the pointer and the case is
        // const.
        int follow = c.follow;
        // Plays a user who agrees to the question: trimming is allowed exactly when the check
        // reported an overlap.
        EXPECT_EQ(StoreOperation(ops, c.pos, c.values, !check.Overlapped.empty(), &follow), c.stored);
        EXPECT_EQ(Content(ops), c.after);
        EXPECT_EQ(follow, c.followed);
    }
}

// Both sides of an overlap are marked, one flag per position. Comparing each operation only with
// the one before would miss the third case: 13:00–14:00 is clear of 11:00–12:00 but lies within
// 10:00–20:00. An operation of zero length counts inside another, yet not at its edge.
TEST(OpsJournalEdit, OverlapFlags) {
    struct Case {
        const char* name;
        Journal ops;
        std::vector<bool> flags;
    };
    const Case cases[] = {
        {"continuous", kDay, {false, false, false, false}},
        {"two overlap", {{H(10), H(12), 2}, {H(11), H(13), 1}, {H(13), H(14), 4}}, {true, true, false}},
        {"a long one overlaps several",
         {{H(10), H(20), 2}, {H(11), H(12), 1}, {H(13), H(14), 4}},
         {true, true, true}},
        {"zero length inside", {{H(10), H(12), 2}, {H(11), H(11), 0}}, {true, true}},
        {"zero length at the edge",
         {{H(10), H(12), 2}, {H(12), H(12), 0}, {H(12), H(13), 1}},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverlapFlags(Make(c.ops)), c.flags);
    }
}

// ---------------------------------------------------------------- history

TEST(OpsJournalEdit, UndoAndRedoWalkTheSteps) {
    // Two steps of different kinds are recorded, then walked back and forward, with the journal
    // compared at each stop.
    TOperations ops = Make(kDay);
    TOpsEditHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.AtSaved());

    // delete, then a store with a trim
    EXPECT_EQ(history.Record(ops, 1, [&] { return DeleteOperation(ops, 1); }), 1);
    // Snapshots after each step serve as the expected states for undo and redo.
    const Journal afterDelete = Content(ops);
    history.Record(ops, 0, [&] { return StoreOperation(ops, 0, {H(10), H(12, 30), 2, "бур"}, true); });
    const Journal afterStore = Content(ops);
    EXPECT_EQ(afterStore,
              (Journal{{H(10), H(12, 30), 2, "бур"}, {H(12, 30), H(13), 4, "промывка"}, kDay[3]}));
    EXPECT_FALSE(history.AtSaved());

    // The values returned are the steps' positions, latest first: 0 for the store, then 1 for the
    // deletion.
    EXPECT_EQ(history.Undo(ops), 0);
    EXPECT_EQ(Content(ops), afterDelete);
    EXPECT_EQ(history.Undo(ops), 1);
    EXPECT_EQ(Content(ops), kDay);
    EXPECT_TRUE(history.AtSaved());  // back where it was opened
    EXPECT_FALSE(history.CanUndo());
    // With no step left, undo answers -1 instead of a position.
    EXPECT_EQ(history.Undo(ops), -1);

    EXPECT_EQ(history.Redo(ops), 1);
    EXPECT_EQ(Content(ops), afterDelete);
    EXPECT_EQ(history.Redo(ops), 0);
    EXPECT_EQ(Content(ops), afterStore);
    EXPECT_FALSE(history.CanRedo());

    // Saved here; a new edit after an undo drops what could be redone.
    history.Clear();
    // Clearing drops the steps but leaves the journal as edited, so the saved state is now
    // afterStore and no longer kDay.
    EXPECT_FALSE(history.CanUndo());
    history.Record(ops, 0, [&] { return DeleteOperation(ops, 0); });
    history.Undo(ops);
    EXPECT_TRUE(history.AtSaved());
    history.Record(ops, 1, [&] { return DeleteOperation(ops, 1); });
    EXPECT_FALSE(history.CanRedo());
    // The undone deletion at 0 is discarded and only the new one counts. The saved state lies
    // before both, so a single undo still reaches it.
    EXPECT_EQ(history.Steps(), 1u);
    history.Undo(ops);
    EXPECT_TRUE(history.AtSaved());
    EXPECT_EQ(Content(ops), afterStore);
}

TEST(OpsJournalEdit, HistoryKeepsNoStepForNothingAndUndoesAFailedEdit) {
    TOperations ops = Make(kDay);
    TOpsEditHistory history;
    // These are the values operation 1 already has, so the journal does not change and no step may
    // appear.
    history.Record(ops, 1, [&] { return StoreOperation(ops, 1, {H(11), H(12), 1, ""}, false); });
    EXPECT_FALSE(history.CanUndo());

    EXPECT_THROW(history.Record(ops, 1,
                                [&]() -> int {
                                    // A real change comes before the throw, so that there is
                                    // something to roll back.
                                    DeleteOperation(ops, 1);
                                    throw std::runtime_error("half done");
                                }),
                 std::runtime_error);
    // Record must restore the journal before it passes the exception on, and keep no step for the
    // failed edit.
    EXPECT_EQ(Content(ops), kDay);
    EXPECT_FALSE(history.CanUndo());
}

TEST(OpsJournalEdit, UndoOnALongJournalRestoresItExactly) {
    // Three thousand operations of alternating kinds with notes here and there.
    Journal content;
    // Each operation lasts one hour, and a stop is computed by the same expression as the next
    // start, so that neighbours meet exactly.
    for (int i = 0; i < 3000; ++i)
        content.push_back({Jan(1, 0) + i / 24.0, Jan(1, 0) + (i + 1) / 24.0, i % 3 == 0 ? 2 : 1,
                           i % 7 == 0 ? "примечание " + std::to_string(i) : ""});
    TOperations ops = Make(content);
    TOpsEditHistory history;
    // Each position counts in the journal as already shortened. Removing 1500, of kind 2, joins
    // its two neighbours of kind 1 and leaves 2998 operations; 0 covers the first one, which has
    // no neighbour before it.
    for (int pos : {1500, 10, 2990, 0, 1200})
        history.Record(ops, pos, [&] { return DeleteOperation(ops, pos); });
    history.Record(ops, 700, [&] {
        // Midnight of 30 January is 696 hours after the start, so the new times span the hours 696
        // to 700 and this one step affects several operations.
        return StoreOperation(ops, 700, {Jan(30, 0), Jan(30, 5), 4, "x"}, true);
    });
    const Journal edited = Content(ops);
    while (history.CanUndo()) history.Undo(ops);
    // Times are compared with ==, so undo has to bring back the very same values, without any
    // rounding.
    EXPECT_EQ(Content(ops), content);
    while (history.CanRedo()) history.Redo(ops);
    EXPECT_EQ(Content(ops), edited);
}

}  // namespace
