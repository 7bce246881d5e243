/*
 * Turns the stored records of a run file into records with one fixed slot per known parameter. A
 * parser starts from a default table, and ParceParams then gives a parameter the position its
 * column has in the file. From these positions MappingChanged derives a sorted map, which
 * ParseMeasures uses to put each value into its slot, so the column descriptors must be parsed
 * before the records. Lower thresholds come from the table and can be replaced from hole
 * parameters. One shared parser is published and copied out under a lock.
 */
#include "RParcer.h"

#include "CodePage.h"
#include "RunFile.h"

#include <algorithm>
#include <cstring>
#include <mutex>

TRaceParser RaceParcer;

namespace {

// A function-local static is built on first use, so the lock is ready even if another file's
// static initialisation asks for it.
std::mutex& RaceParcerLock() {
    static std::mutex lock;
    return lock;
}

// A record's values are a few hundred bytes whose count is known only at run
// time; copied and cleared in 16-byte pieces (the last one overlapping), which
// is several times quicker at this size than the string instructions the
// compiler would otherwise use.
inline void CopyFew(void* to, const void* from, size_t n) {
    auto d = static_cast<char*>(to);
    auto s = static_cast<const char*>(from);
    // Below 16 bytes the overlapping last piece would start before the buffer, so short sizes go
    // separately. With n = 20 the loop copies bytes 0-15 and the tail copies 4-19, writing 4-15
    // twice with the same content.
    if (n < 16) {
        std::memcpy(d, s, n);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
    if (i < n) std::memcpy(d + n - 16, s + n - 16, 16);
}

inline void ZeroFew(void* to, size_t n) {
    static constexpr char kZeros[16] = {};
    auto d = static_cast<char*>(to);
    if (n < 16) {
        std::memset(d, 0, n);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(d + i, kZeros, 16);
    if (i < n) std::memcpy(d + n - 16, kZeros, 16);
}

}  // namespace

void PublishRaceParser(const TRaceParser& Parser) {
    std::lock_guard<std::mutex> hold(RaceParcerLock());
    RaceParcer = Parser;
}

// The copy is made before the lock is released, so the caller gets a whole parser and later
// publishing doesn't change it.
TRaceParser RaceParserSnapshot() {
    std::lock_guard<std::mutex> hold(RaceParcerLock());
    return RaceParcer;
}

// Holds the default table with no column positions; built once, on the first call.
const TRaceParser& DefaultRaceParser() {
    static const TRaceParser parser;
    return parser;
}

// ---------------------------------------------------------------- TRaceParser

namespace {

struct TDefParam {
    const char* VarName;
    const char* Caption;
    float LeftAnchor;
};

// A row's index is its parameter's slot in a decoded record, so reordering rows moves the values.
// The row count must equal kKnownParamCount: extra rows don't compile, and missing ones would hand
// null names to std::string in LoadDefParams.
const TDefParam kDefParams[kKnownParamCount] = {
    {"вес_на_крюке", "Вес на крюке", 0},
    {"ходы_насоса", "Ходы насоса", 0},
    {"момент_ротора", "Крутящий момент ротора", 0},
    {"обороты_ротора", "Обороты ротора", 0},
    {"давление_на_входе", "Давление ПЖ на входе", 0},
    {"уровень_в_емкости", "Уровень емкости", 0},
    {"уровень_в_емкости2", "Уровень емкости - 2", 0},
    {"уровень_в_емкости3", "Уровень емкости - 3", 0},
    {"уровень_в_емкости4", "Уровень емкости - 4", 0},
    {"уровень_в_емкости5", "Уровень емкости - 5", 0},
    {"плотность_на_входе", "Плотность на входе", 0},
    {"плотность_на_выходе", "Плотность на выходе", 0},
    {"температура_на_входе", "Температура на входе", 0},
    {"температура_на_выходе", "Температура на выходе", 0},
    {"электропроводность_на_входе", "Электропроводность вх.", 0},
    {"электропроводность_на_выходе", "Электропроводность вых.", 0},
    {"расход_на_входе", "Расход ПЖ на входе", 0},
    {"расход_на_выходе", "Расход ПЖ на выходе", 0},
    {"объем_емкости", "Объем ПЖ в емкости", 0},
    {"тальблок", "Положение тальблока", 0},
    {"нагрузка", "Нагрузка на долото", 0},
    {"скорость_спо", "Скорость спо", 0},
    {"скорость_механическая", "Скорость механическая", 0},
    {"дмк", "ДМК", 0},
    {"скорость_бурения", "Скорость бурения", 0},
    {"объем_раствора", "Общий V раствора", 0},
    {"d_экспонента", "D-экспонента", -2000},
    {"метан_абс", "Метан абс.", 0},
    {"этан_абс", "Этан абс.", 0},
    {"пропан_абс", "Пропан абс.", 0},
    {"бутан_абс", "Бутан абс.", 0},
    {"пентан_абс", "Пентан абс.", 0},
    {"гексан_абс", "Гексан абс.", 0},
    {"метан_отн", "Метан отн.", 0},
    {"этан_отн", "Этан отн.", 0},
    {"пропан_отн", "Пропан отн.", 0},
    {"бутан_отн", "Бутан отн.", 0},
    {"пентан_отн", "Пентан отн.", 0},
    {"гексан_отн", "Гексан отн.", 0},
    {"сумм_газ2", "Газосумматор", 0},
    {"сумм_газ", "Суммарный газ", 0},
    {"максимальный_газ", "Максимальный газ", 0},
    {"дифф_плотность", "Разность плотности", -2000},
    {"дифф_расход", "Разность расхода", -2000},
    {"дифф_темпер", "Разность температур", -2000},
    {"дифф_электропроводность", "Разность эл-проводности", -2000},
    {"параметр1", "Параметр - 1", -2000},
    {"параметр2", "Параметр - 2", -2000},
    {"параметр3", "Параметр - 3", -2000},
    {"параметр4", "Параметр - 4", -2000},
    {"параметр5", "Параметр - 5", -2000},
    {"параметр6", "Параметр - 6", -2000},
    {"параметр7", "Параметр - 7", -2000},
    {"параметр8", "Параметр - 8", -2000},
    {"параметр9", "Параметр - 9", -2000},
    {"параметр10", "Параметр - 10", -2000},
    {"пульс_давления", "Пульсации давления", -2000},
};

// Hole parameters that give the lower thresholds of pressure and flow.
const std::pair<const char*, const char*> kHoleAnchors[] = {
    {"давление_на_входе", "нулевое_давление"},
    {"Расход_на_выходе", "нулевой_расход_на_выходе"},
    {"давление1_на_входе", "нулевое_давление"},
    {"давление2_на_входе", "нулевое_давление"},
};

}  // namespace

TRaceParser::TRaceParser() { LoadDefParams(); }

void TRaceParser::Clear() {
    FParams.clear();
    FKeys.clear();
    MappingChanged();
}

// FKeys runs parallel to FParams, entry for entry. The key is taken first because VarName is moved
// away on the next line. Position -1 means the file has no such column, so the map needs no
// rebuilding here.
void TRaceParser::Add(std::string VarName, std::string Name, float LeftAnchor) {
    FKeys.push_back(LowerCase(VarName));
    FParams.push_back(TParamRecord{-1, std::move(Name), std::move(VarName), LeftAnchor});
}

void TRaceParser::LoadDefParams() {
    Clear();
    for (const auto& p : kDefParams) Add(p.VarName, p.Caption, p.LeftAnchor);
    MappingChanged();
}

void TRaceParser::ResetParams() {
    for (auto& p : FParams) p.pos = -1;
    MappingChanged();
}

// Must run after any change of a position, since ParseMeasures reads only the derived FMap and
// FInOrder. FInOrder holds when entry i maps position i to slot i. If the file's column 1 is
// unknown and column 2 belongs to slot 1, the entry (2, 1) clears it.
void TRaceParser::MappingChanged() {
    FMap.clear();
    for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].pos >= 0) FMap.push_back({FParams[i].pos, int32_t(i)});
    std::stable_sort(FMap.begin(), FMap.end(),
                     [](const TSlotMap& a, const TSlotMap& b) { return a.pos < b.pos; });
    FInOrder = true;
    for (size_t i = 0; i < FMap.size(); ++i)
        FInOrder = FInOrder && FMap[i].pos == int32_t(i) && FMap[i].slot == int32_t(i);
}

