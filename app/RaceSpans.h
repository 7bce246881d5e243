// Runs' time and depth spans for the tree, taken lazily as rows become visible
// without freezing the window.
#pragma once

#include "RaceSpan.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <unordered_set>

class TGeoObject;
class TRace;

// Takes the spans of the runs asked for, one run per turn of the event loop,
// each run once until Clear. A run that is not the shown object gives its
// records back once its span is taken, so that the spans of many big runs
// never hold all their records at once.
class TRaceSpanLoader : public QObject {
    Q_OBJECT
public:
    explicit TRaceSpanLoader(QObject* parent = nullptr);

    // Queues a run; a run asked for again before Clear is not queued again.
    void Request(TRace* race);
    // Forgets every run: the tree they belong to is going away.
    void Clear();
    // While paused nothing is loaded (a report works on the tree's objects).
    void SetPaused(bool paused);
    // The object whose parameters are shown: a run keeps its records then.
    void SetShownObject(TGeoObject* obj) { FShown = obj; }
    // No run waits.
    bool Idle() const { return FQueue.empty(); }

signals:
    void SpanReady(TRace* race, const TRaceSpan& span);

private:
    void Schedule();
    void TakeNext();

    std::deque<TRace*> FQueue;
    std::unordered_set<TRace*> FAsked;
    TGeoObject* FShown = nullptr;
    bool FPaused = false;
    QTimer FTimer;
};
