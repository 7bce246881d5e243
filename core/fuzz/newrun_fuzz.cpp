// A whole new-format run file: a run loads its header parameters, records and
// statistics from any content without crashing, and keeps no more records than
// the file has record blocks.
#include "CodePage.h"
#include "GeoObj.h"
#include "RParcer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

char gScratch[4096];  // plain storage: still valid when the exit handler runs

std::string Scratch() {
    static std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qdfuzz.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        std::snprintf(gScratch, sizeof gScratch, "%s", tmpl.c_str());
        std::atexit([] { std::filesystem::remove_all(gScratch); });
        std::ofstream(tmpl + "/inpgti.ini", std::ios::binary) << Utf8ToAnsi("[скважина]\nнулевое_давление=0.5\n");
        return tmpl + "/";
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
    std::string dir = Scratch();
    std::ofstream(dir + "1.realtim", std::ios::binary | std::ios::trunc).write(s.data(), std::streamsize(s.size()));
    THole hole(nullptr, dir);
    if (hole.GetItemCount() != 1) std::abort();
    TRace* race = hole.Race(0);
    race->ParamsNeeded();
    if (race->ParamLines().empty()) std::abort();
    if (race->GetMeasuresCount() > RecordBlocks(s)) std::abort();
    TRaceStats* stats = race->GetStats();
    for (const char* name : {"давление_на_входе", "тальблок", "d_экспонента"}) {
        TStatCounter* c = stats->AddCounter(name);
        if (c->Count() < 0 || (c->Count() == 0 && c->Sum() != 0)) std::abort();
    }
    return 0;
}
