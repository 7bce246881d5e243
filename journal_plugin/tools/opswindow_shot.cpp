// Pictures of the journal window: opens it on a copy of a hole directory
// (the copy may be rewritten by the hole) and renders it to PNG files: the
// whole journal, a run filter and a day filter, or with --delete ROW the
// journal after that row was deleted ("journal-after-delete.png").
//   opswindow_shot HOLE_DIR OUT_DIR [--delete ROW]
#include "GeoObj.h"
#include "OpsJournalF.h"
#include "Translate.h"
#include "misc.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

void Shot(QWidget* w, const std::string& file) {
    QTest::qWait(50);
    if (!w->grab().save(QString::fromStdString(file))) throw Exception("cannot write \"" + file + "\"");
    std::cout << file << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool deleting = argc == 5 && std::string(argv[3]) == "--delete";
    if (argc != 3 && !deleting) {
        std::cerr << "usage: opswindow_shot HOLE_DIR OUT_DIR [--delete ROW]\n";
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    LoadLocaleFormatSettings("ru_RU");
    UseLanguage("ru");
    try {
        fs::path copy = fs::temp_directory_path() / "qd_opswindow_shot";
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(argv[1], copy / "hole", fs::copy_options::recursive);
        fs::create_directories(argv[2]);
        std::string out = IncludeTrailingSlash(argv[2]);

        TRoot root(copy.string() + "/");
        auto* hole = dynamic_cast<THole*>(root.Items(0)->Items(0));
        if (!hole) throw Exception("no hole in \"" + std::string(argv[1]) + "\"");
        TOpsJournalForm form;
        form.SetHole(hole);
        form.show();
        if (deleting) {
            form.SetSelectedIndex(std::stoi(argv[4]));
            form.ActionDeleteExecute();
            Shot(&form, out + "journal-after-delete.png");
            form.SetModified(false);  // the copy is not saved
            form.hide();
            fs::remove_all(copy);
            return 0;
        }
        form.SetSelectedIndex(5);
        Shot(&form, out + "journal-window.png");

        if (hole->GetItemCount() > 0) form.SelectRace(hole->Race(0));
        form.findChild<QComboBox*>("cbRace")->setFocus();
        Shot(&form, out + "journal-window-run.png");

        form.findChild<QComboBox*>("cbRace")->setCurrentIndex(0);
        form.findChild<QComboBox*>("cbDate")->setCurrentIndex(1);
        form.SetSelectedIndex(0);
        Shot(&form, out + "journal-window-day.png");
        form.hide();
        fs::remove_all(copy);
    } catch (const std::exception& e) {
        std::cerr << "opswindow_shot: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
