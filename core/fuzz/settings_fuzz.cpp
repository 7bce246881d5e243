// The main program's settings file: any bytes read without a crash, and the
// settings read back unchanged after they are written (directories lose one
// trailing "/" when read, so they are compared after a second round); the rig
// state thresholds, which are never written, stay as the file had them.
#include "FileIO.h"
#include "FuzzDir.h"
#include "ProgramSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    TProgramSettings defaults;
    defaults.DataPath = "/data";
    defaults.ReportsPath = "/reports";
    TProgramSettings s = ParseProgramSettings(bytes, defaults);
    static const std::string file = PathJoin(FuzzDir(), "Quendel.ini");
    WriteScratchFile(file, bytes);
    WriteProgramSettings(s, file);
    TProgramSettings once = ReadProgramSettings(file, defaults);
    WriteProgramSettings(once, file);
    TProgramSettings twice = ReadProgramSettings(file, defaults);
    if (once.Top != s.Top || once.Left != s.Left || once.Width != s.Width || once.Height != s.Height ||
        once.TreeWidth != s.TreeWidth || once.ParamsHeight != s.ParamsHeight || once.Language != s.Language)
        std::abort();
    if (twice.DataPath != once.DataPath || twice.ReportsPath != once.ReportsPath || twice.Excel != once.Excel)
        std::abort();
    // The rig state thresholds are never written: the file keeps them as they were.
    const TRigStateSettings& a = s.States;
    if (!(a == twice.States)) std::abort();
    for (double v :
         {a.HookMargin, a.Flow, a.Pressure, a.Rotation, a.Wob, a.OnBottom, a.Movement, a.TripPause})
        if (!(v > 0)) std::abort();
    return 0;
}
