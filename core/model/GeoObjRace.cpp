// Runs: stored parameters, measurement records, pumping time, block wear and
// per-parameter statistics; the pore list.
#include "GeoObj.h"

#include "CodePage.h"
#include "Exception.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Ops.h"
#include "RunFile.h"
#include "SlotStats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

const char kNoParamsName[] = "парампампам";
const char kNoParamsValue[] = "траляля";
const char kBitWear[] = "износ_долота";

// Operation codes up to this one are those during which the pumps may run.
constexpr uint8_t kLastPumpingOperation = 9;
constexpr TDateTime kOneHour = 1.0 / 24.0;

}  // namespace

// Pumping time and block wear, summed pair by pair of neighbouring records: a
// load adds each record while it is still at hand, the Calc methods walk the list.
class TRace::TRunFigures {
public:
    TRunFigures(TRace& race, const TRaceParser& parser) {
        p = parser.IndexOfParam("давление_на_входе");
        t = parser.IndexOfParam("тальблок");
        w = parser.IndexOfParam("вес_на_крюке");
        THole* hole = race.Hole();
        if (p >= 0) zero = hole ? double(StrToFloatDef(hole->GetParam("нулевое_давление"), 0)) : 0.0;
    }
    // a comes right before b.
    void AddPumping(const TMeasureRecord& a, const TMeasureRecord& b) {
        TDateTime dt = b.Time - a.Time;
        if (p >= 0 && dt > 0 && dt < a60STime && a.operation <= kLastPumpingOperation &&
            b.measures[size_t(p)] > zero)
            TimePumping += dt;
    }
    void AddWear(const TMeasureRecord& a, const TMeasureRecord& b) {
        TDateTime dt = b.Time - a.Time;
        if (t >= 0 && w >= 0 && dt > 0 && dt < kOneHour)
            WearSum += std::fabs(double(b.measures[size_t(t)]) - a.measures[size_t(t)]) *
                       (double(b.measures[size_t(w)]) + a.measures[size_t(w)]) / 2;
    }
    void Add(const TMeasureRecord& a, const TMeasureRecord& b) {
        AddPumping(a, b);
        AddWear(a, b);
    }
    double BlockWear() const { return WearSum / 1000; }

    TDateTime TimePumping = 0;
    double WearSum = 0;

private:
    int p, t, w;
    double zero = 0;
};

// What a load does with each piece of the run file (RunFile.h): a record is
// decoded in place at the end of the list and added to the run figures while
// its predecessor is still at hand.
struct TRace::TRecordTaker {
    TMeasureList& list;
    TRaceParser& parser;
    TRunFigures& figures;
    bool old;

    void Expect(size_t records) { list.reserve(records); }
    void Columns(std::string_view data) { parser.ParceParams(data, false); }
    // Compiled into the reader's loop: a call per record costs a run of
    // millions of records some 6 % of its load.
    [[gnu::always_inline]] void Record(std::string_view data) {
        TMeasureRecord& rec = list.emplace_back(TUnfilledRecord{});
        if (!parser.ParseMeasures(data, old, rec))
            list.pop_back();
        else if (list.size() > 1)
            figures.Add(list[list.size() - 2], rec);
    }
};

// The first and the last record a load would keep, and how many, taken as
// they are read (ReadRunStoredRecords): no record is kept and no column
// mapped, since a record's time and depth have their own place in each layout.
struct TRace::TSpanTaker {
    TRaceSpan Span;

    void Expect(size_t) {}
    void Columns(std::string_view) {}
    [[gnu::always_inline]] void Stored(const TStoredRecord& rec) {
        const TDateTime time = UnixTimeToDateTime(rec.Time);
        if (Span.Records++ == 0) {
            Span.Start = time;
            Span.StartDepth = rec.Height;
        }
        Span.Stop = time;
        Span.StopDepth = rec.Height;
    }
};

// ---------------------------------------------------------------- parameters

TRace::~TRace() = default;

void TRace::ParamsNeeded() {
    if (!FParams.empty()) return;
    if (FOldFormat)
        LoadOldParams();
    else
        LoadNewParams();
    // A run without parameters is given one, so that it is never loaded again.
    if (FParams.empty()) SetParam(kNoParamsName, kNoParamsValue);
}

