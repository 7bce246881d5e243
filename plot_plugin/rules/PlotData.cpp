#include "PlotData.h"

#include "ByteSource.h"
#include "CodePage.h"
#include "GeoObj.h"
#include "MFiles.h"
#include "Ops.h"
#include "RParcer.h"
#include "RigState.h"
#include "RunFile.h"
#include "Translate.h"
#include "misc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// ---------------------------------------------------------------- series

void TCurveStore::Reserve(size_t capacity, size_t keep) {
    if (capacity <= FCapacity) return;
    // Grown by half again at least, so that a hole's runs appended one by one
    // move their samples a few times only.
    capacity = std::max(capacity, FCapacity + FCapacity / 2);
    // Each curve starts on a cache line, as do its envelope blocks: the
    // reader writes them past the cache (TEnvelopePyramid::Append).
    capacity = (capacity + 15) / 16 * 16;
    // With room for one curve more, untouched until it is used: a curve made
    // after the records are read (the bit's depth of the rig states) moves
    // nothing.
    TBigRawVector<float> data;
    data.reserve((FCurves + 1) * capacity);
    data.resize(FCurves * capacity);
    for (size_t c = 0; c < FCurves; ++c)
        std::copy_n(Curve(c), std::min(keep, FCapacity), data.data() + c * capacity);
    FData.swap(data);
    FCapacity = capacity;
}

void TCurveStore::AddCurve() {
    FData.resize((FCurves + 1) * FCapacity);
    ++FCurves;
    std::fill_n(Curve(FCurves - 1), FCapacity, NAN);
}

void TCurveStore::EraseCurve(size_t c) {
    std::copy(FData.begin() + ptrdiff_t((c + 1) * FCapacity), FData.end(),
              FData.begin() + ptrdiff_t(c * FCapacity));
    --FCurves;
    FData.resize(FCurves * FCapacity);
}

size_t TPlotSeries::LowerBound(TPlotIndex index, double key) const {
    // The searched array must be ascending. Times are, because AddRun skips records that go back;
    // depths are only in the depth series, so a depth key must not be looked up in the time
    // series. A key beyond the last sample gives Size().
    if (index == TPlotIndex::Time)
        return size_t(std::lower_bound(FTime.begin(), FTime.end(), key) - FTime.begin());
    return size_t(std::lower_bound(FDepth.begin(), FDepth.end(), key) - FDepth.begin());
}

// Compares the samples on both sides of the key; a tie goes to the later one, so with keys 10 and
// 20 the key 15 finds 20. An empty series returns 0, which is not a sample, so callers need to
// check for that.
size_t TPlotSeries::Nearest(TPlotIndex index, double key) const {
    if (Size() == 0) return 0;
    size_t i = LowerBound(index, key);
    if (i == Size()) return i - 1;
    if (i > 0 && key - Key(index, i - 1) < Key(index, i) - key) return i - 1;
    return i;
}

// The binary search relies on FindGaps storing the breaks in ascending order.
bool TPlotSeries::BreakBefore(size_t i) const {
    return std::binary_search(FBreaks.begin(), FBreaks.end(), i);
}

// Looks for a break in (a, b]. With a break before sample 5, the pair 4, 5 is parted, while 5, 9
// is not.
bool TPlotSeries::BreakBetween(size_t a, size_t b) const {
    auto it = std::upper_bound(FBreaks.begin(), FBreaks.end(), uint32_t(a));
    return it != FBreaks.end() && *it <= b;
}

namespace {

// Appends to `out` every i in [1, count) where keys i - 1 and i lie further
// apart than `limit`. Eight steps at a time, each compared apart from the
// others, and looked at again one by one only where one of them is a gap.
template <class T> void FindSteps(const T* keys, size_t count, double limit, std::vector<uint32_t>& out) {
    auto step = [&](size_t i) { return double(keys[i]) - double(keys[i - 1]); };
    size_t i = 1;
    for (; i + 8 <= count; i += 8) {
        bool gap = false;
        for (size_t k = 0; k < 8; ++k) gap |= step(i + k) > limit;
        if (gap)
            for (size_t k = 0; k < 8; ++k)
                if (step(i + k) > limit) out.push_back(uint32_t(i + k));
    }
    for (; i < count; ++i)
        if (step(i) > limit) out.push_back(uint32_t(i));
}

}  // namespace

