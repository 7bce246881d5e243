#include "Envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

namespace {

// Four lanes of floats (and of their bits), compiled to the processor's vector
// instructions where it has them: a block of level 0 is a few loads,
// comparisons and shuffles.
using TFloat4 = float __attribute__((vector_size(16)));
using TBits4 = uint32_t __attribute__((vector_size(16)));

static_assert(kEnvelopeBlock % 4 == 0);

constexpr TFloat4 kInfinities = {INFINITY, INFINITY, INFINITY, INFINITY};

// Smallest and greatest of a vector's lanes, none of them NaN.
float LeastLane(TFloat4 v) {
    TFloat4 w = __builtin_shufflevector(v, v, 2, 3, 0, 1);
    v = w < v ? w : v;
    w = __builtin_shufflevector(v, v, 1, 0, 3, 2);
    return (w < v ? w : v)[0];
}

float GreatestLane(TFloat4 v) {
    TFloat4 w = __builtin_shufflevector(v, v, 2, 3, 0, 1);
    v = w > v ? w : v;
    w = __builtin_shufflevector(v, v, 1, 0, 3, 2);
    return (w > v ? w : v)[0];
}

bool AnyLane(TBits4 v) {
    uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The extremes of one block of samples: each sample is the first operand of
// its comparisons, so that a missing one (NaN), which fails them, is left out.
TMinMax Extremes(const float* values) {
    TFloat4 lo = kInfinities, hi = -lo;
    for (size_t i = 0; i < kEnvelopeBlock; i += 4) {
        TFloat4 v;
        std::memcpy(&v, values + i, sizeof v);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {LeastLane(lo), GreatestLane(hi)};
}

// Four samples written at `to`: past the cache when `Stream` (`to` is then
// 16-byte aligned), so that the lines they fill are not first read from
// memory only to be overwritten. A reader writes some 80 MB of curves for a
// run of a million records and reads none of it back while it reads.
template <bool Stream> void Put(float* to, TFloat4 v) {
#ifdef __SSE__
    if constexpr (Stream) {
        _mm_stream_ps(to, __m128(v));
        return;
    }
#endif
    std::memcpy(to, &v, sizeof v);
}

// `count` samples taken one every `stride` floats written to `to`, those
// whose bits are `missing`'s made NaN; their extremes added to m.
void CopySamples(float* to, const float* from, size_t stride, size_t count, float missing, TMinMax& m) {
    const uint32_t marker = std::bit_cast<uint32_t>(missing);
    for (size_t i = 0; i < count; ++i) {
        float v = from[i * stride];
        if (std::bit_cast<uint32_t>(v) == marker) v = NAN;
        to[i] = v;
        m.Add(v);
    }
}

// One block of samples (see CopySamples) and their extremes, taken from the
// vectors as they are written. The quick way keeps the running extremes as
// the first operand of their comparisons, which costs no copies of
// registers but would not leave a NaN out, and sums the samples: a NaN
// anywhere shows in the sum, and the marker in the least value. Such a block
// is written again one sample at a time.
template <bool Stream> TMinMax CopyBlock(float* to, const float* from, size_t stride, float missing) {
    TFloat4 lo = kInfinities, hi = -lo, sum = {};
    const float* p = from;
    for (size_t i = 0; i < kEnvelopeBlock; i += 4, p += 4 * stride) {
        TFloat4 v = {p[0], p[stride], p[2 * stride], p[3 * stride]};
        Put<Stream>(to + i, v);
        lo = lo < v ? lo : v;
        hi = hi > v ? hi : v;
        sum += v;
    }
    TMinMax m{LeastLane(lo), GreatestLane(hi)};
    if (!AnyLane(sum != sum) && m.Min > missing) return m;
    m = {};
    CopySamples(to, from, stride, kEnvelopeBlock, missing, m);
    return m;
}

// The blocks of the level above `count` blocks: each of two, the last of an
// odd count alone. Four blocks at a time as two vectors of (min, max) pairs;
// no block holds NaN (an empty one is +inf, -inf).
void HalveLevel(const TMinMax* below, size_t count, TMinMax* above) {
    static_assert(sizeof(TMinMax) == 2 * sizeof(float));
    size_t b = 0;
    for (; b + 4 <= count; b += 4) {
        TFloat4 a, c;
        std::memcpy(&a, below + b, sizeof a);
        std::memcpy(&c, below + b + 2, sizeof c);
        TFloat4 even = __builtin_shufflevector(a, c, 0, 1, 4, 5),
                odd = __builtin_shufflevector(a, c, 2, 3, 6, 7);
        TFloat4 lo = even < odd ? even : odd, hi = even > odd ? even : odd;
        TFloat4 pairs = __builtin_shufflevector(lo, hi, 0, 5, 2, 7);
        std::memcpy(static_cast<void*>(above + b / 2), &pairs, sizeof pairs);
    }
    for (; b + 1 < count; b += 2)
        above[b / 2] = {std::min(below[b].Min, below[b + 1].Min), std::max(below[b].Max, below[b + 1].Max)};
    if (count % 2) above[count / 2] = below[count - 1];
}

}  // namespace

TMinMax ExtremesOf(const float* values, size_t count) {
    TMinMax m;
    size_t i = 0;
    for (; i + kEnvelopeBlock <= count; i += kEnvelopeBlock) m.Add(Extremes(values + i));
    for (; i < count; ++i) m.Add(values[i]);
    return m;
}

void TEnvelopePyramid::Build(const float* values, size_t count) {
    FLevels.clear();
    FFinished = false;
    Finish(values, count);
}

void TEnvelopePyramid::Reserve(size_t count) {
    if (FLevels.empty()) FLevels.emplace_back();
    for (size_t level = 0, blocks = (count + kEnvelopeBlock - 1) / kEnvelopeBlock;;
         ++level, blocks = (blocks + 1) / 2) {
        if (level == FLevels.size()) FLevels.emplace_back();
        FLevels[level].reserve(blocks);
        if (blocks <= 1) break;
    }
}

void TEnvelopePyramid::AddBlocks(const float* values, size_t count) {
    std::vector<TMinMax>& level = FLevels[0];
    for (size_t b = level.size(); (b + 1) * kEnvelopeBlock <= count; ++b)
        level.push_back(Extremes(values + b * kEnvelopeBlock));
}

void TEnvelopePyramid::Append(float* values, size_t first, size_t count, const float* from, size_t stride,
                              float missing) {
    // After Finish the last blocks may be partial: the pyramid starts again.
    if (FFinished) {
        FLevels.clear();
        FFinished = false;
    }
    if (FLevels.empty()) FLevels.emplace_back();
    // Up to the next block boundary one by one, completing a block begun
    // before; then whole blocks, and the start of the next one.
    size_t head = std::min(count, (kEnvelopeBlock - first % kEnvelopeBlock) % kEnvelopeBlock);
    float* to = values + first;
    TMinMax ignored;
    CopySamples(to, from, stride, head, missing, ignored);
    AddBlocks(values, first + head);
    std::vector<TMinMax>& level = FLevels[0];
    size_t i = head;
    // A curve a run lacks repeats one missing value: its blocks are empty,
    // written once without the quick way's second pass.
    const bool none = stride == 0 && (std::isnan(*from) ||
                                      std::bit_cast<uint32_t>(*from) == std::bit_cast<uint32_t>(missing));
    const bool aligned = reinterpret_cast<uintptr_t>(to + i) % 16 == 0;
    for (; i + kEnvelopeBlock <= count; i += kEnvelopeBlock) {
        if (none) {
            std::fill_n(to + i, kEnvelopeBlock, NAN);
            level.emplace_back();
        } else {
            level.push_back(aligned ? CopyBlock<true>(to + i, from + i * stride, stride, missing)
                                    : CopyBlock<false>(to + i, from + i * stride, stride, missing));
        }
    }
    CopySamples(to + i, from + i * stride, stride, count - i, missing, ignored);
}

void TEnvelopePyramid::Finish(const float* values, size_t count) {
    if (FFinished) FLevels.clear();
    if (FLevels.empty()) FLevels.emplace_back();
    // Whole blocks that Append did not see yet, then the last one.
    AddBlocks(values, count);
    std::vector<TMinMax>& level = FLevels[0];
    if (size_t from = level.size() * kEnvelopeBlock; from < count) {
        TMinMax& m = level.emplace_back();
        for (size_t i = from; i < count; ++i) m.Add(values[i]);
    }
    // Each level halves the one below, up to a single block.
    size_t up = 1;
    for (; FLevels[up - 1].size() > 1; ++up) {
        if (up == FLevels.size()) FLevels.emplace_back();
        const std::vector<TMinMax>& below = FLevels[up - 1];
        std::vector<TMinMax>& blocks = FLevels[up];
        blocks.resize((below.size() + 1) / 2);
        HalveLevel(below.data(), below.size(), blocks.data());
    }
    FLevels.resize(up);  // levels reserved for more samples than came
    FFinished = true;
#ifdef __SSE__
    // Append's stores past the cache reach memory before any store that
    // follows (another thread may draw the samples).
    _mm_sfence();
#endif
}

TMinMax TEnvelopePyramid::Query(const float* values, size_t first, size_t last) const {
    TMinMax m;
    if (first >= last) return m;
    // The ends that do not fill a block of level 0 are read sample by sample.
    size_t b0 = (first + kEnvelopeBlock - 1) / kEnvelopeBlock, b1 = last / kEnvelopeBlock;
    if (b0 >= b1) {
        for (size_t i = first; i < last; ++i) m.Add(values[i]);
        return m;
    }
    for (size_t i = first; i < b0 * kEnvelopeBlock; ++i) m.Add(values[i]);
    for (size_t i = b1 * kEnvelopeBlock; i < last; ++i) m.Add(values[i]);
    // Whole blocks [b0, b1): an odd block at either end is taken at this
    // level, the even rest climbs one level.
    for (size_t level = 0; b0 < b1 && level < FLevels.size(); ++level) {
        const std::vector<TMinMax>& blocks = FLevels[level];
        if (b0 & 1) m.Add(blocks[b0++]);
        if (b1 & 1) m.Add(blocks[--b1]);
        b0 /= 2;
        b1 /= 2;
    }
    return m;
}

size_t TEnvelopePyramid::MemoryUsed() const {
    size_t bytes = 0;
    for (const auto& level : FLevels) bytes += level.capacity() * sizeof(TMinMax);
    return bytes;
}
