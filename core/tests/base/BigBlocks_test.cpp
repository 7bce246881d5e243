// Big blocks: blocks given back serve the next big allocations.
#include "BigBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMB = size_t(1) << 20;

TEST(BigBlocks, BlocksGivenBackServeTheNextBigAllocationsUntilReleased) {
    ReleaseSpareBigBlock();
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
    // A bigger one cannot use it: a new block, and both are kept after.
    auto* r = static_cast<char*>(AllocateBig(40 * kMB));
    EXPECT_NE(r, q);
    EXPECT_EQ(SpareBigBlockSize(), 34 * kMB);
    r[40 * kMB - 1] = 1;
    FreeBig(r, 40 * kMB);
    EXPECT_EQ(SpareBigBlockSize(), 74 * kMB);
    // The smallest that fits serves: the 34 MB block for 3 MB.
    auto* s = static_cast<char*>(AllocateBig(3 * kMB));
    EXPECT_EQ(s, q);
    EXPECT_EQ(SpareBigBlockSize(), 40 * kMB);
    FreeBig(s, 3 * kMB);
    ReleaseSpareBigBlock();
    EXPECT_EQ(SpareBigBlockSize(), 0u);
}

// The arrays of a store given back together are all kept, up to the limits:
// the oldest go first, the newest stays whatever its size.
TEST(BigBlocks, KeptBlocksAreLimitedInNumberAndBytes) {
    ReleaseSpareBigBlock();
    std::vector<void*> blocks;
    for (size_t i = 0; i < kSpareBlocks + 3; ++i) blocks.push_back(AllocateBig(2 * kMB));
    for (void* b : blocks) FreeBig(b, 2 * kMB);
    if (SpareBigBlockSize() == 0) GTEST_SKIP() << "no block kept (sanitizer build: plain heap blocks)";
    EXPECT_EQ(SpareBigBlockSize(), kSpareBlocks * 2 * kMB);
    // Blocks that are never written cost no memory.
    const size_t big = kSpareBytes / 2 + 2 * kMB;
    void* a = AllocateBig(big);
    void* b = AllocateBig(big);
    FreeBig(a, big);
    EXPECT_LE(SpareBigBlockSize(), kSpareBytes);
    FreeBig(b, big);
    EXPECT_EQ(SpareBigBlockSize(), big);
    void* c = AllocateBig(kSpareBytes + 2 * kMB);
    FreeBig(c, kSpareBytes + 2 * kMB);
    EXPECT_EQ(SpareBigBlockSize(), kSpareBytes + 2 * kMB);
    ReleaseSpareBigBlock();
    EXPECT_EQ(SpareBigBlockSize(), 0u);
}

}  // namespace