void TPlotSeries::FindGaps(TPlotIndex index) {
    FBreaks.clear();
    if (Size() < 3) return;
    // The sampling interval is the median step, taken of at most 64K steps
    // spread over the data.
    std::vector<double> steps;
    size_t stride = std::max<size_t>(1, (Size() - 1) / 65536);
    for (size_t i = 1; i < Size(); i += stride) steps.push_back(Key(index, i) - Key(index, i - 1));
    auto mid = steps.begin() + ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    double limit = kGapIntervals * *mid;
    if (index == TPlotIndex::Time)
        FindSteps(FTime.data(), Size(), limit, FBreaks);
    else
        FindSteps(FDepth.data(), Size(), limit, FBreaks);
}

void TPlotSeries::Finish(TPlotIndex index, size_t curves) {
    FindGaps(index);
    // A reader may have built the envelopes of the first blocks already.
    FEnvelopes.resize(curves);
    for (size_t c = 0; c < curves; ++c) FEnvelopes[c].Finish(FValues.Curve(c), Size());
}

size_t TPlotSeries::MemoryUsed() const {
    return FTime.capacity() * sizeof(double) + FDepth.capacity() * sizeof(float) + FValues.MemoryUsed() +
           FBreaks.capacity() * sizeof(uint32_t) + EnvelopeMemory();
}

size_t TPlotSeries::EnvelopeMemory() const {
    size_t bytes = 0;
    for (const auto& e : FEnvelopes) bytes += e.MemoryUsed();
    return bytes;
}

// ---------------------------------------------------------------- data

namespace {

// Reads note files through the measurements-file model's own note reader; it
// loads no records.
class TNoteReader : public TMeasuresReaderWriter_rac {
public:
    using TMeasuresReaderWriter_rac::TMeasuresReaderWriter_rac;
    // Records are neither read nor written here, so both stream methods do nothing.
    void LoadFromStream(TByteSource&) override {}
    void SaveToStream(std::string&) override {}
};

// Swaps the outer bytes, from 0xBBGGRR to 0xRRGGBB: 0x112233 becomes 0x332211. The top byte is
// dropped.
uint32_t RgbOfColorRef(int32_t c) {
    uint32_t u = uint32_t(c);
    return (u & 0xFF) << 16 | (u & 0xFF00) | (u >> 16 & 0xFF);
}

}  // namespace

TPlotData TPlotData::FromRace(TRace* race, std::vector<std::string> wanted) {
    TPlotData data(std::move(wanted));
    data.AddRun(race);
    data.Finish();
    return data;
}

TPlotData TPlotData::FromHole(THole* hole, std::vector<std::string> wanted) {
    TPlotData data(std::move(wanted));
    for (int i = 0; i < hole->ItemCount(); ++i)
        if (TRace* race = hole->Race(i)) data.AddRun(race);
    // AddRun has joined the captions of the runs in Run. Clearing it leaves the hole alone as the
    // title, and setting Hole here names even a hole without runs.
    data.Hole = hole->Caption();
    data.Run.clear();
    data.Finish();
    return data;
}

int TPlotData::CurveIndex(const std::string& varName) const {
    for (size_t i = 0; i < FCurves.size(); ++i)
        if (SameText(FCurves[i].VarName, varName)) return int(i);
    return -1;
}

namespace {

// The columns the rig states are told from, by their slots in a record.
struct TRigColumn {
    const char* VarName;
    int Slot;
    int TRigColumns::*Field;
};
// The parser table's identifiers and slots, not texts.
// clang-format off
const TRigColumn kRigColumns[] = {
    {"вес_на_крюке", 0, &TRigColumns::Hook},             // untranslated
    {"тальблок", 19, &TRigColumns::Block},               // untranslated
    {"нагрузка", 20, &TRigColumns::Wob},                 // untranslated
    {"обороты_ротора", 3, &TRigColumns::Rpm},            // untranslated
    {"давление_на_входе", 4, &TRigColumns::Pressure},    // untranslated
    {"расход_на_входе", 16, &TRigColumns::Flow},         // untranslated
};
// clang-format on

bool IsRigColumn(const std::string& varName) {
    return std::any_of(std::begin(kRigColumns), std::end(kRigColumns),
                       [&](const TRigColumn& c) { return SameText(c.VarName, varName); });
}

}  // namespace

