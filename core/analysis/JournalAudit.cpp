#include "JournalAudit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kSameTime = 1e-3 / kSecondsPerDay;  // a millisecond

// The kinds' classes of work: the oper groups of the kind table ("БУР" 11,
// "СПО" 13, "ПРОМ" 14, "ПРР" 15, "НАР" 20, "РАСШ" 23, ...), where the table
// files a kind under one; casing run in trips, and "Проработка" of the casing
// category reams. Any other kind is a class of its own.
enum : int32_t { ccDrill = 11, ccTrip = 13, ccCirculate = 14, ccReam = 15, ccConnect = 20, ccWiden = 23 };

int32_t KindClass(int32_t code) {
    if (code == 12) return ccTrip;  // "Спуск ОК"
    if (code == 23) return ccReam;  // "Проработка" under "Крепление"
    if (code >= 0 && code < int32_t(AllOperations.size())) {
        int32_t group = AllOperations[size_t(code)].typegroup;
        if (group >= 11 && group <= 23) return group;
    }
    return 1000 + code;
}

// The class an activity's kind stands for.
int32_t ActivityClass(int32_t activity) {
    switch (activity) {
    case 1: return ccTrip;
    case 2: return ccDrill;
    case 3: return ccReam;
    case 4: return ccCirculate;
    case 8: return ccConnect;
    default: return 1000 + activity;
    }
}

bool ClassesAgree(int32_t a, int32_t b) {
    if (a == b) return true;
    auto pair = [&](int32_t x, int32_t y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(ccReam, ccWiden);
}

struct TSpan {
    TDateTime Start, Stop;
    bool Connection;
};

int32_t KindOf(TRigState s, bool inConnection, bool inTrip) {
    using enum TRigState;
    switch (s) {
    case Unknown: return kAnyActivity;
    case Reaming: return 3;
    case Circulating: return 4;
    default: break;
    }
    if (inConnection) return 8;
    if (inTrip && (IsTripping(s) || s == InSlips || s == Static)) return 1;
    if (IsDrilling(s)) return 2;
    return kNoActivity;
}

// An activity being built, with its time by state.
struct TPiece {
    TRigActivity A;
    std::array<double, kRigStateCount> Seconds{};
    double Length() const { return (A.Stop - A.Start) * kSecondsPerDay; }
};

bool Touch(const TPiece& a, const TPiece& b) { return std::fabs(b.A.Start - a.A.Stop) < kSameTime; }

void Join(TPiece& into, const TPiece& p) {
    into.A.Stop = p.A.Stop;
    for (size_t i = 0; i < into.Seconds.size(); ++i) into.Seconds[i] += p.Seconds[i];
}

}  // namespace

bool SensorsTell(int32_t code) {
    switch (KindClass(code)) {
    case ccDrill:
    case ccTrip:
    case ccCirculate:
    case ccReam:
    case ccConnect:
    case ccWiden: return true;
    default: return false;
    }
}

bool ActivityAgrees(int32_t activity, int32_t code) {
    if (activity == kAnyActivity || code == 0) return true;
    if (activity == kNoActivity) return !SensorsTell(code);
    return ClassesAgree(ActivityClass(activity), KindClass(code));
}

bool KindsAgree(int32_t a, int32_t b) { return a == 0 || b == 0 || ClassesAgree(KindClass(a), KindClass(b)); }

