// Envelopes: a one-record spike is seen at every zoom, and a pyramid's rows
// agree with a plain scan.
#include "Envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

TEST(Envelope, OneRecordSpikeIsInEveryEnvelopeThatCoversIt) {
    // Spikes at a block's edges and inside, at the ends of the data, and in a
    // length that is no power of two.
    struct Case {
        size_t size, spike;
    } cases[] = {{1000, 0},  {1000, 7},  {1000, 8},   {1000, 15},  {1000, 16},   {1000, 31},
                 {1000, 32}, {1000, 63}, {1000, 511}, {1000, 999}, {4096, 2048}, {77, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", spike at " << c.spike);
        std::vector<float> v(c.size, 1.0f);
        v[c.spike] = 500.0f;
        v[(c.spike + 1) % c.size] = -3.0f;  // a one-record dip beside it
        TEnvelopePyramid p(v);
        // Every zoom: rows of 1, 2, 4, ... records, and rows not aligned to blocks.
        for (size_t row = 1; row <= 2 * c.size; row *= 2)
            for (size_t offset : {size_t(0), row / 3}) {
                for (size_t first = offset; first < c.size; first += row) {
                    size_t last = std::min(c.size, first + row);
                    TMinMax m = p.Query(v.data(), first, last);
                    bool hasSpike = c.spike >= first && c.spike < last;
                    ASSERT_EQ(m.Max == 500.0f, hasSpike)
                        << "row " << row << " [" << first << ", " << last << ")";
                }
                TMinMax head = p.Query(v.data(), 0, std::min(offset, c.size));
                EXPECT_EQ(head.Max == 500.0f, c.spike < offset);
            }
    }
}

TEST(Envelope, AgreesWithAScanAndLeavesMissingSamplesOut) {
    std::mt19937 rng(7);
    std::vector<float> v(3001);
    for (auto& x : v) x = float(rng() % 1000) - 500;
    for (size_t i = 100; i < 300; ++i) v[i] = NAN;
    // Built at once, and as a reader builds it: room for more samples than
    // come, steps of uneven length, each taking its samples from the middle
    // column of rows of three, a reader's own marker (-32768) for some
    // missing samples, which the steps turn into NaN.
    std::vector<float> rows(3 * v.size(), 7.0f);
    for (size_t i = 0; i < v.size(); ++i) rows[3 * i + 1] = i % 37 == 0 ? -32768.0f : v[i];
    for (size_t i = 0; i < v.size(); i += 37) v[i] = NAN;
    TEnvelopePyramid whole(v), steps;
    steps.Reserve(10000);
    std::vector<float> marked(v.size());
    size_t done = 0;
    for (size_t count : {5, 16, 17, 100, 1024, 2999, 3001}) {
        steps.Append(marked.data(), done, count - done, rows.data() + 3 * done + 1, 3, -32768.0f);
        done = count;
    }
    steps.Finish(marked.data(), marked.size());
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(std::isnan(marked[i]), std::isnan(v[i])) << i;
        if (!std::isnan(v[i])) {
            ASSERT_EQ(marked[i], v[i]) << i;
        }
    }
    for (const TEnvelopePyramid* p : {&whole, &steps}) {
        SCOPED_TRACE(p == &whole ? "at once" : "in steps");
        for (int k = 0; k < 2000; ++k) {
            size_t a = rng() % v.size(), b = rng() % (v.size() + 1);
            if (a > b) std::swap(a, b);
            TMinMax want;
            for (size_t i = a; i < b; ++i) want.Add(v[i]);
            TMinMax got = p->Query(v.data(), a, b);
            ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
            ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
        }
        EXPECT_TRUE(p->Query(v.data(), 120, 280).Empty());
        // Each level halves the one below, up to one block of every sample.
        for (int l = 1; l < p->LevelCount(); ++l) EXPECT_EQ(p->BlockCount(l), (p->BlockCount(l - 1) + 1) / 2);
        EXPECT_EQ(p->BlockCount(p->LevelCount() - 1), 1u);
        TMinMax all;
        for (float x : v) all.Add(x);
        EXPECT_EQ(p->All().Min, all.Min);
        EXPECT_EQ(p->All().Max, all.Max);
    }
    // Nothing but missing samples has no extremes.
    std::vector<float> none(40, NAN);
    EXPECT_TRUE(TEnvelopePyramid(none).All().Empty());
}
