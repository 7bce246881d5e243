// Code pages, INI text and crash-safe file replacement.
#include "CodePage.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "TestDir.h"
#include "misc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(CodePage, EveryByteDecodesAndRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    for (TCodePage cp : {TCodePage::Ansi1251, TCodePage::Oem866})
        EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, cp), cp), all);
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xC2\x98");  // undefined in Windows-1251: U+0098
    EXPECT_EQ(AnsiToUtf8("\xD1\xEA\xE2\xE0\xE6\xE8\xED\xE0"), "Скважина");
    EXPECT_EQ(OemToUtf8("\x91\xAA\xA2\xA0\xA6\xA8\xAD\xA0"), "Скважина");
    EXPECT_EQ(OemToUtf8("\x1A\x1C\x7F"), "\x1A\x1C\x7F");  // control bytes stay themselves
}

TEST(CodePage, EncodingMarksWhatThePageLacks) {
    EXPECT_EQ(Utf8ToAnsi("a€b"),
              "a\x88"
              "b");
    EXPECT_EQ(Utf8ToAnsi("日本"), "??");
    EXPECT_EQ(Utf8ToOem("€"), "?");
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b"),
              "a?b");  // broken UTF-8
    // What would become "?" is found before anything is written.
    EXPECT_EQ(FirstUnencodable("Промывка, 2,5 м3 · €"), "");
    EXPECT_EQ(FirstUnencodable("объём 5 м³ и 7 м²"), "³");
    EXPECT_EQ(FirstUnencodable("a\xFF"), "\xFF");
    EXPECT_EQ(FirstUnencodable("€", TCodePage::Oem866), "€");
}

TEST(CodePage, ByteOrderMarksMakeTextUnicode) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFномер=1"), "номер=1");
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x3D\x04\x3E\x04", 6)), "но");
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\x04\x3D\x04\x3E", 6)), "но");
    EXPECT_EQ(DecodeText("\xED\xEE"), "но");
}

TEST(CodePage, SplitLinesKnowsEveryLineEnd) {
    std::vector<std::string> lines;
    SplitLines("a\r\nb\nc\rd\r\n", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(IniFile, ReadsSectionsKeysAndValues) {
    TMemIniFile ini = TMemIniFile::FromText(
        "key=before any section\n[Скважина]\n ; comment\n Номер = 112 \nплощадь=\"Восточное\"\nномер=2\n"
        "no equals sign\n[other]\nk=v=w\n[СКВАЖИНА]\nкуст=4\n");
    EXPECT_EQ(ini.ReadString("скважина", "НОМЕР"), "112");  // the first of repeated keys
    EXPECT_EQ(ini.ReadString("скважина", "площадь"), "\"Восточное\"");
    EXPECT_EQ(ini.ReadString("скважина", "куст"), "4");  // a repeated header continues the section
    EXPECT_EQ(ini.ReadString("other", "k"), "v=w");
    EXPECT_EQ(ini.ReadString("other", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("", "key"), "");
    EXPECT_EQ(ini.ReadSection("скважина"), (std::vector<std::string>{"Номер", "площадь", "номер", "куст"}));
}

TEST(IniFile, WriteKeepsOrderAndDropsCommentsAndBlankLines) {
    TMemIniFile ini = TMemIniFile::FromText("top=1\n[a]\n;c\nx=1\n\ny=2\n[b]\nz=3\n");
    ini.WriteString("A", "X", "10");
    ini.WriteString("a", "new", "");
    ini.WriteString("c", "w", "5");
    EXPECT_EQ(ini.ToText(), "[a]\r\nx=10\r\ny=2\r\nnew=\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nw=5\r\n\r\n");
}

TEST(FileIO, FindsStationFilesWhateverTheirCase) {
    TTestDir dir;
    dir.WriteBytes("INPGTI.INI", "x");
    dir.WriteBytes("Примечания.REM", "x");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "inpgti.ini"), dir.Path("INPGTI.INI"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "примечания.rem"), dir.Path("Примечания.REM"));
    EXPECT_EQ(FindFileNoCase(dir.Path(), "opers.bin"), "");
}

TEST(FileIO, FailedWriteLeavesTheOriginalIntact) {
    TTestDir dir;
    std::string path = dir.WriteBytes("inpgti.ini", "original");
    {
        TFileSizeLimit limit(16);
        EXPECT_THROW(WriteFileAtomic(path, std::string(1000, 'x')), Exception);
    }
    EXPECT_EQ(ReadFileBytes(path), "original");
    EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);  // no temporary file left behind
    WriteFileAtomic(path, "new");
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_THROW(WriteFileAtomic(dir.Path("missing/dir/file"), "x"), Exception);
    EXPECT_THROW(ReadFileBytes(dir.Path("missing")), Exception);
}

