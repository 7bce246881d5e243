// Renders the main window and its dialogs to PNG files, for the README and
// the help:
//   quendel_screenshots DATA_DIR OUT_DIR [LANG]
//   quendel_screenshots DATA_DIR OUT_DIR LANG --tree-filter TEXT
//   quendel_screenshots DATA_DIR OUT_DIR LANG --windows
// The window opens on DATA_DIR with settings of its own (nothing of the
// user's is read or written), shows a hole, then a run of it. With LANG, the
// pictures of the help in that language: the window in it, and besides the
// window a plug-in opens for the hole's first verb (the journal window), the
// about window and the language menu. With --tree-filter, only the window
// with TEXT typed in the tree's find field and the first object found shown:
// OUT_DIR/tree-filter-LANG.png. With --windows, the window as a first start
// opens it and maximised on a 1366 x 768 screen, a run shown, and the
// settings dialog's two tabs: OUT_DIR/main-LANG.png, main-max-LANG.png,
// settings-LANG.png, settings-app-LANG.png.
#include "AboutF.h"
#include "FileIO.h"
#include "FormatSettings.h"
#include "GeoObj.h"
#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "Places.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QdPluginHost.h"
#include "QtText.h"
#include "RaceSpanLoader.h"
#include "RigKpiLoader.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <iostream>

namespace {

// The first node whose caption starts with `prefix`.
QModelIndex Find(const TObjTreeModel* m, const QString& prefix, const QModelIndex& parent = {}) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        QModelIndex i = m->index(r, 0, parent);
        if (i.data().toString().startsWith(prefix)) return i;
        if (QModelIndex found = Find(m, prefix, i); found.isValid()) return found;
    }
    return {};
}

bool Save(QWidget* w, const QString& file) {
    QApplication::processEvents();
    bool ok = w->grab().save(file);
    std::cout << (ok ? "wrote " : "failed to write ") << file.toStdString() << "\n";
    return ok;
}

// Runs the first verb of the reports list and grabs the window it opens: as it
// opens, and with its first day chosen in the day list (a combo box named
// "cbDate").
bool SaveVerbWindow(TMainForm& form, const QString& out) {
    auto* reports = form.findChild<QListWidget*>("ReportsList");
    if (reports->count() == 0) return true;
    bool ok = true, seen = false;
    QTimer::singleShot(1500, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        seen = true;
        w->resize(std::max(w->width(), 900), std::max(w->height(), 520));
        ok = Save(w, out + "journal.png") && ok;
        if (auto* days = w->findChild<QComboBox*>("cbDate"); days && days->count() > 1) {
            // As the user chooses it.
            days->setCurrentIndex(1);
            emit days->activated(1);
            QTest::qWait(200);
            ok = Save(w, out + "journal-day.png") && ok;
        }
        w->close();
    });
    reports->setCurrentRow(0);
    form.RunSelectedVerb();
    if (!seen) std::cout << "the verb opened no window\n";
    return ok;
}

// Types `text` into the tree's find field, goes on to the first object found
// with Down, and grabs the window once the object and the runs' spans show.
bool SaveTreeFilter(TMainForm& form, const QString& text, const QString& file) {
    QLineEdit* find = form.findChild<QLineEdit*>("TreeFilter");
    find->setFocus();
    find->setText(text);
    QTest::keyClick(find, Qt::Key_Down);
    if (!QTest::qWaitFor([&] { return form.LoadedObj() != nullptr && form.Spans()->Idle(); }, 20000))
        return false;
    find->setFocus();
    find->deselect();
    return Save(&form, file);
}

// Shows the first run of the first hole (the hole 942 when there is one),
// once its spans and its group "Показатели" are in, that group at the top of
// the inspector.
bool ShowRun(TMainForm& form) {
    auto* tree = form.findChild<QTreeView*>("ObjectTree");
    tree->expandAll();
    const QString holeWord = Tr("Скважина");
    QModelIndex hole = Find(form.TreeModel(), holeWord + " 942");
    if (!hole.isValid()) hole = Find(form.TreeModel(), holeWord);
    const QModelIndex run = form.TreeModel()->index(0, 0, hole);
    tree->setCurrentIndex(run);
    if (!QTest::qWaitFor(
            [&] {
                return form.LoadedObj() == form.TreeModel()->Object(run) && form.Spans()->Idle() &&
                       form.Kpi()->Idle();
            },
            20000))
        return false;
    QTest::qWait(100);
    auto* inspector = form.findChild<TObjInspector*>("Inspector");
    TInspectorModel* m = inspector->Model();
    for (int g = 0; g < m->rowCount(); ++g)
        if (m->index(g, 0).data().toString() == Tr("Показатели"))
            inspector->scrollTo(m->index(g, 0), QAbstractItemView::PositionAtTop);
    return true;
}

