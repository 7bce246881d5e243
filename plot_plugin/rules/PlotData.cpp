/*
 * Turns the measurement records of one or more runs into parallel arrays for drawing, along with
 * the notes and operations of the same time span. Each run is appended by AddRun, and Finish must
 * follow the last one: it drops curves without values, finds the gaps and builds the envelopes. A
 * curve has the same number in FCurves and in the value columns of a series, so the two change
 * together. The series against time is filled directly; the one against depth is derived from it
 * when first asked for.
 */
#include "PlotData.h"

#include "ByteSource.h"
#include "CodePage.h"
#include "GeoObj.h"
#include "MFiles.h"
#include "Ops.h"
#include "RunFile.h"
#include "Translate.h"
#include "misc.h"

#include <algorithm>

// ---------------------------------------------------------------- series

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

void TPlotSeries::FindGaps(TPlotIndex index) {
    FBreaks.clear();
    // Two samples have a single step, which would be its own median and could not show a gap.
    if (Size() < 3) return;
    // The sampling interval is the median step, taken of at most 64K steps
    // spread over the data.
    std::vector<double> steps;
    // The division rounds down: 200000 steps give a stride of 3, and 66667 of them are taken.
    size_t stride = std::max<size_t>(1, (Size() - 1) / 65536);
    for (size_t i = 1; i < Size(); i += stride) steps.push_back(Key(index, i) - Key(index, i - 1));
    // Only the middle element has to be in its sorted place, so a full sort is not needed. For an
    // even number of steps this is the upper of the two middle ones.
    auto mid = steps.begin() + ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    double limit = kGapIntervals * *mid;
    for (size_t i = 1; i < Size(); ++i)
        if (Key(index, i) - Key(index, i - 1) > limit) FBreaks.push_back(uint32_t(i));
}

// The values must be final by now: envelopes are computed from them once, and a later change to a
// column would leave its envelope stale.
void TPlotSeries::Finish(TPlotIndex index, size_t curves) {
    FindGaps(index);
    FEnvelopes.resize(curves);
    for (size_t c = 0; c < curves; ++c) FEnvelopes[c].Build(FValues[c].data(), FValues[c].size());
}

