// Measurements file model: the records, columns, header parameters and notes of
// one run's measurement file, with the readers and writers of its formats.
#pragma once

#include "BigBlocks.h"
#include "misc.h"
#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPoreInfo;
class TByteSource;
class TByteSink;

enum TMeasureFileType : uint8_t { ftLas, ftOld, ftNew, ftUnknown };
enum TMeasureKind : uint8_t { mkTime, mkDepth };

using TFloatArray = std::vector<double>;

// Failure of the measurement-file subsystem; its texts are shown as they are.
class QD_API EMeasuresFileError : public Exception {
public:
    using Exception::Exception;
};

// Fixed messages of the measurement-file subsystem.
inline constexpr const char* kErrNoFileName = "Не задано имя файла";
inline constexpr const char* kErrNoNbl = "Не найден nbl-файл";
inline constexpr const char* kErrNoRac = "Не найден rac-файл";
inline constexpr const char* kErrCannotSave = "Не умею сохранять такие файлы!";
inline constexpr const char* kErrBrokenFile = "Битый файл!";
inline constexpr const char* kErrTooBig = "Данные не помещаются в формат файла";

// Common base of the record classes: tells whether a freshly parsed record is worth keeping.
class QD_API TMeasuresFileRec {
public:
    virtual ~TMeasuresFileRec() = default;
    virtual bool GetValid() const = 0;
};

// One measurement row outside a file: readers fill one and hand it to AddMeasure,
// GetMeasure answers a copy. Inside a file the rows are kept packed (TMeasuresFile).
class QD_API TMeasureRec : public TMeasuresFileRec {
public:
    float Height = 0;  // metres
    uint32_t UnixTime = 0;  // station seconds
    uint8_t Operation = 0;  // operation kind code
    int32_t RaceNumber = 0;  // run the row came from
    std::vector<float> Measures;  // one value per column

    int Count() const { return int(Measures.size()); }
    void SetCount(int n) { Measures.resize(size_t(n < 0 ? 0 : n), 0.0f); }
    TDateTime DateTime() const { return UnixTimeToDateTime(UnixTime); }
    void SetDateTime(TDateTime d) { UnixTime = uint32_t(DateTimeToUnixTime(d)); }
    bool GetValid() const override { return (Height != 0 || UnixTime != 0) && Count() > 0; }
    // Copies values, depth, time and operation (not the run number).
    void CopyTo(TMeasureRec& Rec) const;
    void CopyFrom(const TMeasureRec& Rec) { Rec.CopyTo(*this); }
};

// One header parameter.
class QD_API TParamRec : public TMeasuresFileRec {
public:
    std::string Name;  // mnemonic ("FLD", "STRT", "Param3")
    std::string value;
    std::string units;
    std::string VarName;  // identifier callers look it up by

    bool GetValid() const override { return !value.empty() && !VarName.empty(); }
    // The four mnemonics LAS stores with value and identifier swapped.
    bool SpecialCase() const;
};

// One note on the depth or time axis.
class QD_API TNoteRec : public TMeasuresFileRec {
public:
    std::string Name;  // group; notes of one name are stored together
    double Height1 = 0, Height2 = 0;
    uint32_t UnixTime = 0;
    int32_t Color = 0;
    std::string text;
    bool vertical = false, indices = false;
    int32_t FontSize = 0;
    // The note file it was read from; empty for a note made in memory. Saving
    // writes a note back into its own file.
    std::string FileName;

    TDateTime DateTime() const { return UnixTimeToDateTime(UnixTime); }
    void SetDateTime(TDateTime d) { UnixTime = uint32_t(DateTimeToUnixTime(d)); }
    bool GetValid() const override { return Height1 != 0 || UnixTime != 0; }
};

// One column (measured quantity).
class QD_API TColumnRec : public TMeasuresFileRec {
public:
    TColumnRec() = default;
    TColumnRec(std::string AName, std::string AUnits, std::string AShortName, std::string AVarName)
        : Name(std::move(AName)),
          Units(std::move(AUnits)),
          ShortName(std::move(AShortName)),
          VarName(std::move(AVarName)) {}

    std::string Name, Units, ShortName, VarName;
    float min = 0, max = 100;  // display range
    int32_t pos = 0;  // value position inside a stored record, -1 for none
    // Slots for callers; the model never reads or sets them.
    void* MeasureObj = nullptr;
    int32_t MeasureIDX = 0;
    bool InMain = false;
    void* Field = nullptr;

    bool GetValid() const override { return !Name.empty() && !VarName.empty(); }
};

