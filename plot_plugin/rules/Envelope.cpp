#include "Envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Four lanes of floats (and of their bits), compiled to the processor's vector
// instructions where it has them: a block of level 0 is a few loads,
// comparisons and shuffles.
using TFloat4 = float __attribute__((vector_size(16)));
using TBits4 = uint32_t __attribute__((vector_size(16)));

static_assert(kEnvelopeBlock % 4 == 0);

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

// The extremes of one block of samples (a missing sample, NaN, fails both
// comparisons and is left out); false, nothing found, when the block holds
// the marker `missing` (as bits).
bool Extremes(const float* values, uint32_t missing, TMinMax& m) {
    TFloat4 lo = {INFINITY, INFINITY, INFINITY, INFINITY}, hi = -lo;
    TBits4 found = {0, 0, 0, 0};
    for (size_t i = 0; i < kEnvelopeBlock; i += 4) {
        TFloat4 v;
        std::memcpy(&v, values + i, sizeof v);
        TBits4 bits;
        std::memcpy(&bits, &v, sizeof bits);
        found |= bits == missing;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    uint64_t halves[2];
    std::memcpy(halves, &found, sizeof halves);
    if ((halves[0] | halves[1]) != 0) return false;
    m = {LeastLane(lo), GreatestLane(hi)};
    return true;
}

// Makes every sample of values[first, last) equal to `missing` (as bits) NaN.
void MarkMissing(float* values, size_t first, size_t last, uint32_t missing) {
    for (size_t i = first; i < last; ++i)
        if (std::bit_cast<uint32_t>(values[i]) == missing) values[i] = NAN;
}

}  // namespace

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

void TEnvelopePyramid::Extend(float* values, size_t count, float missing) {
    // After Finish the last blocks may be partial: the pyramid starts again.
    if (FFinished) {
        FLevels.clear();
        FFinished = false;
    }
    if (FLevels.empty()) FLevels.emplace_back();
    std::vector<TMinMax>& level = FLevels[0];
    uint32_t marker = std::bit_cast<uint32_t>(missing);
    for (size_t b = level.size(); (b + 1) * kEnvelopeBlock <= count; ++b) {
        float* block = values + b * kEnvelopeBlock;
        TMinMax& m = level.emplace_back();
        if (!Extremes(block, marker, m)) {
            MarkMissing(block, 0, kEnvelopeBlock, marker);
            Extremes(block, marker, m);
        }
    }
    // The samples of a block not yet whole are marked too (again at the next
    // call, which changes nothing), so that Finish may read them.
    MarkMissing(values, level.size() * kEnvelopeBlock, count, marker);
}

void TEnvelopePyramid::Finish(const float* values, size_t count) {
    if (FFinished) FLevels.clear();
    if (FLevels.empty()) FLevels.emplace_back();
    std::vector<TMinMax>& level = FLevels[0];
    // Whole blocks that Extend did not see yet, then the last one.
    for (size_t from = level.size() * kEnvelopeBlock; from < count; from += kEnvelopeBlock) {
        TMinMax& m = level.emplace_back();
        for (size_t i = from; i < std::min(count, from + kEnvelopeBlock); ++i) m.Add(values[i]);
    }
    // Each level halves the one below, up to a single block.
    size_t up = 1;
    for (; FLevels[up - 1].size() > 1; ++up) {
        if (up == FLevels.size()) FLevels.emplace_back();
        const std::vector<TMinMax>& below = FLevels[up - 1];
        std::vector<TMinMax>& blocks = FLevels[up];
        blocks.resize((below.size() + 1) / 2);
        // No block holds NaN (an empty one is +inf, -inf): plain minima and maxima.
        for (size_t b = 0; b + 1 < below.size(); b += 2)
            blocks[b / 2] = {std::min(below[b].Min, below[b + 1].Min),
                             std::max(below[b].Max, below[b + 1].Max)};
        if (below.size() % 2) blocks.back() = below.back();
    }
    FLevels.resize(up);  // levels reserved for more samples than came
    FFinished = true;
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