bool TPlotData::Wanted(const std::string& varName) const {
    if (FWanted.empty() || IsRigColumn(varName)) return true;
    return std::any_of(FWanted.begin(), FWanted.end(), [&](const auto& w) { return SameText(w, varName); });
}

int TPlotData::AddCurve(const TPlotCurveInfo& info) {
    int c = CurveIndex(info.VarName);
    if (c >= 0) return c;
    FCurves.push_back(info);
    // Samples of the runs added before lack it.
    FTimeSeries.FValues.AddCurve();
    return int(FCurves.size() - 1);
}

// ---------------------------------------------------------------- reading a run

// Date-times of station seconds (UnixTimeToDateTime), two at a time: the
// division is the dearest step of a record.
void PutDateTimes(const uint32_t* seconds, size_t count, double* out) {
    using TDouble2 = double __attribute__((vector_size(16)));
    size_t j = 0;
    for (; j + 2 <= count; j += 2) {
        TDouble2 t = {double(seconds[j]), double(seconds[j + 1])};
        TDouble2 d = a1970Date + t / kSecondsPerDay;
        std::memcpy(out + j, &d, sizeof d);
    }
    for (; j < count; ++j) out[j] = UnixTimeToDateTime(seconds[j]);
}

// What a chart takes of each record of a run's file (RunFile.h): of the
// records drawn against time (each not earlier than the one before) the time,
// the depth and the wanted curves' values. The series' arrays are sized ahead
// and cut to what was written at the end. Time and depth go straight into
// them; a record's values, from the first column fed to the last as they lie
// in the record, into one row of a buffer of kChunk rows, which stays in
// cache: one copy a record, however many curves it feeds. Each time the
// buffer is full each fed curve picks its column out of the rows, the depth
// curve and the curves this run lacks are filled in, and the envelope blocks
// are built, which turns the station's "no value" into NaN on the way. (A
// record's values written straight into a score of arrays, and the envelopes
// built after the whole run, cost half as much again; gathering the fed
// values of each record into a row of their own costs a third more than the
// one copy.)
class TRunCurveTaker {
public:
    TRunCurveTaker(TPlotData& data, bool oldFormat)
        : FData(data), FSeries(data.FTimeSeries), FOld(oldFormat), FCount(FSeries.Size()) {
        Map();
    }

    void Expect(size_t records) { Resize(FCount + records); }

    // A column list: the old run's "inpgti.nbl" or a new run's type 2 block.
    // Its columns are mapped as the run model maps them (the parser), and
    // described (units, display range) from the list itself.
    void Columns(std::string_view list) {
        FParser.ParceParams(list, FOld);
        TByteReader r(list);
        if (!FOld) r.Skip(1);
        TColumnDescriptor d;
        while (ReadColumnDescriptor(r, FOld, d)) {
            TPlotCurveInfo info{AnsiToUtf8(d.VarName),   "",    AnsiToUtf8(d.Units),
                                AnsiToUtf8(d.ShortName), d.Min, d.Max};
            std::erase_if(FDescribed, [&](const auto& x) { return SameText(x.VarName, info.VarName); });
            FDescribed.push_back(std::move(info));
        }
        Map();
    }

    // Compiled into the reader's loop, as the run load's taker is.
    // Records are ordered by their station seconds, as their date-times are.
    [[gnu::always_inline]] void Stored(const TStoredRecord& rec) {
        if (int64_t(rec.Time) < FLastSeconds) return;
        FLastSeconds = rec.Time;
        if (FCount == FSeries.Size()) Resize(FCount * 2 + 1024);
        const size_t k = FCount - FDone;
        FSeconds[k] = rec.Time;
        FHeights[k] = rec.Height;
        // A whole record holds every column fed: its values are copied at
        // once. A short one reads 0 past its end, as the run model does. A
        // chart of no column has no rows at all.
        float* row = FRows.data() + k * FRowWidth;
        if (FRowWidth > 0) {
            if (const char* values = rec.ValueBytes(FFirstColumn + FRowWidth))
                std::memcpy(row, values + FFirstColumn * sizeof(float), FRowWidth * sizeof(float));
            else
                for (size_t c = 0; c < FRowWidth; ++c) row[c] = rec.Value(int32_t(FFirstColumn + c));
        }
        if (++FCount - FDone == kChunk) Complete();
    }

