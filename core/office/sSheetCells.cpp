// Cell, cursor and filling operations of TSpreadSheet: dispatches on the
// document's window where a user would type a command, API calls on cells.
#include "DateForms.h"
#include "GeoObj.h"
#include "Translate.h"
#include "misc.h"
#include "sSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Blue in the low byte for the office, red in the low byte as given.
int32_t SwapRedBlue(int32_t color) {
    uint32_t c = uint32_t(color);
    return int32_t(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
}

// A literal of a date format code: separators as they are, anything else quoted.
std::string FormatLiteral(std::string_view text) {
    if (text.find_first_not_of(".-/, ") == std::string_view::npos) return std::string(text);
    return "\"" + std::string(text) + "\"";
}

// The office's format code of a FormatDateTime date pattern of d, m, y,
// quoted literals and "/" (the date separator): "dd'.'mm'.'yyyy" gives
// "DD.MM.YYYY".
std::string OfficeDateCode(std::string_view pattern) {
    std::string code;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            size_t close = std::min(pattern.find(c, i + 1), pattern.size());
            code += FormatLiteral(pattern.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == 'd' || c == 'm' || c == 'y') {
            code += char(c - 'a' + 'A');
        } else if (c == '/') {
            code += FormatLiteral(FormatSettings().DateSeparator);
        } else {
            code += FormatLiteral(std::string_view(&c, 1));
        }
    }
    return code;
}

// Whether a date-time has a time of day (to the second).
bool HasTime(double days) { return std::llround((days - std::floor(days)) * 86400) % 86400 != 0; }

}  // namespace

// Numbers and dates go in as values, everything else as typed input. A date
// gets the date format of the interface's language (with hours and minutes
// when it has a time of day), so that it shows as a date and not as its day
// count.
void TSpreadSheet::PutCellValue(IOfficeObject& cell, const Variant& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
        cell.SetValue(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        cell.SetValue(*d);
    } else if (const auto* t = std::get_if<TVarDate>(&value)) {
        cell.SetValue(t->Days);
        std::string code = OfficeDateCode(ShownDatePattern());
        if (HasTime(t->Days)) code += " HH:MM";
        const std::string lang = CurrentLanguage();  // none: the Russian source texts
        cell.SetPropertyValue("NumberFormat", Document().NumberFormatKey(code, lang.empty() ? "ru" : lang));
    } else {
        cell.SetFormula(VarToStr(value));
    }
}

// ---- cells ----

Variant TSpreadSheet::GetCellValue(int32_t row, int32_t col) {
    return ActiveSheet()->CellByPosition(col - 1, row - 1)->GetFormula();
}

void TSpreadSheet::SetCellValue(int32_t row, int32_t col, const Variant& Value) {
    PutCellValue(*ActiveSheet()->CellByPosition(col - 1, row - 1), Value);
}

Variant TSpreadSheet::GetCellValueByName(const std::string& CellName) {
    size_t bang = CellName.find('!');
    if (bang == std::string::npos)
        return ActiveSheet()->CellRangeByName(CellName)->CellByPosition(0, 0)->GetFormula();
    TOfficeRef remembered = ActiveSheet();
    Variant result;
    try {
        if (ActivateSheetByName(CellName.substr(0, bang)))
            result = GetCellValueByName(CellName.substr(bang + 1));
    } catch (...) {
        OoRestoreSheet(remembered);
        throw;
    }
    OoRestoreSheet(remembered);
    return result;
}

void TSpreadSheet::SetCellValueByName(const std::string& CellName, const Variant& Value) {
    GoToCell(CellName);
    SetActiveCellValue(Value);
}

TOfficeRef TSpreadSheet::GetSelection() { return Document().CurrentSelection(); }

TOfficeRef TSpreadSheet::GetActiveCell() {
    IOfficeObject& doc = Document();
    TOfficeRef selection = doc.CurrentSelection();
    if (!selection) throw Exception(_("Нет выделенной ячейки"));
    TCellAddress a = selection->CellAddress();
    return doc.SheetByIndex(a.Sheet)->CellByPosition(a.Column, a.Row);
}

Variant TSpreadSheet::GetActiveCellValue() { return GetActiveCell()->GetFormula(); }

void TSpreadSheet::SetActiveCellValue(const Variant& value) { PutCellValue(*GetActiveCell(), value); }

void TSpreadSheet::SetActiveCellText(const std::string& text) { GetActiveCell()->SetString(text); }

// ---- cursor ----

