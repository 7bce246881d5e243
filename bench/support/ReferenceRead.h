// The reference of the load benchmarks: the page-cache read limit.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// Each iteration reads the file front to back through a reused 4 MB buffer
// (the project's chunked reader) and touches nothing else; sets the bytes
// processed.
void ReadThroughReusedBuffer(benchmark::State& state, const std::string& path);

}  // namespace bench
