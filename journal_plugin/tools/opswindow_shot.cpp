// Pictures of the journal window: opens it on a copy of a hole directory
// (the copy may be rewritten by the hole) and renders it to PNG files:
// "journal-<lang>.png", the journal with an operation in the editor, in the
// interface language LANG (Russian by default, with the desktop formats of
// that language), or with --delete ROW the journal after that row was
// deleted ("journal-after-delete.png").
//   opswindow_shot HOLE_DIR OUT_DIR [--lang LANG] [--delete ROW]
#include "FormatSettings.h"
#include "GeoObj.h"
#include "OpsJournalF.h"
#include "Translate.h"
#include "misc.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <filesystem>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

void Shot(QWidget* w, const std::string& file) {
    QTest::qWait(50);
    if (!w->grab().save(QString::fromStdString(file))) throw Exception("cannot write \"" + file + "\"");
    std::cout << file << "\n";
}

// The options after the two directories, by name.
bool ReadOptions(int argc, char** argv, std::map<std::string, std::string>& options) {
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name != "--lang" && name != "--delete") return false;
        options[name] = argv[i + 1];
    }
    return argc >= 3 && argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options{{"--lang", "ru"}};
    if (!ReadOptions(argc, argv, options)) {
        std::cerr << "usage: opswindow_shot HOLE_DIR OUT_DIR [--lang LANG] [--delete ROW]\n";
        return 2;
    }
    const std::string lang = options["--lang"];
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    LoadLocaleFormatSettings(lang == "en" ? "en_US" : "ru_RU");
    SetLocaleDir(ProgramDir() + QD_CATALOGUE_DIR);
    UseLanguage(lang);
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
        form.findChild<QWidget*>("List")->setFocus();
        if (options.count("--delete")) {
            form.SetSelectedIndex(std::stoi(options["--delete"]));
            form.ActionDeleteExecute();
            Shot(&form, out + "journal-after-delete.png");
        } else {
            form.SetSelectedIndex(5);
            Shot(&form, out + "journal-" + lang + ".png");
        }
        form.SetModified(false);  // the copy is not saved
        form.hide();
        fs::remove_all(copy);
    } catch (const std::exception& e) {
        std::cerr << "opswindow_shot: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
