// Column lists in both layouts: mapping never crashes, and every mapped
// parameter points at a descriptor that was read whole.
#include "RParcer.h"

#include <cstdlib>

namespace {

int CountDescriptors(std::string_view s, bool oldFormat) {
    TByteReader r(s);
    if (!oldFormat) r.Skip(1);
    TColumnDescriptor d;
    int n = 0;
    while (ReadColumnDescriptor(r, oldFormat, d)) {
        if (r.Pos() > r.Size()) std::abort();
        ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    static TRaceParser parser;
    for (bool oldFormat : {true, false}) {
        parser.ResetParams();
        parser.ParceParams(s, oldFormat);
        int descriptors = CountDescriptors(s, oldFormat);
        for (int i = 0; i < parser.Count(); ++i) {
            int pos = parser.Params(i).pos;
            if (pos < -1 || pos >= descriptors) std::abort();
        }
        // A record read with that mapping: the same bytes serve as one.
        TMeasureRecord rec;
        parser.ParseMeasures(s, oldFormat, rec);
    }
    return 0;
}
