// INI text: sections, keys and values read and written.
#include "IniFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(IniFile, ReadsSectionsKeysAndValues) {
    // Spaces around a key and its value are trimmed, quotes are kept, and only the first "="
    // splits a line. The key above the first header belongs to no section and cannot be read.
    TMemIniFile ini = TMemIniFile::FromText(
        "key=before any section\n[Скважина]\n ; comment\n Номер = 112 \nплощадь=\"Восточное\"\nномер=2\n"
        "no equals sign\n[other]\nk=v=w\n[СКВАЖИНА]\nкуст=4\n");
    EXPECT_EQ(ini.ReadString("скважина", "НОМЕР"), "112");  // the first of repeated keys
    EXPECT_EQ(ini.ReadString("скважина", "площадь"), "\"Восточное\"");
    EXPECT_EQ(ini.ReadString("скважина", "куст"), "4");  // a repeated header continues the section
    EXPECT_EQ(ini.ReadString("other", "k"), "v=w");
    EXPECT_EQ(ini.ReadString("other", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("", "key"), "");
    // The list keeps both spellings of the repeated key, though ReadString finds only the first.
    EXPECT_EQ(ini.ReadSection("скважина"), (std::vector<std::string>{"Номер", "площадь", "номер", "куст"}));
}

TEST(IniFile, WriteKeepsOrderAndDropsCommentsAndBlankLines) {
    TMemIniFile ini = TMemIniFile::FromText("top=1\n[a]\n;c\nx=1\n\ny=2\n[b]\nz=3\n");
    // Names match in any letter case, and the spelling already in the text stays: "[a]" and "x".
    ini.WriteString("A", "X", "10");
    ini.WriteString("a", "new", "");
    ini.WriteString("c", "w", "5");
    EXPECT_EQ(ini.ToText(), "[a]\r\nx=10\r\ny=2\r\nnew=\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nw=5\r\n\r\n");
}

}  // namespace
