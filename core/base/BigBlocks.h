// Memory for big record stores: blocks of 1 MB and more are mapped directly and
// asked to be backed by transparent huge pages, so that filling a store of
// hundreds of megabytes takes a page fault per 2 MB instead of one per 4 KB.
// Where the system gives no huge pages (mode "never", or a sanitizer build,
// which keeps plain heap blocks so that it can check them) the blocks are
// ordinary ones and only the faster faults are lost.
//
// Mapped blocks given back are kept for the next big allocations: runs and
// measurements files are dropped and loaded again, and a fresh mapping must be
// cleared by the system page by page before it can be written, which costs
// several times the reading of the file. A measurements file's store gives
// back several arrays at once, so up to kSpareBlocks blocks are kept, the
// oldest given up first while they hold more than kSpareBytes together (the
// one given back last is always kept). An allocation takes the smallest kept
// block that is big enough. Kept blocks are handed to the system as free to
// take whenever it needs memory (their pages are then cleared afresh on
// reuse), and each is unmapped once it has waited kSpareKeepSeconds unused
// (checked at the next big allocation or release) or on ReleaseSpareBigBlock().
#pragma once

#include "qdexport.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Huge page size: mapped blocks start on its boundary and are rounded up to it.
inline constexpr size_t kBigBlockSize = size_t(2) << 20;

// Allocates bytes (throws std::bad_alloc); FreeBig takes the same size back.
QD_API void* AllocateBig(size_t bytes);
QD_API void FreeBig(void* p, size_t bytes) noexcept;
// Whether big blocks ask for huge pages: true unless this is a sanitizer build
// or the environment variable QD_HUGE_PAGES is "0" (read once).
QD_API bool BigBlocksUseHugePages();
// Seconds a given-back block is kept for reuse.
inline constexpr int kSpareKeepSeconds = 30;
inline constexpr size_t kSpareBlocks = 8;
inline constexpr size_t kSpareBytes = size_t(512) << 20;
// Unmaps the kept blocks now.
QD_API void ReleaseSpareBigBlock() noexcept;
// Bytes of the kept blocks together (0 when none).
QD_API size_t SpareBigBlockSize() noexcept;

// A standard allocator over AllocateBig, for the vectors that hold records.
template <class T> struct TBigAllocator {
    using value_type = T;
    TBigAllocator() = default;
    template <class U> TBigAllocator(const TBigAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBig(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeBig(p, n * sizeof(T)); }
    template <class U> bool operator==(const TBigAllocator<U>&) const noexcept { return true; }
};

// A vector whose big buffers are mapped in huge pages.
template <class T> using TBigVector = std::vector<T, TBigAllocator<T>>;

// The same for arrays whose writer fills every element it adds: resize(n)
// leaves the new elements uninitialised instead of clearing them first, so
// that a store of hundreds of megabytes is not written twice as it loads.
template <class T> struct TBigRawAllocator : TBigAllocator<T> {
    TBigRawAllocator() = default;
    template <class U> TBigRawAllocator(const TBigRawAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T> using TBigRawVector = std::vector<T, TBigRawAllocator<T>>;