size_t TPlotSeries::MemoryUsed() const {
    size_t bytes = FTime.capacity() * sizeof(double) + FDepth.capacity() * sizeof(float) +
                   FBreaks.capacity() * sizeof(uint32_t) + EnvelopeMemory();
    for (const auto& v : FValues) bytes += v.capacity() * sizeof(float);
    return bytes;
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

// The column list a run's records were written with: the hole's "inpgti.nbl"
// for an old run, the first column block of a new run file.
std::string ColumnListOf(TRace* race, bool& oldFormat) {
    oldFormat = race->OldFormat();
    if (oldFormat) return race->Hole() ? race->Hole()->ParamsString() : std::string();
    try {
        TByteSource source = TByteSource::FromFile(race->Path(), 64 << 10);
        TBlockReader blocks(source);
        TStationBlock b;
        while (blocks.Next(b))
            if (b.Type == btColumns) return std::string(b.Data);
    } catch (const std::exception&) {}
    // A file that cannot be read or has no column block yields an empty list instead of an
    // exception.
    return {};
}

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

bool TPlotData::Wanted(const std::string& varName) const {
    // An empty list of wanted names means that no curve is left out.
    if (FWanted.empty()) return true;
    return std::any_of(FWanted.begin(), FWanted.end(), [&](const auto& w) { return SameText(w, varName); });
}

// A curve already known from an earlier run keeps that run's names and range; the new run only
// adds samples to it.
int TPlotData::AddCurve(const TPlotCurveInfo& info) {
    int c = CurveIndex(info.VarName);
    if (c >= 0) return c;
    FCurves.push_back(info);
    // Samples of the runs added before lack it.
    FTimeSeries.FValues.emplace_back(FTimeSeries.Size(), NAN);
    return int(FCurves.size() - 1);
}

void TPlotData::AddColumnInfo(TRace* race, std::vector<TPlotCurveInfo>& columns) {
    bool oldFormat = false;
    std::string list = ColumnListOf(race, oldFormat);
    TByteReader r(list);
    // The newer format has one byte ahead of the first descriptor.
    if (!oldFormat) r.Skip(1);
    TColumnDescriptor d;
    std::vector<TPlotCurveInfo> described;
    while (ReadColumnDescriptor(r, oldFormat, d))
        described.push_back({AnsiToUtf8(d.VarName), AnsiToUtf8(d.Name), AnsiToUtf8(d.Units),
                             AnsiToUtf8(d.ShortName), d.Min, d.Max});
    for (auto& column : columns)
        for (const auto& desc : described)
            if (SameText(desc.VarName, column.VarName)) {
                column.Units = desc.Units;
                column.ShortName = desc.ShortName;
                // An empty or reversed range is ignored, so a described 0 to 0 leaves the column's
                // preset 0 to 100 in place.
                if (desc.Max > desc.Min) {
                    column.Min = desc.Min;
                    column.Max = desc.Max;
                }
            }
}

// Appends one run to the time series. Runs should come in time order, since records earlier than
// the last one taken are skipped, also across runs.
void TPlotData::AddRun(TRace* race) {
    // Asked before the records are needed, so that the end of the method drops them only if they
    // were not loaded beforehand.
    bool wasLoaded = race->MeasuresList() != nullptr;
    int n = race->GetMeasuresCount();
    if (Area.empty() && race->Hole() && race->Hole()->Parent()) Area = race->Hole()->SquareName();
    if (race->Hole()) Hole = race->Hole()->Caption();
    Run = Run.empty() ? race->Caption() : Run + ", " + race->Caption();

    // The curves this run has: the records' depth and every column of its file.
    const TRaceParser& parser = race->Parser();
    // Columns and slots run in parallel. Slot -1 stands for the record's own Height, the others
    // index its measures; parser entries with a negative position are passed over.
    std::vector<TPlotCurveInfo> columns{{kDepthCurve, N_("Глубина"), N_("м"), "", 0, 0}};
    std::vector<int> slots{-1};
    for (int i = 0; i < parser.Count(); ++i)
        if (parser.Params(i).pos >= 0) {
            columns.push_back({parser.Params(i).VarName, parser.Params(i).Name, "", "", 0, 100});
            slots.push_back(i);
        }
    AddColumnInfo(race, columns);
    FSources.push_back(race->Path());
    // The wanted ones are copied: the slot each reads and the curve it feeds.
    std::vector<std::pair<int, size_t>> copied;
    for (size_t c = 0; c < columns.size(); ++c) {
        // FAvailable collects the name of each column found, wanted or not, while only wanted ones
        // get an array.
        bool known = std::any_of(FAvailable.begin(), FAvailable.end(),
                                 [&](const auto& a) { return SameText(a.VarName, columns[c].VarName); });
        if (!known) FAvailable.push_back(columns[c]);
        if (Wanted(columns[c].VarName)) copied.emplace_back(slots[c], size_t(AddCurve(columns[c])));
    }

    // The records drawn against time: each not earlier than the one before.
    // They are counted first so that every array is sized once.
    const TMeasureList& records = *race->MeasuresList();
    // FLastTime carries over from the run before. If it is 10, records at 9, 10, 12, 11, 13 are
    // taken as 10, 12, 13: an equal time passes, a step back does not.
    std::vector<uint8_t> takes(static_cast<size_t>(n));
    size_t count = 0;
    for (size_t k = 0; k < takes.size(); ++k)
        if (records[k].Time >= FLastTime) {
            takes[k] = 1;
            FLastTime = records[k].Time;
            ++count;
        }
    size_t base = FTimeSeries.Size();
    FTimeSeries.Grow(count);
    // One pass over the records, writing straight into the arrays.
    std::vector<std::pair<int, float*>> targets;
    // The pointers are taken after AddCurve and Grow, because both can move the arrays. Each
    // starts at `base`, the first sample of this run.
    for (auto [slot, curve] : copied) targets.emplace_back(slot, FTimeSeries.FValues[curve].data() + base);
    for (size_t k = 0, i = base; k < takes.size(); ++k) {
        if (!takes[k]) continue;
        const TMeasureRecord& rec = records[k];
        FTimeSeries.Put(i++, rec.Time, rec.Height);
        for (auto& [slot, to] : targets) {
            // NaN replaces the "no value" mark because envelopes leave NaN out, whereas the mark
            // would count as a real extreme.
            float v = slot < 0 ? rec.Height : rec.measures[size_t(slot)];
            *to++ = v == kNoValue ? NAN : v;
        }
    }
    // With no record taken there is no span to ask for, and Time(base) would lie past the end.
    if (FTimeSeries.Size() > base) {
        double from = FTimeSeries.Time(base), to = FTimeSeries.Time(FTimeSeries.Size() - 1);
        AddNotes(race, from, to);
        AddOperations(race->Hole(), from, to);
    }
    if (!wasLoaded) race->DropMeasures();
}

// Clips operations to the span: for 10 to 20, one from 5 to 12 is stored as 10 to 12. An operation
// that merely touches an end is left out.
void TPlotData::AddOperations(THole* hole, double from, double to) {
    // The hole's journal over the records' span, read in place: a run's own
    // slice of it would be a copy of every operation with its text.
    TOperations* ops = hole ? hole->GetOperations() : nullptr;
    if (!ops) return;
    // Each run takes its part of an operation that spans two.
    for (const TOperation& op : ops->Items())
        if (op.Stop() > from && op.Start() < to)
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

void TPlotData::Finish() {
    // A column that holds nothing but "no value" is as good as missing.
    for (size_t c = FCurves.size(); c-- > 0;) {
        const auto& v = FTimeSeries.FValues[c];
        if (std::any_of(v.begin(), v.end(), [](float x) { return !std::isnan(x); })) continue;
        // The name is read from FCurves, so this must come before the curve itself is erased.
        std::erase_if(FAvailable, [&](const auto& a) { return SameText(a.VarName, FCurves[c].VarName); });
        FCurves.erase(FCurves.begin() + ptrdiff_t(c));
        FTimeSeries.FValues.erase(FTimeSeries.FValues.begin() + ptrdiff_t(c));
    }
    // Envelopes are numbered like the curves, so they are built after the empty ones are gone.
    FTimeSeries.Finish(TPlotIndex::Time, FCurves.size());
    FDeepest = FTimeSeries.MaxDepth();
    FDepthSeries = {};
    FDepthBuilt = false;
    std::sort(FNotes.begin(), FNotes.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
    // The band looks an operation up by its start.
    auto byStart = [](const auto& a, const auto& b) { return a.Start < b.Start; };
    // Operations are often in order already; when they are not, the stable sort keeps those with
    // equal starts in the order they were added.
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

// Keeps a record only if it is deeper than all before it: depths 100, 102, 101, 102, 105 leave
// 100, 102, 105. This makes the depths strictly ascending, as LowerBound needs, and leaves out the
// time spent off bottom.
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
    // The columns must exist before Grow, which gives them their length; the loops below write by
    // index.
    d.FValues.resize(FCurves.size());
    d.Grow(rows.size());
    for (size_t j = 0; j < rows.size(); ++j) d.Put(j, t.Time(rows[j]), t.Depth(rows[j]));
    for (size_t c = 0; c < FCurves.size(); ++c) {
        const float* from = t.FValues[c].data();
        float* to = d.FValues[c].data();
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