// The packed records of a file: one slot of Stride() values per record in one
// array, the record's own value count beside it; values past a record's count are 0.
class QD_API TMeasureStore {
public:
    size_t Size() const { return FTimes.size(); }
    size_t Stride() const { return FStride; }
    float Height(size_t i) const { return FHeights[i]; }
    uint32_t UnixTime(size_t i) const { return FTimes[i]; }
    uint8_t Operation(size_t i) const { return FOps[i]; }
    int32_t RaceNumber(size_t i) const { return FRaces[i]; }
    uint32_t Count(size_t i) const { return FCounts[i]; }
    const float* Values(size_t i) const { return FValues.data() + i * FStride; }
    float* Values(size_t i) { return FValues.data() + i * FStride; }

    void SetHeight(size_t i, float h) { FHeights[i] = h; }
    void SetUnixTime(size_t i, uint32_t t) { FTimes[i] = t; }
    void SetOperation(size_t i, uint8_t op) { FOps[i] = op; }
    void SetRaceNumber(size_t i, int32_t n) { FRaces[i] = n; }
    void SetCount(size_t i, uint32_t n);  // new values are 0

    void Reserve(size_t records, size_t stride);
    void Append(const TMeasureRec& Rec);
    void Insert(size_t i, const TMeasureRec& Rec);
    void Get(size_t i, TMeasureRec& Rec) const;
    void Erase(size_t first, size_t last);  // removes records [first, last)
    void PopBack() { Erase(Size() - 1, Size()); }
    // Moves record `from` to position `to` (to <= from); used to compact in place.
    void MoveRecord(size_t from, size_t to);
    void Clear();
    // Gives back reserved room when it is more than a sixteenth of what is used.
    void ShrinkToFit();
    // Heap bytes held by the records.
    size_t MemoryUsed() const;

private:
    void Widen(size_t stride);

    // Big arrays are mapped in huge pages (BigBlocks.h).
    TBigVector<float> FHeights;
    TBigVector<uint32_t> FTimes;
    TBigVector<uint8_t> FOps;
    TBigVector<int32_t> FRaces;
    TBigVector<uint32_t> FCounts;
    TBigRawVector<float> FValues;  // every slot written whole by whoever adds it
    size_t FStride = 0;
};

class TMeasuresFile;

// Maximum, minimum and mean of a column's values; 0 for each when there are none.
struct TColumnStats {
    double Max = 0, Min = 0, Avg = 0;
};

// Reads or writes one format. Created for one call and destroyed after it.
class QD_API TMeasuresReaderWriter {
public:
    explicit TMeasuresReaderWriter(TMeasuresFile* AMeasuresFile) : FMeasuresFile(AMeasuresFile) {}
    virtual ~TMeasuresReaderWriter() = default;
    virtual void LoadFromStream(TByteSource& Stream) = 0;
    virtual void SaveToStream(std::string& Stream) = 0;
    // Replaces the file FileName; the default writes the bytes of SaveToStream at once.
    virtual void SaveToFile(const std::string& FileName);

protected:
    TMeasuresFile* FMeasuresFile;  // not owned
};

class QD_API TMeasuresFile {
public:
    TMeasuresFile();
    explicit TMeasuresFile(const std::string& AFileName);
    virtual ~TMeasuresFile();
    TMeasuresFile(const TMeasuresFile&) = delete;
    TMeasuresFile& operator=(const TMeasuresFile&) = delete;

    // ---- files ----
    void LoadFromFile();
    // Replaces the file on disk; on failure it stays as it was.
    void SaveToFile();
    void LoadFromStream(TByteSource& Stream);
    void SaveToStream(std::string& Stream);
    void Clear();
    virtual void Loaded();

