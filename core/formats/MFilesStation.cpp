// Station archive formats: the old 145-byte records with "inpgti.nbl" and ".rac",
// the new block stream, note files and the hole's pore list.
#include "MFiles.h"

#include "CodePage.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "PoreList.h"
#include "RParcer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <map>

namespace {

const char kHoleIni[] = "inpgti.ini";
const char kHoleNbl[] = "inpgti.nbl";
const char kNotesName[] = "Примечания";

std::unique_ptr<TColumnRec> ColumnOf(const TColumnDescriptor& d) {
    auto c = std::make_unique<TColumnRec>(AnsiToUtf8(d.Name), AnsiToUtf8(d.Units), AnsiToUtf8(d.ShortName),
                                          AnsiToUtf8(d.VarName));
    c->min = d.Min;
    c->max = d.Max;
    return c;
}

// The entry `name` beside the measurements file, matched ignoring case; "" if none.
std::string Sibling(const TMeasuresFile& f, std::string_view name) {
    std::string dir = ExtractFileDir(f.FileName());
    return FindFileNoCase(dir.empty() ? "." : dir, name);
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    std::vector<std::string> lines;
    SplitLines(DecodeText(ReadFileBytes(path)), lines);
    return lines;
}

// A decimal integer field of a note line, cut to 32 bits; 0 when it is none.
int64_t IntField(std::string_view s) {
    std::string t = Trim(s);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    int64_t v = 0;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && b != e ? v : 0;
}

}  // namespace

// ---- note lines ----

std::string TNoteTokenizer::Next() {
    if (!FInQuotes)
        while (FPos < FLine.size() && FLine[FPos] == ' ') ++FPos;
    size_t start = FPos;
    for (; FPos < FLine.size(); ++FPos) {
        char c = FLine[FPos];
        if (c == ' ' && !FInQuotes) break;
        if (c == '"') FInQuotes = !FInQuotes;
    }
    std::string_view field = FLine.substr(start, FPos - start);
    if (!field.empty() && field.front() == '"') field.remove_prefix(1);
    if (!field.empty() && field.back() == '"') field.remove_suffix(1);
    return std::string(field);
}

TNoteRec ParseNoteLine(std::string_view Line) {
    TNoteTokenizer t(Line);
    TNoteRec n;
    n.Name = kNotesName;
    n.Height1 = double(StrToFloatDef(t.Next(), 0));
    n.Height2 = double(StrToFloatDef(t.Next(), 0));
    n.UnixTime = uint32_t(IntField(t.Next()));
    n.Color = int32_t(IntField(t.Next()));
    n.text = t.Next();
    n.vertical = (IntField(t.Next()) & 0xFF) != 0;
    n.indices = (IntField(t.Next()) & 0xFF) != 0;
    n.FontSize = int32_t(IntField(t.Next()));
    return n;
}

// ---- what both station formats share ----

void TMeasuresReaderWriter_rac::LoadHoleParams() {
    FMeasuresFile->HoleParams().clear();
    FMeasuresFile->PoreInfo()->Clear();
    try {
        std::string ini = Sibling(*FMeasuresFile, kHoleIni);
        if (ini.empty()) return;
        FMeasuresFile->HoleParams() = ReadTextLines(ini);
        ParcePoreInfo();
    } catch (const std::exception&) {
        // a hole without readable parameters: the file is read without them
    }
}

void TMeasuresReaderWriter_rac::ParcePoreInfo() {
    FMeasuresFile->PoreInfo()->Load(FMeasuresFile->HoleParams());
}

void TMeasuresReaderWriter_rac::LoadNotes() {
    TMeasuresFile& f = *FMeasuresFile;
    if (f.MeasureKind() != mkTime || f.MeasuresCount() == 0) return;
    f.SetNotesSpan(f.GetUnixTime(0), f.GetUnixTime(f.MeasuresCount() - 1));
    std::string dir = ExtractFileDir(f.FileName());
    auto names = FilesList(PathJoin(dir.empty() ? "." : dir, "*.rem"));
    for (const auto& name : *names) LoadNoteFile(PathJoin(dir, name));
}

