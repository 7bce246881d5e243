#include "OpsJournalEdit.h"

#include "CodePage.h"
#include "DateForms.h"
#include "Text.h"
#include "Translate.h"

#include <algorithm>

namespace {

// Journal positions kept pointing at their operations while the list changes.
class TTracked {
public:
    void Add(int* p) {
        if (p) FPositions.push_back(p);
    }
    // An operation left the list at r; a position pointing at it gets `gone`.
    void Removed(int r, int gone = -1) {
        for (int* p : FPositions) *p = *p == r ? gone : *p > r ? *p - 1 : *p;
    }
    void Inserted(int i) {
        for (int* p : FPositions)
            if (*p >= i) ++*p;
    }
    // The operation at `from` now stands at `to` (a position of the list after the move).
    void Moved(int from, int to) {
        for (int* p : FPositions) {
            if (*p == from) {
                *p = to;
                continue;
            }
            int q = *p > from ? *p - 1 : *p;
            *p = q >= to ? q + 1 : q;
        }
    }

private:
    std::vector<int*> FPositions;
};

// What a followed position becomes when its operation is removed by a store,
// until the stored operation's own position is known.
constexpr int kStoredPosition = -2;

// A time for a message; with seconds when they tell it apart from `other`.
std::string MessageTime(TDateTime t, TDateTime other) {
    std::string shown = ShownDateTime(t);
    if (shown == ShownDateTime(other)) shown += FormatDateTime("':'ss", t);
    return shown;
}

std::string ClockSpan(const TOperation& op) {
    return FormatDateTime("hh':'nn", op.Start()) + "–" + FormatDateTime("hh':'nn", op.Stop());
}

bool TimesChanged(const TOperation& op, const TOpValues& values) {
    return op.Start() != values.Start || op.Stop() != values.Stop;
}

// Moves the operation at `pos` to its place by start, as near to where it was
// as the order allows; returns its new position.
int MoveToPlace(TOperations& ops, int pos, TTracked& tracked) {
    const TDateTime start = ops.Items()[size_t(pos)].Start();
    const auto& items = ops.Items();
    int to = pos;
    while (to > 0 && items[size_t(to - 1)].Start() > start) --to;
    if (to == pos)
        while (to + 1 < ops.Count() && items[size_t(to + 1)].Start() < start) ++to;
    if (to == pos) return pos;
    std::unique_ptr<TOperation> taken;
    ops.Remove(ops.GetOperation(pos), &taken);
    *ops.Insert(to) = std::move(*taken);
    tracked.Moved(pos, to);
    return to;
}

}  // namespace

std::string JoinNotes(const std::string& earlier, const std::string& later) {
    if (earlier.empty()) return later;
    if (later.empty()) return earlier;
    return earlier + "; " + later;
}

bool Overlap(TDateTime aStart, TDateTime aStop, TDateTime bStart, TDateTime bStop) {
    return aStart < bStop && bStart < aStop;
}

TStoreCheck CheckStore(const TOperations& ops, int pos, const TOpValues& values) {
    TStoreCheck check;
    if (values.Stop < values.Start) {
        check.Refusal =
            FormatText(_("Операция не сохранена: её окончание (%s) раньше начала (%s)."),
                       MessageTime(values.Stop, values.Start), MessageTime(values.Start, values.Stop));
        return check;
    }
    if (std::string bad = FirstUnencodable(values.Text); !bad.empty()) {
        check.Refusal = FormatText(
            _("Операция не сохранена: в кодировке Windows-1251 нет символа «%s» из комментария."), bad);
        return check;
    }
    if (!TimesChanged(*ops.GetOperation(pos), values)) return check;
    std::string spans;
    for (int i = 0; i < ops.Count(); ++i) {
        const TOperation& op = ops.Items()[size_t(i)];
        if (i == pos || !Overlap(op.Start(), op.Stop(), values.Start, values.Stop)) continue;
        check.Overlapped.push_back(i);
        spans += (spans.empty() ? "" : ", ") + ClockSpan(op);
    }
    if (!spans.empty())
        check.Question = FormatText(_("Операция перекрывает соседнюю (%s). Обрезать соседнюю?"), spans);
    return check;
}

