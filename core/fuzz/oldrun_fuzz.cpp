// A whole old-format run: the input holds a two-byte length, that many bytes of
// "inpgti.nbl", then the ".tim" file. Loading never crashes, keeps one record
// per whole 145 bytes and reads no slot past 31.
#include "CodePage.h"
#include "FuzzDir.h"
#include "GeoObj.h"
#include "RParcer.h"
#include "SpanCheck.h"

#include <cstdlib>

namespace {

// The hole around the run: its parameter file and the run's ".rac".
const std::string& Scratch() {
    static const std::string dir = [] {
        std::string d = IncludeTrailingSlash(FuzzDir());
        WriteScratchFile(d + "inpgti.ini", Utf8ToAnsi("[скважина]\nнулевое_давление=0.5\n"));
        WriteScratchFile(d + "1.rac", Utf8ToAnsi("[настройки_рейса]\nдолото=Б\n"));
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    TByteReader r(s);
    size_t nblSize = std::min<size_t>(r.U16At(0), s.size() < 2 ? 0 : s.size() - 2);
    std::string_view nbl = s.substr(std::min<size_t>(2, s.size()), nblSize);
    std::string_view tim = s.substr(std::min(s.size(), 2 + nblSize));
    const std::string& dir = Scratch();
    WriteScratchFile(dir + "inpgti.nbl", nbl);
    WriteScratchFile(dir + "1.tim", tim);
    THole hole(nullptr, dir);
    if (hole.GetItemCount() != 1) std::abort();
    TRace* race = hole.Race(0);
    if (race->GetParam("долото") != "Б") std::abort();
    const TRaceSpan span = race->RecordSpan();
    if (size_t(race->GetMeasuresCount()) != tim.size() / kOldRecordSize) std::abort();
    CheckSpanOfTheLoad(race, span);
    for (int i = 0; i < RaceParcer.Count(); ++i)
        if (RaceParcer.Params(i).pos >= kOldSlotCount && race->GetMeasuresCount() > 0 &&
            race->GetMeasure(0).measures[size_t(i)] != 0)
            std::abort();
    race->GetStats()->AddCounter("вес_на_крюке")->Mean();
    return 0;
}
