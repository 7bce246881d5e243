#include "TreeLoader.h"

#include "GeoObj.h"
#include "TreeFind.h"

#include <chrono>

TTreeLoader::TTreeLoader(QObject* parent) : QObject(parent) {
    // One search at a time: a cancelled one ends before the next begins.
    FWorkers.setMaxThreadCount(1);
}

TTreeLoader::~TTreeLoader() {
    Cancel();
    {
        std::lock_guard<std::mutex> guard(FLock);
        ++FGeneration;
    }
    FWorkers.waitForDone();
}

void TTreeLoader::Start(const std::string& path, std::unique_ptr<TRoot> old) {
    Cancel();
    uint64_t generation;
    {
        std::lock_guard<std::mutex> guard(FLock);
        generation = ++FGeneration;
        FDone.reset();
    }
    FTaken.reset();
    FDiscovery = std::make_shared<TDiscovery>();
    FBusy = true;
    std::shared_ptr<TRoot> shown(std::move(old));
    FWorkers.start([this, path, generation, discovery = FDiscovery, shown]() mutable {
        shown.reset();
        auto tree = std::make_unique<TTree>();
        try {
            // An empty setting names no directory: it must not mean the file
            // system's root or the current directory.
            if (!path.empty()) tree->Root = std::make_unique<TRoot>(path, discovery.get());
            tree->Index = std::make_unique<TTreeIndex>(tree->Root.get());
            tree->Complete = !tree->Root || tree->Root->Complete();
        } catch (const std::exception&) {
            tree->Root.reset();
            tree->Index = std::make_unique<TTreeIndex>();
            tree->Failed = true;
        }
        tree->Dirs = discovery->Dirs;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (generation != FGeneration) return;  // a later search replaced this one
            FDone = std::move(tree);
        }
        FDoneSignal.notify_all();
        QMetaObject::invokeMethod(this, &TTreeLoader::Deliver, Qt::QueuedConnection);
    });
}

bool TTreeLoader::Wait(int ms) {
    {
        std::unique_lock<std::mutex> lock(FLock);
        if (!FDoneSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FDone != nullptr; }))
            return false;
    }
    Deliver();
    return true;
}

void TTreeLoader::Cancel() {
    if (FDiscovery) FDiscovery->Cancel = true;
}

int TTreeLoader::Dirs() const { return FDiscovery ? FDiscovery->Dirs.load() : 0; }

void TTreeLoader::Deliver() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Handed over already (Wait), or dropped by a later Start.
        if (!FDone) return;
        FTaken = std::move(FDone);
    }
    FBusy = false;
    emit Loaded();
}

std::unique_ptr<TTreeLoader::TTree> TTreeLoader::Take() { return std::move(FTaken); }
