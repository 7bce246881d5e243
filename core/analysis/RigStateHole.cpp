/*
 * Tells the rig states of a hole's runs on several threads. The run list is read first through a
 * hole object that is gone before the workers start; each worker then opens its own hole and draws
 * run indices from one shared counter until none are left. Results are written by index, so they
 * keep the hole's order whichever thread finishes first.
 */
#include "RigStateHole.h"

#include "GeoObj.h"

#include <sched.h>
#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

int UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

std::vector<TRigHoleRun> RigStatesOfHole(const std::string& holeDir, const TRigHoleOptions& options) {
    std::vector<TRigHoleRun> runs;
    {
        THole hole(nullptr, holeDir);
        for (int i = 0; i < hole.ItemCount(); ++i)
            runs.push_back({hole.Race(i)->Path(), hole.Race(i)->RaceNumber(), {}});
    }
    std::atomic<size_t> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            THole hole(nullptr, holeDir);
            for (size_t i; (i = next++) < runs.size();) {
                if (options.Cancel && options.Cancel->load()) return;
                TRace* race = i < size_t(hole.ItemCount()) ? hole.Race(int(i)) : nullptr;
                if (!race || race->Path() != runs[i].Path) continue;  // the directory changed meanwhile
                if (options.Known && options.Known(i, *race, runs[i])) continue;
                runs[i].Rig = RigStatesOf(*race, options.Settings, options.Rig);
                if (options.WithRecords) options.WithRecords(i, *race, runs[i]);
                race->DropMeasures();
            }
        } catch (...) {
            std::lock_guard lock(failed);
            if (!failure) failure = std::current_exception();
            next = runs.size();  // the others stop too
        }
    };
    int threads = options.Threads > 0 ? options.Threads : std::min(4, UsableProcessors());
    threads = std::max(1, std::min(threads, int(runs.size())));
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread is a worker too; a hole without runs still gets that
    // one pass.
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);
    return runs;
}
