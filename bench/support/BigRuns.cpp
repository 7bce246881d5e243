/*
 * Encodes each generated record twice in one pass, once per format, collecting both runs in memory
 * before writing them out beside the small parameter and column files.
 */
#include "BigRuns.h"

#include "RParcer.h"
#include "StationFixtures.h"

namespace bench {

TBigRuns WriteBigRunHole(const TTestDir& dir, int records, int recordsPerOperation) {
    using namespace fixtures;
    std::vector<Column> cols57 = KnownColumns(57), cols32 = KnownColumns(32);
    std::string run =
        Block(btParams, HeaderParams({{"номер", "1"}})) + Block(btColumns, NewColumnList(cols57));
    // Room for 249 bytes a record on top of the header blocks, so that appending does not keep
    // reallocating and copying.
    run.reserve(size_t(records) * (3 + 18 + 4 * 57) + run.size());
    std::string tim;
    tim.reserve(size_t(records) * kOldRecordSize);
    Record r;
    r.Values.resize(57);
    for (int i = 0; i < records; ++i) {
        r.Time = 1600000000u + uint32_t(i) * 5;
        r.Height = float(i) * 0.01f;
        // recordsPerOperation must not be 0; with 3, records 0 to 2 get code 0, and code 11 is
        // followed by 0 again.
        r.Operation = uint8_t(i / recordsPerOperation % 12);
        // Stays within -100 to 899; record 0 starts -100, -93, -86.
        for (size_t k = 0; k < r.Values.size(); ++k) r.Values[k] = float((i + int(k) * 7) % 1000) - 100;
        run += Block(btMeasure, NewRecord(r));
        tim += OldRecord(r);
    }
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nнулевое_давление=1.5\n");
    dir.WriteBytes("h/inpgti.nbl", OldColumnList(cols32));
    dir.WriteAnsi("h/2.rac", "[настройки_рейса]\nномер=2\n");
    TBigRuns runs;
    runs.NewRun = dir.WriteBytes("h/1.realtim", run);
    runs.OldTim = dir.WriteBytes("h/2.tim", tim);
    runs.HoleDir = dir.Dir("h");
    return runs;
}

}  // namespace bench
