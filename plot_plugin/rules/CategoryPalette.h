// Colours of the seven operation categories (OperationGroup: drilling,
// auxiliary work, casing, complications, defects, accidents, other), shared by
// every chart that shows the journal, so that one category looks the same in
// each of them.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kCategoryCount = 7;

// 0xRRGGBB of each category, by category number.
inline constexpr std::array<uint32_t, kCategoryCount> kCategoryColors{
    0x2E8B57,  // drilling: green
    0x4682B4,  // auxiliary work: steel blue
    0x8B5A2B,  // casing: brown
    0xE6A117,  // complications: amber
    0x9B59B6,  // defects: violet
    0xD62728,  // accidents: red
    0xA0A0A0,  // other: grey
};

// The colour of an operation kind's category. (A category's name is the
// core's CategoryName, a source text.)
uint32_t CategoryColorOfKind(int32_t kind);
