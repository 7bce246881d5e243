// The report "Баланс времени и ТЭП" of an area or a hole of a data directory
// for the documentation: made by the report's own code in a private office
// and saved into OUT_DIR, whose path it prints; scripts/screenshots.sh turns
// its first page into a picture. The data directory is read from a copy (a
// hole without a journal writes one).
//   tep_shot DATA_DIR OUT_DIR (--area NAME | --hole SUBDIR) [--lang LANG] [--day-start HH]
#include "BasePlugin.h"
#include "ConsoleHost.h"
#include "FileIO.h"
#include "FormatSettings.h"
#include "GeoObj.h"
#include "OfficeBridge.h"
#include "TepReport.h"
#include "Translate.h"
#include "misc.h"

#include <filesystem>
#include <iostream>
#include <map>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TGeoObject* Find(TGeoObject* node, const std::map<std::string, std::string>& o, const std::string& data) {
    for (int i = 0; i < node->ItemCount(); ++i) {
        TGeoObject* child = node->Items(i);
        if (o.count("--area") && dynamic_cast<TSquare*>(child) &&
            child->Caption().find(o.at("--area")) != std::string::npos)
            return child;
        if (o.count("--hole") && dynamic_cast<THole*>(child) &&
            child->Path() == IncludeTrailingSlash(PathJoin(data, o.at("--hole"))))
            return child;
        if (TGeoObject* found = Find(child, o, data)) return found;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> o{{"--lang", "ru"}, {"--day-start", "0"}};
    for (int i = 3; i + 1 < argc; i += 2) o[argv[i]] = argv[i + 1];
    if (argc < 5 || argc % 2 == 0 || (o.count("--area") == 0) == (o.count("--hole") == 0)) {
        std::cerr << "usage: tep_shot DATA_DIR OUT_DIR (--area NAME | --hole SUBDIR) [--lang LANG] "
                     "[--day-start HH]\n";
        return 2;
    }
    const std::string lang = o["--lang"];
    LoadLocaleFormatSettings(lang == "en" ? "en_US" : "ru_RU");
    SetLocaleDir(ProgramDir() + QD_PROGRAMS_FROM_TOOL "locale/");
    UseLanguage(lang);
    TOfficeOptions office = OfficeOptionsFromEnvironment();
    office.ModulePath = ProgramDir() + QD_PROGRAMS_FROM_TOOL "libqduno.so";
    SetOfficeOptions(office);
    int status = 1;
    try {
        const fs::path copy = fs::temp_directory_path() / ("qd_tep_shot_" + std::to_string(getpid()));
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(argv[1], copy / "data", fs::copy_options::recursive);
        const std::string data = (copy / "data").string();
        TRoot root(data);
        TGeoObject* obj = Find(&root, o, data);
        if (!obj) throw Exception("no such area or hole in \"" + std::string(argv[1]) + "\"");
        fs::create_directories(argv[2]);
        TConsoleHost host({fs::absolute(argv[2]).string(),
                           ProgramDir() + QD_PROGRAMS_FROM_TOOL "templates/" + lang + "/", lang, 1,
                           std::stoi(o["--day-start"])});
        TBasePlugin plugin;
        plugin.Init(&host);
        TTepReportResult r = TTepReport(plugin, *obj).Execute(false);
        if (r.Saved) {
            std::cout << r.FileName << "\n";
            status = 0;
        }
        fs::remove_all(copy);
    } catch (const std::exception& e) {
        std::cerr << "tep_shot: " << e.what() << "\n";
    }
    ReleaseOffice();
    return status;
}
