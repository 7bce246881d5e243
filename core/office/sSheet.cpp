#include "sSheet.h"

#include "FileIO.h"
#include "Translate.h"
#include "misc.h"

#include <filesystem>

namespace {

const char* const kCalcDocument = "com.sun.star.sheet.SpreadsheetDocument";

}  // namespace

TSpreadSheet::TSpreadSheet(std::string AFileName) : FFileName(std::move(AFileName)) {}

TSpreadSheet::~TSpreadSheet() {
    try {
        Unload();
    } catch (...) {
        // a destructor reports nothing; the references are dropped anyway
    }
}

// ---- the document's life ----

void TSpreadSheet::Load(bool PreferExcel) {
    if (PreferExcel) {
        if (!LoadExcel()) LoadCalc();
    } else if (!LoadCalc()) {
        LoadExcel();
    }
}

// Excel does not exist on this platform: it can never be started.
bool TSpreadSheet::LoadExcel() { return false; }

bool TSpreadSheet::LoadCalc() {
    IOfficeBridge* bridge = OfficeBridge();
    if (!bridge) return false;
    std::shared_ptr<IOfficeApp> app = bridge->Connect(GetOfficeOptions());
    if (!app) return false;
    FSheetApp = app;
    // Always hidden: the window is shown only by SetVisible(true).
    FSheetDoc =
        app->LoadComponentFromURL(oo_filename(FFileName), "_blank", 0, {MakePropertyValue("Hidden", true)});
    if (!FSheetDoc) throw Exception(_("Не удалось открыть файл") + ": " + FFileName);
    if (!FSheetDoc->SupportsService(kCalcDocument)) return false;
    FIsExcel = false;
    return true;
}

void TSpreadSheet::Unload() {
    if (!AppLoaded()) return;
    if (FSheetDoc) {
        try {
            FSheetDoc->Dispose();
        } catch (...) {
            // closing errors are of no interest: the reference goes anyway
        }
    }
    FSheetDoc.reset();
    FSheetApp.reset();
}

void TSpreadSheet::Detach() {
    FSheetDoc.reset();
    FSheetApp.reset();
}

bool TSpreadSheet::AppLoaded() const { return FSheetApp != nullptr; }
bool TSpreadSheet::DocLoaded() const { return FSheetDoc != nullptr; }

IOfficeObject& TSpreadSheet::Document() const {
    if (!FSheetDoc) throw Exception(_("Документ электронной таблицы не открыт"));
    return *FSheetDoc;
}

void TSpreadSheet::SetVisible(bool visible) {
    if (visible == FVisible) return;
    // Without a document there is no window yet; Load opens it hidden anyway.
    if (FSheetDoc) FSheetDoc->SetWindowVisible(visible);
    FVisible = visible;
}

void TSpreadSheet::Save() {
    try {
        Document().Store();
    } catch (const Exception& e) {
        // The office's own reasons stay out; that the office is gone (ended,
        // or stopped for not answering) is said after our sentence.
        if (FSheetApp && !FSheetApp->Alive())
            throw Exception(_("Ошибка сохранения отчёта.") + std::string(" ") + e.what());
        throw Exception(_("Ошибка сохранения отчёта."));
    } catch (...) {
        throw Exception(_("Ошибка сохранения отчёта."));
    }
}

void TSpreadSheet::SaveAs(const std::string& APath, const std::string& AFName) {
    std::string target = PathJoin(APath, CleanFileName(AFName) + ".xls");
    // The office overwrites only when told so with a true flag.
    Document().StoreAsURL(oo_filename(target), {MakePropertyValue("FilterName", std::string("MS Excel 97")),
                                                MakePropertyValue("Overwrite", true)});
}

void TSpreadSheet::BeginUpdate() {
    IOfficeObject& doc = Document();
    doc.AddActionLock();
    doc.LockControllers();
    doc.SetWindowEnabled(false);
}

void TSpreadSheet::EndUpdate() {
    IOfficeObject& doc = Document();
    doc.SetWindowEnabled(true);
    doc.UnlockControllers();
    doc.RemoveActionLock();
}

// ---- sheets ----

int32_t TSpreadSheet::SheetCount() { return Document().SheetCount(); }

bool TSpreadSheet::ActivateSheetByName(const std::string& name) {
    try {
        IOfficeObject& doc = Document();
        doc.SetActiveSheet(doc.SheetByName(name));
        return true;
    } catch (...) {
        return false;
    }
}

TOfficeRef TSpreadSheet::ActiveSheet() { return Document().ActiveSheet(); }

void TSpreadSheet::OoRestoreSheet(const TOfficeRef& sheet) {
    IOfficeObject& doc = Document();
    doc.SetActiveSheet(doc.SheetByName(sheet->GetName()));
}

// ---- office support ----

// The office's own conversion: a plain "file://" + path would send "#" and "%"
// in a name to a different file.
std::string TSpreadSheet::oo_filename(const std::string& name) {
    IOfficeBridge* bridge = OfficeBridge();
    if (!bridge) throw Exception(_("LibreOffice не найден"));
    return bridge->FileUrl(std::filesystem::absolute(name).lexically_normal().string());
}

TPropertyValue TSpreadSheet::MakePropertyValue(const std::string& PropertyName,
                                               const TOfficeValue& PropertyValue) {
    return TPropertyValue{PropertyName, PropertyValue};
}

TStarRecord TSpreadSheet::CreateStarObject(const std::string& AName) {
    if (!FSheetApp) throw Exception(_("LibreOffice не подключён"));
    return FSheetApp->CreateStruct(AName);
}

void TSpreadSheet::ooDispatch(const std::string& Command, const TPropertyValues& Params) {
    Document().Dispatch(Command, Params);
}
