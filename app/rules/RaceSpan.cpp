#include "RaceSpan.h"

#include "BigBlocks.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "Numbers.h"

namespace {

// A tree's copy of a run is dropped as soon as its span is taken: its record
// list goes back slice by slice, so that the window's thread never waits long
// on the memory map while the list is freed.
void GiveBackRecordsGradually(const TRace* race) {
    if (const TMeasureList* list = race->MeasuresList())
        GiveBackPagesGradually(list->data(), list->size() * sizeof(TMeasureRecord));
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
