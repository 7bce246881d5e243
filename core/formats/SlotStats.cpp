#include "SlotStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Eight neighbouring slots are worked out together in vector registers. The
// records are taken a block at a time, and each group of eight slots walks the
// whole block before the next group does: the block stays in the first-level
// cache and each group's running figures stay in registers.
constexpr size_t kLanes = 8;
constexpr size_t kBlockRecords = 64;

using V8f = float __attribute__((vector_size(32)));
using V8i = int32_t __attribute__((vector_size(32)));
using V4d = double __attribute__((vector_size(32)));

constexpr float kInf = std::numeric_limits<float>::infinity();

// Running figures of one group, as plain arrays copied in and out of vector
// registers by SumLanes (nothing depends on how the heap aligns them). Minimum and
// maximum start at +inf and -inf, so a lane that has counted nothing yet takes
// any value; NaN, never below or above anything, changes neither (a first
// counted NaN is put right at the end).
struct TLanes {
    float Low[kLanes];
    int32_t All[kLanes];  // -1 where every value counts
    int32_t Count[kLanes] = {};
    double Sum[kLanes] = {};
    float Min[kLanes], Max[kLanes];
};

// One group over records [0, n); where the processor has AVX2 a copy built for
// it does eight lanes per instruction instead of four.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target_clones("avx2", "default")]]
#endif
void SumLanes(const char* first, size_t stride, size_t n, TLanes& s) {
    V8f low, mn, mx;
    V8i all, count;
    V4d sumLo, sumHi;
    std::memcpy(&low, s.Low, sizeof low);
    std::memcpy(&all, s.All, sizeof all);
    std::memcpy(&count, s.Count, sizeof count);
    std::memcpy(&sumLo, s.Sum, sizeof sumLo);
    std::memcpy(&sumHi, s.Sum + 4, sizeof sumHi);
    std::memcpy(&mn, s.Min, sizeof mn);
    std::memcpy(&mx, s.Max, sizeof mx);
    const V8f inf = V8f{} + kInf;
    for (size_t i = 0; i < n; ++i) {
        V8f v;
        std::memcpy(&v, first + i * stride, sizeof v);
        V8i take = (v >= low) | all;
        count -= take;  // a taken lane is -1
        V8f counted = V8f(V8i(v) & take);  // 0 where not taken, which adds nothing
        sumLo += __builtin_convertvector(__builtin_shufflevector(counted, counted, 0, 1, 2, 3), V4d);
        sumHi += __builtin_convertvector(__builtin_shufflevector(counted, counted, 4, 5, 6, 7), V4d);
        V8f forMin = take ? v : inf, forMax = take ? v : -inf;
        mn = forMin < mn ? forMin : mn;
        mx = forMax > mx ? forMax : mx;
    }
    std::memcpy(s.Count, &count, sizeof count);
    std::memcpy(s.Sum, &sumLo, sizeof sumLo);
    std::memcpy(s.Sum + 4, &sumHi, sizeof sumHi);
    std::memcpy(s.Min, &mn, sizeof mn);
    std::memcpy(s.Max, &mx, sizeof mx);
}

// Fewer slots than a group: one slot at a time, the figures as defined.
void SumEach(const char* first, size_t stride, size_t records, size_t slots, const TSlotFilter* filters,
             TSlotStats* out) {
    for (size_t k = 0; k < slots; ++k) {
        TSlotStats s;
        for (size_t i = 0; i < records; ++i) {
            float v;
            std::memcpy(&v, first + i * stride + k * sizeof(float), sizeof v);
            if (!filters[k].All && !(v >= filters[k].Low)) continue;
            if (s.Count == 0) {
                s.Min = s.Max = v;
            } else {
                if (v < s.Min) s.Min = v;
                if (v > s.Max) s.Max = v;
            }
            s.Sum += v;
            ++s.Count;
        }
        out[k] = s;
    }
}

}  // namespace

void SumSlots(const char* first, size_t stride, size_t records, size_t slots, const TSlotFilter* filters,
              TSlotStats* out) {
    if (slots < kLanes) return SumEach(first, stride, records, slots, filters, out);
    // Groups of eight from slot 0; the last one ends at the last slot and
    // leaves out the lanes of slots an earlier group has.
    size_t groupCount = (slots + kLanes - 1) / kLanes;
    std::vector<TLanes> groups(groupCount);
    std::vector<size_t> starts(groupCount);
    for (size_t g = 0; g < groupCount; ++g) {
        starts[g] = std::min(g * kLanes, slots - kLanes);
        TLanes& s = groups[g];
        for (size_t l = 0; l < kLanes; ++l) {
            size_t k = starts[g] + l;
            bool own = k >= g * kLanes;
            s.Low[l] = own ? filters[k].Low : std::numeric_limits<float>::quiet_NaN();
            s.All[l] = own && filters[k].All ? -1 : 0;
            s.Min[l] = kInf;
            s.Max[l] = -kInf;
        }
    }
    for (size_t b = 0; b < records; b += kBlockRecords) {
        size_t n = std::min(kBlockRecords, records - b);
        for (size_t g = 0; g < groupCount; ++g)
            SumLanes(first + b * stride + starts[g] * sizeof(float), stride, n, groups[g]);
    }
    for (size_t g = 0; g < groupCount; ++g)
        for (size_t l = 0; l < kLanes; ++l) {
            size_t k = starts[g] + l;
            if (k < g * kLanes) continue;
            const TLanes& s = groups[g];
            TSlotStats& o = out[k];
            o.Count = s.Count[l];
            o.Sum = s.Sum[l];
            o.Min = o.Count ? s.Min[l] : 0;
            o.Max = o.Count ? s.Max[l] : 0;
            if (o.Count && filters[k].All) {
                // Every value counts: the first counted is the first record's.
                float firstValue;
                std::memcpy(&firstValue, first + k * sizeof(float), sizeof firstValue);
                if (std::isnan(firstValue)) o.Min = o.Max = firstValue;
            }
        }
}
