// The measurements file model: packed records, columns, parameters, notes and queries.
#include "MFilesModel.h"

#include "DateForms.h"
#include "FileIO.h"
#include "MFilesLas.h"
#include "MFilesStation.h"
#include "PoreList.h"
#include "RParcer.h"
#include "SlotStats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- records ----

void TMeasureRec::CopyTo(TMeasureRec& Rec) const {
    // RaceNumber is left out, so the target keeps the one it had.
    Rec.Measures = Measures;
    Rec.Height = Height;
    Rec.UnixTime = UnixTime;
    Rec.Operation = Operation;
}

// The LAS reader swaps value and VarName for these four mnemonics and the LAS writer swaps them
// back, so both must ask this same test. The comparison is exact, letter case included.
bool TParamRec::SpecialCase() const {
    return Name == "STRT" || Name == "STOP" || Name == "STEP" || Name == "NULL";
}

// ---- packed record store ----

void TMeasureStore::Widen(size_t stride) {
    // The stride only grows here. A record shorter than the stride keeps its own length in FCounts
    // and has zeros in the rest of its slot.
    if (stride <= FStride) return;
    if (Size() == 0) {
        FStride = stride;
        return;
    }
    // Slots are repacked into a zeroed buffer. Going from stride 2 to 3, record 1 moves from float
    // 2 to float 3, and float 2 becomes the zero tail of record 0. Pointers taken earlier from
    // Values or AppendSlot are no longer valid after this.
    TBigRawVector<float> wide(Size() * stride, 0.0f);
    for (size_t i = 0; i < Size(); ++i)
        std::memcpy(wide.data() + i * stride, FValues.data() + i * FStride, FStride * sizeof(float));
    FValues = std::move(wide);
    FStride = stride;
}

void TMeasureStore::Reserve(size_t records, size_t stride) {
    // Taking the stride while the store is empty costs nothing; with records present it is left to
    // Widen, and only the room for the wider slots is reserved below.
    if (Size() == 0 && stride > FStride) FStride = stride;
    FHeights.reserve(records);
    FTimes.reserve(records);
    FOps.reserve(records);
    FRaces.reserve(records);
    FCounts.reserve(records);
    FValues.reserve(records * std::max(stride, FStride));
}

void TMeasureStore::Append(const TMeasureRec& Rec) {
    size_t n = Rec.Measures.size();
    float* slot = AppendSlot(Rec.Height, Rec.UnixTime, Rec.Operation, Rec.RaceNumber, n);
    if (n) std::memcpy(slot, Rec.Measures.data(), n * sizeof(float));
}

// Returns the new record's slot, whose first `count` floats the caller must fill at once. The
// pointer lasts only until the store next grows or is repacked.
float* TMeasureStore::AppendSlot(float height, uint32_t time, uint8_t op, int32_t race, size_t count) {
    // Widening has to come before the pushes: Widen repacks Size() records out of FValues, and the
    // new record has no values there yet.
    if (count > FStride) Widen(count);
    FHeights.push_back(height);
    FTimes.push_back(time);
    FOps.push_back(op);
    FRaces.push_back(race);
    FCounts.push_back(uint32_t(count));
    // Room of the whole slot, left uninitialised for the caller's values, and
    // the rest of the slot cleared: every value of the slot is written once.
    size_t at = FValues.size();
    FValues.resize(at + FStride);
    float* slot = FValues.data() + at;
    std::fill(slot + count, slot + FStride, 0.0f);
    return slot;
}

