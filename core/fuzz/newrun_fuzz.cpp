// A whole new-format run file: a run loads its header parameters, records and
// statistics from any content without crashing, and keeps no more records than
// the file has record blocks.
#include "CodePage.h"
#include "FuzzDir.h"
#include "GeoObj.h"
#include "RParcer.h"
#include "SpanCheck.h"

#include <cstdlib>

namespace {

// The hole around the run: a parameter file the run's anchors come from.
const std::string& Scratch() {
    static const std::string dir = [] {
        std::string d = IncludeTrailingSlash(FuzzDir());
        WriteScratchFile(d + "inpgti.ini", Utf8ToAnsi("[скважина]\nнулевое_давление=0.5\n"));
        return d;
    }();
    return dir;
}

int RecordBlocks(std::string_view s) {
    TByteSource src = TByteSource::FromBytes(s);
    TBlockReader blocks(src);
    TStationBlock b;
    int n = 0;
    while (blocks.Next(b)) n += b.Type == btMeasure;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    const std::string& dir = Scratch();
    WriteScratchFile(dir + "1.realtim", s);
    THole hole(nullptr, dir);
    if (hole.GetItemCount() != 1) std::abort();
    TRace* race = hole.Race(0);
    race->ParamsNeeded();
    if (race->ParamLines().empty()) std::abort();
    const TRaceSpan span = race->RecordSpan();
    if (race->GetMeasuresCount() > RecordBlocks(s)) std::abort();
    CheckSpanOfTheLoad(race, span);
    TRaceStats* stats = race->GetStats();
    for (const char* name : {"давление_на_входе", "тальблок", "d_экспонента"}) {
        TStatCounter* c = stats->AddCounter(name);
        if (c->Count() < 0 || (c->Count() == 0 && c->Sum() != 0)) std::abort();
    }
    return 0;
}