std::vector<TRigActivity> RigActivities(const TRigRun& run) {
    std::vector<TSpan> spans;
    for (const TRigConnection& c : run.Connections)
        spans.push_back({c.LeaveBottom, c.HasWeightOn ? c.WeightOn : c.SlipsPulled, true});
    for (const TRigTrip& t : run.Trips) spans.push_back({t.Start, t.Stop, false});
    std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Start < b.Start; });

    // Each segment cut where a span begins or ends inside it.
    std::vector<TPiece> pieces;
    size_t first = 0;
    std::vector<TDateTime> cuts;
    for (const TRigSegment& seg : run.Segments) {
        while (first < spans.size() && spans[first].Stop <= seg.Start) ++first;
        cuts.assign({seg.Start, seg.Stop});
        for (size_t k = first; k < spans.size() && spans[k].Start < seg.Stop; ++k)
            for (TDateTime t : {spans[k].Start, spans[k].Stop})
                if (t > seg.Start && t < seg.Stop) cuts.push_back(t);
        std::sort(cuts.begin(), cuts.end());
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            const TDateTime a = cuts[c], b = cuts[c + 1];
            if (b <= a) continue;
            const TDateTime mid = (a + b) / 2;
            bool inConnection = false, inTrip = false;
            for (size_t k = first; k < spans.size() && spans[k].Start < seg.Stop; ++k)
                if (spans[k].Start < mid && mid < spans[k].Stop)
                    (spans[k].Connection ? inConnection : inTrip) = true;
            // Where the station's clock went back, what comes again is left out.
            if (!pieces.empty() && b <= pieces.back().A.Stop) continue;
            TPiece p;
            p.A = {std::max(a, pieces.empty() ? a : pieces.back().A.Stop), b,
                   KindOf(seg.State, inConnection, inTrip), seg.State};
            p.Seconds[size_t(seg.State)] = (b - p.A.Start) * kSecondsPerDay;
            if (!pieces.empty() && Touch(pieces.back(), p) && pieces.back().A.Kind == p.A.Kind)
                Join(pieces.back(), p);
            else
                pieces.push_back(p);
        }
    }
    // Short activities go to the one before; then neighbours of one kind join.
    std::vector<TPiece> joined;
    for (const TPiece& p : pieces) {
        if (!joined.empty() && Touch(joined.back(), p) &&
            (p.Length() < kShortestActivitySeconds || p.A.Kind == joined.back().A.Kind))
            Join(joined.back(), p);
        else
            joined.push_back(p);
    }
    std::vector<TRigActivity> out;
    out.reserve(joined.size());
    for (TPiece& p : joined) {
        p.A.State = TRigState(std::max_element(p.Seconds.begin(), p.Seconds.end()) - p.Seconds.begin());
        // A trip spends more time in the slips than travelling: it is told by
        // its direction.
        const double in = p.Seconds[size_t(TRigState::TripIn)], up = p.Seconds[size_t(TRigState::TripOut)];
        if (p.A.Kind == 1 && in + up > 0) p.A.State = in >= up ? TRigState::TripIn : TRigState::TripOut;
        out.push_back(p.A);
    }
    return out;
}

std::vector<TAuditStretch> AuditRun(std::span<const TMeasureRecord> records,
                                    const std::vector<TRigActivity>& activities, const TOperations* journal,
                                    double minMinutes) {
    std::vector<TAuditStretch> out;
    static const std::vector<TOperation> none;
    const std::vector<TOperation>& ops = journal ? journal->Items() : none;
    // A stretch goes on while the readings disagree with the same activity
    // and journal kind: the records' codes, which a station switches a few
    // seconds off the sensors, may change within it, and it shows the code
    // of most of its time.
    bool open = false;
    TAuditStretch cur;
    std::vector<std::pair<int32_t, double>> codeTimes;
    auto close = [&] {
        if (open && cur.Minutes() >= minMinutes) {
            cur.RecordKind =
                std::max_element(codeTimes.begin(), codeTimes.end(), [](const auto& x, const auto& y) {
                    return x.second < y.second;
                })->first;
            out.push_back(cur);
        }
        open = false;
    };
    size_t a = 0, o = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        const TDateTime tp = records[i - 1].Time, t = records[i].Time;
        const double dt = (t - tp) * kSecondsPerDay;
        if (!(dt > 0) || dt > kRigMaxGapSeconds) {
            close();
            continue;
        }
        const TDateTime mid = (tp + t) / 2;
        while (a < activities.size() && activities[a].Stop < mid) ++a;
        const bool hasActivity = a < activities.size() && activities[a].Start <= mid;
        const int32_t act = hasActivity ? activities[a].Kind : kAnyActivity;
        while (o + 1 < ops.size() && ops[o + 1].Start() <= mid) ++o;
        const int32_t jk =
            o < ops.size() && ops[o].Start() <= mid && mid < ops[o].Stop() ? ops[o].Kind() : kNoJournal;
        const int32_t rk = records[i].operation;
        const bool journalKnown = jk != kNoJournal;
        const bool disagree =
            !ActivityAgrees(act, rk) || (journalKnown && (!ActivityAgrees(act, jk) || !KindsAgree(jk, rk)));
        if (!disagree) {
            close();
            continue;
        }
        if (!open || cur.Activity != act || cur.JournalKind != jk || cur.Stop != tp) {
            close();
            open = true;
            cur = {tp, t, jk, rk, act, hasActivity ? activities[a].State : TRigState::Unknown};
            codeTimes.clear();
        }
        cur.Stop = t;
        auto code =
            std::find_if(codeTimes.begin(), codeTimes.end(), [rk](const auto& c) { return c.first == rk; });
        if (code == codeTimes.end())
            codeTimes.push_back({rk, dt});
        else
            code->second += dt;
    }
    close();
    return out;
}

TOperations ProposedJournal(const std::vector<TRigActivity>& activities) {
    TOperations ops;
    for (const TRigActivity& a : activities)
        if (a.Kind >= 0 && a.Stop > a.Start) ops.AddOperation(a.Start, a.Stop, a.Kind);
    return ops;
}
