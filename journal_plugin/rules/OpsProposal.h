// The journal the sensors propose beside the real one: an operation for each
// stretch of a run's rig states that makes an operation kind (drilling,
// trips, connections, circulating, reaming). The user takes them over one at
// a time, each as an ordinary edit of the journal.
#pragma once

#include "Ops.h"
#include "ProgramSettings.h"

#include <atomic>
#include <string>
#include <vector>

// The proposed journal of the hole in holeDir, from copies of its files, in
// order of start; empty when cancel was set meanwhile.
TOperations ProposeJournal(const std::string& holeDir, const TRigStateSettings& settings,
                           const std::atomic<bool>* cancel = nullptr);

// Whether the journal says the same as a proposed operation: its operations
// cover the proposed span without a gap and each is of a kind that agrees;
// gaps and overlaps under a minute (the journal keeps minutes) do not count.
bool JournalAgrees(const TOperations& ops, const TOperation& proposed);
// The flags of JournalAgrees for every proposed operation.
std::vector<bool> AgreeFlags(const TOperations& ops, const TOperations& proposed);

// Takes a proposed operation into the journal: it is inserted at its place
// by start, and the operations it overlaps give way as they do to an edit
// that trims its neighbours (OpsJournalEdit). Returns its position.
int AcceptProposed(TOperations& ops, const TOperation& proposed);
