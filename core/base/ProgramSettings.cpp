#include "ProgramSettings.h"

#include "CodePage.h"
#include "Exception.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Numbers.h"
#include "Places.h"
#include "Translate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

const char kLang[] = "lang";
const char kForm[] = "форма";
const char kPlaces[] = "расположение";
const char kOther[] = "прочее";
const char kStates[] = "состояния";

int32_t ReadInteger(const TMemIniFile& ini, const char* section, const char* key, int32_t def) {
    if (!ini.ValueExists(section, key)) return def;
    return StrToIntDef(ini.ReadString(section, key), def);
}

// A threshold: a number above 0, else the default.
double ReadThreshold(const TMemIniFile& ini, const char* key, double def) {
    long double v = 0;
    if (!TryStrToFloat(ini.ReadString(kStates, key), v) || !(v > 0) || v > 1e6) return def;
    return double(v);
}

TRigStateSettings ReadRigStateSettings(const TMemIniFile& ini, const TRigStateSettings& d) {
    TRigStateSettings s;
    s.BlockWeight = ReadThreshold(ini, "вес_блока", d.BlockWeight);
    s.HookMargin = ReadThreshold(ini, "порог_веса", d.HookMargin);
    s.Flow = ReadThreshold(ini, "расход", d.Flow);
    s.Pressure = ReadThreshold(ini, "давление", d.Pressure);
    s.Rotation = ReadThreshold(ini, "обороты", d.Rotation);
    s.Wob = ReadThreshold(ini, "нагрузка", d.Wob);
    s.OnBottom = ReadThreshold(ini, "у_забоя", d.OnBottom);
    s.Movement = ReadThreshold(ini, "движение", d.Movement);
    s.TripPause = ReadThreshold(ini, "пауза_спо", d.TripPause);
    return s;
}

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Text of the settings file, always valid UTF-8: a file with a byte-order mark
// is Unicode, except for single lines that are not valid UTF-8 (appended by an
// 8-bit editor), which are read as Windows-1251; a file without a mark is
// UTF-8 when it is valid UTF-8 as a whole, else Windows-1251.
std::string DecodeSettings(const std::string& bytes) {
    if (!HasByteOrderMark(bytes)) return Utf8OrAnsi(bytes);
    std::string text = DecodeText(bytes);
    if (IsValidUtf8(text)) return text;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out += Utf8OrAnsi(std::string_view(text).substr(start, end - start));
        size_t next = text.find_first_not_of("\r\n", end);
        if (next == std::string::npos) next = text.size();
        out.append(text, end, next - end);
        start = next;
    }
    return out;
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
    s.DayStart = ReadInteger(ini, kOther, kDayStartParam, defaults.DayStart);
    if (s.DayStart < 0 || s.DayStart > 23) s.DayStart = defaults.DayStart;
    s.States = ReadRigStateSettings(ini, defaults.States);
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

namespace {

// Edits the settings file's text in memory and replaces the file with it. The
// keys are replaced in the text the file has now, so that other keys stay.
// The text is written back as valid UTF-8 whatever the file held, so that its
// next reading (ours or another program's) finds every key; a file that began
// with a byte-order mark keeps a UTF-8 one, for editors and readers that take
// a file without a mark for 8-bit text.
void EditSettingsFile(const std::string& fileName, const std::function<void(TMemIniFile&)>& edit) {
    TMemIniFile ini;
    bool marked = false;
    if (FileExists(fileName)) {
        std::string old = ReadFileBytes(fileName);
        marked = HasByteOrderMark(old);
        ini = TMemIniFile::FromText(DecodeSettings(old));
    }
    edit(ini);
    std::string dir = ExtractFileDir(fileName);
    if (!dir.empty() && !ForceDirectories(dir))
        throw Exception(_("Не удалось создать каталог") + " \"" + dir + "\": " + std::strerror(errno));
    WriteFileAtomic(fileName, (marked ? kUtf8Mark : "") + ini.ToText());
}

}  // namespace

void WriteProgramSettings(const TProgramSettings& s, const std::string& fileName) {
    EditSettingsFile(fileName, [&](TMemIniFile& ini) {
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
        ini.WriteString(kOther, kDayStartParam, std::to_string(std::clamp(s.DayStart, 0, 23)));
    });
}

std::string ReadProgramSetting(const std::string& fileName, std::string_view section, std::string_view key) {
    try {
        return TMemIniFile::FromText(DecodeSettings(ReadFileBytes(fileName))).ReadString(section, key);
    } catch (const Exception&) {
        return {};  // no file yet, or one that cannot be read
    }
}

void WriteProgramSetting(const std::string& fileName, std::string_view section, std::string_view key,
                         std::string_view value) {
    EditSettingsFile(fileName, [&](TMemIniFile& ini) { ini.WriteString(section, key, value); });
}

TProgramSettings LoadProgramSettings() { return ReadProgramSettings(SettingsFileName()); }
