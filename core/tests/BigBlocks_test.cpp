// Big blocks: the block given back last serves the next big allocation.
#include "BigBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BigBlocks, BlockGivenBackServesTheNextBigAllocationUntilReleased) {
    ReleaseSpareBigBlock();
    constexpr size_t kMB = size_t(1) << 20;
    auto* p = static_cast<char*>(AllocateBig(40 * kMB));
    std::memset(p, 7, 40 * kMB);
    FreeBig(p, 40 * kMB);
    if (SpareBigBlockSize() == 0) GTEST_SKIP() << "no block kept (sanitizer build: plain heap blocks)";
    EXPECT_EQ(SpareBigBlockSize(), 40 * kMB);
    // A smaller big request takes the kept block, cut to the request in whole 2 MB pages.
    auto* q = static_cast<char*>(AllocateBig(33 * kMB));
    EXPECT_EQ(q, p);
    EXPECT_EQ(SpareBigBlockSize(), 0u);
    std::memset(q, 1, 33 * kMB);
    FreeBig(q, 33 * kMB);
    EXPECT_EQ(SpareBigBlockSize(), 34 * kMB);
    // A bigger one cannot use it: the kept block is given up, the new one kept after.
    auto* r = static_cast<char*>(AllocateBig(40 * kMB));
    EXPECT_EQ(SpareBigBlockSize(), 0u);
    r[40 * kMB - 1] = 1;
    FreeBig(r, 40 * kMB);
    EXPECT_EQ(SpareBigBlockSize(), 40 * kMB);
    ReleaseSpareBigBlock();
    EXPECT_EQ(SpareBigBlockSize(), 0u);
}
