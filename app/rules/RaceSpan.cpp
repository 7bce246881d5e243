#include "RaceSpan.h"

#include "DateForms.h"
#include "GeoObj.h"
#include "Numbers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>

namespace {

// Hands the pages of a run's record list back to the system a few megabytes
// at a time, just before the list is destroyed. Unmapping a few hundred
// megabytes at once holds the process's memory map for a tenth of a second or
// more, and the window's thread waits for it on its next page fault or
// allocation; slice by slice it never waits long. Only whole pages inside the
// records are dropped (the allocator's bookkeeping before them stays), and the
// list is destroyed without its records being read again.
void GiveBackRecordsGradually(const TRace* race) {
    const TMeasureList* list = race->MeasuresList();
    const size_t bytes = list ? list->size() * sizeof(TMeasureRecord) : 0;
    constexpr size_t kSlice = size_t(4) << 20;
    if (bytes < 4 * kSlice) return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(list->data());
    const uintptr_t begin = (first + page - 1) / page * page, end = (first + bytes) / page * page;
    for (uintptr_t p = begin; p < end; p += kSlice)
        madvise(reinterpret_cast<void*>(p), std::min<uintptr_t>(kSlice, end - p), MADV_DONTNEED);
}

}  // namespace

TRaceSpan TakeRaceSpan(TRace* race) {
    TRaceStats* stats = race->GetStats();
    return {stats->StartTime(), stats->StopTime(), stats->StartHeight(), stats->StopHeight(),
            race->GetMeasuresCount()};
}

TRaceSpan ComputeRaceSpan(const std::string& holeDir, const std::string& runPath) {
    THole hole(nullptr, holeDir);
    for (int i = 0; i < hole.ItemCount(); ++i) {
        TRace* race = hole.Race(i);
        if (race->Path() != runPath) continue;
        TRaceSpan span = TakeRaceSpan(race);
        GiveBackRecordsGradually(race);
        return span;
    }
    return {};
}

std::string SpanTimeText(const TRaceSpan& span) {
    if (span.Records == 0) return {};
    return ShownDateTime(span.Start) + " - " + ShownDateTime(span.Stop);
}

std::string SpanDepthText(const TRaceSpan& span) {
    if (span.Records == 0) return {};
    return FormatFixed(span.StartDepth, 2) + " - " + FormatFixed(span.StopDepth, 2);
}
