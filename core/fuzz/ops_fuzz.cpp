// Reads arbitrary bytes as an operations journal stream, checks that what was
// read survives a save and a second read unchanged, and runs the editing rules
// over it.
#include "Ops.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Times are compared as raw bytes: a NaN that came through unchanged counts as equal, which ==
// would deny, and 0.0 differs from -0.0.
bool SameBits(const TOperation& a, const TOperation& b) {
    TDateTime as = a.Start(), bs = b.Start(), ae = a.Stop(), be = b.Stop();
    return std::memcmp(&as, &bs, sizeof as) == 0 && std::memcmp(&ae, &be, sizeof ae) == 0 &&
           a.Kind() == b.Kind() && a.Text() == b.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TOperations ops;
    // A rejected stream does not end the test: whatever ops holds after the exception still goes
    // through the round trip.
    try {
        ops.LoadFromStream(in);
    } catch (const Exception&) {}

    TOperations again;
    // Outside any try block: an exception on reading back bytes that SaveToBytes has just produced
    // fails the run.
    again.LoadFromBytes(ops.SaveToBytes());
    if (again.Count() != ops.Count()) std::abort();
    for (int i = 0; i < ops.Count(); ++i)
        if (!SameBits(*ops.GetOperation(i), *again.GetOperation(i))) std::abort();

    if (ops.Count() > 0) {
        TDateTime from = ops.GetOperation(0)->Start(), to = ops.GetOperation(ops.Count() - 1)->Stop();
        int a = 0, b = 0;
        ops.CalcIntervalIndices(from, to, a, b);
        (void)ops.TimeOf(ops.GetOperation(0)->Kind(), 0, 0);
        (void)ops.OpAt(to);
        (void)ops.Left(to);
        (void)ops.Right(from);
        std::unique_ptr<TOperations> slice = ops.Slice(from, to);
        slice->RemoveOp(ops.MinOperation());
        ops.MakeContinuous();
        // Neighbours of one kind must have been merged: kinds A, A, B have to come out as A, B.
        for (int i = 1; i < ops.Count(); ++i)
            if (ops.GetOperation(i)->Kind() == ops.GetOperation(i - 1)->Kind()) std::abort();
    }
    return 0;
}