void TSpreadSheet::Go(const std::string& RangeName) { GoToCell(RangeName); }

void TSpreadSheet::GoToCell(const std::string& CellName) {
    ooDispatch(".uno:GoToCell", {MakePropertyValue("ToPoint", CellName)});
}

void TSpreadSheet::Home() { ooDispatch(".uno:GoToStartOfRow", {MakePropertyValue("Sel", false)}); }

// The office reads "By" as a 16-bit count; a 32-bit one is ignored and the
// cursor moves by one.
void TSpreadSheet::Move(const char* command, int32_t steps) {
    const int16_t by = int16_t(std::clamp<int32_t>(steps, INT16_MIN, INT16_MAX));
    ooDispatch(command, {MakePropertyValue("By", by), MakePropertyValue("Sel", false)});
}

void TSpreadSheet::StepDown(int32_t steps) { Move(".uno:GoDown", steps); }
void TSpreadSheet::StepUp(int32_t steps) { Move(".uno:GoUp", steps); }
void TSpreadSheet::StepLeft(int32_t steps) { Move(".uno:GoLeft", steps); }
void TSpreadSheet::StepRight(int32_t steps) { Move(".uno:GoRight", steps); }

// ---- rows, clipboard, format ----

void TSpreadSheet::SelectRow() {
    Home();
    ooDispatch(".uno:GoToEndOfRow", {MakePropertyValue("Sel", true)});
}

void TSpreadSheet::DeleteRow() { ooDispatch(".uno:DeleteRows", {}); }

void TSpreadSheet::CopyRow() {
    SelectRow();
    CopyToClipboard();
    StepDown(1);
    Home();
    Paste();
    Home();
}

void TSpreadSheet::CopyToClipboard() { ooDispatch(".uno:Copy", {}); }

void TSpreadSheet::PasteFromClipboard() { ooDispatch(".uno:Paste", {}); }

void TSpreadSheet::Paste() {
    const uint8_t zero = 0;
    ooDispatch(".uno:InsertContents",
               {MakePropertyValue("Flags", std::string("A")), MakePropertyValue("FormulaCommand", zero),
                MakePropertyValue("SkipEmptyCells", false), MakePropertyValue("Transpose", false),
                MakePropertyValue("AsLink", false), MakePropertyValue("MoveMode", zero)});
}

void TSpreadSheet::PastePicture(const std::string& path) {
    ooDispatch(".uno:InsertGraphic",
               {MakePropertyValue("FileName", oo_filename(path)), MakePropertyValue("AsLink", false)});
}

void TSpreadSheet::AutoFit() {
    ooDispatch(".uno:SetOptimalRowHeight", {MakePropertyValue("aExtraHeight", uint8_t(0))});
}

void TSpreadSheet::SetBold(bool IsBold) {
    GetSelection()->SetPropertyValue("CharWeight", IsBold ? 150.0 : 0.0);
}

void TSpreadSheet::SetColor(int32_t AColor) {
    GetSelection()->SetPropertyValue("CharColor", SwapRedBlue(AColor));
}

// ---- filling ----

void TSpreadSheet::FillSelection(TGeoObject* AObj) {
    TOfficeRef selection = GetSelection();
    if (!selection) return;
    const int32_t columns = selection->ColumnCount();
    const int32_t rows = selection->RowCount();
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            TOfficeRef cell = selection->CellByPosition(c, r);
            std::string text = cell->GetFormula();
            if (text.find("%%") == std::string::npos) continue;
            Variant value;
            if (AObj->ParceReportString(text, value)) PutCellValue(*cell, value);
        }
    }
}

void TSpreadSheet::FillParams(const std::string& RangeName, TGeoObject* AObj) {
    Go(RangeName);
    FillSelection(AObj);
}

void TSpreadSheet::SetDataArray(const std::string& RangeName, const TVarArray2D& AData) {
    TOfficeRef range = ActiveSheet()->CellRangeByName(RangeName);
    const size_t columns = size_t(range->ColumnCount());
    const size_t rows = size_t(range->RowCount());
    if (AData.size() != rows) throw Exception(_("Несовпадение числа строчек"));
    for (const auto& row : AData)
        if (row.size() != columns) throw Exception(_("Несовпадение числа столбцов"));
    range->SetDataArray(AData);
}

TTextArray2D TSpreadSheet::GetFormulaArray(const std::string& RangeName) {
    return ActiveSheet()->CellRangeByName(RangeName)->GetFormulaArray();
}
