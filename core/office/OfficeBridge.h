// The spreadsheet application as the core sees it: a few abstract classes that
// the LibreOffice module "libqduno.so" (office/uno, loaded at run time by
// OfficeBridge() in sSheetModule.cpp) implements. Nothing here depends on the
// office's own headers.
#pragma once

#include "Variant.h"
#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A value of an office property: the office tells booleans, bytes, short and
// long integers, numbers and texts apart.
using TOfficeValue = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, double, std::string>;

// One property record (name and value) of a property array.
struct TPropertyValue {
    std::string Name;
    TOfficeValue Value;
    bool operator==(const TPropertyValue&) const = default;
};
using TPropertyValues = std::vector<TPropertyValue>;

// An empty office record of a named type: the type name and its field names.
struct TStarRecord {
    std::string TypeName;
    std::vector<std::string> FieldNames;
};

// Position of a single cell: column, row and sheet index, all from 0.
struct TCellAddress {
    int32_t Column = 0;
    int32_t Row = 0;
    int32_t Sheet = 0;
};

// A block of cells on a sheet: first and last column and row, all from 0.
struct TRangeAddress {
    int32_t Sheet = 0;
    int32_t StartColumn = 0;
    int32_t StartRow = 0;
    int32_t EndColumn = 0;
    int32_t EndRow = 0;
    bool operator==(const TRangeAddress&) const = default;
};

// A block of cell values, row by row.
using TVarArray2D = std::vector<std::vector<Variant>>;
// A block of cell texts, row by row.
using TTextArray2D = std::vector<std::vector<std::string>>;

class IOfficeObject;
using TOfficeRef = std::shared_ptr<IOfficeObject>;

// An object living in the office: a document, a sheet, a cell range or a cell.
// Members are called as an automation client calls them: a member the object
// does not have fails with the office's error. Every failure is an Exception
// with a message; when the office has gone away the message says so.
class IOfficeObject {
public:
    virtual ~IOfficeObject() = default;

    // ---- document ----
    virtual bool SupportsService(const std::string& name) = 0;
    virtual void Store() = 0;
    virtual void StoreAsURL(const std::string& url, const TPropertyValues& props) = 0;
    virtual void Dispose() = 0;  // closes the document and its window
    virtual int32_t SheetCount() = 0;
    virtual TOfficeRef SheetByName(const std::string& name) = 0;
    virtual TOfficeRef SheetByIndex(int32_t index) = 0;
    virtual TOfficeRef ActiveSheet() = 0;  // of the current controller
    virtual void SetActiveSheet(const TOfficeRef& sheet) = 0;
    virtual TOfficeRef CurrentSelection() = 0;  // null when nothing is selected
    virtual void SetWindowVisible(bool visible) = 0;  // the container window
    virtual void SetWindowEnabled(bool enabled) = 0;
    virtual void AddActionLock() = 0;
    virtual void RemoveActionLock() = 0;
    virtual void LockControllers() = 0;
    virtual void UnlockControllers() = 0;
    // Runs a dispatch command on the document's frame, as the user's command would.
    virtual void Dispatch(const std::string& command, const TPropertyValues& props) = 0;
    // Key of the number format `code` ("DD.MM.YYYY") in the document's
    // formats, read in the locale of `language` ("ru"); added when missing.
    virtual int32_t NumberFormatKey(const std::string& code, const std::string& language) = 0;

    // ---- sheet ----
    virtual std::string GetName() = 0;
    virtual TOfficeRef CellRangeByName(const std::string& name) = 0;
    // Inserts empty cells over the range, shifting the cells at and below it
    // down in the range's columns (named ranges below move with them).
    virtual void InsertCellsDown(const TRangeAddress& range) = 0;
    // Copies contents and formats of the source block to the block starting at dest.
    virtual void CopyRange(const TCellAddress& dest, const TRangeAddress& source) = 0;
    // Moves the source block to dest; the source cells are left empty.
    virtual void MoveRange(const TCellAddress& dest, const TRangeAddress& source) = 0;
    // Rows (from 0) where the office begins a printed page, as it lays the
    // sheet out now; a manual break is the row property "IsStartOfNewPage".
    virtual std::vector<int32_t> RowPageBreaks() = 0;