    // The arrays cut to the samples written.
    void Done() {
        Complete();
        FSeries.Resize(FCount);
        FData.FLastSeconds = FLastSeconds;
    }

private:
    static constexpr size_t kChunk = 128;
    static_assert(kChunk % kEnvelopeBlock == 0);

    // Finishes the samples written since the last call (see above): each
    // curve takes its column of the rows, the depth, or nothing (NaN).
    void Complete() {
        size_t rows = FCount - FDone;
        if (rows == 0) return;
        PutDateTimes(FSeconds.data(), rows, FSeries.FTime.data() + FDone);
        std::copy_n(FHeights.data(), rows, FSeries.FDepth.data() + FDone);
        static const float kMissing = NAN;
        TCurveStore& store = FSeries.FValues;
        FSeries.FEnvelopes.resize(store.Curves());
        for (size_t c = 0; c < store.Curves(); ++c) {
            const float* from = &kMissing;
            size_t stride = 0;
            if (int(c) == FDepthCurve) {
                from = FHeights.data();
                stride = 1;
            } else if (FPlace[c] >= 0) {
                from = FRows.data() + FPlace[c];
                stride = FRowWidth;
            }
            FSeries.FEnvelopes[c].Append(store.Curve(c), FDone, rows, from, stride, kNoValue);
        }
        FDone = FCount;
    }

    // The curves this run has as mapped so far: the records' depth and every
    // column the parser mapped; the wanted ones are copied, and the data's
    // other curves are missing in this run.
    void Map() {
        std::vector<TPlotCurveInfo> columns{{kDepthCurve, N_("Глубина"), N_("м"), "", 0, 0}};
        std::vector<int32_t> from{-1};
        for (int i = 0; i < FParser.Count(); ++i)
            if (FParser.Params(i).pos >= 0) {
                columns.push_back({FParser.Params(i).VarName, FParser.Params(i).Name, "", "", 0, 100});
                from.push_back(FParser.Params(i).pos);
            }
        for (auto& column : columns)
            for (const auto& desc : FDescribed)
                if (SameText(desc.VarName, column.VarName)) {
                    column.Units = desc.Units;
                    column.ShortName = desc.ShortName;
                    if (desc.Max > desc.Min) {
                        column.Min = desc.Min;
                        column.Max = desc.Max;
                    }
                }
        Complete();
        std::vector<TPlotCurveInfo>& available = FData.FAvailable;
        std::vector<std::pair<size_t, size_t>> fed;  // curve, column
        FDepthCurve = -1;
        for (size_t c = 0; c < columns.size(); ++c) {
            bool known = std::any_of(available.begin(), available.end(),
                                     [&](const auto& a) { return SameText(a.VarName, columns[c].VarName); });
            if (!known) available.push_back(columns[c]);
            if (!FData.Wanted(columns[c].VarName)) continue;
            int curve = FData.AddCurve(columns[c]);
            if (from[c] < 0) {
                FDepthCurve = curve;
            } else {
                fed.push_back({size_t(curve), size_t(from[c])});
            }
        }
        // A row holds the record's columns from the first fed to the last.
        FFirstColumn = SIZE_MAX;
        size_t end = 0;
        for (const auto& [curve, column] : fed) {
            FFirstColumn = std::min(FFirstColumn, column);
            end = std::max(end, column + 1);
        }
        FFirstColumn = std::min(FFirstColumn, end);
        FRowWidth = end - FFirstColumn;
        FPlace.assign(FData.FCurves.size(), -1);
        for (const auto& [curve, column] : fed) FPlace[curve] = ptrdiff_t(column - FFirstColumn);
        FRows.resize(kChunk * FRowWidth);
    }

    void Resize(size_t size) {
        Complete();
        FSeries.Resize(size);
        FSeries.FEnvelopes.resize(FSeries.FValues.Curves());
        for (auto& e : FSeries.FEnvelopes) e.Reserve(size);
    }