// A file another process wrote replaces the target whole; a failed move keeps both.
TEST(FileIO, ReplacesAFileWrittenElsewhere) {
    TTestDir dir;
    std::string target = dir.WriteBytes("report.xls", "old"),
                copy = dir.WriteBytes(".report.AbCdEf.xls", "new");
    EXPECT_THROW(ReplaceFileDurably(dir.Path("gone.xls"), target), Exception);
    EXPECT_THROW(ReplaceFileDurably(copy, dir.Path("missing/report.xls")), Exception);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(ReadFileBytes(copy), "new");
    ReplaceFileDurably(copy, target);
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);
}

// Pieces of every size add up to exactly the bytes given, whether they stay in
// the buffer, fill it to the byte, cross its end or are bigger than it.
TEST(FileIO, WriterKeepsThePiecesInOrderAcrossChunks) {
    const size_t chunk = TAtomicFileWriter::kChunkSize;
    struct Case {
        const char* What;
        std::vector<size_t> Pieces;
    } cases[] = {
        {"nothing", {}},
        {"empty pieces", {0, 0}},
        {"small pieces", {1, 20, 300}},
        {"a piece that fills the buffer", {chunk - 5, 5, 1}},
        {"a piece that crosses its end", {chunk - 5, 6, 7}},
        {"a piece bigger than it after a small one", {3, chunk + 1, 2}},
        {"two pieces of exactly its size", {chunk, chunk}},
    };
    TTestDir dir;
    std::string path = dir.WriteBytes("1.realtim", "original");
    for (const auto& c : cases) {
        std::string before = ReadFileBytes(path), expected;
        TAtomicFileWriter w(path);
        for (size_t n : c.Pieces) {
            std::string piece(n, '\0');
            for (size_t i = 0; i < n; ++i) piece[i] = char('a' + (expected.size() + i) % 23);
            w.Write(piece);
            expected += piece;
        }
        EXPECT_TRUE(ReadFileBytes(path) == before) << c.What;  // untouched until Commit
        w.Commit();
        EXPECT_TRUE(ReadFileBytes(path) == expected) << c.What;
        EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u) << c.What;
    }
}

// A writer given up before Commit, by an exception or by the caller, leaves the
// target as it was and no temporary file; a replaced file keeps its mode.
TEST(FileIO, WriterWithoutCommitLeavesNoTrace) {
    TTestDir dir;
    std::string path = dir.WriteBytes("inpgti.ini", "original");
    chmod(path.c_str(), 0640);
    try {
        TAtomicFileWriter w(path);
        w.Write(std::string(TAtomicFileWriter::kChunkSize + 10, 'x'));  // some of it reaches the disk
        throw Exception("stopped");
    } catch (const Exception&) {}
    EXPECT_EQ(ReadFileBytes(path), "original");
    EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);

    {
        TFileSizeLimit limit(100);
        TAtomicFileWriter w(path);
        w.Write(std::string(50, 'x'));
        EXPECT_THROW(w.Write(std::string(TAtomicFileWriter::kChunkSize, 'y')), Exception);
        EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);  // removed at the failure
        EXPECT_THROW(w.Write("z"), Exception);  // a failed writer writes nothing more
        EXPECT_THROW(w.Commit(), Exception);
    }
    EXPECT_EQ(ReadFileBytes(path), "original");

    WriteFileAtomic(path, "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

}  // namespace
