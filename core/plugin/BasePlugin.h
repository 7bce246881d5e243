// The plug-in contract: the services a host offers to plug-ins, the base class
// of every plug-in object, and the creation function a plug-in library exports.
#pragma once

#include "Variant.h"
#include "qdexport.h"
#include "sSheet.h"

#include <cstdint>
#include <memory>
#include <string>

class TGeoObject;

// What a plug-in may ask of the program that loaded it. The ten services keep
// their order; a host is never owned by a plug-in.
class QD_API TPluginHost {
public:
    // Shows Msg to the user; returns when the user has seen it.
    virtual void ShowMessage(const std::string& Msg) = 0;
    // Shows the progress with Msg as text (empty keeps the standing text), bar at 0.
    virtual void StartProgress(const std::string& Msg) = 0;
    // Moves the bar to Percents (0..100); a non-empty Msg replaces the text.
    virtual void UpdateProgress(int32_t Percents, const std::string& Msg) = 0;
    // True once the user has cancelled the running report, and whenever no
    // progress is shown. Hosts let the user's input be handled here.
    virtual bool UserAbort() = 0;
    virtual void DoneProgress() = 0;
    // Reports directory, without a trailing "/".
    virtual std::string SavePath() = 0;
    // Templates directory of the current language, with a trailing "/".
    virtual std::string TemplatesPath() = 0;
    // Current language code, such as "ru".
    virtual std::string GetCurrentLocale() = 0;
    // A named host value; Null for a name the host does not know. "EXCEL" gives
    // the preferred spreadsheet application, 0 meaning Microsoft Excel.
    virtual Variant GetParam(const std::string& PName) = 0;
    // Hands a named value to the host, which may ignore it.
    virtual void SetParam(const std::string& PName, const Variant& Value) = 0;

    // Declared after the services so that they keep their slots.
    virtual ~TPluginHost() = default;
};

// Base of every plug-in object. The program talks to a plug-in only through the
// public operations; a plug-in overrides the protected ones. Without overrides
// a plug-in offers no verbs.
class QD_API TBasePlugin {
public:
    TBasePlugin() = default;
    TBasePlugin(const TBasePlugin&) = delete;
    TBasePlugin& operator=(const TBasePlugin&) = delete;
    virtual ~TBasePlugin();

    // Called once right after creation: keeps the host, then DoInit.
    void Init(TPluginHost* AHost);
    int32_t VerbCount();
    // Caption of a verb in the reports list; verbs run from 0 to VerbCount - 1.
    std::string VerbName(int32_t index);
    bool CanHandle(int32_t verb, TGeoObject* Obj);
    // Runs a verb; exceptions pass to the caller unchanged.
    void Execute(int32_t verb, TGeoObject* Obj);
    // Keeps the language code, then DoSetLang.
    void SetLang(const std::string& Lang);

    // Copies the template `templ` (a name in the host's templates directory)
    // for the report AFName and opens the copy in the preferred spreadsheet
    // application. True when an application is attached. The copy is filled
    // under a temporary name in the reports directory and takes the report's
    // name only in PublishReport, so an earlier report of that name survives a
    // cancelled or failed one. A spreadsheet still held from an earlier call
    // is reopened unchanged and nothing is copied, so a plug-in calls
    // KillExcel after each report. Throws Exception when the template cannot
    // be copied, and passes on failures to open the copy.
    bool LoadSpreadSheet(const std::string& templ, const std::string& AFName);
    // Closes the spreadsheet and moves the saved copy to the report's name,
    // replacing an earlier report; returns the report's path.
    std::string PublishReport();
    // Closes and drops the spreadsheet, and deletes a copy not published;
    // nothing when there is none.
    void KillExcel();
    // Has the desktop open a finished report document with xdg-open, started
    // without a shell. When the opener is missing or fails, the host is told
    // so with the file and its folder. The opener's end is awaited for at
    // most OpenerWaitMs; one still running then is left to run unwatched.
    void Launch(const std::string& ADoc);
    void SetOpenerWaitMs(int ms) { FOpenerWaitMs = ms; }

    TPluginHost* Host() const { return FHost; }
    TSpreadSheet* SpreadSheet() const { return FSpreadSheet.get(); }
    const std::string& Lang() const { return FLang; }

protected:
    virtual void DoInit();
    virtual bool GetCanHandle(int32_t verb, TGeoObject* Obj);
    virtual std::string GetVerbName(int32_t index);
    virtual int32_t GetVerbCount();
    virtual void DoExecute(int32_t verb, TGeoObject* Obj);
    // Switches the shared translation catalogue to Lang.
    virtual void DoSetLang(const std::string& Lang);

    // Whether Microsoft Excel is to be tried before Calc: exactly when the
    // host's "EXCEL" parameter is the number 0.
    bool PreferExcel();

private:
    void SayNotOpened(const std::string& why, const std::string& doc);

    TPluginHost* FHost = nullptr;
    std::unique_ptr<TSpreadSheet> FSpreadSheet;
    std::string FLang;
    std::string FReportFile;  // the report's final path
    std::string FFilledFile;  // the copy being filled, until published or dropped
    int FOpenerWaitMs = 5000;  // short: the window that asked waits meanwhile
};

// What the user is told when a file could not be opened: `why`, then the
// file's full path and its folder on lines of their own.
QD_API std::string NotOpenedMessage(const std::string& why, const std::string& file);
// A report name made safe as a file name: '"' becomes a blank, ':', '\' and '/'
// become '_'.
QD_API std::string CleanReportName(std::string AFName);
// Path of the report AFName in the directory SavePath: the cleaned name with
// ".xls" appended whatever it already ends in.
QD_API std::string ReportFileName(const std::string& SavePath, const std::string& AFName);

// The one export of a plug-in library: a new plug-in object that the caller owns
// and destroys before it closes the library; null when the plug-in cannot work.
// A plug-in defines it as `TBasePlugin* CreatePlugin() { return new TMyPlugin; }`.
QD_PLUGIN_EXPORT TBasePlugin* CreatePlugin();
using TCreatePlugin = TBasePlugin* (*)();
inline constexpr const char* CreatePluginName = "CreatePlugin";
