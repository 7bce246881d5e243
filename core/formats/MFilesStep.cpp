// Depth step of a depth file, gap filling, resampling by time or depth, and
// merging the records of another file.
#include "MFilesModel.h"

#include "Translate.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace {

// The standard depth steps in metres.
const double kSteps[] = {0, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};

// Fills the "%d" and "%f" of a message in order with the given texts.
std::string FillMessage(std::string text, std::initializer_list<std::string> args) {
    size_t at = 0;
    for (const std::string& a : args) {
        at = text.find('%', at);
        if (at == std::string::npos || at + 1 >= text.size()) break;
        text.replace(at, 2, a);
        at += a.size();
    }
    return text;
}

// x rounded to a multiple of the step (half to even).
double RoundToStep(double x, double step) { return std::nearbyint(x / step) * step; }

}  // namespace

// Counts, for every pair of neighbouring records, the standard step nearest to
// their depth difference (the smaller on a tie) and takes the most frequent one
// (the larger on a tie). Fewer than four records leave the step as it was.
void TMeasuresFile::DetermineStep() {
    size_t n = FMeasures.Size();
    if (n < 4) return;
    int counts[std::size(kSteps)] = {};
    for (size_t i = 1; i < n; ++i) {
        double d = double(FMeasures.Height(i)) - double(FMeasures.Height(i - 1));
        size_t best = 0;
        for (size_t j = 1; j < std::size(kSteps); ++j)
            if (std::fabs(d - kSteps[j]) < std::fabs(d - kSteps[best])) best = j;
        ++counts[best];
    }
    size_t top = 0;
    for (size_t j = 1; j < std::size(kSteps); ++j)
        if (counts[j] >= counts[top]) top = j;
    FMeasureStep = kSteps[top];
}

void TMeasuresFile::CheckStep(std::vector<std::string>* Log) {
    if (FMeasureKind != mkDepth) return;
    DetermineStep();
    if (!Log) return;
    if (FMeasureStep > 0)
        Log->push_back(FillMessage(_("Шаг по глубине: %f"), {FormatFixed(FMeasureStep, 2)}));
    else
        Log->push_back(FMeasures.Size() ? _("Не удалось определить шаг по глубине") : _("Нет измерений"));
}

// Fills every gap of more than one and a half steps with copies of the record
// before it, one step apart, and notes each filled gap. The records are copied
// once into a new store, so a long gap costs no more than its own records.
void TMeasuresFile::AdjustStep(std::vector<std::string>* /*Log*/) {
    if (FMeasureStep == 0 || FMeasures.Size() == 0) return;
    const double s = FMeasureStep;
    TMeasureStore out;
    out.Reserve(FMeasures.Size(), FMeasures.Stride());
    TMeasureRec rec, fill;
    FMeasures.Get(0, rec);
    out.Append(rec);
    for (size_t i = 1; i < FMeasures.Size(); ++i) {
        FMeasures.Get(i, rec);
        const size_t last = out.Size() - 1;  // record i - 1 of the growing file
        double h1 = RoundToStep(FMeasures.Height(i), s);
        double h0 = RoundToStep(out.Height(last), s);
        if (h1 - h0 > 1.5 * s) {
            out.Get(last, fill);
            int inserted = 0;
            float gapStart = 0;
            for (; h1 - h0 > 1.5 * s; h0 = RoundToStep(fill.Height, s)) {
                float depth = float(h0 + s);
                if (!(depth > fill.Height)) break;  // the step is below the float's resolution here
                fill.Height = depth;
                fill.RaceNumber = FRaceNumber;
                out.Append(fill);
                if (inserted++ == 0) gapStart = depth;
            }
            if (inserted > 0) {
                auto note = std::make_unique<TNoteRec>();
                note->Name = "примечание";
                note->Height1 = h0;
                note->Height2 = fill.Height;
                note->UnixTime = fill.UnixTime;
                note->text = inserted == 1 ? FillMessage(_("Вставка 1 изм.(%fм)"), {FormatFixed(gapStart, 2)})
                                           : FillMessage(_("Вставка %d изм.(%f - %fм)"),
                                                         {std::to_string(inserted), FormatFixed(gapStart, 2),
                                                          FormatFixed(fill.Height, 2)});
                note->FontSize = 9;
                FNotes.push_back(std::move(note));
            }
        }
        out.Append(rec);
    }
    FMeasures = std::move(out);
}

