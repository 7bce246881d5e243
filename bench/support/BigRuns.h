// The hole of the run benchmarks: two runs of a million records each.
#pragma once

#include "TestDir.h"

#include <string>

namespace bench {

struct TBigRuns {
    std::string HoleDir;  // with a trailing "/"
    std::string NewRun;  // 1.realtim: new format, 57 columns
    std::string OldTim;  // 2.tim of 2.rac: old format, 32 columns of inpgti.nbl
};

// Writes the hole "h" into dir: records five seconds apart, depths rising by
// a centimetre, values varying per column, the operation code changing every
// `recordsPerOperation` records (every record unless given).
TBigRuns WriteBigRunHole(const TTestDir& dir, int records, int recordsPerOperation = 1);

}  // namespace bench
