/*
 * Computes figures on a single worker thread and emits them on the loader's own thread. Request
 * cancels the earlier job and gives the new one copies of the paths and settings; its queued
 * result is emitted only while its generation is current. FGeneration and FBusy change only on the
 * loader's thread, so they need no lock.
 */
#include "RigKpiLoader.h"

#include "GeoObj.h"

Q_DECLARE_METATYPE(TRigKpi)

TRigKpiLoader::TRigKpiLoader(QObject* parent) : QObject(parent) {
    qRegisterMetaType<TRigKpi>();
    FWorkers.setMaxThreadCount(1);
}

TRigKpiLoader::~TRigKpiLoader() {
    Cancel();
    FWorkers.waitForDone();
}

void TRigKpiLoader::Cancel() {
    if (FCancel) FCancel->store(true);
    FCancel.reset();
    ++FGeneration;
}

bool TRigKpiLoader::Request(TGeoObject* obj, const TRigStateSettings& settings) {
    Cancel();
    auto* race = dynamic_cast<TRace*>(obj);
    THole* hole = race ? race->Hole() : dynamic_cast<THole*>(obj);
    if (!hole) return false;
    const std::string holeDir = hole->Path(), runPath = race ? race->Path() : std::string();
    FCancel = std::make_shared<std::atomic<bool>>(false);
    auto cancel = FCancel;
    auto cache = FCache;
    const uint64_t generation = FGeneration;
    ++FBusy;
    FWorkers.start([this, obj, holeDir, runPath, settings, cache, cancel, generation] {
        TRigKpi kpi;
        try {
            kpi = ComputeRigKpi(holeDir, runPath, settings, cache.get(), cancel.get());
        } catch (const std::exception&) {
            // Records that cannot be read give no figures.
        }
        // The result goes to the window's thread, where the object may be
        // gone: the generation tells.
        QMetaObject::invokeMethod(
            this,
            [this, obj, kpi, generation] {
                // Counted down for dropped results too: after two quick requests FBusy is 2, and
                // Idle holds only once both have reported.
                --FBusy;
                if (generation == FGeneration && kpi.Done) emit KpiReady(obj, kpi);
            },
            Qt::QueuedConnection);
    });
    return true;
}