void TMeasureStore::Insert(size_t i, const TMeasureRec& Rec) {
    size_t n = Rec.Measures.size();
    // The stride must be settled first, because the position i * FStride below depends on it. An i
    // equal to Size() appends.
    Widen(n);
    FHeights.insert(FHeights.begin() + ptrdiff_t(i), Rec.Height);
    FTimes.insert(FTimes.begin() + ptrdiff_t(i), Rec.UnixTime);
    FOps.insert(FOps.begin() + ptrdiff_t(i), Rec.Operation);
    FRaces.insert(FRaces.begin() + ptrdiff_t(i), Rec.RaceNumber);
    FCounts.insert(FCounts.begin() + ptrdiff_t(i), uint32_t(n));
    // A whole zeroed slot goes in first, so the part past the record's n values is already clear
    // when they are copied over it.
    auto at = FValues.insert(FValues.begin() + ptrdiff_t(i * FStride), FStride, 0.0f);
    std::copy(Rec.Measures.begin(), Rec.Measures.end(), at);
}

void TMeasureStore::Get(size_t i, TMeasureRec& Rec) const {
    Rec.Height = FHeights[i];
    Rec.UnixTime = FTimes[i];
    Rec.Operation = FOps[i];
    Rec.RaceNumber = FRaces[i];
    // Only the record's own FCounts[i] values are copied, not the zero tail of the slot. The index
    // is not checked.
    Rec.Measures.assign(Values(i), Values(i) + FCounts[i]);
}

void TMeasureStore::SetCount(size_t i, uint32_t n) {
    Widen(n);
    // Dropped values are zeroed to keep the tail of the slot clear. Without this, cutting a record
    // from 4 values to 2 and growing it back to 4 would bring the old numbers back, and
    // ColumnStats, which reads whole slots, would count them.
    if (n < FCounts[i]) std::fill(Values(i) + n, Values(i) + FCounts[i], 0.0f);
    FCounts[i] = n;
}

// Removes the half-open range [first, last); an empty or reversed range changes nothing.
void TMeasureStore::Erase(size_t first, size_t last) {
    if (first >= last) return;
    // `w` is the number of elements one record takes in the array: with a stride of 3, erasing
    // records 2 to 4 (first 2, last 5) removes floats 6 to 14.
    auto cut = [&](auto& v, size_t w) {
        v.erase(v.begin() + ptrdiff_t(first * w), v.begin() + ptrdiff_t(last * w));
    };
    cut(FHeights, 1);
    cut(FTimes, 1);
    cut(FOps, 1);
    cut(FRaces, 1);
    cut(FCounts, 1);
    cut(FValues, FStride);
}

// Overwrites record `to` and leaves `from` in place, so a caller that compacts the store must
// erase the leftover tail itself, as KillDupes does.
void TMeasureStore::MoveRecord(size_t from, size_t to) {
    if (from == to) return;
    FHeights[to] = FHeights[from];
    FTimes[to] = FTimes[from];
    FOps[to] = FOps[from];
    FRaces[to] = FRaces[from];
    FCounts[to] = FCounts[from];
    // The full slot is copied, zero tail included, so a longer record that was at `to` leaves
    // nothing behind.
    std::memmove(Values(to), Values(from), FStride * sizeof(float));
}

// Assigning a fresh store also resets the stride, which emptying the arrays one by one would leave
// at its old width.
void TMeasureStore::Clear() { *this = TMeasureStore(); }

void TMeasureStore::ShrinkToFit() {
    // Shrinking reallocates and copies, so spare room of up to a sixteenth is accepted: with 1600
    // floats in use, 100 spare ones stay. The values array alone decides for all six.
    if (FValues.capacity() - FValues.size() <= FValues.size() / 16) return;
    FHeights.shrink_to_fit();
    FTimes.shrink_to_fit();
    FOps.shrink_to_fit();
    FRaces.shrink_to_fit();
    FCounts.shrink_to_fit();
    FValues.shrink_to_fit();
}

// Counts capacity rather than size, so room reserved but not yet filled is included.
size_t TMeasureStore::MemoryUsed() const {
    return FHeights.capacity() * sizeof(float) + FTimes.capacity() * sizeof(uint32_t) + FOps.capacity() +
           FRaces.capacity() * sizeof(int32_t) + FCounts.capacity() * sizeof(uint32_t) +
           FValues.capacity() * sizeof(float);
}

