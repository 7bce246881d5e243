// The main window "Отчеты": the object tree, the parameter inspector and the
// reports list of the shown object; start-up and exit of the program's work.
#pragma once

#include "InspValues.h"
#include "ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TGeoObject;
class TObjInspector;
class TObjTreeModel;
class TPlugins;
class TProgressForm;
class TPropForm;
class TRaceSpanLoader;
class TRigKpiLoader;
class TRoot;
class TTreeLoader;
class TqdPluginHost;

// The application: every exception that escapes an event handler is shown in a
// message box titled "Ошибка:" and the program goes on.
class TQdApplication : public QApplication {
public:
    TQdApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// "Quendel - Отчеты": the title of the program's own message boxes.
QString ApplicationTitle();
// A message box titled "Ошибка:" with the error icon.
void ShowErrorBox(QWidget* parent, const QString& message);

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Where the window finds its settings and plug-ins; tests point them
    // elsewhere.
    struct TOptions {
        std::string SettingsFile;
        std::string PluginsDir;
        std::string PluginsFallbackDir;
        TProgramSettings Defaults;
        // How runs' spans are taken (RaceSpanLoader.h: TRaceSpanLoader::TMode);
        // the program takes them on a worker.
        int SpanMode = 1;
        // The HTML help folder; empty for none.
        std::string HelpDir;
        // The desktop's locale ("en_US"), whose language a first start
        // takes when it is offered; empty: the default's.
        std::string DesktopLocale;
        // How long a row of the tree stays current before its object is
        // shown, so that keys run through rows without loading each (ms).
        int SelectionDelayMs = 300;
        // The running program's places.
        static TOptions Program();
    };

    explicit TMainForm(const TOptions& options = TOptions::Program());
    ~TMainForm() override;

    // ---- what the host services reach ----
    const std::string& Path() const { return FPath; }
    const std::string& SavePath() const { return FSavePath; }
    const std::string& TemplatesPath() const { return FTemplatesPath; }
    const std::string& Lang() const { return FLang; }
    TProgressForm* ProgressForm() const { return FProgressForm.get(); }
    TPropForm* PropForm() const { return FPropForm; }
    TqdPluginHost* PluginsHost() const { return FPluginsHost.get(); }
    TPlugins* Plugins() const { return FPlugins.get(); }

    // ---- for tests and tools ----
    // The window's widgets are reached by their object names ("ObjectTree",
    // "Inspector", "ReportsList", "TreeFilter", "TreeNote", the menus and
    // actions); here are the object shown and the tree's model, span loader
    // and figures loader behind them.
    TGeoObject* LoadedObj() const { return FLoadedObj; }
    TObjTreeModel* TreeModel() const { return FTreeModel; }
    TRaceSpanLoader* Spans() const { return FSpans; }
    // Takes the inspector's group "Показатели" of the shown run or hole.
    TRigKpiLoader* Kpi() const { return FKpi; }

    // Rebuilds the tree from the data directory; the shown object's edits are
    // saved first (when that fails the user is told and the tree stays). The
    // directory is searched on a worker: a small one is shown before this
    // returns, a big one when its search ends (TreeLoaded), meanwhile the
    // status bar counts the directories searched and Esc cancels the search.
    void LoadTree();
    // The search of the data directory is going on.
    bool TreeLoading() const;
    // Applies a language once the shown object is saved (else nothing
    // changes): texts retranslated, every plug-in told, the
    // templates directory of the language, the tree reloaded.
    void ApplyLanguage(const std::string& code);
    // Puts every text of the window and its dialogs in the current language.
    void Retranslate();
    // The help page of the current language in the desktop's browser; nothing
    // without the help folder.
    void ShowHelp();
    // The about window, modal.
    void ShowAbout();
    // Lists what loading the data directory left out and why.
    void ShowSkipped();
    // Shows an object's parameters and verbs; the object shown so far is saved
    // first, and stays shown when that fails.
    void ShowObject(TGeoObject* obj);
    // Ends the inspector's edit and saves the shown object when it was
    // modified; false (after telling the user) when saving failed, with the
    // object's edits and Modified kept.
    bool CommitAndSave();
    // Runs the selected verb of the reports list on the focused tree object.
    void RunSelectedVerb();
    // The settings dialog; its OK saves the shown object first (a failure
    // keeps the dialog open and takes nothing over), then the directories
    // are taken over, the settings written and the tree reloaded.
    void EditProperties();
    // Writes the settings file; a failure is shown.
    bool WriteSettings();
    // The current settings: window, panes, directories, language, application.
    TProgramSettings CurrentSettings() const;

signals:
    // An object's parameters and verbs are now shown.
    void ObjectShown(TGeoObject* obj);
    // A tree searched from the data directory is now shown.
    void TreeLoaded();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateViews();
    QWidget* CreateTreeBody();
    void CreateMenu();
    TProgramSettings StartSettings() const;
    void ApplySettings(const TProgramSettings& s);
    void FitReportsPane();
    void ShowNoObject();
    void LeaveObject();
    void FillReports(TGeoObject* obj);
    // The status bar's notice that the shown object's hole journal lives in
    // memory only; hidden when there is none.
    void ShowJournalNotice(TGeoObject* obj);
    void UpdateActions();
    void SelectionTick();
    void TreeReady();
    int FitTreeColumns();
    void WidenTreePane();
    void ShowSearchCount();
    void UpdateTreeNote();
    void ApplyFind();
    void OpenRows(const std::vector<TGeoObject*>& objects, TGeoObject* current);
    std::vector<std::string> OpenRowKeys() const;
    bool HandleFindKey(QObject* watched, int key);
    void FocusObject(TGeoObject* obj);
    void ValueWritten(TGeoObject* obj);
    bool HandleWheel(QWidget* target, int delta);
    QLabel* PaneTitle(const char* name);

