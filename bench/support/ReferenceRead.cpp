/*
 * Times full passes over a file through TByteSource, taking all that is available and stepping
 * past it until Ensure(1) finds no more.
 */
#include "ReferenceRead.h"

#include "ByteSource.h"

#include <cstdint>

namespace bench {

void ReadThroughReusedBuffer(benchmark::State& state, const std::string& path) {
    uint64_t bytes = 0;
    for (auto _ : state) {
        TByteSource s = TByteSource::FromFile(path);
        // Restarted on each pass, so it ends as the size of one.
        bytes = 0;
        while (s.Ensure(1)) {
            bytes += s.Available().size();
            s.Advance(s.Available().size());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace bench