void TMeasuresReaderWriter_rac::LoadNoteFile(const std::string& FileName) {
    TMeasuresFile& f = *FMeasuresFile;
    std::vector<std::string> lines;
    try {
        lines = ReadTextLines(FileName);
    } catch (const std::exception&) {
        return;  // an unreadable note file gives no notes; saving will not replace it
    }
    f.NoteFiles().push_back(FileName);
    for (const auto& line : lines) {
        TNoteRec n = ParseNoteLine(line);
        if (!n.GetValid() || n.UnixTime < f.NotesFrom() || n.UnixTime > f.NotesTo()) continue;
        n.FileName = FileName;
        f.AddNote(std::make_unique<TNoteRec>(std::move(n)));
    }
}

// ---- old format ----

void TMeasuresReaderWriter_Old::LoadFromStream(TByteSource& Stream) {
    TMeasuresFile& f = *FMeasuresFile;
    f.Clear();
    LoadColumnsString();
    LoadParams();
    LoadHoleParams();
    f.Store().Reserve(size_t(Stream.Size() / kOldRecordSize), size_t(f.ColumnCount()));
    TMeasureRec rec;
    // a trailing partial record is left out
    for (; Stream.Ensure(kOldRecordSize); Stream.Advance(kOldRecordSize)) {
        ParceMeasureString(Stream.Available().substr(0, kOldRecordSize), rec);
        if (rec.GetValid()) f.AddMeasure(rec);
    }
    f.Store().ShrinkToFit();
    LoadNotes();
}

void TMeasuresReaderWriter_Old::SaveToStream(std::string&) { FMeasuresFile->Error(kErrCannotSave); }

void TMeasuresReaderWriter_Old::LoadColumnsString() {
    std::string nbl = Sibling(*FMeasuresFile, kHoleNbl);
    std::string bytes;
    try {
        if (!nbl.empty()) bytes = ReadFileBytes(nbl);
    } catch (const std::exception&) {
        bytes.clear();
    }
    if (bytes.empty()) FMeasuresFile->Error(kErrNoNbl);
    ParceColumnsString(bytes);
}

void TMeasuresReaderWriter_Old::ParceColumnsString(std::string_view s) {
    TByteReader r(s);
    TColumnDescriptor d;
    for (int32_t k = 0; !r.AtEnd() && ReadColumnDescriptor(r, true, d); ++k) {
        if (d.Name == "\n") break;
        if (d.Name.empty() || d.VarName.empty()) continue;
        auto c = ColumnOf(d);
        c->pos = k;
        FMeasuresFile->AddColumn(std::move(c));
    }
}

void TMeasuresReaderWriter_Old::LoadParams() {
    std::string rac =
        Sibling(*FMeasuresFile, ExtractFileName(ChangeFileExt(FMeasuresFile->FileName(), ".rac")));
    if (rac.empty()) return;  // like an empty ini file: no parameters
    try {
        TMemIniFile ini(rac);
        for (const char* section : {"архивные_данные", "настройки_рейса"})
            for (const auto& [name, raw] : ini.ReadSectionValues(section)) {
                std::string value = StripQuote(raw);
                if (!value.empty()) FMeasuresFile->SetParam(name, value);
            }
    } catch (const std::exception&) {
        FMeasuresFile->Error(kErrNoRac);
    }
}

void TMeasuresReaderWriter_Old::ParceMeasureString(std::string_view s, TMeasureRec& Rec) const {
    const TMeasuresFile& f = *FMeasuresFile;
    TByteReader r(s);
    Rec.Operation = r.U8At(0);
    Rec.UnixTime = r.U32At(1);
    Rec.Height = r.F32At(5);
    Rec.RaceNumber = f.RaceNumber();
    Rec.Measures.resize(size_t(f.ColumnCount()));
    for (int k = 0; k < f.ColumnCount(); ++k) {
        int32_t pos = f.GetColumn(k)->pos;
        Rec.Measures[size_t(k)] = pos >= 0 && pos < kOldSlotCount ? r.F32At(13 + 4 * size_t(pos)) : 0.0f;
    }
}

// ---- new format: reading ----

