// Memory for big record stores: blocks of 32 MB and more are mapped directly and
// asked to be backed by transparent huge pages, so that filling a store of
// hundreds of megabytes takes a page fault per 2 MB instead of one per 4 KB.
// Where the system gives no huge pages (mode "never", or a sanitizer build,
// which keeps plain heap blocks so that it can check them) the blocks are
// ordinary ones and only the faster faults are lost.
#pragma once

#include "qdexport.h"

#include <cstddef>
#include <new>
#include <vector>

// Huge page size: mapped blocks start on its boundary and are rounded up to it.
inline constexpr size_t kBigBlockSize = size_t(2) << 20;

// Allocates bytes (throws std::bad_alloc); FreeBig takes the same size back.
QD_API void* AllocateBig(size_t bytes);
QD_API void FreeBig(void* p, size_t bytes) noexcept;
// Whether big blocks ask for huge pages: true unless this is a sanitizer build
// or the environment variable QD_HUGE_PAGES is "0" (read once).
QD_API bool BigBlocksUseHugePages();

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
