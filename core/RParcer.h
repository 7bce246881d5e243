// Run parameter parser: maps a run file's columns onto the known drilling parameters.
#pragma once

#include "misc.h"
#include "qdexport.h"

#include <array>
#include <cstdint>

// Number of drilling parameters the parser knows; fixes the slot order of records.
inline constexpr int kKnownParamCount = 57;

// One decoded run record. Kept by value in contiguous lists: a run may hold
// millions of them.
struct TMeasureRecord {
    TDateTime Time = 0;
    float Height = 0;
    uint8_t operation = 0;
    std::array<float, kKnownParamCount> measures{};  // 0 where the file has no column
};
