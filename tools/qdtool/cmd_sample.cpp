// qdtool sample OUT_DIR [options]: writes a realistic station data directory.
#include "Command.h"

#include "SampleData.h"

#include <iostream>
#include <map>

namespace {

// CLI11 writes into these fields while the command line is parsed; Run reads them afterwards. What
// Options holds at construction serves as the default for each option left out.
struct TSampleCommand {
    std::string Dir;
    sample::TSampleOptions Options;
    bool NoJournal = false;
    bool Json = false;
};

int Run(TSampleCommand& c) {
    // The flag is negative and the option positive, so this overwrites whatever WriteJournal held:
    // no flag means the journal is written.
    c.Options.WriteJournal = !c.NoJournal;
    // Failure has to arrive as an exception, since Run itself returns nothing but 0; main prints
    // the message and exits with 1.
    sample::TSampleSummary s = sample::WriteSampleData(c.Dir, c.Options);
    if (c.Json)
        PrintJson({{"dir", c.Dir}, {"holes", s.Holes}, {"runs", s.Runs}, {"records", s.Records}});
    else
        std::cout << c.Dir << ": " << s.Holes << " holes, " << s.Runs << " runs, " << s.Records
                  << " records\n";
    return 0;
}

TRegisterCommand sampleCommand(
    {"sample", "Write a realistic station data directory (simulated drilling)", [](CLI::App& app) {
         // Shared because this setup function returns before parsing starts: the options keep
         // references to the fields, and the returned lambda's copy of the pointer keeps them
         // alive until Run.
         auto c = std::make_shared<TSampleCommand>();
         auto& o = c->Options;
         app.add_option("OUT_DIR", c->Dir, "New or empty directory to write")->required();
         app.add_option("--areas", o.Areas, "Number of areas (fields)")
             ->check(CLI::Range(1, 1000))
             ->capture_default_str();
         app.add_option("--holes", o.HolesPerArea, "Holes per area")
             ->check(CLI::Range(1, 10000))
             ->capture_default_str();
         // Zero is allowed here, unlike for areas and holes.
         app.add_option("--runs", o.RunsPerHole, "Runs per hole")
             ->check(CLI::Range(0, 1000))
             ->capture_default_str();
         app.add_option("--hours", o.Hours, "Hours per run")
             ->check(CLI::Range(0.0, 100000.0))
             ->capture_default_str();
         // With --hours this sets the size of a run: 3 hours at 30 seconds give 3 * 3600 / 30 =
         // 360 records.
         app.add_option("--interval", o.Interval, "Seconds between records")
             ->check(CLI::Range(1, 3600))
             ->capture_default_str();
         const std::map<std::string, sample::TSampleFormat> formats = {
             {"old", sample::TSampleFormat::Old},
             {"new", sample::TSampleFormat::New},
             {"mixed", sample::TSampleFormat::Mixed}};
         // The transformer turns the word into its enum value before it is stored; a word outside
         // the map is a usage error, exit status 2. default_str changes only the help text, so it
         // has to be kept in step with the initial value of Format.
         app.add_option("--format", o.Format, "Station format of the runs: old, new or mixed")
             ->transform(CLI::CheckedTransformer(formats))
             ->default_str("mixed");
         app.add_option("--slide", o.SlideShare,
                        "Share of the stands that runs with a downhole motor slide, 0 to 1")
             ->check(CLI::Range(0.0, 1.0))
             ->capture_default_str();
         app.add_flag("--no-journal", c->NoJournal,
                      "Leave \"opers.bin\" out: each hole rebuilds it from its runs");
         app.add_option("--seed", o.Seed, "Random seed: the same seed gives the same files")
             ->capture_default_str();
         app.add_flag("--json", c->Json, "Print one JSON document");
         return [c] { return Run(*c); };
     }});

}  // namespace
