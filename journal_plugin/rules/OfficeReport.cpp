#include "OfficeReport.h"

#include "BasePlugin.h"
#include "OfficeBridge.h"
#include "Translate.h"

TOfficeReport RunOfficeReport(TBasePlugin& plugin, const TOfficeReportSteps& steps, bool open) {
    TPluginHost& host = *plugin.Host();
    const std::string loading = _("Загрузка приложения электронной таблицы...");
    TOfficeReport result;
    host.StartProgress(steps.FirstText.empty() ? loading : steps.FirstText);
    bool filled = false;
    try {
        // After the preparation the progress tells of the office, which
        // starts without letting the window paint: the window is let paint
        // (and a cancel pressed meanwhile is taken) before.
        bool going = !steps.Prepare || steps.Prepare();
        if (going && steps.Prepare) {
            host.UpdateProgress(steps.LoadAt, loading);
            going = !host.UserAbort();
        }
        if (going) {
            if (!plugin.LoadSpreadSheet(steps.Template, steps.Name)) {
                host.ShowMessage(_("Не найдены Excel или OpenOffice"));
            } else {
                host.UpdateProgress(steps.FillAt, _("Формирование отчёта..."));
                filled = steps.Fill();
            }
        }
        // The progress goes before the report is published, which may ask.
        host.DoneProgress();
        if (filled) result.FileName = plugin.PublishReport();
    } catch (...) {
        plugin.KillExcel();
        host.DoneProgress();
        throw;
    }
    // Released before the report is opened, which the office would hold; a
    // cancelled copy is dropped unsaved.
    plugin.KillExcel();
    result.Saved = filled;
    if (filled && open) plugin.Launch(result.FileName);
    return result;
}

void StartPageAt(IOfficeObject& sheet, int32_t row) {
    sheet.CellRangeByPosition(0, row, 0, row)->SetRowsPropertyValue("IsStartOfNewPage", true);
}
