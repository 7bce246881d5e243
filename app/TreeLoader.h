// Discovery of a data directory on a worker thread: the window goes on
// painting and taking keys while a big directory (the whole disk, say) is
// searched, and can cancel the search.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TRoot;
class TTreeIndex;
struct TDiscovery;

class TTreeLoader : public QObject {
    Q_OBJECT
public:
    // What a search hands to the window: the tree and its rows.
    struct TTree {
        std::unique_ptr<TRoot> Root;  // null for no directory, or when loading failed
        std::unique_ptr<TTreeIndex> Index;
        bool Failed = false;  // loading raised; nothing was kept
        bool Complete = true;  // false: cancelled, the tree holds what was found until then
        int Dirs = 0;  // directories searched
    };

    explicit TTreeLoader(QObject* parent = nullptr);
    // Cancels a running search and waits for it to end.
    ~TTreeLoader() override;

    // Starts searching `path` (empty: nothing to search, an empty tree). A
    // search still running is cancelled and its tree dropped. `old`, the tree
    // shown so far, is destroyed on the worker too: letting go of thousands
    // of objects takes a while.
    void Start(const std::string& path, std::unique_ptr<TRoot> old = nullptr);
    // Waits up to `ms` for the search to end: a small directory is handed
    // over at once (Loaded before this returns true), without a flash of an
    // empty tree; a big one goes on in the background.
    bool Wait(int ms);
    // The search stops at the next directory and hands over what it found.
    void Cancel();
    bool Busy() const { return FBusy; }
    // Directories searched so far by the running search.
    int Dirs() const;
    // The tree of the search that ended; null when it was taken already.
    std::unique_ptr<TTree> Take();

signals:
    // The search ended: its tree is waiting to be taken.
    void Loaded();

private:
    void Deliver();

    QThreadPool FWorkers;
    std::shared_ptr<TDiscovery> FDiscovery;
    mutable std::mutex FLock;
    std::condition_variable FDoneSignal;
    std::unique_ptr<TTree> FDone;  // under FLock
    uint64_t FGeneration = 0;  // under FLock; trees of earlier searches are dropped
    bool FBusy = false;
    std::unique_ptr<TTree> FTaken;  // delivered, waiting for Take
};