    TPlotData& FData;
    TPlotSeries& FSeries;
    bool FOld;
    int64_t FLastSeconds = FData.FLastSeconds;
    TRaceParser FParser = DefaultRaceParser();
    std::vector<TPlotCurveInfo> FDescribed;
    // Up to kChunk records: their station seconds, depths, and a row each of
    // FRowWidth values, the record's columns from FFirstColumn on.
    std::array<uint32_t, kChunk> FSeconds;
    std::array<float, kChunk> FHeights;
    std::vector<float> FRows;
    size_t FFirstColumn = 0, FRowWidth = 0;
    // Per curve of the data: the place in a row of the column that feeds it,
    // -1 when none does.
    std::vector<ptrdiff_t> FPlace;
    int FDepthCurve = -1;  // the depth curve, when it is wanted
    size_t FCount;  // samples in the series
    size_t FDone = FCount;  // samples completed
};

void TPlotData::AddRun(TRace* race) {
    if (Area.empty() && race->Hole() && race->Hole()->Parent()) Area = race->Hole()->SquareName();
    if (race->Hole()) Hole = race->Hole()->Caption();
    Run = Run.empty() ? race->Caption() : Run + ", " + race->Caption();
    FSources.push_back(race->Path());

    size_t base = FTimeSeries.Size();
    const std::string zero = race->Hole() ? race->Hole()->GetParam("нулевое_давление") : "";  // untranslated
    FRunParts.push_back({base, double(StrToFloatDef(zero, 0))});
    TRunCurveTaker taker(*this, race->OldFormat());
    // As a run's load does: whatever goes wrong while reading, the records
    // read so far stay; a run without a file of its own has none.
    try {
        if (race->OldFormat()) taker.Columns(race->Hole() ? race->Hole()->ParamsString() : std::string());
        std::string path =
            race->Path().empty() ? std::string() : RunRecordsPath(race->Path(), race->OldFormat());
        if (!path.empty()) {
            TByteSource source = TByteSource::FromFile(path);
            ReadRunStoredRecords(source, race->OldFormat(), taker);
        }
    } catch (const std::exception&) {}
    taker.Done();
    if (FTimeSeries.Size() > base) {
        double from = FTimeSeries.Time(base), to = FTimeSeries.Time(FTimeSeries.Size() - 1);
        AddNotes(race, from, to);
        AddOperations(race->Hole(), from, to);
    }
}

void TPlotData::AddOperations(THole* hole, double from, double to) {
    // The hole's journal over the records' span, read in place: a run's own
    // slice of it would be a copy of every operation with its text.
    TOperations* ops = hole ? hole->GetOperations() : nullptr;
    if (!ops) return;
    // Each run takes its part of an operation that spans two. They are
    // counted first: a journal rebuilt from records may hold millions.
    auto inside = [&](const TOperation& op) { return op.Stop() > from && op.Start() < to; };
    const std::vector<TOperation>& items = ops->Items();
    FOperations.reserve(FOperations.size() + size_t(std::count_if(items.begin(), items.end(), inside)));
    for (const TOperation& op : items)
        if (inside(op))
            FOperations.push_back({std::max(op.Start(), from), std::min(op.Stop(), to), op.Kind()});
}

// Reads the .rem files in the run's folder into a temporary measurements file, whose span is set
// to the drawn records before the first note is loaded.
void TPlotData::AddNotes(TRace* race, double from, double to) {
    TMeasuresFile file(race->Path());
    file.SetNotesSpan(uint32_t(DateTimeToUnixTime(from)), uint32_t(DateTimeToUnixTime(to)));
    TNoteReader reader(&file);
    std::string dir = ExtractFileDir(race->Path());
    auto names = FilesList(PathJoin(dir, "*.rem"));
    for (const auto& name : *names) reader.LoadNoteFile(PathJoin(dir, name));
    for (int i = 0; i < file.NotesCount(); ++i) {
        const TNoteRec* note = file.GetNoteRec(i);
        FNotes.push_back({note->DateTime(), note->Height1, note->text, RgbOfColorRef(note->Color)});
    }
}

