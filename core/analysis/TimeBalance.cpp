/*
 * Splits the calendar time of a run, a hole or an area among the kinds of journal operations,
 * keeps the uncovered remainder apart, and derives drilling speeds from the result. TJournalCover
 * first flattens a journal into disjoint pieces of one kind each, so overlapping operations share
 * no second. Window cuts a span out of that cover, HoleParts builds the whole, the run rows and
 * the day rows from such windows, and TObjectBalance::Of adds up the holes of an area.
 */
#include "TimeBalance.h"

#include "GeoObj.h"
#include "Ops.h"
#include "Translate.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

constexpr TSeconds kDay = 86400;
constexpr int32_t kOtherCategory = 6;

// Indexed by TFigure, so the rows must stand in that enum's order; ClassName also counts on the
// class rows following one another from Productive on.
const std::array<TFigureText, kFigureCount> kFigures = {{
    {N_("Календарное время"), N_("ч"),
     N_("скважина: охват журнала; рейс: от первой до последней записи; сутки: 24 ч; площадь: сумма скважин")},
    {N_("Производительное время"), N_("ч"),
     N_("категории 0–2 (Проходка, Вспомогательные работы, Крепление), кроме кода 0")},
    {N_("Непроизводительное время"), N_("ч"), N_("категории 3–5 (Осложнения, Брак, Аварии)")},
    {N_("Прочее время"), N_("ч"), N_("категория 6 (Простой, Ремонт, коды вне таблицы) и код 0 «Неизвестно»")},
    {N_("Без записи"), N_("ч"), N_("календарное время, не покрытое операциями журнала")},
    {N_("Метры проходки"), N_("м"), N_("Σ по рейсам max(0, глубина рейса − глубина скважины до рейса)")},
    {N_("Механическая скорость"), N_("м/ч"), N_("м ÷ ч бурения (вид 2)")},
    {N_("Рейсовая скорость"), N_("м/ч"), N_("м ÷ ч видов 2, 1 и 8 (бурение, СПО, наращивание)")},
    {N_("Коммерческая скорость"), N_("м/ст.-мес."), N_("м × 720 ÷ календарные ч")},
    {N_("НПВ на 1000 м"), N_("ч"), N_("непроизводительные ч × 1000 ÷ м")},
}};

// The operations the balance counts, in whole seconds, in order of start and
// then of the journal.
struct TCounted {
    TSeconds From, To;
    int32_t Kind;
};

// Operations that end no later than they start are dropped: the sweep in TJournalCover needs From
// < To to move forward. The stable sort keeps journal order among equal starts, which decides who
// holds the time there.
std::vector<TCounted> Counted(const TOperations& ops) {
    std::vector<TCounted> counted;
    counted.reserve(size_t(ops.Count()));
    for (const TOperation& op : ops.Items()) {
        if (!IsSecondsTime(op.Start()) || !IsSecondsTime(op.Stop())) continue;
        const TSeconds from = ToSeconds(op.Start()), to = ToSeconds(op.Stop());
        if (from < to) counted.push_back({from, to, op.Kind()});
    }
    std::stable_sort(counted.begin(), counted.end(),
                     [](const TCounted& a, const TCounted& b) { return a.From < b.From; });
    return counted;
}

// A balance of the cover's time within [from, to).
TTimeBalance Window(const TJournalCover& cover, TSeconds from, TSeconds to) {
    TTimeBalance b;
    if (to <= from) return b;
    b.Spanned = true;
    b.From = from;
    b.To = to;
    b.Calendar = to - from;
    // AddKinds fills b.Kinds and returns the seconds it added, so Kinds and NoRecord together make
    // up Calendar exactly.
    b.NoRecord = b.Calendar - cover.AddKinds(from, to, b.Kinds);
    return b;
}

// The balance and rows of one hole, or of one of its runs.
struct TParts {
    TTimeBalance Whole;
    std::vector<TTimeBalance> Runs;
    std::vector<TTimeBalance> Days;
};

