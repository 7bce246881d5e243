// The inspector's group "Показатели": flat-time indicators of a run or a hole
// from its records' rig states. It is the program's own group, not a
// definition: nothing of it is ever written into station files. The figures
// are taken from copies of the hole's files, so that a worker may take them
// while the tree is in use; a run's lost time is counted against its whole
// hole's best, so every run of the hole is read, each once while its files
// stay as they were (TRigKpiCache).
#pragma once

#include "FlatTime.h"
#include "InspValues.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

inline constexpr const char* kKpiGroupName = "Показатели";  // translated where shown

struct TRigKpi {
    bool Done = false;  // false: cancelled, or the object has no hole
    bool Hole = false;  // of a hole; else of a run
    TFlatRow Row;
    TFlatFigures Figures;
    bool BlockWeightSet = false;
    double StandLength = kNoFigure;
    int Records = 0;  // of the runs the figures are taken from
};

// The rig states of runs by file, kept while the files and the thresholds
// stay as they were. Used from one worker at a time or several: it locks.
class TRigKpiCache {
public:
    // The run's kept states, when its files and the thresholds are unchanged.
    bool Find(const TRace& race, const TRigStateSettings& settings, TRigHoleRun& out);
    void Keep(const TRace& race, const TRigStateSettings& settings, const TRigHoleRun& run);

private:
    struct TEntry {
        std::string Stamp;  // the run's files' sizes and times
        TRigHoleRun Run;
    };
    static std::string Stamp(const TRace& race);
    std::mutex FLock;
    TRigStateSettings FSettings;
    std::map<std::string, TEntry> FRuns;
};

// The indicators of the hole in holeDir (runPath empty) or of its run in
// runPath; not Done when cancel was set meanwhile.
TRigKpi ComputeRigKpi(const std::string& holeDir, const std::string& runPath,
                      const TRigStateSettings& settings, TRigKpiCache* cache = nullptr,
                      const std::atomic<bool>* cancel = nullptr);

// The group as the inspector shows it: read-only texts, translated; one line
// "нет записей" where the runs hold no record, so that no count reads 0.
TInspGroup KpiGroup(const TRigKpi& kpi);
// The group while its figures are being taken.
TInspGroup KpiGroupPending();
// Hours and minutes, "12:05"; "-" for no figure.
std::string HoursText(double hours);
