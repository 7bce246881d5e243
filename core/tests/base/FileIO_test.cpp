// Files: station files found whatever their letter case, crash-safe
// replacement, and paths shown and typed whatever their names' encoding.
#include "FileIO.h"

#include "Exception.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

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

TEST(FileIO, ShownPathsDecodeOnlyNamesThatAreNotUtf8) {
    // Only the names that are not UTF-8 are decoded; the separators stay.
    EXPECT_EQ(DisplayPath("/данные/\xD1\xEA\xE2 1/x\x98.rac"), "/данные/Скв 1/x\xC2\x98.rac");

    TTestDir dir;
    std::string real = dir.WriteBytes("\xD1\xEA\xE2/\xC4\xE0.rac", "x");
    EXPECT_EQ(PathFromDisplay(DisplayPath(real)), real);
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/Да.rac")), real);
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/new.rac")),
              dir.Path("\xD1\xEA\xE2/new.rac"));  // a file to be made
    dir.WriteBytes("Скв/Да.rac", "y");  // a UTF-8 name that shows the same wins
    EXPECT_EQ(PathFromDisplay(dir.Path("Скв/Да.rac")), dir.Path("Скв/Да.rac"));
}

}  // namespace
