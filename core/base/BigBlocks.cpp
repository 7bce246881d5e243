#include "BigBlocks.h"

#include <sys/mman.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Below this the heap's own blocks serve: the C library maps blocks this big
// afresh for every allocation anyway (its largest mapping threshold), while
// smaller ones may reuse memory that is already in place.
constexpr size_t kMapThreshold = size_t(32) << 20;

bool Mapped(size_t bytes) { return !kSanitized && bytes >= kMapThreshold; }

// Mappings are whole huge pages, so that the last one can be huge too.
size_t Rounded(size_t bytes) { return (bytes + kBigBlockSize - 1) & ~(kBigBlockSize - 1); }

using TClock = std::chrono::steady_clock;

// The block kept for reuse (null when none), its whole mapped size and when it
// was given back.
struct TSpare {
    void* P = nullptr;
    size_t Size = 0;
    TClock::time_point Since;
};
std::mutex SpareLock;
TSpare Spare;

TSpare TakeSpare() {
    std::lock_guard lock(SpareLock);
    return std::exchange(Spare, TSpare{});
}

void Unmap(const TSpare& s) {
    if (s.P) munmap(s.P, s.Size);
}

bool Expired(const TSpare& s) { return TClock::now() - s.Since > std::chrono::seconds(kSpareKeepSeconds); }

void* MapFresh(size_t size) {
    // Huge pages need a start on a 2 MB boundary: map 2 MB more and give back
    // what lies before and after the aligned block.
    void* raw =
        mmap(nullptr, size + kBigBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kBigBlockSize - 1) & ~uintptr_t(kBigBlockSize - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (size_t tail = start + size + kBigBlockSize - (aligned + size))
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a wish: where the system says no, the pages stay small.
    if (BigBlocksUseHugePages()) madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
}

}  // namespace

bool BigBlocksUseHugePages() {
    static const bool use = [] {
        const char* v = std::getenv("QD_HUGE_PAGES");
        return !kSanitized && !(v && std::strcmp(v, "0") == 0);
    }();
    return use;
}

void* AllocateBig(size_t bytes) {
    if (!Mapped(bytes)) return ::operator new(bytes);
    size_t size = Rounded(bytes);
    TSpare spare = TakeSpare();
    if (spare.P && spare.Size >= size && !Expired(spare)) {
        // Pages already in place: no clearing, no faults. The part beyond the
        // request goes back to the system.
        if (spare.Size > size) munmap(static_cast<char*>(spare.P) + size, spare.Size - size);
        return spare.P;
    }
    Unmap(spare);
    return MapFresh(size);
}

void FreeBig(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (!Mapped(bytes)) {
        ::operator delete(p);
        return;
    }
    TSpare given{p, Rounded(bytes), TClock::now()};
#ifdef MADV_FREE
    // The system may take these pages whenever it runs short of memory; until
    // it does, the next big allocation reuses them as they are. Kept: the
    // block given back last.
    if (madvise(given.P, given.Size, MADV_FREE) == 0) {
        std::lock_guard lock(SpareLock);
        std::swap(Spare, given);
    }
#endif
    Unmap(given);
}

void ReleaseSpareBigBlock() noexcept { Unmap(TakeSpare()); }

size_t SpareBigBlockSize() noexcept {
    std::lock_guard lock(SpareLock);
    return Spare.Size;
}
