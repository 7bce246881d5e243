// The journal checked against the sensors. The rig states of a run make
// operations of the journal's kinds (its activities):
//   rotary drilling and sliding          2 "Бурение"
//   a trip: its trip states and the      1 "СПО"
//   slips and stillness between stands
//   a connection, weight to weight       8 "Наращивание"
//   circulating                          4 "Промывка"
//   reaming or washing                   3 "Проработка"
// (reaming and circulating keep their kinds inside a trip or a connection);
// the rest (still, in the slips outside a trip or connection) make no kind and
// agree with every kind the sensors cannot tell ("ПЗР", "ГИС", "Ремонт",
// "Простой", ...), and unknown states agree with every kind. Stretches where
// the activities, the journal and the records' operation codes disagree are
// listed; the activities also make a proposed journal.
#pragma once

#include "Ops.h"
#include "RigState.h"
#include "qdexport.h"

#include <climits>
#include <span>
#include <vector>

// Activities without a kind of their own.
inline constexpr int32_t kNoActivity = -1;  // agrees with the kinds the sensors cannot tell
inline constexpr int32_t kAnyActivity = -2;  // unknown: agrees with every kind
// Activities shorter than this take the kind of the one before.
inline constexpr double kShortestActivitySeconds = 60;

struct TRigActivity {
    TDateTime Start = 0, Stop = 0;
    int32_t Kind = kNoActivity;
    TRigState State = TRigState::Unknown;  // the state of most of its time; a trip's direction
};
// A run's activities in time order, neighbours of one kind joined (gaps in
// the records stay gaps).
QD_API std::vector<TRigActivity> RigActivities(const TRigRun& run);

// Whether the sensors can tell this kind of work from others: drilling,
// tripping (running casing too), circulating, reaming, connections, and the
// same kinds under complications, defects and accidents.
QD_API bool SensorsTell(int32_t code);
// Whether an activity and a kind code of the journal or the records agree;
// code 0 ("Неизвестно") agrees with everything. A connection does not agree
// with drilling: a journal that lumps its connections into drilling shows the
// drilling longer than it was.
QD_API bool ActivityAgrees(int32_t activity, int32_t code);
// Whether two kind codes (journal, records) stand for the same work.
QD_API bool KindsAgree(int32_t a, int32_t b);

inline constexpr int32_t kNoJournal = INT32_MIN;  // no operation of the journal at that time

// A stretch where the three readings disagree.
struct TAuditStretch {
    TDateTime Start = 0, Stop = 0;
    int32_t JournalKind = kNoJournal;
    int32_t RecordKind = 0;
    int32_t Activity = kNoActivity;
    TRigState State = TRigState::Unknown;
    double Minutes() const { return (Stop - Start) * 1440; }
};
// The stretches of a run's records lasting at least minMinutes where its
// activities, the journal (sorted by start; null: none) and the records'
// operation codes do not all agree. The records are those the states were
// told from.
QD_API std::vector<TAuditStretch> AuditRun(std::span<const TMeasureRecord> records,
                                           const std::vector<TRigActivity>& activities,
                                           const TOperations* journal, double minMinutes);

// The journal the sensors propose: an operation for each activity with a kind.
QD_API TOperations ProposedJournal(const std::vector<TRigActivity>& activities);