    TOptions FOptions;
    std::string FPath;
    std::string FSavePath;
    std::string FTemplatesPath;
    std::string FLang = "ru";
    std::unique_ptr<TqdPluginHost> FPluginsHost;
    std::unique_ptr<TPlugins> FPlugins;
    std::unique_ptr<TRoot> FRoot;
    // The tree's state kept over a reload (a change of language): the keys
    // (TreeKey) of the open rows and of the focused one.
    struct TTreeState {
        std::vector<std::string> Open;
        std::string Current;
    };
    std::unique_ptr<TTreeState> FKeepTree;
    // The rows the user had open before the find narrowed the tree.
    std::vector<std::string> FOpenBeforeFind;
    TGeoObject* FFirstFound = nullptr;  // by the find text
    bool FSearchCancelled = false;
    bool FTreePaneSized = false;  // the first tree shown sizes the tree pane
    bool FTreePaneMoved = false;  // by the user
    int FTreeColumns = 0;  // the width the tree's columns need
    bool FReportsPaneMoved = false;  // by the user
    // The window's size as stored and as fitted to the screen at start.
    QSize FStoredSize;
    QSize FFittedSize;
    TGeoObject* FLoadedObj = nullptr;
    TGroupStates FRaceInspectorState;
    bool FRunningVerb = false;
    bool FTreeLoaded = false;
    // A save failure is being told: the selection tick waits meanwhile.
    bool FTellingFailure = false;
    QElapsedTimer FLastVerbRun;

    std::unique_ptr<TProgressForm> FProgressForm;
    TPropForm* FPropForm = nullptr;
    TRaceSpanLoader* FSpans = nullptr;
    TRigKpiLoader* FKpi = nullptr;
    TTreeLoader* FLoader = nullptr;
    QLineEdit* FFilter = nullptr;
    QStackedWidget* FTreeStack = nullptr;
    QLabel* FTreeNote = nullptr;
    QLabel* FSearchPanel = nullptr;
    QTimer FSearchTimer;
    QAction* FActionFind = nullptr;
    TObjTreeModel* FTreeModel = nullptr;
    QTreeView* FTree = nullptr;
    TObjInspector* FInspector = nullptr;
    QListWidget* FReports = nullptr;
    QSplitter* FHSplit = nullptr;
    QSplitter* FVSplit = nullptr;
    QLabel* FTreeTitle = nullptr;
    QLabel* FParamsTitle = nullptr;
    QLabel* FReportsTitle = nullptr;
    QLabel* FHintPanel = nullptr;
    QLabel* FPathPanel = nullptr;
    QLabel* FNoticePanel = nullptr;  // a journal rebuilt but not saved
    QToolButton* FSkippedButton = nullptr;  // shown while loading left something out
    QMenu* FFileMenu = nullptr;
    QMenu* FReportMenu = nullptr;
    QAction* FActionProperties = nullptr;
    QAction* FFileExit = nullptr;
    QAction* FActionShowReport = nullptr;
    QMenu* FLanguageMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QAction* FActionHelp = nullptr;
    QAction* FActionAbout = nullptr;
    QTimer FSelTimer;
};
