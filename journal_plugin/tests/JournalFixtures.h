// Hole directories for the journal plug-in's tests: run records over a span of
// time and journals written to and read from "opers.bin".
#pragma once

#include "Ops.h"
#include "StationFixtures.h"
#include "misc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fixtures {

// A date-time in January 2021.
inline TDateTime Jan(int day, int hour, int minute = 0) { return EncodeDateTime(2021, 1, day, hour, minute); }

// A run's records every 10 minutes from `from` to `to`, all of operation code 2.
inline std::vector<Record> RecordsBetween(TDateTime from, TDateTime to) {
    std::vector<Record> r;
    for (TDateTime t = from; t <= to + 1e-9; t += 10 * a60STime)
        r.push_back({uint32_t(DateTimeToUnixTime(t)), 100, 2, {1}});
    return r;
}

// One operation of a journal, compared whole.
struct Op {
    TDateTime start, stop;
    int32_t kind;
    std::string note = {};
    bool operator==(const Op&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Op& op) {
    return os << "[" << DateTimeToIso(op.start) << " - " << DateTimeToIso(op.stop) << " kind " << op.kind
              << " \"" << op.note << "\"]";
}

inline std::vector<Op> Content(const TOperations& ops) {
    std::vector<Op> v;
    for (const TOperation& o : ops.Items()) v.push_back({o.Start(), o.Stop(), o.Kind(), o.Text()});
    return v;
}

inline std::vector<Op> FileContent(const std::string& file) {
    TOperations ops;
    ops.LoadFromFile(file);
    return Content(ops);
}

inline void WriteJournal(const std::string& file, const std::vector<Op>& content) {
    TOperations ops;
    for (const Op& o : content) ops.AddOperation(o.start, o.stop, o.kind)->SetText(o.note);
    ops.SetFileName(file);
    ops.Save();
}

// Puts a stand-in xdg-open first on PATH that appends what it was given to a log.
struct TOpenerLog {
    std::string Dir, Log, OldPath = getenv("PATH") ? getenv("PATH") : "";
    explicit TOpenerLog(const std::string& dir) : Dir(dir), Log(dir + "/opened.log") {
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << Log << "'\n";
        std::filesystem::permissions(dir + "/xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", (dir + ":" + OldPath).c_str(), 1);
    }
    ~TOpenerLog() { setenv("PATH", OldPath.c_str(), 1); }
};

}  // namespace fixtures
