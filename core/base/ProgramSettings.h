// The main program's settings file "Quendel.ini" (see SettingsFileName): the
// user's choices carried from one run to the next. Read by the program at
// start-up and by qdtool; written by the program at exit and when the user
// confirms its settings dialog.
//
//   [lang]          language           text     "ru"
//   [форма]         верх лево          integer  108, 80 (window position)
//                   ширина высота      integer  the designed window size
//                   ширина_дерева      integer  397 (tree pane width)
//                   высота_параметров  integer  233 (parameters pane height)
//   [расположение]  путь               text     DefaultDataDir()
//                   путь_отчетов       text     DefaultReportsDir()
//   [прочее]        excel              integer  0 (0 Microsoft Excel, else Calc)
//                   начало_суток       integer  0 (hour 0..23 at which the days of
//                                               the balance of calendar time begin)
//   [состояния]     the thresholds of the rig states (TRigStateSettings), read
//                   only: the program never writes them, so that what the
//                   user typed stays as typed
//   [планы]         a hole's directory path: the plan file of its time-depth
//                   chart (read and written by the chart plug-in)
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>

// The program's day-start hour: its settings key (section "прочее") and the
// host parameter under which plug-ins ask for it.
inline constexpr const char* kDayStartParam = "начало_суток";

// Thresholds by which the rig states are told from a run's records. A key
// that is missing, does not read as a number or is not above 0 gives the
// default.
struct TRigStateSettings {
    // The travelling block with its hook and top drive, t ("вес_блока"); 0:
    // found in each run's records (the lowest hook load held at least 30 s
    // that recurs at least three times).
    double BlockWeight = 0;
    double HookMargin = 2;  // t above the block weight: the string hangs on the hook ("порог_веса")
    double Flow = 2;  // l/s of inlet flow: the pumps run ("расход")
    double Pressure = 5;  // атм of inlet pressure, and above the hole's zero pressure ("давление")
    double Rotation = 5;  // rpm of the rotary ("обороты")
    double Wob = 1;  // t of weight on bit: the bit drills ("нагрузка")
    double OnBottom = 0.3;  // m: a bit this close to the hole's depth is on bottom ("у_забоя")
    double Movement = 1;  // m/min of bit travel: the bit moves ("движение")
    double TripPause = 20;  // min without bit travel that end a trip ("пауза_спо")
    bool operator==(const TRigStateSettings&) const = default;
};

struct TProgramSettings {
    // The window's designed size: a client area of 792 by 563 pixels and a
    // menu bar; the window manager's frame is not counted.
    static constexpr int32_t kDesignedWidth = 792;
    static constexpr int32_t kDesignedHeight = 585;

    std::string Language = "ru";
    int32_t Top = 108;
    int32_t Left = 80;
    int32_t Width = kDesignedWidth;
    int32_t Height = kDesignedHeight;
    int32_t TreeWidth = 397;
    int32_t ParamsHeight = 233;
    std::string DataPath;  // data directory, without a trailing "/"
    std::string ReportsPath;  // reports directory, without a trailing "/"
    int32_t Excel = 0;  // as read; written back as 0 or 1
    int32_t DayStart = 0;  // 0..23; a value outside gives the default
    TRigStateSettings States;
};

// Defaults of every key: the data and reports directories are the default ones
// of the running program.
QD_API TProgramSettings DefaultProgramSettings();

// Reads a settings file: a missing or unreadable file or key gives the
// default; an empty value stays empty. The text is UTF-8, or Windows-1251 when
// it is not valid UTF-8. One trailing "/" is removed from each directory.
QD_API TProgramSettings ReadProgramSettings(const std::string& fileName,
                                            const TProgramSettings& defaults = DefaultProgramSettings());
// The same from the text of a settings file.
QD_API TProgramSettings ParseProgramSettings(const std::string& bytes, const TProgramSettings& defaults);

// Writes the settings into the file, replacing these keys and keeping the
// file's other sections and keys, as UTF-8. The file is replaced atomically and
// its directory created when missing; a failure throws Exception naming the
// file and leaves the file as it was.
QD_API void WriteProgramSettings(const TProgramSettings& settings, const std::string& fileName);

// The running program's settings (SettingsFileName()).
QD_API TProgramSettings LoadProgramSettings();

// One key of any section, as the file holds it; "" when the file or the key is
// missing. For sections the program keeps for others (a chart's plan files).
QD_API std::string ReadProgramSetting(const std::string& fileName, std::string_view section,
                                      std::string_view key);
// Sets one key, keeping the file's other sections and keys, written as
// WriteProgramSettings writes; throws Exception as it does.
QD_API void WriteProgramSetting(const std::string& fileName, std::string_view section, std::string_view key,
                                std::string_view value);
