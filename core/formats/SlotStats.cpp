#include "SlotStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

#if defined(__x86_64__)
// Where the processor has AVX2, eight neighbouring slots are worked out
// together in vector registers. The records are taken a block at a time, and
// the groups of eight slots walk the whole block before the next block is
// taken: the block stays in the first-level cache and each group's running
// figures stay in registers. Blocks are small (a few kilobytes): the next
// block is asked for while this one is worked on, and a few dozen such
// requests at once keep up with the work where a few hundred stall it.
constexpr size_t kLanes = 8;
constexpr size_t kBlockBytes = 3 << 10;
// Groups in which every value counts walk a block this many side by side.
constexpr size_t kEveryTogether = 4;

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Running figures of one group: slots [Start, Start + 8). Minimum and maximum
// start at +inf and -inf, so a lane that has counted nothing yet takes any
// value; NaN, never below or above anything, changes neither (a first counted
// NaN is put right at the end).
struct TLanes {
    size_t Start = 0;
    bool Every = false;  // every value of each of the group's own slots counts
    float Low[kLanes];  // -inf where every value counts
    int32_t All[kLanes];  // -1 where every value counts, NaN included
    int32_t Count[kLanes] = {};  // not kept when Every: then every record counts
    double Sum[kLanes] = {};
    float Min[kLanes], Max[kLanes];
};

// One group over records [0, n) of a block. The maximum needs no filter: a
// value left out is below every counted one, so once a lane has counted a
// value it no longer shows (a lane that counts nothing reads 0).
[[gnu::target("avx2")]] void SumLanes(const char* block, size_t stride, size_t n, TLanes& s) {
    const char* first = block + s.Start * sizeof(float);
    const __m256 low = _mm256_loadu_ps(s.Low), inf = _mm256_set1_ps(kInf);
    const __m256 all = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.All)));
    __m256i count = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.Count));
    __m256d sumLo = _mm256_loadu_pd(s.Sum), sumHi = _mm256_loadu_pd(s.Sum + 4);
    __m256 mn = _mm256_loadu_ps(s.Min), mx = _mm256_loadu_ps(s.Max);
    for (size_t i = 0; i < n; ++i) {
        __m256 v = _mm256_loadu_ps(reinterpret_cast<const float*>(first + i * stride));
        __m256 ge = _mm256_cmp_ps(v, low, _CMP_GE_OQ);
        __m256 take = _mm256_or_ps(ge, all);
        count = _mm256_sub_epi32(count, _mm256_castps_si256(take));  // a taken lane is -1
        __m256 counted = _mm256_and_ps(v, take);  // 0 where not taken, which adds nothing
        sumLo = _mm256_add_pd(sumLo, _mm256_cvtps_pd(_mm256_castps256_ps128(counted)));
        sumHi = _mm256_add_pd(sumHi, _mm256_cvtps_pd(_mm256_extractf128_ps(counted, 1)));
        mn = _mm256_min_ps(_mm256_blendv_ps(inf, v, ge), mn);  // a < b ? a : b
        mx = _mm256_max_ps(v, mx);  // a > b ? a : b
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.Count), count);
    _mm256_storeu_pd(s.Sum, sumLo);
    _mm256_storeu_pd(s.Sum + 4, sumHi);
    _mm256_storeu_ps(s.Min, mn);
    _mm256_storeu_ps(s.Max, mx);
}