bool SaveWindows(TMainForm& form, const QString& out, const QString& lang) {
    if (!ShowRun(form)) return false;
    bool ok = Save(&form, out + "main-" + lang + ".png");
    // Maximised: the whole screen but the window manager's title bar.
    form.resize(1366, 740);
    QTest::qWait(200);
    ShowRun(form);
    ok = Save(&form, out + "main-max-" + lang + ".png") && ok;
    form.PropForm()->show();
    ok = Save(form.PropForm(), out + "settings-" + lang + ".png") && ok;
    auto* tabs = form.PropForm()->findChild<QTabWidget*>("PropTabs");
    tabs->setCurrentIndex(1);
    ok = Save(form.PropForm(), out + "settings-app-" + lang + ".png") && ok;
    tabs->setCurrentIndex(0);
    form.PropForm()->hide();
    return ok;
}

int Fail(const char* what) {
    std::cerr << "quendel_screenshots: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    TQdApplication app(argc, argv);
    const bool filter = argc == 6 && std::string(argv[4]) == "--tree-filter";
    const bool windows = argc == 5 && std::string(argv[4]) == "--windows";
    if (argc != 3 && argc != 4 && !filter && !windows) {
        std::cerr << "usage: quendel_screenshots DATA_DIR OUT_DIR [LANG]\n"
                     "       quendel_screenshots DATA_DIR OUT_DIR LANG --tree-filter TEXT\n"
                     "       quendel_screenshots DATA_DIR OUT_DIR LANG --windows\n";
        return 2;
    }
    const bool help = argc == 4;
    const std::string lang = argc >= 4 ? argv[3] : "ru";
    // The formats of the Russian systems the station data comes from.
    LoadLocaleFormatSettings("ru_RU");
    QTemporaryDir settings;
    TMainForm::TOptions options = TMainForm::TOptions::Program();
    options.SettingsFile = FromQ(settings.filePath("Quendel.ini"));
    options.Defaults.DataPath = RemoveTrailingSlash(argv[1]);
    options.Defaults.ReportsPath = DefaultReportsDir();
    options.Defaults.Language = lang;
    options.DesktopLocale.clear();
    QDir().mkpath(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[2]) + "/";

    TMainForm form(options);
    if (windows) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form) ||
            !QTest::qWaitFor([&] { return !form.TreeLoading(); }, 20000))
            return Fail("the window was not shown");
        return SaveWindows(form, out, QString::fromStdString(lang)) ? 0 : 1;
    }
    form.resize(1300, 760);
    form.findChild<QSplitter*>("TreeSplitter")->setSizes({566, 728});
    form.findChild<QSplitter*>("ParamsSplitter")->setSizes({460, 250});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return Fail("the window was not shown");
    if (!QTest::qWaitFor([&] { return !form.TreeLoading(); }, 20000)) return Fail("the tree was not shown");
    if (filter) {
        // Wide enough for the tree's columns.
        form.findChild<QSplitter*>("TreeSplitter")->setSizes({640, 654});
        const QString file = out + "tree-filter-" + QString::fromStdString(lang) + ".png";
        return SaveTreeFilter(form, QString::fromLocal8Bit(argv[5]), file) ? 0 : 1;
    }
    QTreeView* tree = form.findChild<QTreeView*>("ObjectTree");
    tree->expandAll();
    const QString holeWord = Tr("Скважина");
    QModelIndex hole = Find(form.TreeModel(), holeWord + " 942");
    if (!hole.isValid()) hole = Find(form.TreeModel(), holeWord);
    tree->setCurrentIndex(hole);
    if (!QTest::qWaitFor([&] { return form.LoadedObj() != nullptr && form.Spans()->Idle(); }, 20000))
        return Fail("no hole was shown");
    bool ok = Save(&form, out + "main-hole.png");
    if (help) ok = SaveVerbWindow(form, out) && ok;

    QModelIndex run = form.TreeModel()->index(0, 0, hole);
    tree->setCurrentIndex(run);
    if (!QTest::qWaitFor([&] { return form.LoadedObj() == form.TreeModel()->Object(run); }, 5000))
        return Fail("no run was shown");
    ok = Save(&form, out + "main-run.png") && ok;

    form.PropForm()->show();
    ok = Save(form.PropForm(), out + "settings.png") && ok;
    form.PropForm()->hide();

    form.PluginsHost()->StartProgress("");
    form.PluginsHost()->UpdateProgress(40, "");
    QTest::qWait(300);
    ok = Save(form.ProgressForm(), out + "progress.png") && ok;
    form.PluginsHost()->DoneProgress();
    if (!help) {
        form.close();
        return ok ? 0 : 1;
    }

    TAboutForm about(&form);
    about.show();
    ok = Save(&about, out + "about.png") && ok;
    about.hide();

    // The language menu, opened under "Отчет".
    QMenu* menu = form.findChild<QMenu*>("LanguageMenu");
    menu->popup(form.mapToGlobal(QPoint(60, 40)));
    QTest::qWait(200);
    ok = Save(menu, out + "language-menu.png") && ok;
    menu->hide();
    form.close();
    return ok ? 0 : 1;
}
