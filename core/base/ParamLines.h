// Lists of "name=value" lines: the parameters of holes and runs, and the header
// parameters of run files. Names are compared ignoring letter case, and the
// first line of a name wins.
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Value of the first line whose text before its first "=" equals `name`
// ignoring letter case; empty if there is none. Quotes are kept.
QD_API std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name);

// Position of the first line of that name, or -1.
QD_API int IndexOfName(const std::vector<std::string>& lines, std::string_view name);
// Replaces the first line of that name by name=value, or appends one; an empty
// value removes the first line of that name.
QD_API void SetValueOfName(std::vector<std::string>& lines, std::string_view name, std::string_view value);
