// The rows of a measurements file outside its packed store (measurements,
// header parameters, notes, columns) and the failure of the measurements-file
// subsystem with its fixed messages.
#pragma once

#include "misc.h"
#include "qdexport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    bool GetValid() const override { return Valid(Height, UnixTime, Measures.size()); }
    // Whether a row of this depth, time and value count is worth keeping.
    static bool Valid(float Height, uint32_t UnixTime, size_t Count) {
        return (Height != 0 || UnixTime != 0) && Count > 0;
    }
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
