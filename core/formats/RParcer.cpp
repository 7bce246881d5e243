#include "RParcer.h"

#include "CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

TRaceParser RaceParcer;

// ---------------------------------------------------------------- TByteSource

TByteSource TByteSource::FromFile(const std::string& path, size_t chunk) {
    TByteSource s;
    s.FPath = path;
    s.FFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (s.FFd < 0) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    struct stat st {};
    if (fstat(s.FFd, &st) == 0 && st.st_size > 0) s.FSize = uint64_t(st.st_size);
    // A small file is read in one go; a big one a chunk at a time.
    s.FCap = std::max<size_t>(std::min<uint64_t>(chunk, s.FSize + 1), 4096);
    s.FBuf.reset(new char[s.FCap]);
    s.FView = std::string_view(s.FBuf.get(), 0);
    return s;
}

TByteSource TByteSource::FromBytes(std::string_view bytes) {
    TByteSource s;
    s.FView = bytes;
    s.FSize = bytes.size();
    s.FEof = true;
    return s;
}

TByteSource::TByteSource(TByteSource&& o) noexcept
    : FFd(o.FFd),
      FPath(std::move(o.FPath)),
      FBuf(std::move(o.FBuf)),
      FCap(o.FCap),
      FView(o.FView),
      FPos(o.FPos),
      FConsumed(o.FConsumed),
      FSize(o.FSize),
      FEof(o.FEof) {
    o.FFd = -1;
}

TByteSource::~TByteSource() {
    if (FFd >= 0) close(FFd);
}

bool TByteSource::Ensure(size_t n) {
    if (FView.size() - FPos >= n) return true;
    return Refill(n);
}

bool TByteSource::Refill(size_t n) {
    if (FFd < 0 || FEof) return false;
    // Keep the unread rest at the front of the buffer (a bigger one if n needs
    // it), then fill up behind it.
    size_t rest = FView.size() - FPos;
    if (n > FCap) {
        std::unique_ptr<char[]> bigger(new char[n]);
        std::memcpy(bigger.get(), FView.data() + FPos, rest);
        FBuf = std::move(bigger);
        FCap = n;
    } else {
        std::memmove(FBuf.get(), FView.data() + FPos, rest);
    }
    FConsumed += FPos;
    FPos = 0;
    size_t have = rest;
    while (have < FCap) {
        ssize_t got = read(FFd, FBuf.get() + have, FCap - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            FView = std::string_view(FBuf.get(), have);
            throw Exception("Cannot read file \"" + FPath + "\": " + std::strerror(err));
        }
        if (got == 0) {
            FEof = true;
            break;
        }
        have += size_t(got);
    }
    FView = std::string_view(FBuf.get(), have);
    if (FConsumed + have > FSize) FSize = FConsumed + have;  // the file grew meanwhile
    return have >= n;
}

// ---------------------------------------------------------------- layouts

TOldMeasureRec ReadOldMeasureRec(std::string_view bytes) {
    TByteReader r(bytes);
    TOldMeasureRec rec{};
    rec.operation = r.U8At(0);
    rec.time = r.U32At(1);
    rec.height = r.F32At(5);
    rec.height2 = r.F32At(9);
    for (int k = 0; k < kOldSlotCount; ++k) rec.measures[k] = r.F32At(13 + 4 * size_t(k));
    rec.time2 = r.F32At(141);
    return rec;
}

TMeasureRecHdr ReadMeasureRecHdr(std::string_view bytes) {
    TByteReader r(bytes);
    TMeasureRecHdr h{};
    h.time = r.U32At(0);
    h.height = r.F32At(4);
    h.height2 = r.F32At(8);
    h.operation = r.U8At(12);
    h.reserved1 = r.U8At(13);
    h.reserved2 = r.U8At(14);
    h.reserved3 = r.U8At(15);
    h.reserved4 = r.U8At(16);
    h.count = r.U8At(17);
    return h;
}

bool TBlockReader::Next(TStationBlock& block) {
    for (;;) {
        if (!FSource.Ensure(3)) {
            FTruncated = !FSource.Available().empty();
            return false;
        }
        TByteReader head(FSource.Available());
        uint8_t type = head.U8At(0);
        size_t len = head.U16At(1);
        if (!FSource.Ensure(3 + len)) {
            FTruncated = true;
            return false;
        }
        block.Type = type;
        block.Data = FSource.Available().substr(3, len);
        FSource.Advance(3 + len);
        if (len > 0) return true;
    }
}

void WriteBlock(std::string& out, uint8_t type, std::string_view data) {
    if (data.size() > 0xFFFF) throw Exception("Station block longer than 65535 bytes");
    TByteWriter(out).U8(type).U16(uint16_t(data.size())).Bytes(data);
}

bool ReadColumnDescriptor(TByteReader& r, bool OldFormat, TColumnDescriptor& d) {
    size_t start = r.Pos();
    TColumnDescriptor t;
    bool ok = r.ReadCString(t.Name) && r.ReadCString(t.Units) && r.ReadCString(t.ShortName) &&
              r.ReadCString(t.VarName);
    if (ok && OldFormat) {
        TByteReader tail(r.Data().substr(r.Pos()));
        t.Min = tail.F32At(12);
        t.Max = tail.F32At(16);
        ok = r.Skip(kOldDescriptorTail);
    } else if (ok) {
        ok = r.ReadF32(t.Min) && r.ReadF32(t.Max);
    }
    if (!ok) {
        r = TByteReader(r.Data());
        r.Skip(start);
        return false;
    }
    d = t;
    return true;
}

