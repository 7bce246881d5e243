// The operations journal: searches, editing rules and the file "opers.bin".
#include "Ops.h"

#include "CodePage.h"
#include "FileIO.h"
#include "StationFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

static_assert(sizeof(TOperation) == 32, "an interval stays small: journals hold many of them");

namespace {

// Ascending start; a start that is not a number sorts last, which keeps the
// order strict for any bytes a file may hold.
bool StartsBefore(const TOperation& a, const TOperation& b) {
    if (std::isnan(a.Start())) return false;
    return std::isnan(b.Start()) || a.Start() < b.Start();
}

// Decodes the record at p into op; returns the position after it. Kept here,
// inline, for the loop that reads a whole file.
[[gnu::always_inline]] inline const char* DecodeRecord(const char* p, const char* end, TOperation& op) {
    TJournalRecord rec;
    const char* next = ReadJournalRecord(p, end, rec);
    if (!next) throw Exception("bad operation");
    if (rec.Start > rec.Stop) std::swap(rec.Start, rec.Stop);
    op.SetStart(rec.Start);
    op.SetStop(rec.Stop);
    op.SetKind(rec.Kind);
    if (!rec.Note.empty())
        op.SetText(AnsiToUtf8(rec.Note));
    else if (!op.Text().empty())
        op.SetText({});
    return next;
}

// Appends op's record; inline for the loop that writes a whole file.
[[gnu::always_inline]] inline void EncodeRecord(const TOperation& op, std::string& out) {
    if (const std::string& text = op.Text(); !text.empty())
        WriteJournalRecord(out, op.Start(), op.Stop(), op.Kind(), Utf8ToAnsi(text));
    else
        WriteJournalRecord(out, op.Start(), op.Stop(), op.Kind());
}

[[noreturn]] void IndexError(int index) {
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---- one operation ----

TOperation& TOperation::operator=(const TOperation& Op) {
    if (this != &Op) {
        FStart = Op.FStart;
        FStop = Op.FStop;
        FKind = Op.FKind;
        FText = Op.FText ? std::make_unique<std::string>(*Op.FText) : nullptr;
    }
    return *this;
}

void TOperation::SetText(std::string v) {
    if (v.empty())
        FText.reset();
    else if (FText)
        *FText = std::move(v);
    else
        FText = std::make_unique<std::string>(std::move(v));
}

bool TOperation::operator==(const TOperation& Op) const {
    return FStart == Op.FStart && FStop == Op.FStop && FKind == Op.FKind && Text() == Op.Text();
}

const char* TOperation::Decode(const char* p, const char* end) { return DecodeRecord(p, end, *this); }

void TOperation::LoadFromStream(std::istream& Stream) {
    char head[kJournalRecordHead];
    Stream.read(head, sizeof head);
    if (size_t(Stream.gcount()) < sizeof head) throw Exception("bad operation");
    std::string record(head, sizeof head);
    std::string note;
    std::getline(Stream, note, '\0');
    if (Stream.eof()) Stream.clear(std::ios::eofbit);
    record += note;
    Decode(record.data(), record.data() + record.size());
}

void TOperation::Encode(std::string& out) const { EncodeRecord(*this, out); }

void TOperation::SaveToStream(std::ostream& Stream) const {
    std::string bytes;
    Encode(bytes);
    Stream.write(bytes.data(), std::streamsize(bytes.size()));
}

// ---- list access ----

TOperation* TOperations::GetOperation(int index) {
    if (index < 0 || index >= GetCount()) IndexError(index);
    return &FOperations[size_t(index)];
}

const TOperation* TOperations::GetOperation(int index) const {
    if (index < 0 || index >= GetCount()) IndexError(index);
    return &FOperations[size_t(index)];
}

TOperation* TOperations::Add() { return &FOperations.emplace_back(); }

TOperation* TOperations::Insert(int index) {
    if (index < 0 || index > GetCount()) IndexError(index);
    return &*FOperations.emplace(FOperations.begin() + index);
}

TOperation* TOperations::AddOperation(TDateTime AStart, TDateTime AStop, int32_t AKind) {
    return &FOperations.emplace_back(AStart, AStop, AKind);
}

void TOperations::Append(const TOperations& AOps) {
    if (&AOps == this) {
        FOperations.reserve(FOperations.size() * 2);
        std::copy_n(FOperations.begin(), FOperations.size(), std::back_inserter(FOperations));
        return;
    }
    FOperations.insert(FOperations.end(), AOps.FOperations.begin(), AOps.FOperations.end());
}

int TOperations::IndexOf(const TOperation* Op) const {
    if (FOperations.empty() || Op < FOperations.data() || Op >= FOperations.data() + FOperations.size())
        return -1;
    return int(Op - FOperations.data());
}

int TOperations::Remove(const TOperation* Op, std::unique_ptr<TOperation>* taken) {
    int i = IndexOf(Op);
    if (i < 0) return -1;
    if (taken) *taken = std::make_unique<TOperation>(std::move(FOperations[size_t(i)]));
    FOperations.erase(FOperations.begin() + i);
    return i;
}

void TOperations::Delete(int i) {
    if (i < 0 || i >= GetCount()) IndexError(i);
    FOperations.erase(FOperations.begin() + i);
}

// ---- searches ----

int TOperations::OpAt(TDateTime When) const {
    for (size_t i = 0; i < FOperations.size(); ++i)
        if (FOperations[i].Start() <= When && When <= FOperations[i].Stop()) return int(i);
    return -1;
}

int TOperations::Left(TDateTime When) const {
    int best = -1;
    for (size_t i = 0; i < FOperations.size(); ++i) {
        TDateTime s = FOperations[i].Start();
        if (s < When && (best < 0 || s > FOperations[size_t(best)].Start())) best = int(i);
    }
    return best;
}

int TOperations::Right(TDateTime When) const {
    int best = -1;
    for (size_t i = 0; i < FOperations.size(); ++i) {
        TDateTime s = FOperations[i].Start();
        if (s > When && (best < 0 || s <= FOperations[size_t(best)].Start())) best = int(i);
    }
    return best;
}

void TOperations::CalcIntervalIndices(TDateTime Start, TDateTime Stop, int& AStart, int& AStop) const {
    AStart = 0;
    AStop = -1;
    bool found = false;
    for (size_t i = 0; i < FOperations.size(); ++i) {
        const TOperation& op = FOperations[i];
        if (std::min(Stop, op.Stop()) > std::max(Start, op.Start())) {
            if (!found) AStart = int(i);
            AStop = int(i);
            found = true;
        }
    }
}

int32_t TOperations::MinOperation() const {
    if (FOperations.empty()) return 0;
    int32_t m = FOperations.front().Kind();
    for (const TOperation& op : FOperations) m = std::min(m, op.Kind());
    return m;
}

int32_t TOperations::MaxOperation() const {
    int32_t m = 0;
    for (const TOperation& op : FOperations) m = std::max(m, op.Kind());
    return m;
}

// ---- derived journals ----

std::unique_ptr<TOperations> TOperations::Slice(TDateTime Start, TDateTime Stop) const {
    auto slice = std::make_unique<TOperations>();
    for (const TOperation& op : FOperations) {
        TDateTime s = std::max(Start, op.Start()), e = std::min(Stop, op.Stop());
        if (s < e) slice->FOperations.emplace_back(s, e, op.Kind(), op.Text());
    }
    return slice;
}

double TOperations::TimeOf(int32_t Op, TDateTime Start, TDateTime Stop) const {
    if (FOperations.empty()) return 0;
    if (Start == 0) Start = FOperations.front().Start();
    if (Stop == 0) Stop = FOperations.back().Stop();
    double total = 0;
    for (const TOperation& op : FOperations) {
        if (op.Kind() != Op) continue;
        double part = std::min(Stop, op.Stop()) - std::max(Start, op.Start());
        if (part > 0) total += part;
    }
    return total;
}

// ---- editing rules ----

void TOperations::Sort() {
    if (FOperations.size() < 2 || std::is_sorted(FOperations.begin(), FOperations.end(), StartsBefore))
        return;
    std::stable_sort(FOperations.begin(), FOperations.end(), StartsBefore);
}

namespace {

// Compacts the list in one sweep: `visit` may change each operation (and says
// whether it stays); each run of neighbours of one kind among those that stay is
// merged into its first operation, which takes the run's last stop and keeps its
// own start and note.
template <class Visit> void CompactInOneSweep(std::vector<TOperation>& ops, Visit visit) {
    size_t w = 0;  // operations kept so far
    for (size_t i = 0; i < ops.size(); ++i) {
        if (!visit(i, ops[i])) continue;
        if (w > 0 && ops[w - 1].Kind() == ops[i].Kind())
            ops[w - 1].SetStop(ops[i].Stop());
        else if (w++ != i)
            ops[w - 1] = std::move(ops[i]);
    }
    ops.resize(w);
}

}  // namespace

void TOperations::Pack() {
    CompactInOneSweep(FOperations, [](size_t, TOperation&) { return true; });
}

// Merging backwards ends with the same operations as merging forwards.
void TOperations::RemoveDuplicates() { Pack(); }

void TOperations::RemoveEmptyOperations() {
    std::erase_if(FOperations, [](const TOperation& op) { return !(op.Start() < op.Stop()); });
}

// After sorting: each stop is set to the next start (gaps closed, overlaps cut
// back), operations left empty go, and neighbours of one kind merge; all in one
// sweep. The starts read ahead are never changed by the sweep.
void TOperations::MakeContinuous() {
    if (FOperations.size() < 2) return;
    Sort();
    const size_t last = FOperations.size() - 1;
    CompactInOneSweep(FOperations, [this, last](size_t i, TOperation& op) {
        if (i < last && op.Stop() != FOperations[i + 1].Start()) op.SetStop(FOperations[i + 1].Start());
        return op.Start() < op.Stop();
    });
}

void TOperations::ReplaceOp(int32_t AFrom, int32_t ATo) {
    CompactInOneSweep(FOperations, [=](size_t, TOperation& op) {
        if (op.Kind() == AFrom) op.SetKind(ATo);
        return true;
    });
}

// Each stretch of kind AOp takes the kind before it; a leading stretch takes the
// kind of the first other operation.
void TOperations::RemoveOp(int32_t AOp) {
    auto first = std::find_if(FOperations.begin(), FOperations.end(),
                              [AOp](const TOperation& op) { return op.Kind() != AOp; });
    if (first == FOperations.end()) return;
    int32_t carried = first->Kind();
    CompactInOneSweep(FOperations, [AOp, &carried](size_t, TOperation& op) {
        if (op.Kind() == AOp)
            op.SetKind(carried);
        else
            carried = op.Kind();
        return true;
    });
}

// ---- files ----

void TOperations::BadPilot() { throw EBadPilot("bad pilot in opers.bin"); }

bool TOperations::DecodeRecords(std::string_view bytes) {
    TByteReader r(bytes);
    int32_t count = 0;
    if (!ReadJournalPilot(r, count)) BadPilot();
    // The count is only a hint for the list's size: a record takes at least 21 bytes.
    size_t hint = size_t(std::max(count, 0));
    FOperations.reserve(FOperations.size() + std::min(hint, r.Left() / (kJournalRecordHead + 1) + 1));
    // Sorted while every start is at least the one before (a start that is not a
    // number counts as out of order and leaves the work to Sort).
    bool sorted = FOperations.empty();
    TDateTime previous = sorted ? -HUGE_VAL : FOperations.back().Start();
    const char* end = bytes.data() + bytes.size();
    for (const char* p = bytes.data() + r.Pos(); p < end;) {
        TOperation& op = FOperations.emplace_back();
        try {
            p = DecodeRecord(p, end, op);
        } catch (...) {
            FOperations.pop_back();  // the record being read is discarded
            throw;
        }
        sorted &= op.Start() >= previous;
        previous = op.Start();
    }
    return sorted;
}

void TOperations::LoadFromBytes(std::string_view bytes) { DecodeRecords(bytes); }

void TOperations::LoadFromStream(std::istream& Stream) {
    LoadFromBytes(std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()));
}

void TOperations::LoadFromFile(const std::string& FName) {
    FFileName = FName;
    FOperations.clear();
    // No file is an empty journal; a directory of that name is read, so that
    // it says it is no file.
    if (!FileExists(FName) && !DirectoryExists(FName)) return;
    std::string bytes = ReadFileBytes(FName);
    bool sorted = true;
    try {
        sorted = DecodeRecords(bytes);
    } catch (const Exception&) {
        // A damaged file keeps what could be read before the damage.
        sorted = false;
    }
    if (!sorted) Sort();
}

std::string TOperations::SaveToBytes() const {
    std::string out;
    size_t notes = 0;
    for (const TOperation& op : FOperations) notes += op.Text().size();
    out.reserve(kJournalPilotSize + FOperations.size() * (kJournalRecordHead + 1) + notes);
    WriteJournalPilot(out, int32_t(std::min<size_t>(FOperations.size(), INT32_MAX)));
    for (const TOperation& op : FOperations) EncodeRecord(op, out);
    return out;
}

void TOperations::SaveToStream(std::ostream& Stream) const {
    std::string bytes = SaveToBytes();
    Stream.write(bytes.data(), std::streamsize(bytes.size()));
}

void TOperations::Save() const {
    if (FFileName.empty()) throw Exception("Cannot write the operations journal: no file name");
    WriteFileAtomic(FFileName, SaveToBytes());
}
