// Sample station data directories written from the drilling simulation through
// the library's own writers: areas of holes, each with its parameter file, runs
// in the old or the new station format, note files and the operations journal.
#pragma once

#include "DrillSim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// What the simulation did in each run it wrote, for tests only.
struct TSampleRunTruth {
    std::string Path;  // the run file as the tree finds it ("N.rac" or "N.realtim")
    std::vector<TSimTruth> Records;  // one per record written
    std::vector<TSimConnection> Connections;
    std::vector<TSimTrip> Trips;
};
struct TSampleTruth {
    std::vector<TSampleRunTruth> Runs;
};

enum class TSampleFormat { Old, New, Mixed };

struct TSampleOptions {
    int Areas = 2;
    int HolesPerArea = 2;
    int RunsPerHole = 3;
    double Hours = 24;  // per run
    uint32_t Interval = 10;  // seconds between records
    // Mixed: some holes switch from the old station to the new one between runs.
    TSampleFormat Format = TSampleFormat::Mixed;
    bool WriteJournal = true;  // "opers.bin"; without it the hole rebuilds its journal
    uint64_t Seed = 1;
    double SlideShare = 0;  // share of the stands a motor run slides (TSimRunSetup)
    TSampleTruth* Truth = nullptr;  // when given, filled with what was simulated
};

struct TSampleSummary {
    int Holes = 0;
    int Runs = 0;
    int64_t Records = 0;
};

// Records of one run for the options.
int64_t RecordsPerRun(const TSampleOptions& options);

// Writes the data directory into `dir`, which must be absent or empty; the same
// options give the same bytes. Throws Exception naming the problem.
TSampleSummary WriteSampleData(const std::string& dir, const TSampleOptions& options);

}  // namespace sample