// G groups in which every value counts, side by side over records [0, n) of a
// block: no comparison, and the sums of one group do not wait for those of
// another. A NaN is left out of minimum and maximum by the instructions
// themselves (a < b ? a : b is b when a is NaN).
template <size_t G>
[[gnu::target("avx2")]] void SumEvery(const char* block, size_t stride, size_t n, TLanes* const* set) {
    const char* first[G];
    __m256d sumLo[G], sumHi[G];
    __m256 mn[G], mx[G];
#pragma GCC unroll 4
    for (size_t g = 0; g < G; ++g) {
        first[g] = block + set[g]->Start * sizeof(float);
        sumLo[g] = _mm256_loadu_pd(set[g]->Sum);
        sumHi[g] = _mm256_loadu_pd(set[g]->Sum + 4);
        mn[g] = _mm256_loadu_ps(set[g]->Min);
        mx[g] = _mm256_loadu_ps(set[g]->Max);
    }
    // The loops over the groups are unrolled so that the figures stay in registers.
    for (size_t i = 0; i < n; ++i)
#pragma GCC unroll 4
        for (size_t g = 0; g < G; ++g) {
            const float* p = reinterpret_cast<const float*>(first[g] + i * stride);
            __m256 v = _mm256_loadu_ps(p);
            sumLo[g] = _mm256_add_pd(sumLo[g], _mm256_cvtps_pd(_mm_loadu_ps(p)));
            sumHi[g] = _mm256_add_pd(sumHi[g], _mm256_cvtps_pd(_mm_loadu_ps(p + 4)));
            mn[g] = _mm256_min_ps(v, mn[g]);
            mx[g] = _mm256_max_ps(v, mx[g]);
        }
#pragma GCC unroll 4
    for (size_t g = 0; g < G; ++g) {
        _mm256_storeu_pd(set[g]->Sum, sumLo[g]);
        _mm256_storeu_pd(set[g]->Sum + 4, sumHi[g]);
        _mm256_storeu_ps(set[g]->Min, mn[g]);
        _mm256_storeu_ps(set[g]->Max, mx[g]);
    }
}

void SumEverySet(const char* block, size_t stride, size_t n, TLanes* const* set, size_t size) {
    switch (size) {
    case 1: return SumEvery<1>(block, stride, n, set);
    case 2: return SumEvery<2>(block, stride, n, set);
    case 3: return SumEvery<3>(block, stride, n, set);
    default: return SumEvery<4>(block, stride, n, set);
    }
}
static_assert(kEveryTogether == 4, "SumEverySet dispatches up to four groups");

// Groups of eight from slot 0; the last one ends at the last slot and leaves
// out the lanes of slots an earlier group has.
void SumGroups(const char* first, size_t stride, size_t records, size_t slots, const TSlotFilter* filters,
               TSlotStats* out) {
    size_t groupCount = (slots + kLanes - 1) / kLanes;
    std::vector<TLanes> groups(groupCount);
    std::vector<TLanes*> every, filtered;
    for (size_t g = 0; g < groupCount; ++g) {
        TLanes& s = groups[g];
        s.Start = std::min(g * kLanes, slots - kLanes);
        s.Every = true;
        for (size_t l = 0; l < kLanes; ++l) {
            size_t k = s.Start + l;
            bool own = k >= g * kLanes;
            bool all = own && filters[k].All;
            s.Low[l] = all ? -kInf : own ? filters[k].Low : std::numeric_limits<float>::quiet_NaN();
            s.All[l] = all ? -1 : 0;
            s.Min[l] = kInf;
            s.Max[l] = -kInf;
            if (own && !all) s.Every = false;
        }
        (s.Every ? every : filtered).push_back(&s);
    }
    const size_t blockRecords = std::max<size_t>(1, kBlockBytes / stride);
    for (size_t b = 0; b < records; b += blockRecords) {
        size_t n = std::min(blockRecords, records - b);
        const char* block = first + b * stride;
        // The groups walk a block in strides, which the processor does not foresee.
        if (b + n < records) {
            size_t bytes = std::min(blockRecords, records - b - n) * stride;
            for (size_t at = 0; at < bytes; at += 64) _mm_prefetch(block + n * stride + at, _MM_HINT_T0);
        }
        for (size_t at = 0; at < every.size(); at += kEveryTogether)
            SumEverySet(block, stride, n, every.data() + at, std::min(kEveryTogether, every.size() - at));
        for (TLanes* s : filtered) SumLanes(block, stride, n, *s);
    }
    for (size_t g = 0; g < groupCount; ++g)
        for (size_t l = 0; l < kLanes; ++l) {
            const TLanes& s = groups[g];
            size_t k = s.Start + l;
            if (k < g * kLanes) continue;
            TSlotStats& o = out[k];
            o.Count = s.Every ? int32_t(records) : s.Count[l];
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
#endif

// One slot at a time, the figures as defined: for fewer slots than a group,
// and where there is no AVX2.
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
#if defined(__x86_64__)
    if (slots >= kLanes && HasAvx2()) return SumGroups(first, stride, records, slots, filters, out);
#endif
    SumEach(first, stride, records, slots, filters, out);
}