void TRace::LoadOldParams() {
    // A failure to read the file reaches the caller.
    FParams.clear();
    SplitLines(DecodeText(ReadFileBytes(FPath)), FParams);
    TMemIniFile ini(FPath);
    for (const char* section : {"настройки_рейса", "архивные_данные", "данные_отчета"})
        for (const auto& [key, value] : ini.ReadSectionValues(section)) SetParam(key, StripQuote(value));
    SetParam(kBitWear, ini.ReadString("окончание_рейса", kBitWear));
}

void TRace::LoadNewParams() {
    if (FileExists(FPath)) {
        try {
            TRaceParser::LoadParamsFromFile(FPath, FParams);
        } catch (const std::exception&) {
            // What was read stays.
        }
    }
    if (LookupParam("средняя_плотность").empty()) SetParam("средняя_плотность", LookupParam("плотность"));
    if (LookupParam(kBitWear).empty()) SetParam(kBitWear, LookupParam("код_износа_долота"));
}

// ---------------------------------------------------------------- records

// The door to the records: calculated and statistical parameters load them.
std::string TRace::GetParam(const std::string& name) {
    ParamsNeeded();
    if (name == "measures") return std::to_string(GetMeasuresCount());
    std::string value = GetCalculatedParam(name);
    if (value.empty()) value = GetStatisticalParam(name);
    if (value.empty()) value = LookupParam(name);
    return value;
}

void TRace::MeasuresNeeded() {
    if (!FMeasures) LoadMeasures();
}

int TRace::GetMeasuresCount() {
    MeasuresNeeded();
    return int(FMeasures->size());
}

const TMeasureRecord& TRace::GetMeasure(int index) {
    MeasuresNeeded();
    return (*FMeasures)[size_t(index)];
}

void TRace::DropMeasures() {
    FMeasures.reset();
    ++FMeasuresVersion;
}

void TRace::AppendMeasures(TRace* Race) {
    if (!FMeasures) FMeasures = std::make_unique<TMeasureList>();
    ++FMeasuresVersion;
    if (!Race || Race == this) return;
    Race->MeasuresNeeded();
    if (!FParser) FParser = Race->FParser;  // the records' slots and thresholds
    if (FMeasures->empty()) {
        FMeasures.swap(Race->FMeasures);
    } else {
        FMeasures->insert(FMeasures->end(), Race->FMeasures->begin(), Race->FMeasures->end());
    }
    Race->DropMeasures();
}

template <class Prepare, class Taker> void TRace::ReadRecordFile(Prepare prepare, Taker& take) {
    // Notes and blocks of unknown types end the records.
    FLoadError.clear();
    try {
        prepare();
        std::string path = RunRecordsPath(FPath, FOldFormat);
        if (!path.empty()) {
            TByteSource source = TByteSource::FromFile(path);
            ReadRunRecords(source, FOldFormat, take);
        }
    } catch (const EFileAccess& e) {
        FLoadError = e.what();
    } catch (const std::exception&) {}
}

TRaceSpan TRace::RecordSpan() {
    if (FMeasures || FStats) {
        TRaceStats* stats = GetStats();
        return {stats->StartTime(), stats->StopTime(), stats->StartHeight(), stats->StopHeight(),
                GetMeasuresCount()};
    }
    TSpanTaker span;
    if (!FPath.empty()) {  // a run cut from others has no file of its own
        TStoredRecordTaker<TSpanTaker> stored{span, FOldFormat};
        ReadRecordFile([] {}, stored);
    }
    return span.Span;
}

