#include "RaceSpans.h"

#include "GeoObj.h"

TRaceSpanLoader::TRaceSpanLoader(QObject* parent) : QObject(parent) {
    // Zero interval: the next run is taken once the window has handled what
    // waits, so painting and input come between two runs.
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TRaceSpanLoader::TakeNext);
}

void TRaceSpanLoader::Request(TRace* race) {
    if (!race || !FAsked.insert(race).second) return;
    FQueue.push_back(race);
    Schedule();
}

void TRaceSpanLoader::Clear() {
    FQueue.clear();
    FAsked.clear();
    FShown = nullptr;
    FTimer.stop();
}

void TRaceSpanLoader::SetPaused(bool paused) {
    FPaused = paused;
    if (paused)
        FTimer.stop();
    else
        Schedule();
}

void TRaceSpanLoader::Schedule() {
    if (!FPaused && !FQueue.empty() && !FTimer.isActive()) FTimer.start();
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