TPlotData::TRigInput TPlotData::RigInput() const {
    TRigInput in;
    const TPlotSeries& t = FTimeSeries;
    if (CurveIndex(kRigColumns[0].VarName) < 0 || CurveIndex(kRigColumns[1].VarName) < 0 || t.Size() == 0)
        return in;
    in.Time.assign(t.FTime.begin(), t.FTime.end());
    in.Depth.assign(t.FDepth.begin(), t.FDepth.end());
    for (const TRigColumn& c : kRigColumns)
        if (int curve = CurveIndex(c.VarName); curve >= 0) {
            std::span<const float> v = t.Values(size_t(curve));
            in.Columns.push_back({c.Slot, std::vector<float>(v.begin(), v.end())});
        }
    for (const TRunPart& r : FRunParts) in.Runs.push_back({r.First, r.ZeroPressure});
    return in;
}

TPlotData::TRigStates TPlotData::TellRigStates(const TRigInput& in, const TRigStateSettings& settings) {
    TRigStates out;
    if (in.Time.empty()) return out;
    out.BitDepth.assign(in.Time.size(), NAN);
    TRigColumns columns;
    for (const auto& [slot, values] : in.Columns)
        for (const TRigColumn& c : kRigColumns)
            if (c.Slot == slot) columns.*c.Field = slot;
    for (size_t r = 0; r < in.Runs.size(); ++r) {
        const size_t first = in.Runs[r].first;
        const size_t last = r + 1 < in.Runs.size() ? in.Runs[r + 1].first : in.Time.size();
        if (first >= last) continue;
        columns.ZeroPressure = in.Runs[r].second;
        // A run that lacks a column has NaN there, which the states take as no value.
        TRigRun run = RigStates(
            last - first,
            [&](size_t i, TMeasureRecord& rec) {
                rec.Time = in.Time[first + i];
                rec.Height = in.Depth[first + i];
                for (const auto& [slot, values] : in.Columns) rec.measures[size_t(slot)] = values[first + i];
            },
            columns, settings);
        std::copy(run.BitDepth.begin(), run.BitDepth.end(), out.BitDepth.begin() + ptrdiff_t(first));
        for (const TRigSegment& g : run.Segments) out.States.push_back({g.Start, g.Stop, uint8_t(g.State)});
        for (const TRigConnection& c : run.Connections)
            out.Marks.push_back(
                {c.LeaveBottom, c.HasWeightOn ? c.WeightOn : c.SlipsPulled, TPlotMark::Connection});
        for (const TRigTrip& k : run.Trips)
            out.Marks.push_back({k.Start, k.Stop, k.In ? TPlotMark::TripIn : TPlotMark::TripOut});
    }
    std::sort(out.Marks.begin(), out.Marks.end(),
              [](const auto& a, const auto& b) { return a.Start < b.Start; });
    return out;
}

int TPlotData::StateAt(double time) const {
    // The first stretch that stops at or after the time.
    auto it = std::lower_bound(FStates.begin(), FStates.end(), time,
                               [](const TPlotState& s, double t) { return s.Stop < t; });
    return it == FStates.end() || it->Start > time ? -1 : int(it->State);
}

void TPlotData::SetRigStates(TRigStates states) {
    FStates = std::move(states.States);
    FMarks = std::move(states.Marks);
    TPlotSeries& t = FTimeSeries;
    if (states.BitDepth.size() != t.Size() || t.Size() == 0) return;
    // The store has room for it (TCurveStore::Reserve): nothing is moved.
    const int bit = AddCurve({kBitDepthCurve, N_("Глубина долота"), "м", N_("Долото"), 0, 5000});
    float* values = t.FValues.Curve(size_t(bit));
    std::copy(states.BitDepth.begin(), states.BitDepth.end(), values);
    t.FEnvelopes.resize(FCurves.size());
    t.FEnvelopes[size_t(bit)] = {};
    t.FEnvelopes[size_t(bit)].Finish(values, t.Size());
    // The series against depth takes the curve when it is next asked for.
    FDepthSeries = {};
    FDepthBuilt = false;
}

