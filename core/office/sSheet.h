// One report document open in the spreadsheet application, filled the way a
// user works: go to a named cell, write, step, copy a prepared row, paste.
// On this platform the application is LibreOffice Calc; the Excel route
// reports that it cannot be started, so Load falls back to Calc.
#pragma once

#include "OfficeBridge.h"
#include "Variant.h"
#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>

class TGeoObject;

class QD_API TSpreadSheet {
public:
    explicit TSpreadSheet(std::string AFileName);  // attaches nothing
    ~TSpreadSheet();  // Unload
    TSpreadSheet(const TSpreadSheet&) = delete;
    TSpreadSheet& operator=(const TSpreadSheet&) = delete;

    // ---- the document's life ----
    // Opens FileName in the preferred application, else in the other one.
    // Without any application AppLoaded stays false.
    void Load(bool PreferExcel);
    void Unload();  // closes the document, then drops the references
    void Detach();  // drops the references, leaves the document open
    bool AppLoaded() const;
    bool DocLoaded() const;
    void SetVisible(bool visible);
    // In place; "Ошибка сохранения отчёта." on failure, followed by why the
    // office is gone when it is.
    void Save();
    // Saves a copy as an Excel 97 workbook APath/<cleaned AFName>.xls.
    void SaveAs(const std::string& APath, const std::string& AFName);
    void BeginUpdate();  // each needs its own EndUpdate
    void EndUpdate();

    // ---- sheets ----
    int32_t SheetCount();
    bool ActivateSheetByName(const std::string& name);  // never throws
    TOfficeRef ActiveSheet();
    void OoRestoreSheet(const TOfficeRef& sheet);

    // ---- office support ----
    std::string oo_filename(const std::string& name);  // file path to URL
    TPropertyValue MakePropertyValue(const std::string& PropertyName, const TOfficeValue& PropertyValue);
    TStarRecord CreateStarObject(const std::string& AName);
    void ooDispatch(const std::string& Command, const TPropertyValues& Params);

    // ---- properties ----
    bool IsExcel() const { return FIsExcel; }
    const std::string& FileName() const { return FFileName; }
    bool Visible() const { return FVisible; }
    IOfficeApp* App() const { return FSheetApp.get(); }
    IOfficeObject* Doc() const { return FSheetDoc.get(); }
    TOfficeRef Selection() { return GetSelection(); }
    TOfficeRef ActiveCell() { return GetActiveCell(); }

    // ---- cells (row and col from 1) ----
    Variant GetCellValue(int32_t row, int32_t col);
    void SetCellValue(int32_t row, int32_t col, const Variant& Value);
    Variant GetCellValueByName(const std::string& CellName);  // "Sheet!B2" allowed
    void SetCellValueByName(const std::string& CellName, const Variant& Value);
    TOfficeRef GetSelection();
    TOfficeRef GetActiveCell();
    Variant GetActiveCellValue();
    void SetActiveCellValue(const Variant& value);
    // Writes the text as it is: never read as a number, a date or a formula.
    void SetActiveCellText(const std::string& text);

    // ---- cursor ----
    void Go(const std::string& RangeName);
    void GoToCell(const std::string& CellName);
    void Home();
    void StepDown(int32_t steps);
    void StepUp(int32_t steps);
    void StepLeft(int32_t steps);
    void StepRight(int32_t steps);

    // ---- rows, clipboard, format ----
    void SelectRow();
    void DeleteRow();
    void CopyRow();  // duplicates the current row below it, ends on the copy in column A
    void CopyToClipboard();
    void PasteFromClipboard();
    void Paste();  // inserts the clipboard, shifting the cells below down
    void PastePicture(const std::string& path);
    void AutoFit();
    void SetBold(bool IsBold);
    void SetColor(int32_t AColor);  // 0x00BBGGRR as the report code gives it

    // ---- filling ----
    void FillSelection(TGeoObject* AObj);  // expands the "%%" report strings
    void FillParams(const std::string& RangeName, TGeoObject* AObj);
    // AData[i][j] goes to row i, column j of the range; the sizes must match.
    void SetDataArray(const std::string& RangeName, const TVarArray2D& AData);
    // The contents of the range (as GetCellValue reads them), row by row, in one call.
    TTextArray2D GetFormulaArray(const std::string& RangeName);

private:
    bool LoadExcel();
    bool LoadCalc();
    IOfficeObject& Document() const;  // the held document, or Exception
    void Move(const char* command, int32_t steps);
    // Writes a value into a cell the way the active-cell write does.
    void PutCellValue(IOfficeObject& cell, const Variant& value);

    bool FIsExcel = false;
    std::shared_ptr<IOfficeApp> FSheetApp;
    TOfficeRef FSheetDoc;
    std::string FFileName;
    bool FVisible = false;
};
