// qdtool convert IN OUT [--autocorrect]: loads a measurements file and saves it in
// the format of another name (for example an old ".tim" run as ".realtim").
#include "Command.h"

#include "FileIO.h"
#include "MFiles.h"

#include <iostream>

namespace {

struct TConvertOptions {
    std::string In, Out;
    bool AutoCorrect = false;
};

int Run(const TConvertOptions& o) {
    TMeasuresFile f(o.In);
    f.SetAutoCorrect(o.AutoCorrect);  // applies while the records are read
    f.LoadFromFile();
    f.SetFileName(o.Out);
    f.SaveToFile();
    std::cout << o.Out << ": " << f.MeasuresCount() << " records\n";
    return 0;
}

TRegisterCommand reg({"convert", "Convert a measurements file to the format of another file name",
                      [](CLI::App& app) {
                          auto o = std::make_shared<TConvertOptions>();
                          app.add_option("IN", o->In, "Measurements file to read")->required();
                          app.add_option("OUT", o->Out,
                                         "File to write; a new-format file also writes the run's notes "
                                         "to the note files of its directory")
                              ->required();
                          app.add_flag("--autocorrect", o->AutoCorrect,
                                       "Drop depths under 2 m and, in depth files, depths that do not increase");
                          return [o] { return Run(*o); };
                      }});

}  // namespace
