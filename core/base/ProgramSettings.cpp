#include "ProgramSettings.h"

#include "CodePage.h"
#include "Exception.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Numbers.h"
#include "Places.h"
#include "Translate.h"

#include <cerrno>
#include <cstring>

namespace {

const char kLang[] = "lang";
const char kForm[] = "форма";
const char kPlaces[] = "расположение";
const char kOther[] = "прочее";

int32_t ReadInteger(const TMemIniFile& ini, const char* section, const char* key, int32_t def) {
    if (!ini.ValueExists(section, key)) return def;
    return StrToIntDef(ini.ReadString(section, key), def);
}

// Text of the settings file: UTF-8 (a byte-order mark is dropped), or
// Windows-1251 when the bytes are not valid UTF-8.
std::string DecodeSettings(const std::string& bytes) {
    if (HasByteOrderMark(bytes)) return DecodeText(bytes);
    return Utf8OrAnsi(bytes);
}

}  // namespace

TProgramSettings DefaultProgramSettings() {
    TProgramSettings s;
    s.DataPath = RemoveTrailingSlash(DefaultDataDir());
    s.ReportsPath = RemoveTrailingSlash(DefaultReportsDir());
    return s;
}

TProgramSettings ParseProgramSettings(const std::string& bytes, const TProgramSettings& defaults) {
    TMemIniFile ini = TMemIniFile::FromText(DecodeSettings(bytes));
    TProgramSettings s;
    s.Language = ini.ReadString(kLang, "language", defaults.Language);
    s.Top = ReadInteger(ini, kForm, "верх", defaults.Top);
    s.Left = ReadInteger(ini, kForm, "лево", defaults.Left);
    s.Width = ReadInteger(ini, kForm, "ширина", defaults.Width);
    s.Height = ReadInteger(ini, kForm, "высота", defaults.Height);
    s.TreeWidth = ReadInteger(ini, kForm, "ширина_дерева", defaults.TreeWidth);
    s.ParamsHeight = ReadInteger(ini, kForm, "высота_параметров", defaults.ParamsHeight);
    // Directories are stored as text; a name on disk that is not UTF-8 is found
    // again by its Windows-1251 bytes.
    s.DataPath = ini.ValueExists(kPlaces, "путь")
                     ? PathFromDisplay(RemoveTrailingSlash(ini.ReadString(kPlaces, "путь")))
                     : defaults.DataPath;
    s.ReportsPath = ini.ValueExists(kPlaces, "путь_отчетов")
                        ? PathFromDisplay(RemoveTrailingSlash(ini.ReadString(kPlaces, "путь_отчетов")))
                        : defaults.ReportsPath;
    s.Excel = ReadInteger(ini, kOther, "excel", defaults.Excel);
    return s;
}

TProgramSettings ReadProgramSettings(const std::string& fileName, const TProgramSettings& defaults) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const Exception&) {
        return defaults;  // no file yet, or one that cannot be read: the defaults hold
    }
    return ParseProgramSettings(bytes, defaults);
}

void WriteProgramSettings(const TProgramSettings& s, const std::string& fileName) {
    // The keys are replaced in the text the file has now, so that other keys stay.
    TMemIniFile ini;
    if (FileExists(fileName)) ini = TMemIniFile::FromText(DecodeSettings(ReadFileBytes(fileName)));
    ini.WriteString(kLang, "language", s.Language);
    ini.WriteString(kPlaces, "путь", DisplayPath(s.DataPath));
    ini.WriteString(kPlaces, "путь_отчетов", DisplayPath(s.ReportsPath));
    ini.WriteString(kForm, "верх", std::to_string(s.Top));
    ini.WriteString(kForm, "лево", std::to_string(s.Left));
    ini.WriteString(kForm, "ширина", std::to_string(s.Width));
    ini.WriteString(kForm, "высота", std::to_string(s.Height));
    ini.WriteString(kForm, "ширина_дерева", std::to_string(s.TreeWidth));
    ini.WriteString(kForm, "высота_параметров", std::to_string(s.ParamsHeight));
    ini.WriteString(kOther, "excel", s.Excel != 0 ? "1" : "0");
    std::string dir = ExtractFileDir(fileName);
    if (!dir.empty() && !ForceDirectories(dir))
        throw Exception(_("Не удалось создать каталог") + " \"" + dir + "\": " + std::strerror(errno));
    WriteFileAtomic(fileName, ini.ToText());
}

TProgramSettings LoadProgramSettings() { return ReadProgramSettings(SettingsFileName()); }
