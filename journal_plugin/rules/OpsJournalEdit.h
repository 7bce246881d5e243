// The journal window's editing rules, apart from the window: storing the
// editor's values into an operation (refused for a stop before the start or a
// note the station's code page cannot hold; overlapped neighbours trimmed only
// once the user agrees), deleting an operation so that only its own gap
// closes, the rows that overlap another, and the history of edits behind undo
// and redo. The core's MakeContinuous, Pack and RemoveDuplicates are not used:
// they change operations far from the one edited.
#pragma once

#include "DateTime.h"
#include "Ops.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The values the editor stores into an operation.
struct TOpValues {
    TDateTime Start = 0;
    TDateTime Stop = 0;
    int32_t Kind = 0;
    std::string Text;
};

// Two notes joined in time order with "; "; an empty note adds nothing.
std::string JoinNotes(const std::string& earlier, const std::string& later);

// Whether two intervals share more than an instant; a zero-length interval
// strictly inside the other counts, one at its edge does not.
bool Overlap(TDateTime aStart, TDateTime aStop, TDateTime bStart, TDateTime bStop);

// What storing values into an operation needs first.
struct TStoreCheck {
    // Why the values cannot be stored, for the user; empty when they can.
    std::string Refusal;
    // Positions of the other operations the values overlap, in list order.
    std::vector<int> Overlapped;
    // The question to ask before trimming them; empty without overlaps.
    std::string Question;
};

// Checks values for the operation at `pos`: a stop before the start and a
// note with a character that Windows-1251 lacks are refused; overlaps are
// looked for only when the times differ from the operation's own, so that a
// note can be corrected on a row that already overlaps.
TStoreCheck CheckStore(const TOperations& ops, int pos, const TOpValues& values);

// Stores values into the operation at `pos`. With `trim`, every operation
// CheckStore finds overlapped gives way: one beginning before the new start
// ends there, one ending after the new stop begins there (one doing both is
// split in two, its note staying with the earlier part), and one covered
// completely is removed, its note appended to the stored one. The stored
// operation then moves to its place by start. Returns its new position;
// `follow`, a position before the edit, is moved along with its operation
// (to the stored one when its own was removed).
int StoreOperation(TOperations& ops, int pos, const TOpValues& values, bool trim, int* follow = nullptr);

// Deletes the operation at `pos` and closes only its own gap: the operation
// before it is stretched to the start of the one after it, and when those two
// are of one kind they become one, with both notes joined. The first and the
// last operation leave no gap to close. No other operation changes. Returns
// the position to select: the merged operation, else the one that took the
// deleted one's place, else the new last one; -1 for an empty journal.
int DeleteOperation(TOperations& ops, int pos);

// For each position of a journal sorted by start, whether its operation
// overlaps another.
std::vector<bool> OverlapFlags(const TOperations& ops);

// Edits of a journal as steps to undo and redo. A step keeps only the span of
// operations it changed, before and after, so that a journal of thousands of
// operations costs little per step.
class TOpsEditHistory {
public:
    // Runs `edit` on `ops` as one step; `edit` returns the position to select
    // afterwards, `selected` is the one to select when the step is undone. A
    // step that changed nothing is not kept, and an edit that throws leaves
    // the journal as it was. Returns what `edit` returned.
    int Record(TOperations& ops, int selected, const std::function<int()>& edit);

    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    // Take back or do again one step; the position to select then (-1: none).
    int Undo(TOperations& ops);
    int Redo(TOperations& ops);

    // Forgets every step; the journal as it is now counts as saved.
    void Clear();
    // Whether the journal is as it was at the last Clear (opened or saved):
    // every step there is has been undone.
    bool AtSaved() const { return FDone == 0; }
    size_t Steps() const { return FSteps.size(); }

private:
    struct TStep {
        int First = 0;
        std::vector<TOperation> Before, After;
        int SelectBefore = -1, SelectAfter = -1;
    };
    static void Replace(TOperations& ops, int first, size_t count, const std::vector<TOperation>& with);

    std::vector<TStep> FSteps;
    size_t FDone = 0;
};