    // ---- properties ----
    TMeasureFileType FileType() const { return FFileType; }
    void SetFileType(TMeasureFileType Value);
    TMeasureKind MeasureKind() const { return FMeasureKind; }
    void SetMeasureKind(TMeasureKind Value) { FMeasureKind = Value; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    int32_t RaceNumber() const { return FRaceNumber; }
    TPoreInfo* PoreInfo() const { return FPoreInfo.get(); }
    int MeasuresCount() const { return int(FMeasures.Size()); }
    int ColumnCount() const { return int(FColumns.size()); }
    void SetColunmCount(int Value);
    int NotesCount() const { return int(FNotes.size()); }
    std::vector<std::string>& HoleParams() { return FHoleParams; }
    const std::vector<std::string>& HoleParams() const { return FHoleParams; }
    float StartHeight() const;
    float EndHeight() const;
    TDateTime StartTime() const;
    TDateTime EndTime() const;
    std::string HoleName() const;
    std::string SquareName() const;
    uint32_t TimeSPO() const { return GetUnixTimes(1); }
    uint32_t TimeBurenie() const { return GetUnixTimes(2); }
    uint32_t TimeProrab() const { return GetUnixTimes(3); }
    uint32_t TimePromyv() const { return GetUnixTimes(4); }
    uint32_t TimePumping() const { return FTimePumping; }
    bool AutoCorrect() const { return FAutoCorrect; }
    void SetAutoCorrect(bool Value);
    bool NeedSaveNotes() const { return FNeedSaveNotes; }
    void SetNeedSaveNotes(bool Value) { FNeedSaveNotes = Value; }
    double MeasureStep() const { return FMeasureStep; }

    // ---- indexed properties (record indices are the caller's to keep in range) ----
    float GetMeasures(int Rec, int Column) const { return FMeasures.Values(size_t(Rec))[Column]; }
    void SetMeasures(int Rec, int Column, float Value) { FMeasures.Values(size_t(Rec))[Column] = Value; }
    TMeasureRec GetMeasure(int Rec) const;
    double GetHeight(int Rec) const { return FMeasures.Height(size_t(Rec)); }
    void SetHeight(int Rec, double Value) { FMeasures.SetHeight(size_t(Rec), float(Value)); }
    TDateTime GetTime(int Rec) const { return UnixTimeToDateTime(GetUnixTime(Rec)); }
    void SetTime(int Rec, TDateTime Value) { SetUnixTime(Rec, uint32_t(DateTimeToUnixTime(Value))); }
    uint32_t GetUnixTime(int Rec) const { return FMeasures.UnixTime(size_t(Rec)); }
    void SetUnixTime(int Rec, uint32_t Value) { FMeasures.SetUnixTime(size_t(Rec), Value); }
    uint8_t GetOperation(int Rec) const { return FMeasures.Operation(size_t(Rec)); }
    int32_t GetRaceNumber(int Rec) const { return FMeasures.RaceNumber(size_t(Rec)); }
    int GetMeasureCount(int Rec) const { return int(FMeasures.Count(size_t(Rec))); }
    const TMeasureStore& Store() const { return FMeasures; }
    TMeasureStore& Store() { return FMeasures; }
    // The built-in column for -1, -2, -3, else the column at that index.
    TColumnRec* GetColumn(int Index) const;
    TColumnRec* GetColumnByName(const std::string& Name) const;
    TNoteRec* GetNoteRec(int Index) const;  // none outside 0..NotesCount-1
    std::string GetParam(const std::string& Name) const;
    void SetParam(const std::string& Name, const std::string& Value);
    TParamRec* GetParamByName(const std::string& Name) const;
    int ParamCount() const { return int(FParams.size()); }
    TParamRec* GetParamRec(int Index) const { return FParams[size_t(Index)].get(); }
    uint32_t GetUnixTimes(int Code) const;
    int TimesCount() const { return int(FUnixTimes.size()); }  // operation codes counted

    // ---- editing ----
    void AddMeasure(const TMeasureRec& Rec);
    void AddColumn(std::unique_ptr<TColumnRec> AColumn);
    void AddParam(std::unique_ptr<TParamRec> AParam);
    void AddNote(std::unique_ptr<TNoteRec> N);
    void DeleteMeasure(int Rec) { FMeasures.Erase(size_t(Rec), size_t(Rec) + 1); }
    void InsertMeasure(int Rec, const TMeasureRec& Value) { FMeasures.Insert(size_t(Rec), Value); }
    void ReplaceParam(const std::string& OldVarName, const std::string& NewVarName,
                      const std::string& NewName, const std::string& NewUnits);
    std::string TranslateParamName(const std::string& Name) const;
    void KillDupes();
    void Sort() {}  // records stay in the order they were added

    // ---- queries ----
    int IndexOfColumn(const std::string& ColumnName) const;
    TFloatArray GetColumnArray(const std::string& ColumnName) const;
    TFloatArray GetColumnArrayWithPumping(const std::string& ColumnName) const;
    TFloatArray GetColumnArrayAnchored(const std::string& ColumnName, double LoAnchor, double HiAnchor) const;
    // LoAnchor -2e10 means every value.
    double Average(const std::string& ColumnName, double LoAnchor, double HiAnchor) const;
    double Max(const std::string& ColumnName) const;
    double Min(const std::string& ColumnName) const;
    void MaxMinAvg(const std::string& ColumnName, double& AMax, double& AMin, double& AAvg) const;
    double AverageWithPumping(const std::string& ColumnName) const;
    double MaxWithPumping(const std::string& ColumnName) const;
    double MinWithPumping(const std::string& ColumnName) const;
    void MaxMinAvgWithPumping(const std::string& ColumnName, double& AMax, double& AMin, double& AAvg) const;
    // MaxMinAvg of every stored column (entry k for column k), worked out in
    // one pass over the records.
    std::vector<TColumnStats> ColumnStats() const;
    void CalcStats();
    void CalcTimes();

    // ---- depth step and resampling (defined with the step operations) ----
    void CheckStep(std::vector<std::string>* Log);
    void AdjustStep(std::vector<std::string>* Log);
    void DetermineStep();
    void ChangeStep(uint32_t NewStep);
    void ChangeStepH(double NewStep);
    void AppendFile(TMeasuresFile* NewFile);

    [[noreturn]] void Error(const std::string& Text) const;

    // Value of a hole parameter (name matched ignoring case), "" when absent.
    std::string GetHoleParam(std::string_view Name) const;
    // Time span of the records the notes were loaded for; notes written back to
    // a note file replace only the lines of that span.
    bool NotesLoaded() const { return FNotesLoaded; }
    void SetNotesSpan(uint32_t From, uint32_t To);
    uint32_t NotesFrom() const { return FNotesFrom; }
    uint32_t NotesTo() const { return FNotesTo; }
    // Note files read by the last load.
    std::vector<std::string>& NoteFiles() { return FNoteFiles; }

protected:
    std::unique_ptr<TMeasuresReaderWriter> CreateReaderWriter();
    // The inlet-pressure column and the zero pressure of the hole.
    int PumpColumn(float& ZeroPressure) const;
    int ValueColumn(const std::string& ColumnName) const;

    TMeasureFileType FFileType = ftUnknown;
    TMeasureKind FMeasureKind = mkTime;
    bool FAutoCorrect = false;
    int32_t FRaceNumber = -1;
    std::vector<uint32_t> FUnixTimes;
    uint32_t FTimePumping = 0;
    std::unique_ptr<TPoreInfo> FPoreInfo;
    bool FNeedSaveNotes = true;
    std::string FFileName;
    TMeasureStore FMeasures;
    std::vector<std::unique_ptr<TNoteRec>> FNotes;
    std::vector<std::unique_ptr<TParamRec>> FParams;
    std::vector<std::string> FHoleParams;
    std::vector<std::unique_ptr<TColumnRec>> FColumns;
    std::unique_ptr<TColumnRec> FHeightColumn, FTimeColumn, FOpColumn;
    double FMeasureStep = 0;
    bool FNotesLoaded = false;
    uint32_t FNotesFrom = 0, FNotesTo = 0;
    std::vector<std::string> FNoteFiles;
};

// ---- station archive formats ----

// Loads what the two station formats share: hole parameters, pore list and notes.
class QD_API TMeasuresReaderWriter_rac : public TMeasuresReaderWriter {
public:
    using TMeasuresReaderWriter::TMeasuresReaderWriter;
    void LoadHoleParams();
    void ParcePoreInfo();
    void LoadNotes();
    void LoadNoteFile(const std::string& FileName);
};

// Old station format: 145-byte records, the hole's "inpgti.nbl" and the run's ".rac".
class QD_API TMeasuresReaderWriter_Old : public TMeasuresReaderWriter_rac {
public:
    using TMeasuresReaderWriter_rac::TMeasuresReaderWriter_rac;
    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;  // fails: never written
    void LoadColumnsString();
    void ParceColumnsString(std::string_view s);
    void LoadParams();
    void ParceMeasureString(std::string_view s, TMeasureRec& Rec) const;
};

// New station format: a stream of typed, length-prefixed blocks.
class QD_API TMeasuresReaderWriter_New : public TMeasuresReaderWriter_rac {
public:
    using TMeasuresReaderWriter_rac::TMeasuresReaderWriter_rac;
    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;
    // Streams the records to the file instead of building it in memory.
    void SaveToFile(const std::string& FileName) override;
    void ParseMeasures(std::string_view s);
    void ParceColumns(std::string_view s);
    void AddParamRec(std::string_view s);
    void AddNoteRec(std::string_view s) {}  // note blocks carry nothing the model reads
    void SaveParams(std::string& Stream);
    void SaveColumns(std::string& Stream);
    void SaveNotes();
    void SaveMeasures(TByteSink& Stream);
    std::string GetNoteString(const TNoteRec& N) const;

private:
    std::string SaveHead();
    void ReserveFor(size_t rest);  // room for the records a stream's rest can hold
    void RewriteNoteFile(const std::string& path, const std::vector<std::string>& written);
    void UpdatePositions();

