/*
 * ValueOfName and SetValueOfName both find their line through IndexOfName, so reading and writing
 * agree on the same first match when a name repeats.
 */
#include "ParamLines.h"

#include "Text.h"

int IndexOfName(const std::vector<std::string>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto eq = lines[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(lines[i]).substr(0, eq), name))
            return int(i);
    }
    return -1;
}

std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name) {
    int i = IndexOfName(lines, name);
    if (i < 0) return {};
    const std::string& line = lines[size_t(i)];
    // IndexOfName matched this line, so it has a "="; only the first one splits it, and "a=b=c"
    // gives "b=c".
    return line.substr(line.find('=') + 1);
}

void SetValueOfName(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
    int i = IndexOfName(lines, name);
    if (value.empty()) {
        if (i >= 0) lines.erase(lines.begin() + i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i >= 0)
        lines[size_t(i)] = std::move(line);
    else
        lines.push_back(std::move(line));
}
