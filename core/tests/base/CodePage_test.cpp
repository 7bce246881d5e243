// Code pages: Windows-1251 and 866 both ways, byte-order marks, line ends and
// the UTF-8 check.
#include "CodePage.h"

#include <gtest/gtest.h>

namespace {

// The input holds each byte value once, so a decoder that maps two bytes to one character, or
// drops a byte, fails the comparison for that page.
TEST(CodePage, EveryByteDecodesAndRoundTrips) {
    std::string all;
    // Appending byte by byte keeps the zero byte at the front; a C string literal would end there.
    for (int b = 0; b < 256; ++b) all += char(b);
    for (TCodePage cp : {TCodePage::Ansi1251, TCodePage::Oem866})
        EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, cp), cp), all);
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xC2\x98");  // undefined in Windows-1251: U+0098
    EXPECT_EQ(AnsiToUtf8("\xD1\xEA\xE2\xE0\xE6\xE8\xED\xE0"), "Скважина");
    EXPECT_EQ(OemToUtf8("\x91\xAA\xA2\xA0\xA6\xA8\xAD\xA0"), "Скважина");
    EXPECT_EQ(OemToUtf8("\x1A\x1C\x7F"), "\x1A\x1C\x7F");  // control bytes stay themselves
}

TEST(CodePage, EncodingMarksWhatThePageLacks) {
    // The euro sign is byte 0x88 in Windows-1251. The expected literal is split because "b" is
    // also a hex digit and would be taken into the \x escape.
    EXPECT_EQ(Utf8ToAnsi("a€b"),
              "a\x88"
              "b");
    // Replacement is counted per character, not per byte: two characters of three UTF-8 bytes each
    // give two marks.
    EXPECT_EQ(Utf8ToAnsi("日本"), "??");
    EXPECT_EQ(Utf8ToOem("€"), "?");
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b"),
              "a?b");  // broken UTF-8
    // What would become "?" is found before anything is written.
    EXPECT_EQ(FirstUnencodable("Промывка, 2,5 м3 · €"), "");
    // Both superscripts are missing from the page, and the one that comes first in the text is
    // returned, as its whole UTF-8 sequence.
    EXPECT_EQ(FirstUnencodable("объём 5 м³ и 7 м²"), "³");
    EXPECT_EQ(FirstUnencodable("a\xFF"), "\xFF");
    EXPECT_EQ(FirstUnencodable("€", TCodePage::Oem866), "€");
}

TEST(CodePage, ByteOrderMarksMakeTextUnicode) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFномер=1"), "номер=1");
    // Little-endian UTF-16 after the mark FF FE: the pair 3D 04 is U+043D, "н". The next case
    // holds the same text with the bytes of each pair swapped.
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x3D\x04\x3E\x04", 6)), "но");
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\x04\x3D\x04\x3E", 6)), "но");
    // Without a mark the bytes are read as Windows-1251, where ED EE is "но".
    EXPECT_EQ(DecodeText("\xED\xEE"), "но");
}

TEST(CodePage, SplitLinesKnowsEveryLineEnd) {
    std::vector<std::string> lines;
    // "\r\n" counts as one line end, not two, and the one that closes the text adds no empty fifth
    // line.
    SplitLines("a\r\nb\nc\rd\r\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(CodePage, Utf8CheckRefusesEverySequenceThatIsNotUtf8) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"Скв", true},
        {"\xD1\xEA\xE2", false},  // Windows-1251 "Скв"
        {"\xC0\xAF", false},  // overlong "/"
        {"\xED\xA0\x80", false},  // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF0\x9F\x98\x80", true},
        {"\xE2\x82", false},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(CodePage, Utf8OrAnsiKeepsUtf8AndDecodesTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        std::string text;
    };
    // In the invalid rows the whole text falls back to Windows-1251, byte for byte: C0 AF becomes
    // "АЇ", and the A0 in the surrogate row becomes a no-break space, written here as C2 A0.
    for (const Case& c : {
             Case{"ascii", "well 5", true, "well 5"},
             Case{"utf-8 Cyrillic", "Скважина", true, "Скважина"},
             Case{"Windows-1251", "\xd1\xea\xe2\xe0\xe6\xe8\xed\xe0", false, "Скважина"},
             Case{"cut sequence", "\xd0", false, "Р"},
             Case{"overlong slash", "\xc0\xaf", false, "АЇ"},
             Case{"surrogate", "\xed\xa0\x80", false, "н\xc2\xa0Ђ"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(Utf8OrAnsi(c.bytes), c.text);
    }
}

}  // namespace
