// The span a run reads from its file without keeping records agrees with the
// records its load keeps, for the run targets.
#pragma once

#include "GeoObj.h"

#include <cmath>
#include <cstdlib>

// Equal, or both NaN: a record's depth may be any float.
inline bool SameFigure(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// `span` was read before the records were loaded.
inline void CheckSpanOfTheLoad(TRace* race, const TRaceSpan& span) {
    TRaceStats* stats = race->GetStats();
    if (span.Records != race->GetMeasuresCount()) std::abort();
    if (span.Records == 0) return;
    if (span.Start != stats->StartTime() || span.Stop != stats->StopTime()) std::abort();
    if (!SameFigure(span.StartDepth, stats->StartHeight()) ||
        !SameFigure(span.StopDepth, stats->StopHeight()))
        std::abort();
}
