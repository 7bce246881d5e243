// Flat time: the time the bit is not making hole, measured from the rig
// states of runs, per run, per day and per hole.
//   a connection     slips-to-slips, from slips set to slips pulled; weight-
//                    to-weight, from the bit leaving the bottom at the end of a
//                    stand to weight on the bit again
//   a trip           speed = change of bit depth / duration (m/h); stands per
//                    hour = slips intervals per hour; in and out apart
//   rates of         on bottom = metres / hours of drilling states; overall =
//   penetration      metres / hours from the first to the last drilling record
//   circulating      hours of circulating off bottom
//   invisible lost   connections: the sum of max(0, t - the hole's 10th
//   time             percentile of slips-to-slips times), none under ten
//                    connections; trips: the sum of max(0, duration - metres /
//                    the hole's 90th percentile speed), per direction
#pragma once

#include "RigState.h"
#include "RigStateHole.h"
#include "qdexport.h"

#include <string>
#include <vector>

// The fewest connections a hole needs for its slips-to-slips benchmark.
inline constexpr int kMinBenchmarkConnections = 10;

// The hole's best times, against which lost time is counted.
struct TFlatBenchmark {
    double SlipsToSlips = kNoFigure;  // s, the 10th percentile; NaN under ten connections
    double SpeedIn = kNoFigure, SpeedOut = kNoFigure;  // m/h, the 90th percentiles; NaN without trips
};
QD_API TFlatBenchmark FlatBenchmark(const std::vector<TRigHoleRun>& runs);

// What a row of indicators is made of: the time by state and the
// connections and trips that began in it.
struct TFlatRow {
    std::string Key;  // a run's number, a day "yyyy-mm-dd", or "total"
    TRigTotals Totals;
    std::vector<TRigConnection> Connections;
    std::vector<TRigTrip> Trips;
    double BlockWeight = kNoFigure;  // of a run's row
};

// The indicators of a row; NaN where there is nothing to measure.
struct TFlatFigures {
    int Connections = 0;
    double SlipsToSlipsMedian = kNoFigure, WeightToWeightMedian = kNoFigure;  // s
    double OnBottomRop = kNoFigure, OverallRop = kNoFigure;  // m/h
    double CirculatingHours = 0;
    double IltConnectionHours = kNoFigure, IltTripHours = kNoFigure;
    double IltHours = kNoFigure;  // the two together, or the one there is
};
QD_API TFlatFigures FlatFigures(const TFlatRow& row, const TFlatBenchmark& benchmark);

// A row per run, per day, and the row of them all.
QD_API std::vector<TFlatRow> FlatRowsByRun(const std::vector<TRigHoleRun>& runs);
QD_API std::vector<TFlatRow> FlatRowsByDay(const std::vector<TRigHoleRun>& runs);
QD_API TFlatRow FlatTotal(const std::vector<TRigHoleRun>& runs);
// The block weight shown for runs together: the median of theirs; NaN when
// none was found.
QD_API double BlockWeightOfRuns(const std::vector<TRigHoleRun>& runs);
// The stand length shown for runs together: the median of theirs; NaN when
// none tripped.
QD_API double StandLengthOfRuns(const std::vector<TRigHoleRun>& runs);
