// Renders the main window and its dialogs to PNG files, for the README:
//   quendel_screenshots DATA_DIR OUT_DIR
// The window opens on DATA_DIR with settings of its own (nothing of the
// user's is read or written), shows a hole, then a run of it.
#include "FileIO.h"
#include "FormatSettings.h"
#include "GeoObj.h"
#include "Main.h"
#include "ObjTree.h"
#include "Places.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QdPluginHost.h"
#include "QtText.h"
#include "RaceSpans.h"

#include <QDir>
#include <QSplitter>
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

int Fail(const char* what) {
    std::cerr << "quendel_screenshots: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    TQdApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: quendel_screenshots DATA_DIR OUT_DIR\n";
        return 2;
    }
    LoadLocaleFormatSettings("ru_RU");
    QTemporaryDir settings;
    TMainForm::TOptions options = TMainForm::TOptions::Program();
    options.SettingsFile = FromQ(settings.filePath("Quendel.ini"));
    options.Defaults.DataPath = RemoveTrailingSlash(argv[1]);
    options.Defaults.ReportsPath = DefaultReportsDir();
    QDir().mkpath(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[2]) + "/";

    TMainForm form(options);
    form.resize(1300, 760);
    form.findChild<QSplitter*>("TreeSplitter")->setSizes({566, 728});
    form.findChild<QSplitter*>("ParamsSplitter")->setSizes({460, 250});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return Fail("the window was not shown");
    QTreeView* tree = form.Tree();
    tree->expandAll();
    QModelIndex hole = Find(form.TreeModel(), "Скважина 942");
    if (!hole.isValid()) hole = Find(form.TreeModel(), "Скважина");
    tree->setCurrentIndex(hole);
    if (!QTest::qWaitFor([&] { return form.LoadedObj() != nullptr && form.Spans()->Idle(); }, 20000))
        return Fail("no hole was shown");
    bool ok = Save(&form, out + "main-hole.png");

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
    form.close();
    return ok ? 0 : 1;
}
