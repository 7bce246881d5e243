// Statistics of slots side by side: the figures as defined for one slot, and
// the same figures whichever group of eight lanes a slot falls in.
#include "SlotStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Records of `width` floats; slot `at` holds the values, the others noise.
std::vector<float> Layout(const std::vector<float>& values, size_t width, size_t at) {
    std::vector<float> recs(values.size() * width);
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t k = 0; k < width; ++k) recs[i * width + k] = k == at ? values[i] : float(i * 31 + k) - 40;
    return recs;
}

TSlotStats One(const std::vector<float>& values, TSlotFilter f, size_t width, size_t at) {
    std::vector<float> recs = Layout(values, width, at);
    std::vector<TSlotFilter> filters(width, TSlotFilter{0, false});
    filters[at] = f;
    std::vector<TSlotStats> out(width);
    SumSlots(reinterpret_cast<const char*>(recs.data()), width * sizeof(float), values.size(), width,
             filters.data(), out.data());
    return out[at];
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(SlotStats, FiguresOfOneSlot) {
    const TSlotFilter positive{0, false}, every{0, true};
    struct Case {
        std::vector<float> values;
        TSlotFilter filter;
        int32_t count;
        double sum, min, max;
        const char* what;
    } cases[] = {
        {{5, -1, 3}, positive, 2, 8, 3, 5, "below the threshold left out"},
        {{-5, 5}, every, 2, 0, -5, 5, "every value counts"},
        {{-1, -2}, positive, 0, 0, 0, 0, "none counts: all zero"},
        {{}, every, 0, 0, 0, 0, "no records"},
        {{2.5f}, TSlotFilter{2.5f, false}, 1, 2.5, 2.5, 2.5, "the threshold itself counts"},
        {{kNaN, 4, 1}, every, 3, kNaN, kNaN, kNaN, "a first NaN sets minimum and maximum"},
        {{4, kNaN, 1}, every, 3, kNaN, 1, 4, "a later NaN changes neither"},
        {{4, kNaN, 1}, positive, 2, 5, 1, 4, "NaN is below every threshold"},
        {{kInf, 3, -kInf}, every, 3, kNaN, -kInf, kInf, "infinities"},
        {{kInf, kInf}, every, 2, kInf, kInf, kInf, "only +inf"},
        {{-0.0f, 0.0f}, every, 2, 0, -0.0, -0.0, "zeros of both signs"},
    };
    for (const auto& c : cases)
        for (size_t width : {1, 8, 13, 57})
            for (size_t at : {size_t(0), width / 2, width - 1}) {
                TSlotStats s = One(c.values, c.filter, width, at);
                std::string where =
                    std::string(c.what) + ", slot " + std::to_string(at) + " of " + std::to_string(width);
                EXPECT_EQ(s.Count, c.count) << where;
                EXPECT_TRUE(Same(s.Sum, c.sum)) << where << ": sum " << s.Sum;
                EXPECT_TRUE(Same(s.Min, c.min)) << where << ": min " << s.Min;
                EXPECT_TRUE(Same(s.Max, c.max)) << where << ": max " << s.Max;
            }
}

// Many records, thresholds of every kind, NaN now and then: all slots at once
// give what each slot gives alone, the sums bit for bit (record order). Groups
// of eight slots in which every value counts are worked out apart from the
// others, up to four side by side: the layouts give one to nine of them, alone
// and among groups with thresholds.
TEST(SlotStats, AllSlotsAtOnceAsEachAlone) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-50, 50);
    struct Layout {
        size_t width;
        TSlotFilter (*filter)(size_t k);
        const char* what;
    } layouts[] = {
        {8,
         [](size_t k) {
             return TSlotFilter{float(int(k % 5) * 10 - 20), k % 3 == 0};
         },
         "mixed"},
        {9,
         [](size_t k) {
             return TSlotFilter{float(int(k % 5) * 10 - 20), k % 3 == 0};
         },
         "mixed"},
        {16,
         [](size_t k) {
             return TSlotFilter{float(int(k % 5) * 10 - 20), k % 3 == 0};
         },
         "mixed"},
        {57,
         [](size_t k) {
             return TSlotFilter{float(int(k % 5) * 10 - 20), k % 3 == 0};
         },
         "mixed"},
        {8, [](size_t) { return TSlotFilter{}; }, "every value"},
        {13, [](size_t) { return TSlotFilter{}; }, "every value"},
        {24, [](size_t) { return TSlotFilter{}; }, "every value"},
        {40, [](size_t) { return TSlotFilter{}; }, "every value"},
        {57, [](size_t) { return TSlotFilter{}; }, "every value"},
        {72, [](size_t) { return TSlotFilter{}; }, "every value"},
        // The last group ends at the last slot: its lanes of slots 40 to 47 are
        // an earlier group's, so only slots 48 to 52 tell whether it counts all.
        {53,
         [](size_t k) {
             return TSlotFilter{5, k < 48 ? k % 16 < 8 : true};
         },
         "every value in alternate groups"},
        {53,
         [](size_t k) {
             return TSlotFilter{5, k != 50};
         },
         "every value but in slot 50"},
    };
    for (const Layout& layout : layouts) {
        const size_t width = layout.width, records = 1000;  // not a whole number of blocks
        std::vector<float> recs(records * width);
        for (float& v : recs) v = rng() % 97 == 0 ? kNaN : value(rng);
        recs[3] = kNaN;  // a first NaN in slot 3
        std::vector<TSlotFilter> filters(width);
        for (size_t k = 0; k < width; ++k) filters[k] = layout.filter(k);
        std::vector<TSlotStats> all(width);
        const char* first = reinterpret_cast<const char*>(recs.data());
        SumSlots(first, width * sizeof(float), records, width, filters.data(), all.data());
        for (size_t k = 0; k < width; ++k) {
            TSlotStats alone;
            SumSlots(first + k * sizeof(float), width * sizeof(float), records, 1, &filters[k], &alone);
            SCOPED_TRACE(std::string(layout.what) + ", slot " + std::to_string(k) + " of " +
                         std::to_string(width));
            EXPECT_EQ(all[k].Count, alone.Count);
            EXPECT_TRUE(Same(all[k].Sum, alone.Sum));
            EXPECT_TRUE(Same(all[k].Min, alone.Min));
            EXPECT_TRUE(Same(all[k].Max, alone.Max));
        }
    }
}

}  // namespace
