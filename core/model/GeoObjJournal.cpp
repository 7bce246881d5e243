// Hole and run journals and time windows: the hole's "opers.bin", rebuilt from
// the runs' records when missing, the runs' slices of it, and runs cut to a
// window of time.
#include "GeoObj.h"

#include "Exception.h"
#include "FileIO.h"
#include "Ops.h"
#include "Translate.h"

#include <algorithm>

namespace {

const char kJournalFile[] = "opers.bin";

// Keeps the records between two date-times, both ends included, in one sweep.
void KeepWindow(TMeasureList* records, TDateTime AFrom, TDateTime ATo) {
    if (records)
        std::erase_if(*records, [&](const TMeasureRecord& r) { return r.Time < AFrom || r.Time > ATo; });
}

bool Overlaps(TRace* run, TDateTime AFrom, TDateTime ATo) {
    TRaceStats* stats = run->GetStats();
    return std::min(stats->StopTime(), ATo) > std::max(stats->StartTime(), AFrom);
}

}  // namespace

THole::~THole() = default;

// ---------------------------------------------------------------- hole journal

TOperations* THole::GetOperations() {
    if (!FOperations) LoadOperations();
    return FOperations.get();
}

void THole::LoadOperations() {
    if (FOperations) return;
    std::string file = FindFileNoCase(FPath, kJournalFile);
    // The rebuilt journal is written only over a file whose content was bad, and
    // only when every run could be read: a journal that merely could not be
    // opened (no permission, not a regular file) is never replaced, and one
    // built without a run's records is not kept for good.
    bool write = true;
    FJournalError.clear();
    if (!file.empty()) {
        auto ops = std::make_unique<TOperations>();
        try {
            ops->LoadFromFile(file);
            FOperations = std::move(ops);
        } catch (const EFileAccess& e) {
            FJournalError =
                std::string(e.what()) + "; " + _("журнал построен заново по рейсам и не сохранён");
            write = false;
        } catch (const Exception&) {
            // An existing file whose content cannot be read is rebuilt from the runs.
        }
    }
    if (FOperations) return;

    auto ops = std::make_unique<TOperations>();
    for (int i = 0; i < GetItemCount(); ++i) {
        TRace* run = Race(i);
        bool wasLoaded = run->MeasuresList() != nullptr;
        ops->Append(*run->RaceOperations());
        // The statistics times are taken now; records loaded only for the
        // rebuild are let go, so that a hole's runs are not all held at once.
        run->GetStats();
        if (!run->LoadError().empty() && write) {
            FJournalError =
                run->LoadError() + "; " + _("журнал построен заново без этого рейса и не сохранён");
            write = false;
        }
        if (!wasLoaded) run->DropMeasures();
    }
    ops->Sort();
    FOperations = std::move(ops);
    if (write) {
        // A directory that cannot be written (an archive copy, a read-only
        // share) still shows the rebuilt journal; only saving it failed.
        try {
            SaveOperations();
            return;
        } catch (const Exception& e) {
            FJournalError =
                std::string(e.what()) + "; " + _("журнал построен заново по рейсам и не сохранён");
        }
    }
    UpdateOperations();
}

void THole::SaveOperations() {
    if (!FOperations) return;
    // A journal found under another letter case is written back under its name.
    std::string file = FindFileNoCase(FPath, kJournalFile);
    FOperations->SetFileName(file.empty() ? PathJoin(FPath, kJournalFile) : file);
    FOperations->Save();
    UpdateOperations();
}

void THole::UpdateOperations() {
    for (int i = 0; i < GetItemCount(); ++i) Race(i)->LoadOperations();
}

void THole::ReloadOperations() {
    FOperations.reset();
    LoadOperations();
    UpdateOperations();
}

// ---------------------------------------------------------------- run journal

void TRace::LoadOperations() {
    FOperations.reset();
    TRaceStats* stats = GetStats();
    THole* hole = Hole();
    FOperations = hole ? hole->GetOperations()->Slice(stats->StartTime(), stats->StopTime())
                       : std::make_unique<TOperations>();
}

TOperations* TRace::GetOperations() {
    if (!FOperations) LoadOperations();
    return FOperations.get();
}

// One operation per stretch of records with one operation code, from the
// stretch's first record to the first record of the next stretch; the last
// stretch ends at the last record.
std::unique_ptr<TOperations> TRace::RaceOperations() {
    auto ops = std::make_unique<TOperations>();
    MeasuresNeeded();
    const TMeasureList& m = *FMeasures;
    if (m.size() < 2) return ops;
    size_t s = 0;
    for (size_t i = 1; i < m.size(); ++i) {
        if (m[i].operation == m[s].operation) continue;
        ops->AddOperation(m[s].Time, m[i].Time, m[s].operation);
        s = i;
    }
    if (m.back().Time != m[s].Time) ops->AddOperation(m[s].Time, m.back().Time, m[s].operation);
    ops->Sort();
    return ops;
}

// ---------------------------------------------------------------- time windows

std::unique_ptr<TRace> TRace::IntervalData(TDateTime AFrom, TDateTime ATo) {
    auto cut = std::make_unique<TRace>(FParent, "");
    cut->SetParamsText(GetParamsText());
    cut->SetRaceNumber(FRaceNumber);
    cut->AppendMeasures(this);
    KeepWindow(cut->FMeasures.get(), AFrom, ATo);
    ++cut->FMeasuresVersion;
    cut->CalcTimePumping();
    cut->CalcBlockWear();
    return cut;
}

std::unique_ptr<TRace> THole::IntervalData(TDateTime AFrom, TDateTime ATo) {
    auto cut = std::make_unique<TRace>(this, "");
    bool first = true;
    for (int i = 0; i < GetItemCount(); ++i) {
        TRace* run = Race(i);
        if (Overlaps(run, AFrom, ATo)) {
            if (first) cut->SetParamsText(run->GetParamsText());
            first = false;
            cut->AppendMeasures(run);
        }
        run->DropMeasures();
    }
    KeepWindow(cut->FMeasures.get(), AFrom, ATo);
    ++cut->FMeasuresVersion;
    cut->CalcTimePumping();
    cut->CalcBlockWear();
    return cut;
}

std::vector<TRace*> THole::IntervalRaces(TDateTime AFrom, TDateTime ATo) {
    std::vector<TRace*> runs;
    for (int i = 0; i < GetItemCount(); ++i)
        if (Overlaps(Race(i), AFrom, ATo)) runs.push_back(Race(i));
    return runs;
}
