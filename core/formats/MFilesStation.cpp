// Station archive formats: the old 145-byte records with "inpgti.nbl" and ".rac",
// the new block stream, note files and the hole's pore list.
#include "MFilesStation.h"
#include "NoteLine.h"

#include "CodePage.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "PoreList.h"
#include "RParcer.h"
#include "StationFormat.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const char kHoleIni[] = "inpgti.ini";
const char kHoleNbl[] = "inpgti.nbl";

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

}  // namespace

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
    TStoredRecord stored = TStoredRecord::Old(s);
    Rec.Operation = stored.Operation;
    Rec.UnixTime = stored.Time;
    Rec.Height = stored.Height;
    Rec.RaceNumber = f.RaceNumber();
    Rec.Measures.resize(size_t(f.ColumnCount()));
    for (int k = 0; k < f.ColumnCount(); ++k) Rec.Measures[size_t(k)] = stored.Value(f.GetColumn(k)->pos);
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
    store.Reserve(rest / (kBlockHeadSize + kMeasureRecHdrSize + 4 * columns), columns);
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
    TStoredRecord stored;
    if (!TStoredRecord::New(s, TCountByteRule::TakeSmaller, stored) || f.ColumnCount() == 0) return;
    if (FPos.size() != size_t(f.ColumnCount())) UpdatePositions();
    size_t columns = FPos.size();
    if (!TMeasureRec::Valid(stored.Height, stored.Time, columns)) return;
    // The values go straight into the record's slot in the store.
    float* out = f.AddMeasureSlot(stored.Height, stored.Time, stored.Operation, f.RaceNumber(), columns);
    if (!out) return;
    const char* whole = FIdentity ? stored.ValueBytes(columns) : nullptr;
    if (whole) {
        std::memcpy(out, whole, columns * sizeof(float));  // column k reads value k: copy them at once
    } else {
        for (size_t k = 0; k < columns; ++k) out[k] = stored.Value(FPos[k]);
    }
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
    for (int i = 0; i < f.MeasuresCount(); ++i)
        recordBytes += kBlockHeadSize + kMeasureRecHdrSize + 4 * size_t(f.GetMeasureCount(i));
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
    std::vector<THeaderLine> lines;
    for (int i = 0; i < FMeasuresFile->ParamCount(); ++i) {
        const TParamRec* p = FMeasuresFile->GetParamRec(i);
        lines.push_back({p->VarName, p->value});
    }
    std::string data = HeaderBlockData(lines);
    if (data.size() > kMaxBlockData) FMeasuresFile->Error(kErrTooBig);
    WriteBlock(Stream, btParams, data);
}

void TMeasuresReaderWriter_New::SaveColumns(std::string& Stream) {
    const TMeasuresFile& f = *FMeasuresFile;
    if (f.ColumnCount() == 0) return;
    std::vector<TStationColumn> columns;
    for (int k = 0; k < f.ColumnCount(); ++k) {
        const TColumnRec* c = f.GetColumn(k);
        columns.push_back({c->Name, c->Units, c->ShortName, c->VarName, c->min, c->max});
    }
    std::string data = NewColumnList(columns);
    if (data.size() > kMaxBlockData) FMeasuresFile->Error(kErrTooBig);
    WriteBlock(Stream, btColumns, data);
}

void TMeasuresReaderWriter_New::SaveMeasures(TByteSink& Stream) {
    const TMeasureStore& store = FMeasuresFile->Store();
    std::string block;
    for (size_t i = 0; i < store.Size(); ++i) {
        uint32_t count = store.Count(i);
        block.clear();
        TByteWriter(block).U8(btMeasure).U16(uint16_t(kMeasureRecHdrSize + 4 * count));
        WriteMeasureRecord(block, store.UnixTime(i), store.Height(i), store.Operation(i), store.Values(i),
                           count);
        Stream.Write(block);
    }
}

std::string TMeasuresReaderWriter_New::GetNoteString(const TNoteRec& N) const {
    return EncodeNoteLine(N, TNoteLineStyle::Station);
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
