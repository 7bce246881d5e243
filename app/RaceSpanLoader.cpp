#include "RaceSpanLoader.h"

#include "GeoObj.h"

TRaceSpanLoader::TRaceSpanLoader(QObject* parent, TMode mode) : QObject(parent), FMode(mode) {
    // Zero interval: the next run is taken once the window has handled what
    // waits, so painting and input come between two runs.
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TRaceSpanLoader::TakeNext);
    // One run at a time: a load is bound by memory bandwidth, and a second
    // one would hold a second run's records at the same time.
    FWorkers.setMaxThreadCount(1);
}

TRaceSpanLoader::~TRaceSpanLoader() {
    Clear();
    FWorkers.waitForDone();
}

void TRaceSpanLoader::Request(TRace* race) {
    if (!race || !FAsked.insert(race).second) return;
    FQueue.push_back(race);
    Schedule();
}

void TRaceSpanLoader::StartWorker(TRace* race) {
    THole* hole = race->Hole();
    const std::string holeDir = hole ? hole->Path() : ExtractFileDir(race->Path()) + "/";
    const std::string runPath = race->Path();
    const uint64_t generation = FGeneration;
    FBusy = true;
    FWorkers.start([this, race, holeDir, runPath, generation] {
        TRaceSpan span;
        try {
            span = ComputeRaceSpan(holeDir, runPath);
        } catch (const std::exception&) {
            // A run whose records cannot be read shows an empty span.
        }
        // The result goes to the window's thread; the run may be gone by
        // then, which the generation tells.
        QMetaObject::invokeMethod(
            this,
            [this, race, span, generation] {
                FBusy = false;
                if (generation == FGeneration) emit SpanReady(race, span);
                Schedule();
            },
            Qt::QueuedConnection);
    });
}

void TRaceSpanLoader::Clear() {
    FQueue.clear();
    FAsked.clear();
    FShown = nullptr;
    FTimer.stop();
    // A run being taken on the worker ends into the void.
    ++FGeneration;
}

void TRaceSpanLoader::SetPaused(bool paused) {
    FPaused = paused;
    if (paused)
        FTimer.stop();
    else
        Schedule();
}

bool TRaceSpanLoader::Idle() const { return FQueue.empty() && !FBusy; }

void TRaceSpanLoader::Schedule() {
    if (FQueue.empty()) return;
    if (FMode == smWorker) {
        if (FBusy) return;
        TRace* race = FQueue.front();
        FQueue.pop_front();
        StartWorker(race);
        return;
    }
    if (!FPaused && !FTimer.isActive()) FTimer.start();
}

void TRaceSpanLoader::TakeNext() {
    if (FPaused || FQueue.empty()) return;
    TRace* race = FQueue.front();
    FQueue.pop_front();
    bool hadRecords = race->MeasuresList() != nullptr;
    TRaceSpan span;
    try {
        span = TakeRaceSpan(race);
    } catch (const std::exception&) {
        // A run whose records cannot be read shows an empty span.
    }
    if (!hadRecords && race != FShown) race->DropMeasures();
    emit SpanReady(race, span);
    Schedule();
}
