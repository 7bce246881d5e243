// Colours of the rig states (RigState.h) in the charts' band of states, apart
// from the categories' colours of the journal's band beside it; and of the
// connections and trips marked on the index.
#pragma once

#include "RigState.h"

#include <array>
#include <cstdint>
#include <string>

// 0xRRGGBB of each state, by TRigState.
inline constexpr std::array<uint32_t, kRigStateCount> kStateColors{
    0xE4E4E4,  // unknown: pale grey
    0x1B7F3B,  // rotary drilling: green
    0x8CCB6B,  // sliding: light green
    0xE6A117,  // reaming or washing: amber
    0x2F6FB0,  // tripping in: blue
    0x8E5BB5,  // tripping out: violet
    0x7A4E2D,  // in slips: brown
    0x35B4C6,  // circulating: cyan
    0xA8A8A8,  // static: grey
};
inline constexpr uint32_t kConnectionColor = 0xD62728;  // red

uint32_t StateColor(uint8_t state);
// The state's name in the current language.
std::string StateName(uint8_t state);
// Its short name, for the legend.
std::string StateShortName(uint8_t state);
