// Placeholder until run loading lands: runs have no stored parameters or records.
#include "GeoObj.h"

#include "Ops.h"

TRace::~TRace() = default;
void TRace::ParamsNeeded() {}
void TRace::LoadOldParams() {}
void TRace::LoadNewParams() {}
// A null FMeasures means not loaded. An empty list counts as loaded, so a run without records is
// not loaded again on each call.
void TRace::MeasuresNeeded() { if (!FMeasures) LoadMeasures(); }
void TRace::LoadMeasures() { FMeasures = std::make_unique<std::vector<TMeasureRecord>>(); }
// Ends the life of the list, and with it any reference GetMeasure gave out; the next access loads
// again.
void TRace::DropMeasures() { FMeasures.reset(); }
void TRace::AppendMeasures(TRace*) {}
int TRace::GetMeasuresCount() { MeasuresNeeded(); return int(FMeasures->size()); }
// The index must be from 0 to GetMeasuresCount() - 1.
const TMeasureRecord& TRace::GetMeasure(int index) { MeasuresNeeded(); return (*FMeasures)[size_t(index)]; }
void TRace::CalcTimePumping() {}
void TRace::CalcBlockWear() {}
// Made on the first call and owned by the run; callers must not delete it.
TRaceStats* TRace::GetStats() { if (!FStats) FStats = std::make_unique<TRaceStats>(this); return FStats.get(); }
TRaceStats::TRaceStats(TRace* R) : FRace(R) {}
TRaceStats::~TRaceStats() = default;
TStatCounter* TRaceStats::AddCounter(const std::string&) { return nullptr; }
TStatCounter* TRaceStats::FindCounter(const std::string&) const { return nullptr; }
void TRaceStats::CountersChanged() {}
void TRaceStats::SetStartTime(TDateTime t) { FStartTime = t; }
void TRaceStats::SetStopTime(TDateTime t) { FStopTime = t; }