// The starts of the days that hold journal time or a deepening of the hole
// within [from, to), in order: days inside a gap of the journal and of the
// records are left out.
std::vector<TSeconds> BusyDays(const TJournalCover& cover, const TDepthGain* depth, TSeconds from,
                               TSeconds to, int32_t dayStart) {
    std::vector<TSeconds> days;
    for (const TKindPiece& p : cover.Pieces()) {
        const TSeconds a = std::max(p.From, from), b = std::min(p.To, to);
        if (a >= b) continue;
        TSeconds d = DayStartOf(a, dayStart);
        // An earlier piece may already have listed this day. With days from midnight and pieces
        // 20:00–02:00 and 05:00–09:00, the second begins in a listed day, so d steps to the next
        // midnight, past 09:00, and nothing is added.
        if (!days.empty() && d <= days.back()) d = days.back() + kDay;
        for (; d < b; d += kDay) days.push_back(d);
    }
    if (depth) {
        const size_t journal = days.size();
        for (const TDepthStep& s : depth->Curve())
            if (s.Time >= from && s.Time < to) {
                // Compared only with days added by this loop, since the journal's last day may be
                // later; days found by both go in the merge and unique below.
                const TSeconds d = DayStartOf(s.Time, dayStart);
                if (days.size() == journal || days.back() != d) days.push_back(d);
            }
        std::inplace_merge(days.begin(), days.begin() + std::ptrdiff_t(journal), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
    }
    return days;
}

// The busy days within [from, to); cut to [from, to) when `cut`.
void AddDays(const TJournalCover& cover, const TDepthGain* depth, TSeconds from, TSeconds to,
             const TBalanceOptions& o, bool cut, std::vector<TTimeBalance>& days) {
    if (to <= from) return;
    for (TSeconds d : BusyDays(cover, depth, from, to, o.DayStart)) {
        // Uncut days keep their full 24 hours even at the ends of the journal, so time outside it
        // counts as NoRecord; a run's days are clipped to its span.
        const TSeconds a = cut ? std::max(d, from) : d, b = cut ? std::min(d + kDay, to) : d + kDay;
        TTimeBalance day = Window(cover, a, b);
        // A run's window ends at its last record, which its last day takes.
        if (depth) day.Metres = depth->Between(a, cut && b == to ? to + 1 : b);
        days.push_back(std::move(day));
    }
}

// With `only` set, gives the balance of that run and its days; otherwise that of the hole. Run
// rows exist only with o.Records or `only`, as they need the depth.
TParts HoleParts(THole& hole, TRace* only, const TBalanceOptions& o, bool inArea) {
    TParts parts;
    const TJournalCover cover(*hole.GetOperations());
    // A run's span is its records: a run's balance always takes them.
    std::optional<TDepthGain> depth;
    if (o.Records || only) depth = TDepthGain::OfHole(hole);

    for (int i = 0; depth && i < hole.ItemCount(); ++i) {
        TRace* run = hole.Race(i);
        if (only && run != only) continue;
        TTimeBalance r;
        // Runs() and hole.Race(i) go by the same index. A run without records keeps its row, but
        // unspanned, so Figure gives nothing for it.
        if (depth->Runs()[size_t(i)].HasRecords) {
            const TRaceStats* stats = run->GetStats();
            r = Window(cover, ToSeconds(stats->StartTime()), ToSeconds(stats->StopTime()));
        }
        r.Caption = inArea || only ? hole.Caption() + ", " + run->Caption() : run->Caption();
        r.RaceNumber = run->RaceNumber();
        r.OfRun = true;
        r.Metres = depth->GainOf(size_t(i));
        parts.Runs.push_back(std::move(r));
    }

    if (only) {
        parts.Whole = parts.Runs.empty() ? TTimeBalance{} : parts.Runs.front();
        AddDays(cover, &*depth, parts.Whole.From, parts.Whole.To, o, true, parts.Days);
    } else {
        // The hole's calendar time is the journal's reach alone; records outside it widen the days
        // below but not this.
        parts.Whole = Window(cover, cover.First(), cover.Last());
        parts.Whole.Caption = hole.Caption();
        if (depth) parts.Whole.Metres = depth->Metres();
        // The days hold the records too, so that their metres add up to the hole's.
        TSeconds from = cover.First(), to = cover.Last();
        if (depth && depth->HasRecords()) {
            // An empty cover has no first or last time to compare with, so the records' alone are
            // used. The added second keeps the last record inside the half-open span.
            from = cover.Empty() ? depth->First() : std::min(from, depth->First());
            to = cover.Empty() ? depth->Last() + 1 : std::max(to, depth->Last() + 1);
        }
        AddDays(cover, depth ? &*depth : nullptr, from, to, o, false, parts.Days);
    }
    return parts;
}

}  // namespace

// ---------------------------------------------------------------- kinds and classes

int32_t BalanceCategory(int32_t kind) { return kind == 0 ? kOtherCategory : OperationGroup(kind); }

// The name is asked of the first kind in the table that belongs to the category; with no such
// kind, code -1 supplies it.
std::string CategoryName(int32_t category) {
    for (int32_t code = 0; code < kOperationKindCount; ++code)
        if (AllOperations[size_t(code)].tepgroup == category) return OperationGroupName(code);
    return OperationGroupName(-1);
}

TBalanceClass ClassOfCategory(int32_t category) {
    if (category >= 0 && category <= 2) return TBalanceClass::Productive;
    if (category >= 3 && category <= 5) return TBalanceClass::NonProductive;
    return TBalanceClass::Other;
}