// ---- the file ----

namespace {

std::unique_ptr<TColumnRec> BuiltInColumn(const char* name, const char* units, const char* shortName,
                                          const char* varName) {
    return std::make_unique<TColumnRec>(name, units, shortName, varName);
}

// Maximum, minimum and mean; 0 for each when there are no values.
TColumnStats StatsOf(const TFloatArray& a) {
    TColumnStats s;
    if (a.empty()) return s;
    // Seeding from the first value rather than from 0 gives a column of negative numbers its true
    // maximum.
    s.Max = s.Min = a[0];
    double sum = 0;
    for (double v : a) {
        s.Max = std::max(s.Max, v);
        s.Min = std::min(s.Min, v);
        sum += v;
    }
    s.Avg = sum / double(a.size());
    return s;
}

}  // namespace

// The three built-in columns live outside FColumns and are reached by the negative indices of
// IndexOfColumn. Clear leaves them alone, so they last as long as the file object.
TMeasuresFile::TMeasuresFile()
    : FPoreInfo(std::make_unique<TPoreInfo>()),
      FHeightColumn(BuiltInColumn("Глубина", "м", "глубина", "глубина")),
      FTimeColumn(BuiltInColumn("Время", "с", "время", "время")),
      FOpColumn(BuiltInColumn("Операця", "", "оп.", "операция")) {}

// Only sets the name and what follows from it; no data is read until LoadFromFile.
TMeasuresFile::TMeasuresFile(const std::string& AFileName) : TMeasuresFile() { SetFileName(AFileName); }

TMeasuresFile::~TMeasuresFile() = default;

void TMeasuresFile::Error(const std::string& Text) const { throw EMeasuresFileError(Text); }

void TMeasuresFile::LoadFromFile() {
    if (FFileName.empty()) Error(kErrNoFileName);
    // The old contents go before the file is opened, so if opening throws, the model is left empty
    // rather than holding another file's records.
    Clear();
    TByteSource source = TByteSource::FromFile(FFileName);
    LoadFromStream(source);
}

void TMeasuresFile::SaveToFile() {
    if (FFileName.empty()) Error(kErrNoFileName);
    CreateReaderWriter()->SaveToFile(FFileName);
}

void TMeasuresFile::LoadFromStream(TByteSource& Stream) {
    // Reading must be finished before Loaded runs, since Loaded derives parameters from the first
    // and last records.
    CreateReaderWriter()->LoadFromStream(Stream);
    Loaded();
}

void TMeasuresFile::SaveToStream(std::string& Stream) { CreateReaderWriter()->SaveToStream(Stream); }

void TMeasuresReaderWriter::SaveToFile(const std::string& FileName) {
    std::string bytes;
    // The whole text is built in memory before the disk is touched, so an exception while
    // formatting leaves the existing file as it was.
    SaveToStream(bytes);
    WriteFileAtomic(FileName, bytes);
}

std::unique_ptr<TMeasuresReaderWriter> TMeasuresFile::CreateReaderWriter() {
    switch (FFileType) {
    case ftOld: return std::make_unique<TMeasuresReaderWriter_Old>(this);
    case ftNew: return std::make_unique<TMeasuresReaderWriter_New>(this);
    // An unrecognised extension (ftUnknown) also ends here and is handled as LAS.
    default: return std::make_unique<TMeasuresReaderWriter_Las>(this);
    }
}

// Empties what was read from a file. The file name, type, kind, race number and hole parameters
// stay, so the same object can load again.
void TMeasuresFile::Clear() {
    FMeasures.Clear();
    FNotes.clear();
    FParams.clear();
    FColumns.clear();
    FNotesLoaded = false;
    FNotesFrom = FNotesTo = 0;
    FNoteFiles.clear();
}

