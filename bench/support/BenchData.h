// Inputs of the benchmarks: sample data directories written once per process
// into the system's temporary directory and removed when the process ends.
#pragma once

#include "SampleData.h"

#include <string>

namespace bench {

// An empty directory under a name of its own, made on first use; the same name
// gives the same directory for the rest of the process.
const std::string& ScratchDir(const std::string& name);
// A sample data directory written with these options under a name of its own;
// the same name gives the same directory for the rest of the process.
const std::string& SampleDir(const std::string& name, const sample::TSampleOptions& options);
// The first hole directory (with a trailing "/") below a sample data directory.
std::string FirstHole(const std::string& dataDir);
// A data directory of 2,000 holes in 20 areas ("Площадь 0" to "Площадь 19"),
// each with its parameter file and 20 empty run files (odd numbers ".rac",
// even ".realtim"): the size the tree's speed targets speak of.
const std::string& ManyHolesDir();

}  // namespace bench
