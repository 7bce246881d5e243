// Report strings as template cells hold them ("%%Рейс.долото", "%%Скважина.номер",
// calculated and statistical names with their arguments): any text is answered
// or left alone without a crash, for a hole and for an old-format run with records.
#include "CodePage.h"
#include "FuzzDir.h"
#include "GeoObj.h"
#include "StationFormat.h"
#include "Variant.h"

#include <cstdlib>

namespace {

// The hole's files, written once; the hole itself is read afresh for every
// input, so that statistical names of earlier inputs (each adds a counter to
// its run) do not pile up and slow later inputs down.
const std::string& HoleDir() {
    static const std::string dir = [] {
        std::string d = IncludeTrailingSlash(FuzzDir());
        WriteScratchFile(d + "inpgti.ini",
                         Utf8ToAnsi("[скважина]\nномер=12\nплощадь=\"Кедровое\"\nнулевое_давление=0.5\n"));
        WriteScratchFile(d + "1.rac", Utf8ToAnsi("[настройки_рейса]\nдолото=Б\nплотность=1.2\n"
                                                 "[данные_отчета]\nмастер=Иванов\nвремя_ремонта=1:30\n"));
        std::string tim;
        for (int i = 0; i < 40; ++i) {
            TOldMeasureRec rec{};
            rec.time = 1000000000u + uint32_t(i) * 60;
            rec.height = 100.0f + float(i);
            rec.operation = uint8_t(i % 5);
            for (size_t k = 0; k < size_t(kOldSlotCount); ++k) rec.measures[k] = float(i * 3 + int(k));
            WriteOldRecord(tim, rec);
        }
        WriteScratchFile(d + "1.tim", tim);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    THole hole(nullptr, HoleDir());
    if (hole.GetItemCount() != 1) std::abort();
    TRace* race = hole.Race(0);
    Variant v;
    hole.ParceReportString(s, v);
    race->ParceReportString(s, v);
    (void)race->GetParam(s);
    (void)hole.GetParam(s);
    return 0;
}