int TRaceParser::IndexOfParam(std::string_view pname) const {
    // Files and callers mostly write identifiers as the table does.
    for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].VarName == pname) return int(i);
    // Only a name without an exact match pays for the lower-casing; -1 means unknown in either
    // spelling.
    std::string key = LowerCase(pname);
    for (size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == key) return int(i);
    return -1;
}

double TRaceParser::GetLeftAnchorByName(std::string_view name) const {
    int i = IndexOfParam(name);
    return i < 0 ? 0 : Lows(i);
}

void TRaceParser::SetLeftAnchorByName(std::string_view name, double value) {
    int i = IndexOfParam(name);
    if (i >= 0) SetLeftAnchorByIdx(i, value);
}

// Parameters that the list doesn't name keep their earlier position, so call ResetParams first
// when changing to another file's columns.
void TRaceParser::ParceParams(std::string_view s, bool OldFormat) {
    TByteReader r(s);
    if (!OldFormat) r.Skip(1);  // the descriptor count; the data itself says where the list ends
    TColumnDescriptor d;
    for (int32_t number = 0; ReadColumnDescriptor(r, OldFormat, d); ++number) {
        int i = IndexOfParam(AnsiToUtf8(d.VarName));
        // An unknown column is skipped but still counted in `number`, because record values are
        // found by their place among all columns.
        if (i < 0) continue;
        FParams[size_t(i)].Name = AnsiToUtf8(d.Name);
        FParams[size_t(i)].pos = number;
    }
    MappingChanged();
}