// Brings the header into line with the records: values read from the file under these four names
// are replaced by those of the first and last record, or by zero depth and time when there are
// none.
void TMeasuresFile::Loaded() {
    // The station's form, whatever the desktop's locale: these parameters are
    // written with the file.
    SetParam("время_начала", StationDateTimeText(StartTime()));
    SetParam("время_окончания", StationDateTimeText(EndTime()));
    SetParam("начальная_глубина", FloatToStr(StartHeight()));
    SetParam("конечная_глубина", FloatToStr(EndHeight()));
    CheckStep(nullptr);
    CalcStats();
}

// Derives type, kind and race number from the name alone: "125.realdep" gives ftNew, mkDepth and
// race 125, while a base that is not a number gives -1.
void TMeasuresFile::SetFileName(const std::string& Value) {
    FFileName = Value;
    std::string name = ExtractFileName(Value);
    auto dot = name.rfind('.');
    // A name without a dot is taken as an extension as a whole, so a file called just "tim" is
    // still recognised.
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    std::string base = dot == std::string::npos ? std::string() : name.substr(0, dot);
    struct TByExt {
        const char* Ext;
        TMeasureFileType Type;
        TMeasureKind Kind;
    };
    static const TByExt table[] = {{"tim", ftOld, mkTime},      {"dep", ftOld, mkDepth},
                                   {"realtim", ftNew, mkTime},  {"realdep", ftNew, mkDepth},
                                   {"reallag", ftNew, mkDepth}, {"las", ftLas, mkDepth}};
    // For an extension outside the table the type becomes ftUnknown, but FMeasureKind keeps its
    // previous value.
    TMeasureFileType type = ftUnknown;
    for (const auto& e : table)
        if (SameText(ext, e.Ext)) {
            type = e.Type;
            FMeasureKind = e.Kind;
        }
    SetFileType(type);
    int32_t n;
    FRaceNumber = TryStrToInt(base, n) ? n : -1;
}

void TMeasuresFile::SetFileType(TMeasureFileType Value) {
    FFileType = Value;
    if (Value != ftLas) return;
    // Parameters already held get their LAS names. This has to agree with TranslateParamName,
    // which from now on looks for FIELD and WELL when asked for "площадь" and "скважина". STRT and
    // STOP also make the two depths special cases when written.
    ReplaceParam("площадь", "FIELD", "FLD", "");
    ReplaceParam("скважина", "WELL", "WELL", "");
    ReplaceParam("нач_глубина", "FIRST_DEPTH", "STRT", "M");
    ReplaceParam("конеч_глубина", "LAST_DEPTH", "STOP", "M");
}

void TMeasuresFile::SetColunmCount(int Value) {
    // A negative count becomes 0. Growing gives each record extra values that read 0, shrinking
    // discards values for good, and the column descriptions in FColumns are not touched.
    uint32_t n = uint32_t(std::max(Value, 0));
    for (size_t i = 0; i < FMeasures.Size(); ++i) FMeasures.SetCount(i, n);
}

// The depth of the first record in store order, not the smallest one. This and the three getters
// below return 0 for an empty file.
float TMeasuresFile::StartHeight() const { return FMeasures.Size() ? FMeasures.Height(0) : 0.0f; }

float TMeasuresFile::EndHeight() const {
    return FMeasures.Size() ? FMeasures.Height(FMeasures.Size() - 1) : 0.0f;
}

TDateTime TMeasuresFile::StartTime() const {
    return FMeasures.Size() ? UnixTimeToDateTime(FMeasures.UnixTime(0)) : 0.0;
}

TDateTime TMeasuresFile::EndTime() const {
    return FMeasures.Size() ? UnixTimeToDateTime(FMeasures.UnixTime(FMeasures.Size() - 1)) : 0.0;
}

std::string TMeasuresFile::GetHoleParam(std::string_view Name) const {
    return ValueOfName(FHoleParams, Name);
}

