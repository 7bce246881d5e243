// Test support for the spreadsheet tests: a private office for this test
// process, workbook fixtures written as flat OpenDocument files, and an
// independent reader of saved ".xls" files (python3-xlrd).
#pragma once

#include "FileIO.h"
#include "OfficeBridge.h"
#include "sSheet.h"
#include "sSheetBlocks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A sheet of a fixture: its name and its rows of texts ("" leaves a cell empty).
struct TFixtureSheet {
    std::string Name;
    std::vector<std::vector<std::string>> Rows;
};
// A named range of a fixture: name and address such as "$Лист1.$A$1:.$B$3".
using TFixtureNames = std::map<std::string, std::string>;

// The journal template's day block: the day in B of its first row, the
// operation row third with times in B, kind in F and note in K, the totals
// three rows below the last operation in B, C, E, G, I, K, M and O.
inline const TSheetBlockLayout kJournalLayout{
    "One_Piece", "One_Cell", 1, 7, 1, 2, {1, 5, 10}, 3, {1, 2, 4, 6, 8, 10, 12, 14}};

// Writes a workbook that the office opens as a spreadsheet.
void WriteFods(const std::string& path, const std::vector<TFixtureSheet>& sheets,
               const TFixtureNames& names = {});

// Output of a program started with an argument vector; fails the test on a
// non-zero exit.
std::string RunCapture(const std::vector<std::string>& argv);

// The saved workbook as the independent reader sees it:
// {"sheets":[{"name","cells","types","bold","color","heights"}], "names":{...}}.
nlohmann::json ReadXls(const std::string& path);

// True while a process with that id exists (and is not a zombie).
bool ProcessRunning(int pid);

// Office options changed for a while, restored afterwards.
class TScopedOfficeOptions {
public:
    explicit TScopedOfficeOptions(const TOfficeOptions& o) : FSaved(GetOfficeOptions()) {
        SetOfficeOptions(o);
    }
    ~TScopedOfficeOptions() { SetOfficeOptions(FSaved); }
    TScopedOfficeOptions(const TScopedOfficeOptions&) = delete;
    TScopedOfficeOptions& operator=(const TScopedOfficeOptions&) = delete;

private:
    TOfficeOptions FSaved;
};

// The user's own office, started outside the program on a pipe the user
// names, with a profile of its own. A fresh profile makes it exit once asking
// for a restart: Running starts it again whenever it has ended. Killed at the
// end.
class TUserOffice {
public:
    TUserOffice(std::string pipe, std::string profile);
    ~TUserOffice();
    TUserOffice(const TUserOffice&) = delete;
    TUserOffice& operator=(const TUserOffice&) = delete;
    int Running();  // starts it when it is not running; its process id
    int Pid() const { return FPid; }
    // Opens the document in it through the program's options; false when it
    // did not answer within two minutes.
    bool Open(TSpreadSheet& sheet);
    const std::string& Pipe() const { return FPipe; }

private:
    std::string FPipe, FProfile;
    int FPid = 0;
};

// A fresh temporary directory per test, removed afterwards.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return PathJoin(FDir.string(), name); }
    // Writes a one-sheet fixture and opens it.
    std::unique_ptr<TSpreadSheet> Open(const std::string& name, const std::vector<TFixtureSheet>& sheets,
                                       const TFixtureNames& names = {});
    std::filesystem::path FDir;
};

// Value of a cell of the dump: sheet, row and column from 0.
inline const nlohmann::json& DumpCell(const nlohmann::json& dump, int sheet, int row, int col) {
    return dump["sheets"][sheet]["cells"][row][col];
}