    TMeasureRec FRec;  // reused for every record block
    std::vector<int32_t> FPos;  // value position of each column
    bool FIdentity = false;  // column k reads value k
};

// Lines of a stream read through the stream's own window, so that a file is
// never held whole: CR LF, LF or a lone CR ends a line. A line stays valid until
// the next call of Next.
class QD_API TLasLines {
public:
    explicit TLasLines(TByteSource& Source) : FSource(Source) {}
    bool Next(std::string_view& Line);
    void Hold() { FHeld = true; }  // the next call gives the same line again
    uint64_t RestBytes() const;  // bytes not read yet

private:
    TByteSource& FSource;
    std::string_view FLine;
    bool FHeld = false;
};

// LAS 1.20 text format (CP866 on disk). Reads the layout it writes and simple LAS
// files of the same shape: sections by their first letter, the depth first on
// every data line, the NULL value never applied.
class QD_API TMeasuresReaderWriter_Las : public TMeasuresReaderWriter {
public:
    using TMeasuresReaderWriter::TMeasuresReaderWriter;

    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;

    void LoadFromLines(TLasLines& Lines);
    // Read one section; the line that ends it is left to be read again.
    void LoadParams(TLasLines& Lines);
    void LoadColumns(TLasLines& Lines);
    void LoadNotes(TLasLines& Lines);
    void LoadMeasures(TLasLines& Lines);
    // Parse one trimmed line (UTF-8); the caller keeps the record when it is valid.
    TParamRec GetParamRec(std::string_view s) const;
    TColumnRec GetColumnRec(std::string_view s) const;
    TNoteRec GetNoteRec(std::string_view s) const;
    void GetMeasureRec(std::string_view s, TMeasureRec& Rec) const;  // Rec is reused