std::string TMeasuresFile::HoleName() const {
    std::string name = GetParam("скважина");
    // The file's own parameter wins and is returned untrimmed; the hole parameters serve only when
    // it is blank. SquareName asks the two sources in the opposite order.
    if (!Trim(name).empty()) return name;
    return Trim(StripQuote(GetHoleParam("номер")));
}

std::string TMeasuresFile::SquareName() const {
    std::string name = Trim(StripQuote(GetHoleParam("площадь")));
    return name.empty() ? GetParam("площадь") : name;
}

void TMeasuresFile::SetAutoCorrect(bool Value) {
    FAutoCorrect = Value;
    // Records already held are filtered once here, and later ones are checked as they arrive in
    // AddMeasureSlot. Switching the option off does not bring removed records back.
    if (Value) KillDupes();
}

// Returns a copy, so changing it does not change the store. The index must be within range.
TMeasureRec TMeasuresFile::GetMeasure(int Rec) const {
    TMeasureRec r;
    FMeasures.Get(size_t(Rec), r);
    return r;
}

void TMeasuresFile::AddMeasure(const TMeasureRec& Rec) {
    size_t n = Rec.Measures.size();
    float* slot = AddMeasureSlot(Rec.Height, Rec.UnixTime, Rec.Operation, Rec.RaceNumber, n);
    // A null slot means that auto-correction refused the record, and there is nowhere to copy the
    // values.
    if (slot && n) std::memcpy(slot, Rec.Measures.data(), n * sizeof(float));
}

float* TMeasuresFile::AddMeasureSlot(float Height, uint32_t UnixTime, uint8_t Operation, int32_t ARaceNumber,
                                     size_t Count) {
    if (FAutoCorrect) {
        // Written as a negated test so that a NaN depth, for which every comparison is false, is
        // refused as well.
        if (!(Height >= 2.0f)) return nullptr;
        // The rule of KillDupes applied as records arrive: with 10, 11, 12 stored, a new depth 11
        // removes 12 and 11 and is then appended, leaving 10, 11. Time files skip this, since
        // their depth may go back and forth.
        if (FMeasureKind == mkDepth)
            while (FMeasures.Size() && FMeasures.Height(FMeasures.Size() - 1) >= Height) FMeasures.PopBack();
    }
    return FMeasures.AppendSlot(Height, UnixTime, Operation, ARaceNumber, Count);
}

// The file takes ownership. The order of adding matters: the column at index k describes value k
// of each record.
void TMeasuresFile::AddColumn(std::unique_ptr<TColumnRec> AColumn) { FColumns.push_back(std::move(AColumn)); }

void TMeasuresFile::AddParam(std::unique_ptr<TParamRec> AParam) { FParams.push_back(std::move(AParam)); }

void TMeasuresFile::AddNote(std::unique_ptr<TNoteRec> N) { FNotes.push_back(std::move(N)); }

// Keeps a strictly increasing run of depths: a record removes every earlier kept
// record that is at least as deep, so where depths go back the later record survives.
void TMeasuresFile::KillDupes() {
    size_t n = FMeasures.Size();
    if (n < 2) return;
    size_t kept = 0;
    // Compacts in place. `kept` never exceeds r, so no unread record is overwritten. Depths 5, 6,
    // 7, 6, 8 come out as 5, 6, 8: the second 6 drops the 7 and the first 6.
    for (size_t r = 0; r < n; ++r) {
        while (kept > 0 && FMeasures.Height(kept - 1) >= FMeasures.Height(r)) --kept;
        FMeasures.MoveRecord(r, kept++);
    }
    FMeasures.Erase(kept, n);
}

// ---- columns ----