TBalanceClass ClassOfKind(int32_t kind) { return ClassOfCategory(BalanceCategory(kind)); }

std::string ClassName(TBalanceClass c) {
    return FigureText(TFigure(int32_t(TFigure::Productive) + int32_t(c))).Name;
}

const TFigureText& FigureText(TFigure f) { return kFigures[size_t(f)]; }

// Rounds half away from zero in integers: 5418 s is 1.505 h, and (541800 + 1800) / 3600 = 151
// gives 1.51, with no binary fraction to tip the tie.
double RoundedHours(TSeconds s) {
    const TSeconds hundredths = (std::abs(s) * 100 + 1800) / 3600;
    return (s < 0 ? -1 : 1) * double(hundredths) / 100;
}

std::optional<double> Share(TSeconds part, TSeconds whole) {
    if (whole == 0) return std::nullopt;
    return double(part) / double(whole);
}

// With days from 8, t = 10800 (03:00) gives t - offset = -18000, whose quotient truncates to 0;
// the negative remainder lowers it to -1, and the result is -57600, 08:00 of the day before.
TSeconds DayStartOf(TSeconds t, int32_t dayStart) {
    const TSeconds offset = TSeconds(std::clamp(dayStart, 0, 23)) * 3600;
    TSeconds days = (t - offset) / kDay;
    if ((t - offset) % kDay < 0) --days;  // towards the past for times before the origin
    return days * kDay + offset;
}

// ---------------------------------------------------------------- journal cover

TJournalCover::TJournalCover(const TOperations& ops) {
    // Sweeps through time: the operation started last holds the moment, and the one it interrupted
    // resumes when it ends. A 0–10 and B 3–5 give A 0–3, B 3–5, A 5–10. Of two with the same
    // start, the later in the journal wins.
    const std::vector<TCounted> counted = Counted(ops);
    // The operations started so far, the latest on top; one that has ended
    // leaves when it comes to the top.
    std::vector<size_t> started;
    size_t next = 0;
    TSeconds t = counted.empty() ? 0 : counted.front().From;
    while (next < counted.size() || !started.empty()) {
        while (next < counted.size() && counted[next].From <= t) started.push_back(next++);
        while (!started.empty() && counted[started.back()].To <= t) started.pop_back();
        if (started.empty()) {
            if (next < counted.size()) t = counted[next].From;  // a gap
            continue;
        }
        const TCounted& holder = counted[started.back()];
        // The holder changes only when it ends or another starts. Both lie after t, as the loops
        // above have taken in every start up to t, so each round moves on.
        const TSeconds until = next < counted.size() ? std::min(holder.To, counted[next].From) : holder.To;
        // Touching pieces of one kind are joined, but not across a gap. The pieces stay sorted and
        // disjoint, which the binary search in AddKinds relies on.
        if (!FPieces.empty() && FPieces.back().To == t && FPieces.back().Kind == holder.Kind)
            FPieces.back().To = until;
        else
            FPieces.push_back({t, until, holder.Kind});
        t = until;
    }
}

TSeconds TJournalCover::AddKinds(TSeconds from, TSeconds to, TKindSeconds& kinds) const {
    auto p = std::upper_bound(FPieces.begin(), FPieces.end(), from,
                              [](TSeconds v, const TKindPiece& piece) { return v < piece.To; });
    TSeconds sum = 0;
    for (; p != FPieces.end() && p->From < to; ++p) {
        const TSeconds part = std::min(p->To, to) - std::max(p->From, from);
        if (part <= 0) continue;
        kinds[p->Kind] += part;
        sum += part;
    }
    return sum;
}

// ---------------------------------------------------------------- one balance

TSeconds TTimeBalance::Recorded() const {
    return std::accumulate(Kinds.begin(), Kinds.end(), TSeconds(0),
                           [](TSeconds s, const auto& k) { return s + k.second; });
}

TSeconds TTimeBalance::Kind(int32_t kind) const {
    auto k = Kinds.find(kind);
    return k == Kinds.end() ? 0 : k->second;
}

TSeconds TTimeBalance::Category(int32_t category) const {
    TSeconds sum = 0;
    for (const auto& [kind, seconds] : Kinds)
        if (BalanceCategory(kind) == category) sum += seconds;
    return sum;
}

TSeconds TTimeBalance::Class(TBalanceClass c) const {
    // Time without record is no kind, so it is not among Kinds and would come out as zero below.
    if (c == TBalanceClass::NoRecord) return NoRecord;
    TSeconds sum = 0;
    for (const auto& [kind, seconds] : Kinds)
        if (ClassOfKind(kind) == c) sum += seconds;
    return sum;
}

TKindSeconds TTimeBalance::OtherLines() const {
    TKindSeconds lines;
    for (const auto& [kind, seconds] : Kinds)
        if (ClassOfKind(kind) == TBalanceClass::Other) lines[kind] = seconds;
    return lines;
}