// On false, rec is left untouched.
bool TRaceParser::ParseMeasures(std::string_view s, bool OldFormat, TMeasureRecord& rec) const {
    TStoredRecord stored;
    if (!DecodeRunRecord(s, OldFormat, stored)) return false;
    rec.Time = UnixTimeToDateTime(stored.Time);
    rec.Height = stored.Height;
    rec.operation = stored.Operation;
    // Columns in the table's own order (as stations write them): one copy.
    size_t mapped = FMap.size();
    // Position equals slot here, so the first `mapped` values go over as one block and the
    // remaining slots are zeroed. A shorter record, or one whose bytes don't hold the values,
    // takes the slower way below.
    if (FInOrder && mapped <= size_t(stored.Count()))
        if (const char* values = stored.ValueBytes(mapped)) {
            CopyFew(rec.measures.data(), values, mapped * sizeof(float));
            ZeroFew(rec.measures.data() + mapped, (rec.measures.size() - mapped) * sizeof(float));
            return true;
        }
    // The caller may reuse rec, so slots without a column or value must not keep the previous
    // record's numbers. This also has to precede the return for an empty map, on which back()
    // would be invalid.
    rec.measures.fill(0);
    if (FMap.empty()) return true;
    // Slots that both the mapping and the record have; when the record's bytes
    // hold them all (every whole record), they are copied without a check each.
    int32_t slots = std::min(FMap.back().pos + 1, stored.Count());
    // With mapped positions 0, 2 and 7 and a record of 5 values, slots is min(8, 5) = 5: positions
    // 0 and 2 are copied, and the loop stops at 7. Stopping early relies on FMap being sorted by
    // position.
    if (const char* values = stored.ValueBytes(size_t(std::max(slots, 0)))) {
        for (const TSlotMap& m : FMap) {
            if (m.pos >= slots) break;
            // memcpy, because the values lie in a byte string that need not be aligned for float.
            std::memcpy(&rec.measures[size_t(m.slot)], values + 4 * size_t(m.pos), sizeof(float));
        }
        return true;
    }
    // The record's bytes don't hold every value needed, so each one is fetched singly through
    // Value().
    for (const TSlotMap& m : FMap) {
        if (m.pos >= stored.Count()) break;
        rec.measures[size_t(m.slot)] = stored.Value(m.pos);
    }
    return true;
}

std::optional<TMeasureRecord> TRaceParser::ParseMeasures(std::string_view s, bool OldFormat) const {
    TMeasureRecord rec;
    if (!ParseMeasures(s, OldFormat, rec)) return std::nullopt;
    return rec;
}

// A threshold stays as it was when the table lacks the parameter, the hole value is missing or
// empty, or its text is no number.
void TRaceParser::ParceAnchors(const std::vector<std::string>& str) {
    for (const auto& [varName, holeParam] : kHoleAnchors) {
        int i = IndexOfParam(varName);
        if (i < 0) continue;
        std::string value = ValueOfName(str, holeParam);
        if (value.empty()) continue;
        SetLeftAnchorByIdx(i, double(StrToFloatDef(value, Lows(i))));
    }
}

// Adds the header's named values to Params without clearing it first; lines with an empty name are
// dropped.
void TRaceParser::LoadParamsFromStream(TByteSource& Stream, std::vector<std::string>& Params) {
    ForEachRunHeaderLine(Stream, [&](std::string_view name, std::string_view value) {
        if (!name.empty()) SetValueOfName(Params, name, value);
    });
}

void TRaceParser::LoadParamsFromFile(const std::string& FName, std::vector<std::string>& Params) {
    TByteSource source = TByteSource::FromFile(FName);
    LoadParamsFromStream(source, Params);
}