void TMeasuresReaderWriter_New::LoadFromStream(TByteSource& Stream) {
    FMeasuresFile->Clear();
    LoadHoleParams();
    TBlockReader blocks(Stream);  // a block cut off by the end of the stream is left out
    TStationBlock block;
    while (blocks.Next(block)) {
        switch (block.Type) {
        case btMeasure: ParseMeasures(block.Data); break;
        case btColumns:
            ParceColumns(block.Data);
            ReserveFor(size_t(blocks.Left()));
            break;
        case btParams: AddParamRec(block.Data); break;
        case btNotes: AddNoteRec(block.Data); break;
        default: throw Exception(kErrBrokenFile);
        }
    }
    FMeasuresFile->Store().ShrinkToFit();
    LoadNotes();
}

void TMeasuresReaderWriter_New::ReserveFor(size_t rest) {
    TMeasureStore& store = FMeasuresFile->Store();
    size_t columns = size_t(FMeasuresFile->ColumnCount());
    if (store.Size() != 0 || columns == 0) return;
    store.Reserve(rest / (3 + 18 + 4 * columns), columns);
}

void TMeasuresReaderWriter_New::UpdatePositions() {
    const TMeasuresFile& f = *FMeasuresFile;
    FPos.resize(size_t(f.ColumnCount()));
    FIdentity = true;
    for (int k = 0; k < f.ColumnCount(); ++k) {
        FPos[size_t(k)] = f.GetColumn(k)->pos;
        FIdentity = FIdentity && FPos[size_t(k)] == k;
    }
}

void TMeasuresReaderWriter_New::ParseMeasures(std::string_view s) {
    TMeasuresFile& f = *FMeasuresFile;
    int n = (int(s.size()) - int(kMeasureRecHdrSize)) / 4;
    if (n <= 0) return;
    TByteReader r(s);
    n = std::min(n, int(r.U8At(17)));
    if (f.ColumnCount() == 0) return;
    if (FPos.size() != size_t(f.ColumnCount())) UpdatePositions();
    FRec.UnixTime = r.U32At(0);
    FRec.Height = r.F32At(4);
    FRec.Operation = r.U8At(12);
    FRec.RaceNumber = f.RaceNumber();
    size_t columns = FPos.size();
    FRec.Measures.resize(columns);
    float* out = FRec.Measures.data();
    if (FIdentity && size_t(n) >= columns) {
        // the values are stored as this machine keeps floats: copy them at once
        static_assert(std::endian::native == std::endian::little);
        std::memcpy(out, s.data() + kMeasureRecHdrSize, columns * sizeof(float));
    } else {
        for (size_t k = 0; k < columns; ++k) {
            int32_t pos = FPos[k];
            out[k] = pos >= 0 && pos < n ? r.F32At(kMeasureRecHdrSize + 4 * size_t(pos)) : 0.0f;
        }
    }
    if (FRec.GetValid()) f.AddMeasure(FRec);
}

void TMeasuresReaderWriter_New::ParceColumns(std::string_view s) {
    TMeasuresFile& f = *FMeasuresFile;
    std::vector<std::unique_ptr<TColumnRec>> kept;
    TByteReader r(s);
    r.Skip(1);  // the count: the descriptors run to the end of the data
    TColumnDescriptor d;
    while (!r.AtEnd() && ReadColumnDescriptor(r, false, d))
        if (!d.Name.empty() && !d.VarName.empty()) kept.push_back(ColumnOf(d));
    int before = f.ColumnCount();
    for (const auto& k : kept) {
        if (TColumnRec* c = f.GetColumnByName(k->VarName)) {
            c->VarName = k->VarName;
            c->Name = k->Name;
            c->ShortName = k->ShortName;
            c->Units = k->Units;
            c->min = k->min;
            c->max = k->max;
        } else {
            f.AddColumn(std::make_unique<TColumnRec>(*k));
        }
    }
    if (f.ColumnCount() != before) {
        uint32_t columns = uint32_t(f.ColumnCount());
        TMeasureStore& store = f.Store();
        for (size_t i = 0; i < store.Size(); ++i)
            if (store.Count(i) < columns) store.SetCount(i, columns);
    }
    for (int c = 0; c < f.ColumnCount(); ++c) {
        TColumnRec* column = f.GetColumn(c);
        column->pos = -1;
        for (size_t j = kept.size(); j-- > 0;)
            if (SameText(kept[j]->VarName, column->VarName)) {
                column->pos = int32_t(j);
                break;
            }
    }
    UpdatePositions();
}