namespace {

// Averages buckets of records in place: `closes(first, r)` tells whether record r
// starts a new bucket after the one that starts at `first`. Each bucket becomes
// one record with the mean of every value and the depth, time, operation and run
// number of its first record; values past a record's own count count as 0.
template <class F> void Resample(TMeasureStore& store, F closes) {
    size_t n = store.Size();
    size_t width = store.Stride();
    std::vector<double> sums(width);
    size_t first = 0, count = 0, out = 0;
    auto open = [&](size_t r) {
        first = r;
        count = 1;
        for (size_t k = 0; k < width; ++k) sums[k] = store.Values(r)[k];
    };
    auto close = [&] {
        store.MoveRecord(first, out);  // keeps depth, time, operation, run number and count
        float* v = store.Values(out);
        for (size_t k = 0; k < store.Count(out); ++k) v[k] = float(sums[k] / double(count));
        ++out;
    };
    open(0);
    for (size_t r = 1; r < n; ++r) {
        if (closes(first, r)) {
            close();
            open(r);
        } else {
            for (size_t k = 0; k < width; ++k) sums[k] += store.Values(r)[k];
            ++count;
        }
    }
    close();
    store.Erase(out, n);
}

}  // namespace

void TMeasuresFile::ChangeStep(uint32_t NewStep) {
    if (FMeasureKind != mkTime || FMeasures.Size() < 3) return;
    Resample(FMeasures, [&](size_t first, size_t r) {
        return uint32_t(FMeasures.UnixTime(r) - FMeasures.UnixTime(first)) > NewStep;
    });
}

// The bucket boundary starts at the next multiple of the step above the first
// depth and moves up by one step per closed bucket.
void TMeasuresFile::ChangeStepH(double NewStep) {
    if (FMeasureKind != mkDepth || FMeasures.Size() < 3 || !(NewStep > 0) || !std::isfinite(NewStep)) return;
    double boundary = std::trunc(double(FMeasures.Height(0)) / NewStep) * NewStep + NewStep;
    Resample(FMeasures, [&](size_t, size_t r) {
        if (!(double(FMeasures.Height(r)) > boundary)) return false;
        boundary += NewStep;
        return true;
    });
}

// Takes over the columns this file lacks and appends every record of NewFile with
// its values moved to this file's columns (0 where NewFile has none).
void TMeasuresFile::AppendFile(TMeasuresFile* NewFile) {
    if (!NewFile) return;
    bool added = false;
    for (int k = 0; k < NewFile->ColumnCount(); ++k) {
        const TColumnRec& c = *NewFile->GetColumn(k);
        if (GetColumnByName(c.VarName)) continue;
        auto copy = std::make_unique<TColumnRec>(c.Name, c.Units, c.ShortName, c.VarName);
        copy->min = c.min;
        copy->max = c.max;
        FColumns.push_back(std::move(copy));
        added = true;
    }
    const size_t width = FColumns.size();
    if (added)
        for (size_t i = 0; i < FMeasures.Size(); ++i)
            if (FMeasures.Count(i) < width) FMeasures.SetCount(i, uint32_t(width));
    for (auto& c : FColumns) c->pos = NewFile->IndexOfColumn(c->VarName);
    const TMeasureStore& from = NewFile->FMeasures;
    const size_t n = from.Size();  // NewFile may be this file
    TMeasureRec rec;
    rec.Measures.resize(width);
    for (size_t i = 0; i < n; ++i) {
        rec.RaceNumber = NewFile->FRaceNumber;
        rec.UnixTime = from.UnixTime(i);
        rec.Height = from.Height(i);
        rec.Operation = from.Operation(i);
        for (size_t k = 0; k < width; ++k) {
            int32_t pos = FColumns[k]->pos;
            rec.Measures[k] = pos >= 0 && uint32_t(pos) < from.Count(i) ? from.Values(i)[pos] : 0.0f;
        }
        FMeasures.Append(rec);
    }
}