void TPlotData::Finish() {
    FTimeSeries.Finish(TPlotIndex::Time, FCurves.size());
    // A column that holds nothing but "no value" is as good as missing.
    for (size_t c = FCurves.size(); c-- > 0;) {
        if (!FTimeSeries.FEnvelopes[c].All().Empty()) continue;
        std::erase_if(FAvailable, [&](const auto& a) { return SameText(a.VarName, FCurves[c].VarName); });
        FCurves.erase(FCurves.begin() + ptrdiff_t(c));
        FTimeSeries.FValues.EraseCurve(c);
        FTimeSeries.FEnvelopes.erase(FTimeSeries.FEnvelopes.begin() + ptrdiff_t(c));
    }
    FDeepest = FTimeSeries.MaxDepth();
    FDepthSeries = {};
    FDepthBuilt = false;
    std::sort(FNotes.begin(), FNotes.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
    // The band looks an operation up by its start.
    auto byStart = [](const auto& a, const auto& b) { return a.Start < b.Start; };
    if (!std::is_sorted(FOperations.begin(), FOperations.end(), byStart))
        std::stable_sort(FOperations.begin(), FOperations.end(), byStart);
}

double TPlotData::StartTime() const { return Empty() ? 0 : FTimeSeries.Time(0); }
double TPlotData::StopTime() const { return Empty() ? 0 : FTimeSeries.Time(FTimeSeries.Size() - 1); }
// The first record drawn against time is the first that made new hole, and
// the deepest the last.
double TPlotData::MinDepth() const { return Empty() ? 0 : FTimeSeries.Depth(0); }
double TPlotData::MaxDepth() const { return FDeepest; }

const TPlotSeries& TPlotData::Series(TPlotIndex index) const {
    if (index == TPlotIndex::Time) return FTimeSeries;
    // The depth series is built once and kept until Finish resets it.
    if (!FDepthBuilt) BuildDepthSeries();
    return FDepthSeries;
}

void TPlotData::BuildDepthSeries() const {
    const TPlotSeries& t = FTimeSeries;
    std::vector<uint32_t> rows;
    float deepest = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < t.Size(); ++i)
        if (t.Depth(i) > deepest) {
            deepest = t.Depth(i);
            rows.push_back(uint32_t(i));
        }
    TPlotSeries& d = FDepthSeries;
    d = {};
    for (size_t c = 0; c < FCurves.size(); ++c) d.FValues.AddCurve();
    d.Resize(rows.size());
    for (size_t j = 0; j < rows.size(); ++j) d.Put(j, t.Time(rows[j]), t.Depth(rows[j]));
    for (size_t c = 0; c < FCurves.size(); ++c) {
        const float* from = t.FValues.Curve(c);
        float* to = d.FValues.Curve(c);
        for (size_t j = 0; j < rows.size(); ++j) to[j] = from[rows[j]];
    }
    d.Finish(TPlotIndex::Depth, FCurves.size());
    FDepthBuilt = true;
}

// Times count in days, so the substitute range for time is one hour. A single sample at depth 1500
// gets 1500 to 1510.
void TPlotData::FullRange(TPlotIndex index, double& from, double& to) const {
    from = index == TPlotIndex::Time ? StartTime() : MinDepth();
    to = index == TPlotIndex::Time ? StopTime() : MaxDepth();
    // A single sample still gets a range to be drawn in.
    if (to <= from) to = from + (index == TPlotIndex::Time ? 1.0 / 24 : 10);
}

namespace {

// Walks the tree depth first, so runs come in tree order, not in the order of `paths`, and `hole`
// ends up as that of the last match.
void FindRuns(TGeoObject* node, const std::vector<std::string>& paths, std::vector<TRace*>& runs,
              THole*& hole) {
    if (auto* race = dynamic_cast<TRace*>(node))
        if (std::find(paths.begin(), paths.end(), race->Path()) != paths.end()) {
            runs.push_back(race);
            hole = race->Hole();
        }
    for (int i = 0; i < node->ItemCount(); ++i) FindRuns(node->Items(i), paths, runs, hole);
}

}  // namespace

TPlotData ReloadPlotData(const std::string& holeDir, const std::vector<std::string>& runPaths, bool wholeHole,
                         std::vector<std::string> wanted) {
    // The run and hole pointers lead into this local tree, so all loading has to be done before
    // the function returns.
    TRoot root(holeDir);
    std::vector<TRace*> runs;
    THole* hole = nullptr;
    FindRuns(&root, runPaths, runs, hole);
    // The whole hole means each of its runs, not just those listed. If no path matched, `hole`
    // stays null and the result below is empty.
    if (wholeHole && hole) return TPlotData::FromHole(hole, std::move(wanted));
    TPlotData data(std::move(wanted));
    for (TRace* race : runs) data.AddRun(race);
    data.Finish();
    return data;
}
