// Committed files of the source tree (fixtures, sample data, helper scripts)
// for tests and benchmarks. The source tree is found from the running
// program's directory (bin/ of a build tree), so that no absolute path of a
// checkout is compiled in and another checkout's build reuses the objects.
#pragma once

#include <string>
#include <string_view>

// The path of `rel` (such as "sample/data") in the source tree.
std::string SourcePath(std::string_view rel);