void TRace::LoadMeasures() {
    DropMeasures();
    FMeasures = std::make_unique<TMeasureList>();
    if (FPath.empty()) return;  // a run cut from others has no file of its own
    // Every load maps its columns on a parser of its own that starts from the
    // built-in table: no column, name or anchor of another run's load carries
    // over, and loads in other threads do not disturb it.
    auto parser = std::make_shared<TRaceParser>(DefaultRaceParser());
    TRunFigures figures(*this, *parser);
    THole* hole = Hole();
    TRecordTaker taker{*FMeasures, *parser, figures, FOldFormat};
    ReadRecordFile(
        [&] {
            if (FOldFormat) parser->ParceParams(hole ? hole->ParamsString() : std::string(), true);
        },
        taker);
    // The list was sized from the file and is not shrunk: room that no record
    // took was never touched, and in a mapped store untouched room holds no
    // memory, while a shrinking copy would fault in a whole second list.
    parser->ParceAnchors(hole ? hole->ParamLines() : std::vector<std::string>{});
    FParser = parser;
    PublishRaceParser(*parser);
    // Worked out while the records were read.
    FTimePumping = figures.TimePumping;
    FBlockWear = figures.BlockWear();
}

// ---------------------------------------------------------------- derived values

void TRace::CalcTimePumping() {
    TRunFigures figures(*this, Parser());
    if (FMeasures)
        for (size_t i = 1; i < FMeasures->size(); ++i)
            figures.AddPumping((*FMeasures)[i - 1], (*FMeasures)[i]);
    FTimePumping = figures.TimePumping;
}

void TRace::CalcBlockWear() {
    TRunFigures figures(*this, Parser());
    if (FMeasures)
        for (size_t i = 1; i < FMeasures->size(); ++i) figures.AddWear((*FMeasures)[i - 1], (*FMeasures)[i]);
    FBlockWear = figures.BlockWear();
}

TRaceStats* TRace::GetStats() {
    if (!FStats) {
        MeasuresNeeded();
        FStats = std::make_unique<TRaceStats>(this);
    }
    return FStats.get();
}

// ---------------------------------------------------------------- TRaceStats

TRaceStats::TRaceStats(TRace* R) : FRace(R) {
    int n = MeasuresCount();
    if (n == 0) return;
    SetStartTime(Measures(0).Time);
    SetStopTime(Measures(n - 1).Time);
}

TRaceStats::~TRaceStats() = default;

int TRaceStats::MeasuresCount() const { return FRace->GetMeasuresCount(); }

const TMeasureRecord& TRaceStats::Measures(int index) const { return FRace->GetMeasure(index); }

TStatCounter* TRaceStats::AddCounter(const std::string& name) {
    if (TStatCounter* c = FindCounter(name)) return c;
    FCounters.push_back(std::make_unique<TStatCounter>(this, name));
    return FCounters.back().get();
}

TStatCounter* TRaceStats::FindCounter(const std::string& name) const {
    for (const auto& c : FCounters)
        if (SameText(c->ParamName(), name)) return c.get();
    return nullptr;
}

void TRaceStats::CountersChanged() {
    for (auto& c : FCounters) c->MarkStale();
}

void TRaceStats::SetStartTime(TDateTime t) {
    FStartTime = t;
    int n = MeasuresCount();
    FStart = 0;
    while (FStart < n && Measures(FStart).Time < t) ++FStart;
    FStartHeight = FStart < n ? Measures(FStart).Height : 0;
    CountersChanged();
}

void TRaceStats::SetStopTime(TDateTime t) {
    FStopTime = t;
    int n = MeasuresCount();
    FStop = n - 1;
    while (FStop > 0 && t < Measures(FStop).Time) --FStop;
    FStopHeight = FStop >= 0 && FStop < n ? Measures(FStop).Height : 0;
    CountersChanged();
}

namespace {

// From this many counters waiting on, all slots are worked out in one pass,
// which costs little more than a few slots one by one.
constexpr size_t kAllSlotsFrom = 8;

// The values a counter counts: those >= its threshold, or all below -100. As
// a float bound: the least float not below the threshold, which every float
// value at or above the threshold reaches.
TSlotFilter FilterOf(double low) {
    TSlotFilter f;
    f.All = low < -100;
    f.Low = float(low);
    if (double(f.Low) < low) f.Low = std::nextafter(f.Low, std::numeric_limits<float>::infinity());
    return f;
}

}  // namespace

