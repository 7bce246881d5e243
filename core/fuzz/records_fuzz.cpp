// Single records in both layouts: decoding never reads past the data, a new
// record is taken exactly when its count byte matches its length, and values
// the record has no room for are 0.
#include "CodePage.h"
#include "RParcer.h"

#include <cmath>
#include <cstdlib>

namespace {

// A parser with every known parameter mapped, in reverse order, in both layouts.
std::string ColumnList(bool oldFormat) {
    std::string out;
    TByteWriter w(out);
    if (!oldFormat) w.U8(kKnownParamCount);
    for (int i = kKnownParamCount - 1; i >= 0; --i) {
        w.CString("c").CString("").CString("").CString(Utf8ToAnsi(RaceParcer.Params(i).VarName));
        w.Bytes(std::string(oldFormat ? kOldDescriptorTail : kNewDescriptorTail, '\0'));
    }
    return out;
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TRaceParser oldParser, newParser;
    static bool mapped = [] {
        oldParser.ParceParams(ColumnList(true), true);
        newParser.ParceParams(ColumnList(false), false);
        return true;
    }();
    (void)mapped;
    std::string_view s(reinterpret_cast<const char*>(data), size);
    TByteReader r(s);

    TMeasureRecord rec;
    if (!oldParser.ParseMeasures(s, true, rec)) std::abort();
    if (rec.operation != r.U8At(0) || !SameFloat(rec.Height, r.F32At(5))) std::abort();
    for (int i = 0; i < kKnownParamCount; ++i) {
        int pos = kKnownParamCount - 1 - i;
        float want = pos < kOldSlotCount ? r.F32At(13 + 4 * size_t(pos)) : 0.0f;
        if (!SameFloat(rec.measures[size_t(i)], want)) std::abort();
    }

    bool taken = newParser.ParseMeasures(s, false, rec);
    long n = (long(size) - long(kMeasureRecHdrSize)) / 4;
    if (taken != (long(r.U8At(17)) == n)) std::abort();
    if (taken)
        for (int i = 0; i < kKnownParamCount; ++i) {
            int pos = kKnownParamCount - 1 - i;
            float want = pos < n ? r.F32At(kMeasureRecHdrSize + 4 * size_t(pos)) : 0.0f;
            if (!SameFloat(rec.measures[size_t(i)], want)) std::abort();
        }
    return 0;
}
