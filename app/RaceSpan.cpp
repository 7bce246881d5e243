/*
 * Takes a run's span from its statistics and formats its times and depths as texts, empty for a
 * run without records.
 */
#include "RaceSpan.h"

#include "GeoObj.h"
#include "Numbers.h"

TRaceSpan TakeRaceSpan(TRace* race) {
    TRaceStats* stats = race->GetStats();
    // Filled by position, so this order must match TRaceSpan's.
    return {stats->StartTime(), stats->StopTime(), stats->StartHeight(), stats->StopHeight(),
            race->GetMeasuresCount()};
}

std::string SpanTimeText(const TRaceSpan& span) {
    if (span.Records == 0) return {};
    return FormatDateTime("dd.mm hh:nn", span.Start) + " - " + FormatDateTime("dd.mm hh:nn", span.Stop);
}

std::string SpanDepthText(const TRaceSpan& span) {
    if (span.Records == 0) return {};
    return FormatFixed(span.StartDepth, 2) + " - " + FormatFixed(span.StopDepth, 2);
}