void TMeasuresReaderWriter_New::AddParamRec(std::string_view s) {
    ForEachHeaderLine(s, [this](std::string_view name, std::string_view value) {
        std::string v = StripQuote(std::string(value));
        if (!v.empty()) FMeasuresFile->SetParam(std::string(name), v);
    });
}

// ---- new format: writing ----

// Checks everything that cannot fit the format, so that it fails before any file
// is written, then writes the note files and answers the parameter and column
// blocks the file starts with.
std::string TMeasuresReaderWriter_New::SaveHead() {
    TMeasuresFile& f = *FMeasuresFile;
    if (f.ColumnCount() > 255) f.Error(kErrTooBig);
    for (int i = 0; i < f.MeasuresCount(); ++i)
        if (f.GetMeasureCount(i) > 255) f.Error(kErrTooBig);
    std::string head;
    SaveParams(head);
    SaveColumns(head);
    if (f.NeedSaveNotes()) SaveNotes();
    return head;
}

void TMeasuresReaderWriter_New::SaveToStream(std::string& Stream) {
    const TMeasuresFile& f = *FMeasuresFile;
    std::string head = SaveHead();
    size_t recordBytes = 0;
    for (int i = 0; i < f.MeasuresCount(); ++i) recordBytes += 21 + 4 * size_t(f.GetMeasureCount(i));
    Stream.reserve(Stream.size() + head.size() + recordBytes);
    Stream += head;
    TStringSink sink(Stream);
    SaveMeasures(sink);
}

// A run can hold millions of records: they go to the file through the writer's
// buffer, never as a copy of the whole file in memory.
void TMeasuresReaderWriter_New::SaveToFile(const std::string& FileName) {
    std::string head = SaveHead();
    TAtomicFileWriter file(FileName);
    file.Write(head);
    SaveMeasures(file);
    file.Commit();
}

void TMeasuresReaderWriter_New::SaveParams(std::string& Stream) {
    std::string text;
    for (int i = 0; i < FMeasuresFile->ParamCount(); ++i) {
        const TParamRec* p = FMeasuresFile->GetParamRec(i);
        if (!p->VarName.empty()) text += p->VarName + "=\"" + p->value + "\"\r\n";
    }
    std::string data = Utf8ToAnsi(text);
    data += '\0';
    if (data.size() > 0xFFFF) FMeasuresFile->Error(kErrTooBig);
    WriteBlock(Stream, btParams, data);
}

void TMeasuresReaderWriter_New::SaveColumns(std::string& Stream) {
    const TMeasuresFile& f = *FMeasuresFile;
    if (f.ColumnCount() == 0) return;
    std::string data(1, char(f.ColumnCount()));
    for (int k = 0; k < f.ColumnCount(); ++k) {
        const TColumnRec* c = f.GetColumn(k);
        for (const std::string* s : {&c->Name, &c->Units, &c->ShortName, &c->VarName}) {
            data += Utf8ToAnsi(*s);
            data += '\0';
        }
        TByteWriter(data).F32(c->min).F32(c->max);
    }
    if (data.size() > 0xFFFF) FMeasuresFile->Error(kErrTooBig);
    WriteBlock(Stream, btColumns, data);
}

void TMeasuresReaderWriter_New::SaveMeasures(TByteSink& Stream) {
    const TMeasureStore& store = FMeasuresFile->Store();
    char head[21];
    for (size_t i = 0; i < store.Size(); ++i) {
        uint32_t count = store.Count(i);
        uint16_t length = uint16_t(18 + 4 * count);
        uint32_t time = store.UnixTime(i);
        float height = store.Height(i);
        head[0] = 1;
        std::memcpy(head + 1, &length, 2);
        std::memcpy(head + 3, &time, 4);
        std::memcpy(head + 7, &height, 4);
        std::memcpy(head + 11, &height, 4);
        std::memset(head + 15, store.Operation(i), 5);
        head[20] = char(count);
        Stream.Write(std::string_view(head, sizeof head));
        Stream.Write(std::string_view(reinterpret_cast<const char*>(store.Values(i)), 4 * size_t(count)));
    }
}

