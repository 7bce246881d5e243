/*
 * Takes a run's span from the tree's own object or from a hole built separately, and turns it into
 * text.
 */
#include "RaceSpan.h"

#include "DateForms.h"
#include "Numbers.h"

TRaceSpan TakeRaceSpan(TRace* race) { return race->RecordSpan(); }

TRaceSpan ComputeRaceSpan(const std::string& holeDir, const std::string& runPath) {
    // Built without a parent and gone on return, so the span is handed back by value.
    THole hole(nullptr, holeDir);
    for (int i = 0; i < hole.ItemCount(); ++i)
        if (TRace* race = hole.Race(i); race->Path() == runPath) return race->RecordSpan();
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