void TRaceStats::CalcStale(TStatCounter* Asking) {
    std::vector<TStatCounter*> waiting;
    for (auto& c : FCounters)
        if (c->FNeedRecalc && c->FParamIdx >= 0) waiting.push_back(c.get());
    // A counter made by a caller outside the list is worked out too.
    if (std::find(waiting.begin(), waiting.end(), Asking) == waiting.end() && Asking->FNeedRecalc &&
        Asking->FParamIdx >= 0)
        waiting.push_back(Asking);
    const char* first =
        reinterpret_cast<const char*>(FRace->FMeasures->data() + FStart) + offsetof(TMeasureRecord, measures);
    const size_t records = size_t(FStop - FStart + 1);
    auto take = [this](TStatCounter& c, const TSlotStats& s) {
        c.FCnt = s.Count;
        c.FSum = s.Sum;
        c.FMin = s.Min;
        c.FMax = s.Max;
        c.FPrefilled = true;
        c.FPrefillVersion = FRace->FMeasuresVersion;
    };
    if (waiting.size() >= kAllSlotsFrom) {
        // A slot's filter is that of its first counter; another counter of the
        // slot with another threshold is worked out on its own below.
        std::array<TSlotFilter, kKnownParamCount> filters;
        std::array<bool, kKnownParamCount> set{};
        std::vector<TStatCounter*> alone;
        for (TStatCounter* c : waiting) {
            TSlotFilter f = FilterOf(c->LoTreshold);
            TSlotFilter& slot = filters[size_t(c->FParamIdx)];
            if (!set[size_t(c->FParamIdx)]) {
                slot = f;
                set[size_t(c->FParamIdx)] = true;
            } else if (slot.Low != f.Low || slot.All != f.All) {
                alone.push_back(c);
            }
        }
        std::array<TSlotStats, kKnownParamCount> stats;
        SumSlots(first, sizeof(TMeasureRecord), records, kKnownParamCount, filters.data(), stats.data());
        for (TStatCounter* c : waiting)
            if (std::find(alone.begin(), alone.end(), c) == alone.end())
                take(*c, stats[size_t(c->FParamIdx)]);
        waiting = std::move(alone);
    }
    for (TStatCounter* c : waiting) {
        TSlotFilter f = FilterOf(c->LoTreshold);
        TSlotStats s;
        SumSlots(first + sizeof(float) * size_t(c->FParamIdx), sizeof(TMeasureRecord), records, 1, &f, &s);
        take(*c, s);
    }
}

// ---------------------------------------------------------------- TStatCounter

TStatCounter::TStatCounter(TRaceStats* AOwner, std::string AParamName)
    : FStats(AOwner), FParamName(std::move(AParamName)) {
    // The slot and threshold of the run's own load.
    const TRaceParser& parser = AOwner->Race()->Parser();
    FParamIdx = parser.IndexOfParam(FParamName);
    if (FParamIdx != -1) LoTreshold = parser.Lows(FParamIdx);
}

double TStatCounter::Get(int index) const {
    if (FParamIdx < 0) return 0;
    return FStats->Measures(index).measures[size_t(FParamIdx)];
}

void TStatCounter::Calc() {
    if (!FNeedRecalc) return;
    if (FPrefilled && FPrefillVersion == FStats->FRace->FMeasuresVersion) {
        FNeedRecalc = false;
        FPrefilled = false;
        return;
    }
    FNeedRecalc = false;
    FPrefilled = false;
    FCnt = 0;
    FSum = FMin = FMax = 0;
    if (FParamIdx < 0 || FStats->FStart < 0 || FStats->FStart >= FStats->FStop ||
        FStats->FStop >= FStats->MeasuresCount())
        return;
    // The other stale counters are worked out in the same pass; each takes its
    // figures when it is first read, as long as the records have not changed.
    FNeedRecalc = true;
    FStats->CalcStale(this);
    FNeedRecalc = false;
    FPrefilled = false;
}

int32_t TStatCounter::Count() {
    Calc();
    return FCnt;
}

double TStatCounter::Sum() {
    Calc();
    return FSum;
}

double TStatCounter::Max() {
    Calc();
    return FMax;
}

double TStatCounter::Min() {
    Calc();
    return FMin;
}

double TStatCounter::Mean() {
    Calc();
    return FCnt == 0 ? 0 : FSum / FCnt;
}

// ---------------------------------------------------------------- TPoreInfo

void TPoreInfo::Load(TGeoObject* Obj) { Load(Obj->ParamLines()); }
