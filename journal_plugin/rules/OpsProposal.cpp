/*
 * Turns the rig states of a hole's runs into proposed operations, compares them with the journal
 * and takes one over into it. Comparison works on copies sorted by start and walks the journal
 * operations that reach into a proposed span. Acceptance edits the journal itself through
 * StoreOperation, so neighbours are trimmed as in a manual edit.
 */
#include "OpsProposal.h"

#include "JournalAudit.h"
#include "OpsJournalEdit.h"
#include "RigStateHole.h"

#include <algorithm>

TOperations ProposeJournal(const std::string& holeDir, const TRigStateSettings& settings,
                           const std::atomic<bool>* cancel) {
    TRigHoleOptions o;
    o.Settings = settings;
    o.Rig.KeepRecords = false;
    o.Threads = 2;
    o.Cancel = cancel;
    std::vector<TRigHoleRun> runs = RigStatesOfHole(holeDir, o);
    TOperations ops;
    // A cancel drops whatever was read, so a partial result does not pass for a whole journal.
    if (cancel && cancel->load()) return ops;
    for (const TRigHoleRun& run : runs) ops.Append(ProposedJournal(RigActivities(run.Rig)));
    ops.Sort();
    return ops;
}

namespace {

// The journal keeps minutes, the records seconds: gaps and overlaps shorter
// than this do not count.
constexpr TDateTime kSlack = 1.0 / 1440;

// JournalAgrees from the journal position `from` on, every operation before
// it ending at or before the proposed start.
bool AgreesFrom(const std::vector<TOperation>& ops, size_t from, const TOperation& proposed) {
    // End of the span accounted for so far. For 10:00–11:00, an agreeing 10:00–10:30 moves it to
    // 10:30; a next operation at 10:32 starts past 10:31 and fails.
    TDateTime covered = proposed.Start();
    for (size_t i = from; i < ops.size() && ops[i].Start() < proposed.Stop(); ++i) {
        const TOperation& op = ops[i];
        // Skipped before the kind is compared, so a neighbour reaching in by seconds cannot cause
        // a disagreement.
        if (std::min(op.Stop(), proposed.Stop()) - std::max(op.Start(), proposed.Start()) < kSlack) continue;
        if (op.Start() > covered + kSlack || !KindsAgree(op.Kind(), proposed.Kind())) return false;
        covered = std::max(covered, op.Stop());
    }
    return covered + kSlack >= proposed.Stop();
}

}  // namespace

bool JournalAgrees(const TOperations& ops, const TOperation& proposed) {
    std::vector<TOperation> sorted = ops.Items();
    std::sort(sorted.begin(), sorted.end(),
              [](const TOperation& a, const TOperation& b) { return a.Start() < b.Start(); });
    return AgreesFrom(sorted, 0, proposed);
}

std::vector<bool> AgreeFlags(const TOperations& ops, const TOperations& proposed) {
    // By start, with the latest stop so far, so that each proposed operation
    // finds the first journal operation that may reach into it at once.
    std::vector<TOperation> sorted = ops.Items();
    std::sort(sorted.begin(), sorted.end(),
              [](const TOperation& a, const TOperation& b) { return a.Start() < b.Start(); });
    // Never decreases, as the binary search needs: stops 12:00, 10:00 give 12:00, 12:00.
    std::vector<TDateTime> reach(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        reach[i] = std::max(sorted[i].Stop(), i ? reach[i - 1] : sorted[i].Stop());
    std::vector<bool> flags;
    flags.reserve(size_t(proposed.Count()));
    for (const TOperation& p : proposed.Items()) {
        const size_t from = size_t(std::upper_bound(reach.begin(), reach.end(), p.Start()) - reach.begin());
        flags.push_back(AgreesFrom(sorted, from, p));
    }
    return flags;
}

int AcceptProposed(TOperations& ops, const TOperation& proposed) {
    const auto& items = ops.Items();
    // Needs the journal sorted by start; among equal starts the new operation goes last.
    const int at = int(std::upper_bound(items.begin(), items.end(), proposed.Start(),
                                        [](TDateTime t, const TOperation& op) { return t < op.Start(); }) -
                       items.begin());
    TOperation* op = ops.Insert(at);
    op->SetStart(proposed.Start());
    // Zero length for now, so that CheckStore sees changed times and looks for overlaps.
    op->SetStop(proposed.Start());
    op->SetKind(proposed.Kind());
    TOpValues values{proposed.Start(), proposed.Stop(), proposed.Kind(), {}};
    // Accepting 10:00–11:00 inside 9:00–12:00 leaves 9:00–10:00, the new one at position 1, and
    // 11:00–12:00.
    return StoreOperation(ops, at, values, !CheckStore(ops, at, values).Overlapped.empty());
}
