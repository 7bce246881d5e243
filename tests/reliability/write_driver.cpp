// A writer that qdtool has no command for, run as a child of the reliability
// tests so that it can be killed part-way:
//   qd_write_driver journal HOLE_DIR   adds an operation to the hole's journal
//                                      and saves it as the journal window does
//   qd_write_driver settings FILE      writes the main program's settings file
#include "Exception.h"
#include "GeoObj.h"
#include "Ops.h"
#include "ProgramSettings.h"

#include <iostream>
#include <string>

namespace {

int SaveJournal(const std::string& dir) {
    TRoot root(dir);
    if (root.ItemCount() == 0 || root.Items(0)->ItemCount() == 0) throw Exception("no hole in " + dir);
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    TOperations* ops = hole->GetOperations();
    TDateTime last = ops->Count() ? ops->Items().back().Stop() : 45000;
    ops->AddOperation(last, last + 1.0 / 24, 3)->SetText("reliability");
    ops->Sort();
    hole->SaveOperations();
    return 0;
}

int SaveSettings(const std::string& file) {
    TProgramSettings s = ReadProgramSettings(file);
    s.Language = s.Language == "en" ? "ru" : "en";
    s.Top += 7;
    s.DataPath = "/data/drilling/Кедровое";
    s.ReportsPath = "/reports/Отчёты";
    WriteProgramSettings(s, file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qd_write_driver journal HOLE_DIR | settings FILE\n";
        return 2;
    }
    try {
        std::string verb = argv[1];
        if (verb == "journal") return SaveJournal(argv[2]);
        if (verb == "settings") return SaveSettings(argv[2]);
        std::cerr << "qd_write_driver: unknown verb " << verb << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "qd_write_driver: " << e.what() << "\n";
        return 1;
    }
}