int TMeasuresFile::IndexOfColumn(const std::string& ColumnName) const {
    // The result -1 means depth, but the end of the method returns it for an unknown name too.
    // Callers that care must tell the two apart, as GetColumnByName and PumpColumn do.
    if (SameText(ColumnName, "ГЛУБИНА")) return -1;
    if (SameText(ColumnName, "ВРЕМЯ")) return -2;
    if (SameText(ColumnName, "ОПЕРАЦИЯ")) return -3;
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (SameText(FColumns[i]->VarName, ColumnName)) return int(i);
    return -1;
}

// The file keeps ownership of the returned column. An index other than the three built-in ones
// must lie within FColumns, as it is not checked.
TColumnRec* TMeasuresFile::GetColumn(int Index) const {
    switch (Index) {
    case -1: return FHeightColumn.get();
    case -2: return FTimeColumn.get();
    case -3: return FOpColumn.get();
    default: return FColumns[size_t(Index)].get();
    }
}

TColumnRec* TMeasuresFile::GetColumnByName(const std::string& Name) const {
    int i = IndexOfColumn(Name);
    if (i == -1 && !SameText(Name, "ГЛУБИНА")) return nullptr;  // unknown name
    return GetColumn(i);
}

namespace {

// Value of column `index` of record i: depth (-1), station seconds (-2), operation
// code (-3) or a measured value (0 past the record's own values).
inline double ValueAt(const TMeasureStore& s, size_t i, int index) {
    switch (index) {
    case -1: return s.Height(i);
    case -2: return s.UnixTime(i);
    case -3: return s.Operation(i);
    // The cast turns other negative indices, such as the -4 of PumpColumn, into huge numbers, so
    // they read 0 instead of reaching outside the slot.
    default: return uint32_t(index) < s.Count(i) ? s.Values(i)[index] : 0.0;
    }
}

}  // namespace

