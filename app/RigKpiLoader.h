// The inspector's group "Показатели" taken on a worker for the shown run or
// hole, from copies of its files (RigKpi.h), and given up when the user
// leaves the object.
#pragma once

#include "RigKpi.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

class TGeoObject;

class TRigKpiLoader : public QObject {
    Q_OBJECT
public:
    explicit TRigKpiLoader(QObject* parent = nullptr);
    ~TRigKpiLoader() override;

    // Takes the figures of a run or a hole with these thresholds; anything
    // else asked for before is given up. False for an object without them.
    bool Request(TGeoObject* obj, const TRigStateSettings& settings);
    // Gives up what is being taken: no result of it arrives.
    void Cancel();
    // No figures are being taken.
    bool Idle() const { return !FBusy; }
    // Waits for the worker (a test, or the window closing).
    void Wait() { FWorkers.waitForDone(); }

signals:
    void KpiReady(TGeoObject* obj, const TRigKpi& kpi);

private:
    QThreadPool FWorkers;
    std::shared_ptr<TRigKpiCache> FCache = std::make_shared<TRigKpiCache>();
    std::shared_ptr<std::atomic<bool>> FCancel;
    uint64_t FGeneration = 0;
    int FBusy = 0;
};
