// Short forms of the station file builders for the measurement-file tests.
#pragma once

#include "CodePage.h"
#include "StationFixtures.h"
#include "TestDir.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture {

// Display name, units, short name, identifier, display range.
struct Column {
    std::string Name, Units, ShortName, VarName;
    float min = 0, max = 100;
    fixtures::Column Station() const { return {VarName, Name, Units, ShortName, min, max}; }
};

inline std::string NblDescriptor(const Column& c) { return fixtures::OldColumnList({c.Station()}); }

inline std::string OldRecord(uint8_t op, uint32_t time, float height, const std::vector<float>& values) {
    return fixtures::OldRecord({time, height, op, values});
}

using fixtures::Block;

inline std::string ColumnBlock(const std::vector<Column>& columns) {
    std::vector<fixtures::Column> cs;
    for (const auto& c : columns) cs.push_back(c.Station());
    return Block(2, fixtures::NewColumnList(cs));
}

// A type 1 block; `count` is the count byte (the values' number unless given).
inline std::string RecordBlock(uint32_t time, float height, uint8_t op, const std::vector<float>& values,
                               int count = -1) {
    return Block(1, fixtures::NewRecord({time, height, op, values}, count));
}

// A type 3 block of lines as they are (UTF-8, written in Windows-1251).
inline std::string ParamBlock(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return Block(3, Utf8ToAnsi(text) + std::string(1, '\0'));
}

}  // namespace fixture