TFloatArray TMeasuresFile::GetColumnArray(const std::string& ColumnName) const {
    // An unknown name yields the depths, because IndexOfColumn gives it the same -1.
    int index = IndexOfColumn(ColumnName);
    TFloatArray a(FMeasures.Size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = ValueAt(FMeasures, i, index);
    return a;
}

int TMeasuresFile::PumpColumn(float& ZeroPressure) const {
    // The threshold is set even when no pressure column is found; a missing or unreadable
    // parameter gives 0.
    ZeroPressure = float(StrToFloatDef(StripQuote(GetHoleParam("нулевое_давление")), 0));
    int index = IndexOfColumn("давление_на_входе");
    return index >= 0 ? index : -4;  // the name is no built-in one: -1 means none
}

int TMeasuresFile::ValueColumn(const std::string& ColumnName) const {
    // Both depth and an unknown name arrive as -1 and become measured column 0, so the filtered
    // queries differ here from GetColumnArray, which reads depths for -1.
    int index = IndexOfColumn(ColumnName);
    return index == -1 ? 0 : index;
}

TFloatArray TMeasuresFile::GetColumnArrayWithPumping(const std::string& ColumnName) const {
    TFloatArray a;
    float zero;
    int pump = PumpColumn(zero);
    // Without an inlet pressure column the result is empty, and the statistics built on it are 0.
    // Otherwise a record counts only when its pressure is strictly above the threshold.
    if (pump < 0) return a;
    int index = ValueColumn(ColumnName);
    for (size_t i = 0; i < FMeasures.Size(); ++i)
        if (ValueAt(FMeasures, i, pump) > zero) a.push_back(ValueAt(FMeasures, i, index));
    return a;
}

TFloatArray TMeasuresFile::GetColumnArrayAnchored(const std::string& ColumnName, double LoAnchor,
                                                  double HiAnchor) const {
    TFloatArray a;
    int index = ValueColumn(ColumnName);
    for (size_t i = 0; i < FMeasures.Size(); ++i) {
        double v = ValueAt(FMeasures, i, index);
        // Both anchors are exclusive: with 0 and 10, the values 0 and 10 themselves are left out.
        if (LoAnchor < v && v < HiAnchor) a.push_back(v);
    }
    // The result is never empty; a single 0 stands for "nothing within the anchors".
    if (a.empty()) a.push_back(0);
    return a;
}

double TMeasuresFile::Average(const std::string& ColumnName, double LoAnchor, double HiAnchor) const {
    // A low anchor of -20000000000 means no filter at all, and the high anchor is then ignored.
    // Comparing as floats also accepts a double that rounds to the same float, such as
    // -20000000500.
    bool all = float(LoAnchor) == float(-20000000000.0);
    return StatsOf(all ? GetColumnArray(ColumnName) : GetColumnArrayAnchored(ColumnName, LoAnchor, HiAnchor))
        .Avg;
}

double TMeasuresFile::Max(const std::string& ColumnName) const {
    return StatsOf(GetColumnArray(ColumnName)).Max;
}

double TMeasuresFile::Min(const std::string& ColumnName) const {
    return StatsOf(GetColumnArray(ColumnName)).Min;
}

// Builds the column array once for all three figures, where separate calls to Max, Min and Average
// would build it three times.
void TMeasuresFile::MaxMinAvg(const std::string& ColumnName, double& AMax, double& AMin, double& AAvg) const {
    TColumnStats s = StatsOf(GetColumnArray(ColumnName));
    AMax = s.Max, AMin = s.Min, AAvg = s.Avg;
}

double TMeasuresFile::AverageWithPumping(const std::string& ColumnName) const {
    return StatsOf(GetColumnArrayWithPumping(ColumnName)).Avg;
}

double TMeasuresFile::MaxWithPumping(const std::string& ColumnName) const {
    return StatsOf(GetColumnArrayWithPumping(ColumnName)).Max;
}

double TMeasuresFile::MinWithPumping(const std::string& ColumnName) const {
    return StatsOf(GetColumnArrayWithPumping(ColumnName)).Min;
}

void TMeasuresFile::MaxMinAvgWithPumping(const std::string& ColumnName, double& AMax, double& AMin,
                                         double& AAvg) const {
    TColumnStats s = StatsOf(GetColumnArrayWithPumping(ColumnName));
    AMax = s.Max, AMin = s.Min, AAvg = s.Avg;
}

std::vector<TColumnStats> TMeasuresFile::ColumnStats() const {
    // The same figures as StatsOf, every column of a record taken while the
    // record is at hand. Columns past the store's stride read 0 in every record.
    std::vector<TColumnStats> stats(FColumns.size());
    size_t n = FMeasures.Size();
    size_t m = std::min(FColumns.size(), FMeasures.Stride());
    // Leaves before Values(0) is taken, as there may be no first record to point to.
    if (n == 0 || m == 0) return stats;
    std::vector<TSlotFilter> every(m);
    std::vector<TSlotStats> sums(m);
    SumSlots(reinterpret_cast<const char*>(FMeasures.Values(0)), FMeasures.Stride() * sizeof(float), n, m,
             every.data(), sums.data());
    // Dividing by n counts every record, short ones with the zeros of their tails: for records {2}
    // and {4, 6}, column 1 sees 0 and 6 and averages 3.
    for (size_t k = 0; k < m; ++k) stats[k] = {sums[k].Max, sums[k].Min, sums[k].Sum / double(n)};
    return stats;
}

void TMeasuresFile::CalcStats() {
    if (FMeasureKind != mkDepth) CalcTimes();
}

// Credits each interval between neighbouring records to the later record's
// operation; steps back in time and gaps of a minute or more count for nothing.
// Both the per-operation times and the pumping time are computed afresh.
void TMeasuresFile::CalcTimes() {
    float zero;
    int pump = PumpColumn(zero);
    // Codes 0 to 4 have an entry from the start; the list grows below for codes up to 20.
    FUnixTimes.assign(5, 0);
    FTimePumping = 0;
    size_t n = FMeasures.Size();
    if (n == 0) return;
    size_t prev = 0;
    for (size_t r = 1; r < n; ++r) {
        uint8_t op = FMeasures.Operation(r);
        if (op >= FUnixTimes.size()) {
            // A code above 20 is credited with nothing, but its record still becomes the start of
            // the next interval.
            if (op > 20) {
                prev = r;
                continue;
            }
            FUnixTimes.resize(size_t(op) + 1, 0);
        }
        // The subtraction is unsigned, so a step back from 100 to 95 wraps to 4294967291 and fails
        // the `dt < 60` test below. Times 0, 10, 80, 85 credit 10 and 5 seconds and skip the gap
        // of 70.
        uint32_t dt = FMeasures.UnixTime(r) - FMeasures.UnixTime(prev);
        if (dt != 0 && dt < 60) {
            FUnixTimes[op] += dt;
            // Pumping is judged by the pressure of the later record, the same one whose operation
            // receives the interval.
            if (pump >= 0 && ValueAt(FMeasures, r, pump) > zero) FTimePumping += dt;
        }
        prev = r;
    }
}

// Codes without an entry return 0, as do all codes before CalcTimes has first run.
uint32_t TMeasuresFile::GetUnixTimes(int Code) const {
    return Code >= 0 && size_t(Code) < FUnixTimes.size() ? FUnixTimes[size_t(Code)] : 0;
}

// ---- notes and parameters ----

TNoteRec* TMeasuresFile::GetNoteRec(int Index) const {
    // An index out of range gives null, unlike GetColumn, which does not check.
    return Index >= 0 && size_t(Index) < FNotes.size() ? FNotes[size_t(Index)].get() : nullptr;
}

void TMeasuresFile::SetNotesSpan(uint32_t From, uint32_t To) {
    // Marks notes as loaded even if the span holds none; Clear takes the mark and the span back.
    FNotesLoaded = true;
    FNotesFrom = From;
    FNotesTo = To;
}

// Lets callers use the same two names for every file type. The depth names that SetFileType also
// replaces are not translated, so in a LAS file they must be asked for as FIRST_DEPTH and
// LAST_DEPTH.
std::string TMeasuresFile::TranslateParamName(const std::string& Name) const {
    if (FFileType == ftLas) {
        if (SameText(Name, "площадь")) return "FIELD";
        if (SameText(Name, "скважина")) return "WELL";
    }
    return Name;
}

TParamRec* TMeasuresFile::GetParamByName(const std::string& Name) const {
    std::string name = TranslateParamName(Name);
    for (const auto& p : FParams)
        if (SameText(p->VarName, name)) return p.get();
    return nullptr;
}

std::string TMeasuresFile::GetParam(const std::string& Name) const {
    TParamRec* p = GetParamByName(Name);
    // A missing parameter and an empty one both return an empty string; GetParamByName tells them
    // apart by returning null.
    return p ? StripQuote(p->value) : std::string();
}

void TMeasuresFile::SetParam(const std::string& Name, const std::string& Value) {
    if (TParamRec* p = GetParamByName(Name)) {
        p->value = Value;
        return;
    }
    auto p = std::make_unique<TParamRec>();
    // The name is made from the current count, so the fourth parameter becomes "Param3".
    p->Name = "Param" + std::to_string(FParams.size());
    p->value = Value;
    p->VarName = Name;
    FParams.push_back(std::move(p));
}

void TMeasuresFile::ReplaceParam(const std::string& OldVarName, const std::string& NewVarName,
                                 const std::string& NewName, const std::string& NewUnits) {
    // Compares the stored VarName directly, without TranslateParamName, and changes the first
    // match only. The value is kept, and empty NewUnits keep the old units.
    for (const auto& p : FParams)
        if (SameText(p->VarName, OldVarName)) {
            p->VarName = NewVarName;
            p->Name = NewName;
            if (!NewUnits.empty()) p->units = NewUnits;
            return;
        }
}