    // Append whole lines, each ending in CR LF, to UTF-8 text.
    void SaveToLines(std::string& Text) const;
    void SaveHeader(std::string& Text) const;  // everything before the data lines
    void SaveParams(std::string& Text) const;
    void SaveColumns(std::string& Text) const;
    void SaveNotes(std::string& Text) const;
    void SaveMeasures(std::string& Text) const;  // ASCII only
    static std::string GetParamRecLine(const TParamRec& P);
    static std::string GetColumnRecLine(const TColumnRec& C);
    static std::string GetNoteRecLine(const TNoteRec& N);
    // The data line of record Rec of the file, without its line end.
    std::string GetMeasureRecLine(int Rec) const;

private:
    std::string LineText(std::string_view Raw) const;  // UTF-8 of a line as read

    bool FUnicode = false;  // the file had a byte-order mark and was decoded whole
};

// Writes x with at most `Decimals` decimals (0 to 9), trailing zeros and point
// dropped, decimal point "." ("0.##" for 2): the numbers of LAS data lines.
// Returns the end of the text; Out has room for kMaxLasNumber characters.
inline constexpr size_t kMaxLasNumber = 64;
QD_API char* FormatLasNumber(char* Out, float x, int Decimals);

// ---- note lines ----

// Cuts a note line into fields: blank-separated, double quotes group blanks and
// one quote at each end of a field is removed. The in-quotes state carries over
// from field to field.
class QD_API TNoteTokenizer {
public:
    explicit TNoteTokenizer(std::string_view Line) : FLine(Line) {}
    std::string Next();

private:
    std::string_view FLine;
    size_t FPos = 0;
    bool FInQuotes = false;
};

// The two note lines: a station note file's (".rem": heights "0.##" in the
// current decimal separator, the notes named "Примечания") and a LAS file's
// "~O" section (the name in quotes first, heights with two decimals and a
// point). The fields that follow are the same: heights, time, colour, text in
// quotes, the vertical and indices flags, font size.
enum class TNoteLineStyle : uint8_t { Station, Las };
QD_API TNoteRec DecodeNoteLine(std::string_view Line, TNoteLineStyle Style);
QD_API std::string EncodeNoteLine(const TNoteRec& N, TNoteLineStyle Style);
// One line of a station note file.
QD_API TNoteRec ParseNoteLine(std::string_view Line);
