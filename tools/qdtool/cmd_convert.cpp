// qdtool convert IN OUT [--autocorrect] [--fill-gaps] [--step-time SECONDS]
// [--step-depth METRES]: loads a measurements file, applies the corrections asked
// for and saves it in the format of another name (for example an old ".tim" run
// as ".realtim", or any run as ".las").
#include "Command.h"

#include "FileIO.h"
#include "MFiles.h"

#include <iostream>
#include <optional>

namespace {

struct TConvertOptions {
    std::string In, Out;
    bool AutoCorrect = false;
    bool FillGaps = false;
    std::optional<uint32_t> StepTime;
    std::optional<double> StepDepth;
};

// The options that work on one axis only; the file's name fixes its axis.
std::string AxisError(const TConvertOptions& o, TMeasureKind kind) {
    if (kind != mkDepth && (o.FillGaps || o.StepDepth))
        return "--fill-gaps and --step-depth work on depth files (.dep, .realdep, .reallag, .las); " + o.In +
               " is a time file";
    if (kind != mkTime && o.StepTime)
        return "--step-time works on time files (.tim, .realtim); " + o.In + " is a depth file";
    return {};
}

int Run(const TConvertOptions& o) {
    TMeasuresFile f(PathFromDisplay(o.In));
    if (std::string e = AxisError(o, f.MeasureKind()); !e.empty()) {
        std::cerr << "qdtool convert: " << e << "\n";
        return 2;
    }
    f.SetAutoCorrect(o.AutoCorrect);  // applies while the records are read
    f.LoadFromFile();
    int notes = f.NotesCount();
    if (o.FillGaps) f.AdjustStep(nullptr);
    if (o.StepTime) f.ChangeStep(*o.StepTime);
    if (o.StepDepth) f.ChangeStepH(*o.StepDepth);
    f.SetFileName(PathFromDisplay(o.Out));
    f.SaveToFile();
    std::cout << o.Out << ": " << f.MeasuresCount() << " records";
    if (o.FillGaps) {
        if (f.MeasureStep() > 0)
            std::cout << ", depth step " << f.MeasureStep() << " m, " << f.NotesCount() - notes
                      << " gaps filled";
        else
            std::cout << ", no depth step found: no gap filled";
    }
    std::cout << "\n";
    return 0;
}

TRegisterCommand convertCommand(
    {"convert", "Convert a measurements file to the format of another file name", [](CLI::App& app) {
         auto o = std::make_shared<TConvertOptions>();
         app.add_option("IN", o->In, "Measurements file to read")->required();
         app.add_option("OUT", o->Out,
                        "File to write; a new-format file also writes the run's notes "
                        "to the note files of its directory")
             ->required();
         app.add_flag("--autocorrect", o->AutoCorrect,
                      "Drop depths under 2 m and, in depth files, depths that do not increase");
         app.add_flag("--fill-gaps", o->FillGaps,
                      "Depth files: fill gaps of more than 1.5 depth steps with copies of the "
                      "record before each gap, and add a note for every gap filled");
         app.add_option("--step-time", o->StepTime,
                        "Time files: average the records over buckets of this many seconds");
         app.add_option("--step-depth", o->StepDepth,
                        "Depth files: average the records over buckets of this many metres")
             ->check(CLI::PositiveNumber);
         return [o] { return Run(*o); };
     }});

}  // namespace