    // ---- sheet, range ----
    virtual TOfficeRef CellByPosition(int32_t column, int32_t row) = 0;
    // The block of the given columns and rows, counted within this one.
    virtual TOfficeRef CellRangeByPosition(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

    // ---- range ----
    virtual int32_t ColumnCount() = 0;
    virtual int32_t RowCount() = 0;
    virtual TRangeAddress RangeAddress() = 0;
    // Writes the block in one call; rows and columns must match the range.
    // Texts are stored as they are, never read as numbers or formulas.
    virtual void SetDataArray(const TVarArray2D& rows) = 0;
    // Writes the block in one call, each text read as typed input (as SetFormula).
    virtual void SetFormulaArray(const TTextArray2D& rows) = 0;
    virtual TTextArray2D GetFormulaArray() = 0;  // the cells' GetFormula, row by row
    virtual void SetPropertyValue(const std::string& name, const TOfficeValue& value) = 0;
    // Sets a property of the whole rows of the range, such as "OptimalHeight".
    virtual void SetRowsPropertyValue(const std::string& name, const TOfficeValue& value) = 0;

    // ---- cell ----
    virtual std::string GetFormula() = 0;
    virtual void SetFormula(const std::string& formula) = 0;
    virtual void SetString(const std::string& text) = 0;  // the text as it is
    virtual void SetValue(double value) = 0;
    virtual TCellAddress CellAddress() = 0;  // also of a one-cell selection
};

// The attached office: loads documents and converts file names.
class IOfficeApp {
public:
    virtual ~IOfficeApp() = default;
    virtual TOfficeRef LoadComponentFromURL(const std::string& url, const std::string& target, int32_t flags,
                                            const TPropertyValues& props) = 0;
    virtual TStarRecord CreateStruct(const std::string& typeName) = 0;
    virtual bool Alive() = 0;  // false once the office has gone away
};

// How the office is reached.
//
// PipeName empty (the normal case): the process starts an office of its own
// on a pipe of its own (OwnOfficePipe) and never reaches any other office.
// PipeName set: an office the user named; one listening on that pipe is used
// and left running, else one is started there (and ended with the process).
// ProfileDir empty: a profile of this process's own (OwnOfficeProfile),
// removed when the office ends; profiles that ended processes left behind
// are removed before an office is started. Tests give a private directory.
// The defaults of the options come from the environment: QD_OFFICE_PIPE,
// QD_OFFICE_PROFILE and QD_OFFICE_PROGRAM, when set, name the pipe, the
// profile directory and the office program; QD_OFFICE_CALL_TIMEOUT the call
// time limit in seconds.
struct TOfficeOptions {
    std::string PipeName;
    std::string ProfileDir;
    std::string OfficeProgram;  // empty: the installed LibreOffice
    std::string ModulePath;  // empty: "libqduno.so" beside the program
    int StartTimeoutMs = 60000;
    // Longest wait for one call into the office. An office that does not
    // answer within it is taken for hung: an office this process started is
    // killed, the connection is dropped, and the call fails with an Exception
    // saying so. Generous: a healthy office on a loaded machine answers every
    // call of a report of thousands of rows within a few seconds.
    int CallTimeoutMs = 45000;
    // How often the office this process started is looked at between and
    // during calls: once it has ended, the connection is dropped and a
    // waiting call fails at once.
    int WatchIntervalMs = 500;
};
// The options' defaults, with the environment's settings applied.
QD_API TOfficeOptions OfficeOptionsFromEnvironment();

// The entry of the office module.
class IOfficeBridge {
public:
    virtual ~IOfficeBridge() = default;
    // Starts an office of this process's own, or attaches to the one on the
    // pipe the options name (see TOfficeOptions); an office already connected
    // is reused. Returns null when there is no office to start (not
    // installed); throws Exception when an office was started but did not
    // answer within the time limit.
    virtual std::shared_ptr<IOfficeApp> Connect(const TOfficeOptions& options) = 0;
    // URL of an absolute file path by the office's own conversion ("#", "%"
    // and blanks escaped); needs no running office.
    virtual std::string FileUrl(const std::string& path) = 0;
    // Terminates the office this process started, if it is still running, and
    // waits for its end. An office this process attached to is left alone.
    virtual void TerminateStarted() = 0;
    // Process id of the office this process started and still runs, else 0.
    virtual int StartedPid() = 0;
    // Drops the connection and the local side of the office's runtime, so
    // that none of their threads or services outlive it; the office itself is
    // left alone. A later Connect starts afresh.
    virtual void Disconnect() = 0;
};

// Name of the module's entry: extern "C" IOfficeBridge* QdOfficeBridge().
inline constexpr const char* QdOfficeBridgeEntry = "QdOfficeBridge";

// Options used by every later connection (OfficeOptionsFromEnvironment until
// set); tests set a private pipe, profile and shorter time limits.
QD_API void SetOfficeOptions(const TOfficeOptions& options);
QD_API TOfficeOptions GetOfficeOptions();
// The loaded module, or null when it (or LibreOffice beneath it) is missing.
QD_API IOfficeBridge* OfficeBridge();
// Lets go of the office before the program ends: an office this process
// started is terminated, the connection and the local runtime are dropped.
// Every program that may have talked to the office calls it before it exits,
// so that nothing of the office's runtime is left running while the process
// tears down. Loads nothing: without the module loaded there is nothing to do.
QD_API void ReleaseOffice();