// ---------------------------------------------------------------- name=value lists

namespace {

int IndexOfName(const std::vector<std::string>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto eq = lines[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(lines[i]).substr(0, eq), name))
            return int(i);
    }
    return -1;
}

}  // namespace

std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name) {
    int i = IndexOfName(lines, name);
    if (i < 0) return {};
    const std::string& line = lines[size_t(i)];
    return line.substr(line.find('=') + 1);
}

void ForEachHeaderLine(std::string_view data,
                       const std::function<void(std::string_view name, std::string_view value)>& take) {
    std::vector<std::string> lines;
    SplitLines(AnsiToUtf8(data.substr(0, data.find('\0'))), lines);
    for (const auto& line : lines) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            take(std::string_view(line).substr(0, eq), std::string_view(line).substr(eq + 1));
    }
}

void SetValueOfName(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
    int i = IndexOfName(lines, name);
    if (value.empty()) {
        if (i >= 0) lines.erase(lines.begin() + i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i >= 0)
        lines[size_t(i)] = std::move(line);
    else
        lines.push_back(std::move(line));
}

// ---------------------------------------------------------------- TRaceParser

namespace {

struct TDefParam {
    const char* VarName;
    const char* Caption;
    float LeftAnchor;
};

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

void TRaceParser::MappingChanged() {
    FMap.clear();
    for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].pos >= 0) FMap.push_back({FParams[i].pos, int32_t(i)});
    std::stable_sort(FMap.begin(), FMap.end(),
                     [](const TSlotMap& a, const TSlotMap& b) { return a.pos < b.pos; });
}

int TRaceParser::IndexOfParam(std::string_view pname) const {
    // Files and callers mostly write identifiers as the table does.
    for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].VarName == pname) return int(i);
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

void TRaceParser::ParceParams(std::string_view s, bool OldFormat) {
    TByteReader r(s);
    if (!OldFormat) r.Skip(1);  // the descriptor count; the data itself says where the list ends
    TColumnDescriptor d;
    for (int32_t number = 0; ReadColumnDescriptor(r, OldFormat, d); ++number) {
        int i = IndexOfParam(AnsiToUtf8(d.VarName));
        if (i < 0) continue;
        FParams[size_t(i)].Name = AnsiToUtf8(d.Name);
        FParams[size_t(i)].pos = number;
    }
    MappingChanged();
}

bool TRaceParser::ParseMeasures(std::string_view s, bool OldFormat, TMeasureRecord& rec) const {
    TByteReader r(s);
    rec.measures.fill(0);
    if (OldFormat) {
        rec.operation = r.U8At(0);
        rec.Time = UnixTimeToDateTime(r.U32At(1));
        rec.Height = r.F32At(5);
        for (const TSlotMap& m : FMap) {
            if (m.pos >= kOldSlotCount) break;
            rec.measures[size_t(m.slot)] = r.F32At(13 + 4 * size_t(m.pos));
        }
        return true;
    }
    // Values the block has room for; a count byte that disagrees rejects the record.
    int64_t n = (int64_t(s.size()) - int64_t(kMeasureRecHdrSize)) / 4;
    if (int64_t(r.U8At(17)) != n) return false;
    rec.Time = UnixTimeToDateTime(r.U32At(0));
    rec.Height = r.F32At(4);
    rec.operation = r.U8At(12);
    for (const TSlotMap& m : FMap) {
        if (m.pos >= n) break;
        rec.measures[size_t(m.slot)] = r.F32At(kMeasureRecHdrSize + 4 * size_t(m.pos));
    }
    return true;
}

std::optional<TMeasureRecord> TRaceParser::ParseMeasures(std::string_view s, bool OldFormat) const {
    TMeasureRecord rec;
    if (!ParseMeasures(s, OldFormat, rec)) return std::nullopt;
    return rec;
}

void TRaceParser::ParceAnchors(const std::vector<std::string>& str) {
    for (const auto& [varName, holeParam] : kHoleAnchors) {
        int i = IndexOfParam(varName);
        if (i < 0) continue;
        std::string value = ValueOfName(str, holeParam);
        if (value.empty()) continue;
        SetLeftAnchorByIdx(i, double(StrToFloatDef(value, Lows(i))));
    }
}

void TRaceParser::LoadParamsFromStream(TByteSource& Stream, std::vector<std::string>& Params) {
    TBlockReader blocks(Stream);
    TStationBlock b;
    while (blocks.Next(b)) {
        if (b.Type != btParams) continue;
        ForEachHeaderLine(b.Data, [&](std::string_view name, std::string_view value) {
            if (!name.empty()) SetValueOfName(Params, name, value);
        });
    }
}

void TRaceParser::LoadParamsFromFile(const std::string& FName, std::vector<std::string>& Params) {
    TByteSource source = TByteSource::FromFile(FName);
    LoadParamsFromStream(source, Params);
}
