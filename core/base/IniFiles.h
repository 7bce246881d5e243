// INI text read and edited in memory, kept in file order.
#pragma once

#include "qdexport.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Lines are trimmed; "[name]" starts a section; lines before the first section,
// empty lines and lines beginning with ";" are not kept. In a section, a line
// with "=" is a key (trimmed text before the first "=") and its value (trimmed
// text after it); other lines are kept as they are and never match a key.
// Sections and keys are matched ignoring letter case; a repeated section header
// continues the first section of that name.
class QD_API TMemIniFile {
public:
    struct Line {
        std::string Key;  // empty for a line without "="
        std::string Value;  // the whole line for a line without "="
        bool HasKey = false;
    };
    struct Section {
        std::string Name;
        std::vector<Line> Lines;
    };

    TMemIniFile() = default;
    // Reads a file (Windows-1251 unless it starts with a byte-order mark).
    // A missing file gives an empty INI; a file that cannot be read throws.
    explicit TMemIniFile(const std::string& fileName);
    static TMemIniFile FromText(std::string_view utf8);

    const std::string& FileName() const { return FFileName; }
    const std::vector<Section>& Sections() const { return FSections; }
    bool SectionExists(std::string_view section) const;
    // Keys of a section in file order (repeated keys repeat).
    std::vector<std::string> ReadSection(std::string_view section) const;
    // key/value pairs of a section in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
    // Value of the first line with that key, or `def`.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Replaces the first line with that key in place; a new key is appended to its
    // section, a missing section to the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Each section as "[name]", its lines, then one empty line; CR LF line ends.
    std::string ToText() const;
    // Writes ToText() in Windows-1251 to the file it was read from (or `fileName`),
    // replacing it atomically; throws on failure, leaving the file as it was.
    void UpdateFile(const std::string& fileName = {}) const;

private:
    void Parse(std::string_view utf8);
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;

    std::string FFileName;
    std::vector<Section> FSections;
};
