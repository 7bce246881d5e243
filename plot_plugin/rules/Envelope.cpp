#include "Envelope.h"

void TEnvelopePyramid::Build(const float* values, size_t count) {
    FLevels.clear();
    std::vector<TMinMax> level((count + kEnvelopeBlock - 1) / kEnvelopeBlock);
    for (size_t b = 0; b < level.size(); ++b) {
        size_t end = std::min(count, (b + 1) * kEnvelopeBlock);
        for (size_t i = b * kEnvelopeBlock; i < end; ++i) level[b].Add(values[i]);
    }
    FLevels.push_back(std::move(level));
    while (FLevels.back().size() > 1) {
        const std::vector<TMinMax>& below = FLevels.back();
        std::vector<TMinMax> up((below.size() + 1) / 2);
        for (size_t b = 0; b < below.size(); ++b) up[b / 2].Add(below[b]);
        FLevels.push_back(std::move(up));
    }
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