int StoreOperation(TOperations& ops, int pos, const TOpValues& values, bool trim, int* follow) {
    std::vector<int> overlapped;
    if (trim) overlapped = CheckStore(ops, pos, values).Overlapped;
    TTracked tracked;
    tracked.Add(&pos);
    tracked.Add(follow);
    std::vector<std::string> removedNotes;  // of the operations covered, last first
    const TDateTime s = values.Start, e = values.Stop;
    // From the last to the first, so that the positions still to visit stay put.
    for (auto it = overlapped.rbegin(); it != overlapped.rend(); ++it) {
        const int i = *it;
        TOperation& op = *ops.GetOperation(i);
        if (op.Start() >= s && op.Stop() <= e) {
            removedNotes.push_back(op.Text());
            ops.Delete(i);
            tracked.Removed(i, kStoredPosition);
        } else if (op.Start() < s && op.Stop() > e) {
            TOperation later(e, op.Stop(), op.Kind());
            op.SetStop(s);
            *ops.Insert(i + 1) = std::move(later);
            tracked.Inserted(i + 1);
        } else if (op.Start() < s) {
            op.SetStop(s);
        } else {
            op.SetStart(e);
        }
    }
    std::string note = values.Text;
    for (auto it = removedNotes.rbegin(); it != removedNotes.rend(); ++it) note = JoinNotes(note, *it);
    TOperation& stored = *ops.GetOperation(pos);
    stored.SetStart(s);
    stored.SetStop(e);
    stored.SetKind(values.Kind);
    stored.SetText(note);
    pos = MoveToPlace(ops, pos, tracked);
    if (follow && *follow == kStoredPosition) *follow = pos;
    return pos;
}

int DeleteOperation(TOperations& ops, int pos) {
    ops.Delete(pos);
    if (pos == 0 || pos >= ops.Count()) return std::min(pos, ops.Count() - 1);
    TOperation& before = *ops.GetOperation(pos - 1);
    const TOperation& after = *ops.GetOperation(pos);
    if (before.Stop() < after.Start()) before.SetStop(after.Start());
    if (before.Kind() != after.Kind()) return pos;
    before.SetStop(std::max(before.Stop(), after.Stop()));
    before.SetText(JoinNotes(before.Text(), after.Text()));
    ops.Delete(pos);
    return pos - 1;
}

std::vector<bool> OverlapFlags(const TOperations& ops) {
    const auto& items = ops.Items();
    std::vector<bool> flags(items.size());
    // Sorted by start, only the operations starting before one's stop can
    // overlap it: a journal without overlaps costs one look per operation.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size() && items[j].Start() < items[i].Stop(); ++j)
            if (Overlap(items[i].Start(), items[i].Stop(), items[j].Start(), items[j].Stop()))
                flags[i] = flags[j] = true;
    return flags;
}

// ---------------------------------------------------------------- history

int TOpsEditHistory::Record(TOperations& ops, int selected, const std::function<int()>& edit) {
    const std::vector<TOperation> before = ops.Items();
    int after;
    try {
        after = edit();
    } catch (...) {
        Replace(ops, 0, size_t(ops.Count()), before);
        throw;
    }
    const auto& now = ops.Items();
    // The step keeps what lies between the unchanged head and tail.
    size_t head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    if (head == before.size() && head == now.size()) return after;
    FSteps.resize(FDone);  // what could be redone is dropped
    TStep step;
    step.First = int(head);
    step.Before.assign(before.begin() + std::ptrdiff_t(head), before.end() - std::ptrdiff_t(tail));
    step.After.assign(now.begin() + std::ptrdiff_t(head), now.end() - std::ptrdiff_t(tail));
    step.SelectBefore = selected;
    step.SelectAfter = after;
    FSteps.push_back(std::move(step));
    FDone = FSteps.size();
    return after;
}

int TOpsEditHistory::Undo(TOperations& ops) {
    if (!CanUndo()) return -1;
    const TStep& step = FSteps[--FDone];
    Replace(ops, step.First, step.After.size(), step.Before);
    return step.SelectBefore;
}

int TOpsEditHistory::Redo(TOperations& ops) {
    if (!CanRedo()) return -1;
    const TStep& step = FSteps[FDone++];
    Replace(ops, step.First, step.Before.size(), step.After);
    return step.SelectAfter;
}

void TOpsEditHistory::Clear() {
    FSteps.clear();
    FDone = 0;
}

void TOpsEditHistory::Replace(TOperations& ops, int first, size_t count,
                              const std::vector<TOperation>& with) {
    // The journal is laid out again in one pass: a step's span may be long.
    std::vector<TOperation> all = ops.Items();
    auto at = all.begin() + first;
    at = all.erase(at, at + std::ptrdiff_t(count));
    all.insert(at, with.begin(), with.end());
    ops.Clear();
    for (TOperation& op : all) *ops.Add() = std::move(op);
}