std::optional<double> TTimeBalance::MechanicalSpeed() const {
    if (!Metres) return std::nullopt;
    return DrillingSpeed(*Metres, double(Kind(2)) / kDay);
}

std::optional<double> TTimeBalance::RunSpeed() const {
    const TSeconds s = Kind(2) + Kind(1) + Kind(8);
    if (!Metres || s <= 0) return std::nullopt;
    return *Metres / Hours(s);
}

std::optional<double> TTimeBalance::CommercialSpeed() const {
    if (!Metres || Calendar <= 0) return std::nullopt;
    // 720 is the hours of a 30-day month: 1500 m in 480 calendar hours make 2250 m per rig-month.
    return *Metres * 720 / Hours(Calendar);
}

std::optional<double> TTimeBalance::NptPer1000m() const {
    // The negated comparison refuses NaN metres along with zero and negative ones. For example, 12
    // h lost over 1500 m make 8 h.
    if (!Metres || !(*Metres > 0)) return std::nullopt;
    return Hours(Class(TBalanceClass::NonProductive)) * 1000 / *Metres;
}

std::optional<double> TTimeBalance::Figure(TFigure f) const {
    // A run with no records, or whose first and last fall on the same second, has no span and so
    // no figure, not even its metres.
    if (OfRun && !Spanned) return std::nullopt;
    switch (f) {
    case TFigure::Calendar: return Hours(Calendar);
    case TFigure::Productive: return Hours(Class(TBalanceClass::Productive));
    case TFigure::NonProductive: return Hours(Class(TBalanceClass::NonProductive));
    case TFigure::Other: return Hours(Class(TBalanceClass::Other));
    case TFigure::NoRecord: return Hours(NoRecord);
    case TFigure::Metres: return Metres;
    case TFigure::MechanicalSpeed: return MechanicalSpeed();
    case TFigure::RunSpeed: return RunSpeed();
    case TFigure::CommercialSpeed: return CommercialSpeed();
    case TFigure::NptPer1000m: return NptPer1000m();
    }
    return std::nullopt;
}

// From and To become the outer limits while Calendar is summed, so it can exceed To - From: two
// holes over the same day give 48 h. Metres stay empty only while neither side has them.
TTimeBalance& TTimeBalance::operator+=(const TTimeBalance& b) {
    if (b.Spanned) {
        From = Spanned ? std::min(From, b.From) : b.From;
        To = Spanned ? std::max(To, b.To) : b.To;
        Spanned = true;
    }
    Calendar += b.Calendar;
    NoRecord += b.NoRecord;
    for (const auto& [kind, seconds] : b.Kinds) Kinds[kind] += seconds;
    if (b.Metres) Metres = Metres.value_or(0) + *b.Metres;
    return *this;
}

// ---------------------------------------------------------------- objects

TObjectBalance TObjectBalance::Of(TGeoObject& obj, const TBalanceOptions& options,
                                  const TProgress& progress) {
    TObjectBalance result;
    auto take = [&](TParts parts) {
        result.FWhole = std::move(parts.Whole);
        result.FRuns = std::move(parts.Runs);
        result.FDays = std::move(parts.Days);
    };
    if (auto* run = dynamic_cast<TRace*>(&obj)) {
        if (THole* hole = run->Hole()) take(HoleParts(*hole, run, options, false));
        if (progress) result.FComplete = progress(1, 1);
        return result;
    }
    if (auto* hole = dynamic_cast<THole*>(&obj)) {
        take(HoleParts(*hole, nullptr, options, false));
        if (progress) result.FComplete = progress(1, 1);
        return result;
    }
    if (!dynamic_cast<TSquare*>(&obj)) return result;

    result.FWhole.Caption = obj.Caption();
    // Keyed by day start, so the same rig day of different holes lands in one row and the rows
    // come out in time order.
    std::map<TSeconds, TTimeBalance> days;
    const int all = obj.ItemCount();
    for (int i = 0; i < all; ++i) {
        auto* hole = dynamic_cast<THole*>(obj.Items(i));
        if (hole) {
            TParts parts = HoleParts(*hole, nullptr, options, true);
            result.FWhole += parts.Whole;
            for (TTimeBalance& r : parts.Runs) result.FRuns.push_back(std::move(r));
            for (const TTimeBalance& d : parts.Days) days[d.From] += d;
        }
        // Progress is asked after the hole is added, so on a stop the result holds the holes done
        // so far and FComplete marks it partial.
        if (progress && !progress(i + 1, all)) {
            result.FComplete = false;
            break;
        }
    }
    for (auto& [from, day] : days) result.FDays.push_back(std::move(day));
    return result;
}
