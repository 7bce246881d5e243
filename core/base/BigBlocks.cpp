#include "BigBlocks.h"

#include <sys/mman.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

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

// Below this the heap's own blocks serve, which reuses small freed memory by
// itself; above it the C library maps blocks afresh and gives them back at
// once, or trims its heap, so that a reload would fault them in again.
constexpr size_t kMapThreshold = size_t(1) << 20;

bool Mapped(size_t bytes) { return !kSanitized && bytes >= kMapThreshold; }

// Mappings are whole huge pages, so that the last one can be huge too.
size_t Rounded(size_t bytes) { return (bytes + kBigBlockSize - 1) & ~(kBigBlockSize - 1); }

using TClock = std::chrono::steady_clock;

// A block kept for reuse: its whole mapped size and when it was given back.
struct TSpare {
    void* P = nullptr;
    size_t Size = 0;
    TClock::time_point Since;
};
std::mutex SpareLock;
std::vector<TSpare> Spares;  // oldest first

void Unmap(const TSpare& s) {
    if (s.P) munmap(s.P, s.Size);
}

bool Expired(const TSpare& s) { return TClock::now() - s.Since > std::chrono::seconds(kSpareKeepSeconds); }

// Takes out the blocks that waited too long, and the oldest while there are
// too many or they hold too much together; the newest stays unless it waited
// too long.
std::vector<TSpare> TakeSurplus() {
    std::vector<TSpare> out;
    size_t total = 0;
    for (const TSpare& s : Spares) total += s.Size;
    for (size_t i = 0; i < Spares.size();) {
        bool newest = i + 1 == Spares.size();
        bool over = Spares.size() > kSpareBlocks || total > kSpareBytes;
        if (!Expired(Spares[i]) && (newest || !over)) {
            ++i;
            continue;
        }
        total -= Spares[i].Size;
        out.push_back(Spares[i]);
        Spares.erase(Spares.begin() + ptrdiff_t(i));
    }
    return out;
}

// The smallest kept block of at least `size` bytes, taken out; an empty one
// when none fits. The surplus goes to `drop`.
TSpare TakeFitting(size_t size, std::vector<TSpare>& drop) {
    std::lock_guard lock(SpareLock);
    drop = TakeSurplus();
    auto best = Spares.end();
    for (auto it = Spares.begin(); it != Spares.end(); ++it)
        if (it->Size >= size && (best == Spares.end() || it->Size < best->Size)) best = it;
    if (best == Spares.end()) return {};
    TSpare s = *best;
    Spares.erase(best);
    return s;
}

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
    std::vector<TSpare> drop;
    TSpare spare = TakeFitting(size, drop);
    for (const TSpare& s : drop) Unmap(s);
    if (spare.P) {
        // Pages already in place: no clearing, no faults. The part beyond the
        // request goes back to the system.
        if (spare.Size > size) munmap(static_cast<char*>(spare.P) + size, spare.Size - size);
        return spare.P;
    }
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
    // it does, a later big allocation reuses them as they are.
    if (madvise(given.P, given.Size, MADV_FREE) == 0) {
        std::vector<TSpare> drop;
        try {
            std::lock_guard lock(SpareLock);
            Spares.push_back(given);
            given = {};
            drop = TakeSurplus();
        } catch (const std::bad_alloc&) {
            // No room to note it: the block goes back to the system below.
        }
        for (const TSpare& s : drop) Unmap(s);
    }
#endif
    Unmap(given);
}

void ReleaseSpareBigBlock() noexcept {
    std::vector<TSpare> all;
    {
        std::lock_guard lock(SpareLock);
        all.swap(Spares);
    }
    for (const TSpare& s : all) Unmap(s);
}

size_t SpareBigBlockSize() noexcept {
    std::lock_guard lock(SpareLock);
    size_t total = 0;
    for (const TSpare& s : Spares) total += s.Size;
    return total;
}
