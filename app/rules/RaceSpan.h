// A run's time and depth span as the tree shows it (TRace::RecordSpan).
#pragma once

#include "GeoObj.h"

#include <string>

// The span of a run of the tree; read from its file, without keeping its
// records, when they are not loaded.
TRaceSpan TakeRaceSpan(TRace* race);
// The span of the run file runPath of the hole in holeDir, taken from copies
// of its own: nothing of the tree is touched, so it may run on another thread
// while the tree is in use. A run that is no longer there has no span.
TRaceSpan ComputeRaceSpan(const std::string& holeDir, const std::string& runPath);
// The start and stop times in the form of the interface's language
// (ShownDateTime), "02.01.2025 07:44 - 02.01.2025 13:44" in Russian; empty for
// a run without records, whose statistics hold no times.
std::string SpanTimeText(const TRaceSpan& span);
// Start and stop depth, each with two decimals: "1520.00 - 1610.50"; empty
// for a run without records.
std::string SpanDepthText(const TRaceSpan& span);
