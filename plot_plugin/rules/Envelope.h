// Minimum and maximum of a curve over any stretch of its samples, answered from
// a pyramid of envelopes: level 0 holds the extremes of blocks of kEnvelopeBlock
// samples, each further level those of blocks twice as long. A stretch costs
// the few samples at its ends plus two blocks per level, so a chart asks one
// envelope per pixel row however many samples the row covers, and a single
// sample's spike is in every envelope that covers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// 32 samples a block keep the pyramid at an eighth of the bytes of its samples,
// and halve the blocks a reader builds as it reads (16 cost a run of a million
// records some 2 ms more); a stretch reads up to 31 samples at either end.
inline constexpr size_t kEnvelopeBlock = 32;

struct TMinMax {
    float Min = std::numeric_limits<float>::infinity();
    float Max = -std::numeric_limits<float>::infinity();
    bool Empty() const { return Min > Max; }
    void Add(float v) {
        // A missing sample (NaN) fails both comparisons and is left out.
        if (v < Min) Min = v;
        if (v > Max) Max = v;
    }
    void Add(const TMinMax& m) {
        if (m.Min < Min) Min = m.Min;
        if (m.Max > Max) Max = m.Max;
    }
};

// Extremes of values[0, count) (NaN for a missing sample), read a block at a time.
TMinMax ExtremesOf(const float* values, size_t count);

class TEnvelopePyramid {
public:
    TEnvelopePyramid() = default;
    // Builds the levels over `values` (NaN for a missing sample), which the
    // pyramid does not keep: queries are given them again.
    explicit TEnvelopePyramid(const std::vector<float>& values) { Build(values.data(), values.size()); }
    void Build(const float* values, size_t count);
    // The same in steps, for a reader that builds the envelopes as it writes
    // the samples: Append writes `count` samples to values[first, first +
    // count), taken from `from` one every `stride` floats (from[0],
    // from[stride], ...; a stride of 0 repeats from[0]), with `missing` (a
    // reader's own marker of a missing value) turned into NaN, and adds the
    // blocks of level 0 that values[0, first + count) completes, those of
    // whole blocks as they are written, from the values in registers.
    // values[0, first) are samples written before: those of blocks not yet
    // built are read. Finish adds the last block and the levels above.
    void Append(float* values, size_t first, size_t count, const float* from, size_t stride, float missing);
    void Finish(const float* values, size_t count);
    // Room for the levels of `count` samples.
    void Reserve(size_t count);

    // Extremes of every sample; empty when all are missing (or before Finish).
    TMinMax All() const { return FFinished && !FLevels.back().empty() ? FLevels.back().front() : TMinMax{}; }

    // Extremes of values[first, last); empty when every sample is missing.
    TMinMax Query(const float* values, size_t first, size_t last) const;

    int LevelCount() const { return int(FLevels.size()); }
    // Envelope `block` of a level; blocks of level L cover kEnvelopeBlock << L samples.
    const TMinMax& Block(int level, size_t block) const { return FLevels[size_t(level)][block]; }
    size_t BlockCount(int level) const { return FLevels[size_t(level)].size(); }
    size_t MemoryUsed() const;

private:
    // Adds the blocks of level 0 that values[0, count) completes.
    void AddBlocks(const float* values, size_t count);

    // Level 0 first; whether Finish has added the last block and the levels above.
    std::vector<std::vector<TMinMax>> FLevels;
    bool FFinished = false;
};
