// Statistics of many value slots side by side in a long list of records (a
// run's records, a measurements file's store), worked out in one pass that
// takes every slot of a record while the record is at hand.
#pragma once

#include "qdexport.h"

#include <cstddef>
#include <cstdint>

// Which values of a slot count: those >= Low, or every one, NaN included.
struct TSlotFilter {
    float Low = 0;
    bool All = true;
};

// The counted values' number, sum (double precision, in record order), minimum
// and maximum. The first counted value sets minimum and maximum and a later NaN
// changes neither; all 0 when no value counts.
struct TSlotStats {
    int32_t Count = 0;
    double Sum = 0, Min = 0, Max = 0;
};

// The figures of `slots` float slots that lie one after the other from
// `first` in each of `records` records `stride` bytes apart; `filters` and
// `out` hold one entry per slot.
QD_API void SumSlots(const char* first, size_t stride, size_t records, size_t slots,
                     const TSlotFilter* filters, TSlotStats* out);
