// The measurements file model: the records, columns, header parameters and
// notes of one run's measurement file, its queries and statistics, and the
// base of the readers and writers of its formats.
#pragma once

#include "MFilesRecords.h"
#include "MFilesStore.h"
#include "misc.h"
#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPoreInfo;
class TByteSource;

enum TMeasureFileType : uint8_t { ftLas, ftOld, ftNew, ftUnknown };
enum TMeasureKind : uint8_t { mkTime, mkDepth };

using TFloatArray = std::vector<double>;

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
    // AddMeasure for a reader that writes the values itself: the new record's
    // slot for its `Count` values, or null when the record is not kept
    // (auto-correction leaves it out).
    float* AddMeasureSlot(float Height, uint32_t UnixTime, uint8_t Operation, int32_t ARaceNumber,
                          size_t Count);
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