std::string TMeasuresReaderWriter_New::GetNoteString(const TNoteRec& N) const {
    return FormatFloatMaxDecimals(N.Height1, 2) + " " + FormatFloatMaxDecimals(N.Height2, 2) + " " +
           std::to_string(N.UnixTime) + " " + std::to_string(N.Color) + " \"" + N.text + "\" " +
           (N.vertical ? "1" : "0") + " " + (N.indices ? "1" : "0") + " " + std::to_string(N.FontSize);
}

// Each note goes back into the note file it was read from; a note made in memory
// goes to "<its name>.rem" (names ignoring case). A rewritten note file keeps
// every line this measurements file did not load: the notes of other runs and
// lines that are no notes. Lines equal to a written one are not doubled.
void TMeasuresReaderWriter_New::SaveNotes() {
    TMeasuresFile& f = *FMeasuresFile;
    if (f.FileName().empty()) return;  // nowhere to put them
    std::string dir = ExtractFileDir(f.FileName());
    std::string listDir = dir.empty() ? "." : dir;
    std::vector<std::pair<std::string, std::vector<std::string>>> targets;
    auto target = [&](const std::string& path) -> std::vector<std::string>& {
        for (auto& t : targets)
            if (t.first == path) return t.second;
        return targets.emplace_back(path, std::vector<std::string>()).second;
    };
    // The file of a group: one already chosen or present whose name matches ignoring case.
    auto groupFile = [&](const std::string& group) {
        std::string name = group + ".rem";
        std::replace(name.begin(), name.end(), '/', '_');  // a name never leaves the directory
        for (const auto& t : targets)
            if (ExtractFileDir(t.first) == dir && SameText(ExtractFileName(t.first), name)) return t.first;
        std::string path = FindFileNoCase(listDir, name);
        return path.empty() ? PathJoin(dir, name) : PathJoin(dir, ExtractFileName(path));
    };
    for (int i = 0; i < f.NotesCount(); ++i) {
        const TNoteRec* n = f.GetNoteRec(i);
        bool own = !n->FileName.empty() && ExtractFileDir(n->FileName) == dir;
        target(own ? n->FileName : groupFile(n->Name)).push_back(GetNoteString(*n));
    }
    for (const auto& loaded : f.NoteFiles())
        if (ExtractFileDir(loaded) == dir) target(loaded);
    for (const auto& [path, written] : targets) RewriteNoteFile(path, written);
}

// Writes a note file: the lines of this file's notes take the place of the first
// line it had loaded (or go to the end); every other line stays where it was.
// A file whose text does not change is not written.
void TMeasuresReaderWriter_New::RewriteNoteFile(const std::string& path,
                                                const std::vector<std::string>& written) {
    const TMeasuresFile& f = *FMeasuresFile;
    bool exists = FileExists(path);
    if (!exists && written.empty()) return;
    std::string before = exists ? ReadFileBytes(path) : std::string();
    std::vector<std::string> old;
    SplitLines(DecodeText(before), old);
    std::string text;
    bool placed = false;
    auto place = [&] {
        for (const auto& line : written) text += line + "\r\n";
        placed = true;
    };
    for (const auto& line : old) {
        TNoteRec n = ParseNoteLine(line);
        bool ours =
            f.NotesLoaded() && n.GetValid() && n.UnixTime >= f.NotesFrom() && n.UnixTime <= f.NotesTo();
        if (ours || std::find(written.begin(), written.end(), line) != written.end()) {
            if (!placed) place();
            continue;
        }
        text += line + "\r\n";
    }
    if (!placed) place();
    std::string bytes = Utf8ToAnsi(text);
    if (!exists || bytes != before) WriteFileAtomic(path, bytes);
}
