/*
 * An INI file held in memory as ordered sections of lines. Parse fills the sections from UTF-8
 * text, the read and write methods look names up ignoring letter case, and ToText turns the result
 * back into text. Changes stay in memory until UpdateFile writes them out in the ANSI encoding.
 */
#include "IniFiles.h"

#include "CodePage.h"
#include "FileIO.h"
#include "misc.h"

TMemIniFile::TMemIniFile(const std::string& fileName) : FFileName(fileName) {
    // A missing file gives an empty object, and its name is still kept for UpdateFile; one that
    // exists but cannot be read throws.
    if (FileExists(fileName)) Parse(DecodeText(ReadFileBytes(fileName)));
}

TMemIniFile TMemIniFile::FromText(std::string_view utf8) {
    TMemIniFile ini;
    ini.Parse(utf8);
    return ini;
}

void TMemIniFile::Parse(std::string_view utf8) {
    std::vector<std::string> raw;
    SplitLines(utf8, raw);
    Section* current = nullptr;
    for (const std::string& r : raw) {
        std::string line = Trim(r);
        // Comments and blank lines are not stored, so they are absent from a file written back.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
            current = Find(name);
            // A repeated header continues the earlier section: lines under "[a]" join "[A]", which
            // keeps its first spelling.
            if (!current) current = &FSections.emplace_back(Section{name, {}});
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (!current) continue;
        // Only the first "=" splits, so "a=b=c" is key "a" with value "b=c". A line without one is
        // kept keyless: the read methods skip it, but ToText writes it back.
        auto eq = line.find('=');
        if (eq == std::string::npos)
            current->Lines.push_back({{}, line, false});
        else
            current->Lines.push_back({Trim(std::string_view(line).substr(0, eq)),
                                      Trim(std::string_view(line).substr(eq + 1)), true});
    }
}

TMemIniFile::Section* TMemIniFile::Find(std::string_view section) {
    for (auto& s : FSections)
        if (SameText(s.Name, section)) return &s;
    return nullptr;
}

const TMemIniFile::Section* TMemIniFile::Find(std::string_view section) const {
    // The cast shares one search between both versions; the search itself changes nothing.
    return const_cast<TMemIniFile*>(this)->Find(section);
}

bool TMemIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const auto& l : s->Lines)
            if (l.HasKey) keys.push_back(l.Key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> TMemIniFile::ReadSectionValues(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (const Section* s = Find(section))
        for (const auto& l : s->Lines)
            if (l.HasKey) values.emplace_back(l.Key, l.Value);
    return values;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    if (const Section* s = Find(section))
        for (const auto& l : s->Lines)
            if (l.HasKey && SameText(l.Key, key)) return l.Value;
    return std::string(def);
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    if (const Section* s = Find(section))
        for (const auto& l : s->Lines)
            if (l.HasKey && SameText(l.Key, key)) return true;
    return false;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = Find(section);
    if (!s) s = &FSections.emplace_back(Section{std::string(section), {}});
    // Replaces the first match, the same one ReadString finds, and keeps the key's existing
    // spelling. A new key goes to the end of its section.
    for (auto& l : s->Lines)
        if (l.HasKey && SameText(l.Key, key)) {
            l.Value = std::string(value);
            return;
        }
    s->Lines.push_back({std::string(key), std::string(value), true});
}

std::string TMemIniFile::ToText() const {
    std::string text;
    for (const auto& s : FSections) {
        text += "[" + s.Name + "]\r\n";
        for (const auto& l : s.Lines) text += (l.HasKey ? l.Key + "=" + l.Value : l.Value) + "\r\n";
        text += "\r\n";
    }
    return text;
}

void TMemIniFile::UpdateFile(const std::string& fileName) const {
    // The replacement is atomic, so a failed write leaves the old settings file intact.
    WriteFileAtomic(fileName.empty() ? FFileName : fileName, Utf8ToAnsi(ToText()));
}
