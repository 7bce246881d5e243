// Reads arbitrary bytes as an operations journal and counts its time as the
// balance does: the stretches never overlap, each belongs to the operation
// that started last among those covering it, they cover exactly the union of
// the operations, and whole and days add up to their calendar time. The
// first byte chooses the day-start hour.
#include "Ops.h"
#include "TimeBalance.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct TOp {
    TSeconds From, To;
    int32_t Kind;
};

// The operations the balance counts, as it is documented to take them.
std::vector<TOp> Counted(const TOperations& ops) {
    std::vector<TOp> counted;
    for (const TOperation& op : ops.Items())
        if (IsSecondsTime(op.Start()) && IsSecondsTime(op.Stop()) && ToSeconds(op.Start()) < ToSeconds(op.Stop()))
            counted.push_back({ToSeconds(op.Start()), ToSeconds(op.Stop()), op.Kind()});
    std::stable_sort(counted.begin(), counted.end(), [](const TOp& a, const TOp& b) { return a.From < b.From; });
    return counted;
}

// The kind holding second t: the operation covering it that started last.
bool Holder(const std::vector<TOp>& ops, TSeconds t, int32_t& kind) {
    bool found = false;
    for (const TOp& op : ops)
        if (op.From <= t && t < op.To) {
            kind = op.Kind;
            found = true;
        }
    return found;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t dayStart = data[0] % 24;
    TOperations ops;
    try {
        ops.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const Exception&) {}
    if (ops.Count() > 2000) return 0;  // the brute force below is quadratic

    const TJournalCover cover(ops);
    const std::vector<TOp> counted = Counted(ops);
    Check(cover.Empty() == counted.empty());
    TSeconds covered = 0;
    for (size_t i = 0; i < cover.Pieces().size(); ++i) {
        const TKindPiece& p = cover.Pieces()[i];
        Check(p.From < p.To);
        if (i > 0) Check(cover.Pieces()[i - 1].To <= p.From);
        int32_t kind = 0;
        Check(Holder(counted, p.From, kind) && kind == p.Kind);
        Check(Holder(counted, p.To - 1, kind) && kind == p.Kind);
        covered += p.To - p.From;
    }
    // The union of the operations, measured apart.
    TSeconds unionLength = 0, reach = 0;
    bool any = false;
    for (const TOp& op : counted) {
        const TSeconds from = any ? std::max(op.From, reach) : op.From;
        if (op.To > from) unionLength += op.To - from;
        reach = any ? std::max(reach, op.To) : op.To;
        any = true;
    }
    Check(covered == unionLength);
    if (cover.Empty()) return 0;

    TKindSeconds whole;
    const TSeconds recorded = cover.AddKinds(cover.First(), cover.Last(), whole);
    Check(recorded == covered);
    // Whole days from the one holding the first start: they hold it all.
    if (cover.Last() - cover.First() > 400 * 86400) return 0;
    TSeconds days = 0;
    for (TSeconds d = DayStartOf(cover.First(), dayStart); d < cover.Last(); d += 86400) {
        TKindSeconds kinds;
        const TSeconds in = cover.AddKinds(d, d + 86400, kinds);
        Check(in >= 0 && in <= 86400);
        days += in;
    }
    Check(days == recorded);
    return 0;
}
