// Runs' time and depth spans for the tree, taken lazily as rows become visible
// without freezing the window.
#pragma once

#include "RaceSpan.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <unordered_set>

class TGeoObject;
class TRace;

// Takes the spans of the runs asked for, each run once until Clear, in one of
// two ways:
//   on a worker  each span is taken on a thread of its own from private copies
//                of the hole and run (ComputeRaceSpan) and handed to the
//                window's thread as a result; the tree's objects are never
//                touched off the window's thread;
//   on the window's thread  one run per turn of the event loop; a run that is
//                not the shown object gives back records its span loaded
//                (only a run with statistics of its own loads them).
// Either way a span is read from the run's file without keeping its records
// (TRace::RecordSpan), where they are not loaded already.
class TRaceSpanLoader : public QObject {
    Q_OBJECT
public:
    enum TMode { smWindowThread, smWorker };
    explicit TRaceSpanLoader(QObject* parent = nullptr, TMode mode = smWorker);
    ~TRaceSpanLoader() override;
    TMode Mode() const { return FMode; }

    // Queues a run; a run asked for again before Clear is not queued again.
    void Request(TRace* race);
    // Forgets every run: the tree they belong to is going away.
    void Clear();
    // While paused nothing is loaded on the window's thread (a report works
    // on the tree's objects); a worker goes on, as it touches none of them.
    void SetPaused(bool paused);
    // The object whose parameters are shown: a run keeps its records then.
    void SetShownObject(TGeoObject* obj) { FShown = obj; }
    // No run waits and no worker is busy.
    bool Idle() const;

signals:
    void SpanReady(TRace* race, const TRaceSpan& span);

private:
    void Schedule();
    void TakeNext();
    void StartWorker(TRace* race);

    TMode FMode;
    std::deque<TRace*> FQueue;
    std::unordered_set<TRace*> FAsked;
    TGeoObject* FShown = nullptr;
    bool FPaused = false;
    QTimer FTimer;
    QThreadPool FWorkers;
    uint64_t FGeneration = 0;  // results of an earlier tree are dropped
    bool FBusy = false;  // a run is being taken on the worker
};
