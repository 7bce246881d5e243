// The rig states of a hole's runs, each run loaded on a worker thread from a
// hole object of that thread's own (nothing of a tree in use is touched), its
// records given back as soon as its states are told.
#pragma once

#include "RigState.h"
#include "qdexport.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class TRace;

struct TRigHoleRun {
    std::string Path;  // the run file
    int32_t Number = -1;
    TRigRun Rig;
};

struct TRigHoleOptions {
    TRigStateSettings Settings;
    TRigOptions Rig;
    // Worker threads; 0: as many as the processors this process may run on,
    // at most 4 (each holds one run's records).
    int Threads = 0;
    // Set from elsewhere: no further run is begun.
    const std::atomic<bool>* Cancel = nullptr;
    // Called on the worker before a run is loaded: true when it has put the
    // run's states into `run` from elsewhere (results kept from an earlier
    // call); the run is then not loaded.
    std::function<bool(size_t index, TRace& race, TRigHoleRun& run)> Known;
    // Called on the worker while the run's records are loaded, after its
    // states are told: what else needs the records is done here.
    std::function<void(size_t index, TRace& race, TRigHoleRun& run)> WithRecords;
};

// The runs of the hole directory in the tree's order; a run not begun before
// a cancel has no records in its states.
QD_API std::vector<TRigHoleRun> RigStatesOfHole(const std::string& holeDir, const TRigHoleOptions& options);
// The processors this process may run on.
QD_API int UsableProcessors();
