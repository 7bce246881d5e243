// A run's station files on hand-written bytes: which pieces the record readers
// hand over and where they stop, data cut at every length, and the rewrite of a
// new-format run's header parameters.
#include "RunFile.h"

#include "CodePage.h"
#include "GoldenFiles.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace {

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes) {
        s += digits[uint8_t(c) >> 4];
        s += digits[uint8_t(c) & 15];
    }
    return s;
}

// Writes down what a reader hands over: "E<n>" for Expect, "R<hex>" for a
// record, "C<hex>" for a column list, separated by blanks.
struct TLog {
    std::string Text;
    std::vector<std::string> Records;
    void Add(std::string item) { Text += (Text.empty() ? "" : " ") + item; }
    void Expect(size_t n) { Add("E" + std::to_string(n)); }
    void Record(std::string_view data) {
        Records.emplace_back(data);
        Add("R" + Hex(data));
    }
    void Columns(std::string_view data) { Add("C" + Hex(data)); }
};

struct TReadResult {
    std::string Log;
    TRunEnd End;
    uint64_t Stop;
    std::vector<std::string> Records;
};

TReadResult Read(std::string_view bytes, bool old) {
    TByteSource source = TByteSource::FromBytes(bytes);
    TLog log;
    TRunRead r = ReadRunRecords(source, old, log);
    return {log.Text, r.End, r.Stop, log.Records};
}

const char* Name(TRunEnd e) { return e == TRunEnd::End ? "End" : e == TRunEnd::Cut ? "Cut" : "Stopped"; }

// Bytes, what the reader hands over from them, how and where it stops.
struct ReadCase {
    std::string bytes;
    std::string log;
    TRunEnd end;
    uint64_t stop;
    const char* what;
};

template <size_t N> void ExpectReads(const ReadCase (&cases)[N], bool old) {
    for (const auto& c : cases) {
        TReadResult r = Read(c.bytes, old);
        EXPECT_EQ(r.Log, c.log) << c.what;
        EXPECT_STREQ(Name(r.End), Name(c.end)) << c.what;
        EXPECT_EQ(r.Stop, c.stop) << c.what;
    }
}

TEST(RunFile, NewLayoutBlocks) {
    const std::string k256(256, '\x11');
    const ReadCase cases[] = {
        {"", "", TRunEnd::End, 0, "no data"},
        {B({0x01, 0x02, 0x00, 0xAA, 0xBB}),  // type 1, length 2, data
         "E1 Raabb", TRunEnd::End, 5, "one record"},
        {B({0x02, 0x01, 0x00, 0x05,  // type 2, length 1: a column list
            0x01, 0x01, 0x00, 0x07,  // a record
            0x01, 0x01, 0x00, 0x08}),  // a record: 4 bytes left after the first, 4 a block
         "C05 E2 R07 R08", TRunEnd::End, 12, "column list, then records; the first one estimates"},
        {B({0x01, 0x00, 0x01}) + k256,  // type 1, length 0x0100 (little-endian)
         "E1 R" + Hex(k256), TRunEnd::End, 259, "two-byte length, low byte first"},
        {B({0x04, 0x00, 0x00,  // notes of length 0
            0x09, 0x00, 0x00,  // unknown type, length 0
            0x01, 0x00, 0x00,  // record of length 0
            0x01, 0x01, 0x00, 0x07}),
         "E1 R07", TRunEnd::End, 13, "empty blocks of any type are passed over"},
        {B({0x03, 0x04, 0x00, 'a', '=', '1', 0x00,  // header parameters "a=1"
            0x01, 0x01, 0x00, 0x07}),
         "E1 R07", TRunEnd::End, 11, "header parameters are passed over"},
        {B({0x01, 0x01, 0x00, 0x07,  // a record
            0x04, 0x01, 0x00, 'x',  // notes
            0x01, 0x01, 0x00, 0x08}),  // a record after them
         "E3 R07", TRunEnd::Stopped, 4, "notes end the records"},
        {B({0x07, 0x01, 0x00, 0x00,  // type 7, length 1
            0x01, 0x01, 0x00, 0x08}),
         "", TRunEnd::Stopped, 0, "an unknown type ends the records"},
        {B({0x01, 0x01, 0x00, 0x07,  // a record
            0x01}),  // a lone type byte
         "E1 R07", TRunEnd::Cut, 4, "block head cut"},
        {B({0x01, 0x01, 0x00, 0x07,  // a record
            0x01, 0x05, 0x00, 0x07, 0x08}),  // length 5, 2 bytes there
         "E2 R07", TRunEnd::Cut, 4, "block data cut"},
        {B({0x02, 0x03, 0x00, 0x01, 0x02}),  // a column list of length 3, 2 bytes there
         "", TRunEnd::Cut, 0, "column list cut"},
    };
    ExpectReads(cases, false);
}

// Old records of 145 bytes whose every byte is the record's number.
std::string OldRecords(int n, size_t extra = 0) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::string(kOldRecordSize, char(i));
    return s + std::string(extra, '\x7F');
}

TEST(RunFile, OldLayoutRecords) {
    const std::string one = Hex(std::string(kOldRecordSize, '\x01'));
    const std::string two = Hex(std::string(kOldRecordSize, '\x02'));
    const ReadCase cases[] = {
        {"", "E0", TRunEnd::End, 0, "no data"},
        {OldRecords(0, 144), "E0", TRunEnd::Cut, 0, "a partial record only"},
        {OldRecords(1), "E1 R" + one, TRunEnd::End, 145, "one record"},
        {OldRecords(2), "E2 R" + one + " R" + two, TRunEnd::End, 290, "two records"},
        {OldRecords(2, 1), "E2 R" + one + " R" + two, TRunEnd::Cut, 290, "a byte after two records"},
        // Any bytes are records: the block types of the new layout mean nothing here.
        {OldRecords(0, 0) + std::string(kOldRecordSize, '\x04'),
         "E1 R" + Hex(std::string(kOldRecordSize, '\x04')), TRunEnd::End, 145, "bytes of a notes block"},
    };
    ExpectReads(cases, true);
}

// Read from a file in chunks of 4096 bytes, records lie across chunk
// boundaries: every one comes whole and in order.
TEST(RunFile, RecordsAcrossChunks) {
    TTestDir dir;
    std::string old = OldRecords(60, 7);  // record 29 spans bytes 4060 to 4205
    std::string blocks;
    for (int i = 0; i < 300; ++i)
        blocks += B({0x01, 0x0E, 0x00}) + std::string(14, char(i));  // 17 bytes each
    // An empty block before record 240, which then spans bytes 4083 to 4099.
    blocks.insert(240 * 17, B({0x00, 0x00, 0x00}));
    for (bool isOld : {true, false}) {
        const std::string& bytes = isOld ? old : blocks;
        TByteSource file = TByteSource::FromFile(dir.WriteBytes(isOld ? "1.tim" : "1.realtim", bytes), 4096);
        TLog log;
        TRunRead r = ReadRunRecords(file, isOld, log);
        TReadResult whole = Read(bytes, isOld);
        EXPECT_EQ(log.Records, whole.Records) << isOld;
        EXPECT_EQ(log.Records.size(), isOld ? 60u : 300u);
        EXPECT_STREQ(Name(r.End), Name(whole.End));
        EXPECT_EQ(r.Stop, whole.Stop);
    }
}

// A fixture cut at every length: the records before the cut come as in the
// whole file, nothing after it, and the reader says where it stopped.
TEST(RunFile, TruncatedAtEveryLength) {
    const std::string newRun = B({0x03, 0x04, 0x00, 'a',  '=',  '1',  0x00,  // header parameters
                                  0x02, 0x01, 0x00, 0x00,  // a column list with no descriptor
                                  0x01, 0x02, 0x00, 0x10, 0x11,  // a record
                                  0x01, 0x00, 0x00,  // an empty block
                                  0x01, 0x03, 0x00, 0x20, 0x21, 0x22,  // a record
                                  0x04, 0x02, 0x00, 'n',  0x00});  // notes
    const std::string oldRun = OldRecords(3);
    for (bool old : {true, false}) {
        const std::string& whole = old ? oldRun : newRun;
        TReadResult all = Read(whole, old);
        for (size_t len = 0; len <= whole.size(); ++len) {
            SCOPED_TRACE((old ? "old, " : "new, ") + std::to_string(len) + " bytes");
            TReadResult cut = Read(std::string_view(whole).substr(0, len), old);
            ASSERT_LE(cut.Records.size(), all.Records.size());
            EXPECT_TRUE(std::equal(cut.Records.begin(), cut.Records.end(), all.Records.begin()));
            EXPECT_LE(cut.Stop, len);
            if (cut.End == TRunEnd::Cut) {
                EXPECT_LT(cut.Stop, len);
            } else if (cut.End == TRunEnd::End) {
                EXPECT_EQ(cut.Stop, len);
            }
        }
    }
    // The records known before each cut of the new fixture.
    std::map<size_t, size_t> expected = {{0, 0}, {15, 0}, {16, 1}, {24, 1}, {25, 2}, {30, 2}};
    for (const auto& [len, records] : expected)
        EXPECT_EQ(Read(std::string_view(newRun).substr(0, len), false).Records.size(), records) << len;
    EXPECT_STREQ(Name(Read(newRun, false).End), "Stopped");
}

TEST(RunFile, OldRecordsFileFoundWhateverItsCase) {
    TTestDir dir;
    dir.WriteBytes("h/7.TIM", "");
    dir.WriteBytes("h/9.tim", "");
    EXPECT_EQ(RunRecordsPath(dir.Path("h/7.rac"), true), dir.Path("h/7.TIM"));
    EXPECT_EQ(RunRecordsPath(dir.Path("h/9.rac"), true), dir.Path("h/9.tim"));
    EXPECT_EQ(RunRecordsPath(dir.Path("h/8.rac"), true), "");
    EXPECT_EQ(RunRecordsPath(dir.Path("h/8.realtim"), false), dir.Path("h/8.realtim"));
}

// ---------------------------------------------------------------- header parameters

std::vector<std::pair<std::string, std::string>> HeaderLinesOf(std::string_view file) {
    std::vector<std::pair<std::string, std::string>> lines;
    TByteSource source = TByteSource::FromBytes(file);
    ForEachRunHeaderLine(source, [&](std::string_view n, std::string_view v) { lines.emplace_back(n, v); });
    return lines;
}

TEST(RunFile, HeaderLinesOfEveryHeaderBlock) {
    std::string file =
        B({0x03, 0x0A, 0x00, 'a',  '=', '"', '1',  '"', 0x0D, 0x0A, 'b', 0x0D, 0x0A,  // a="1", b
           0x01, 0x01, 0x00, 0x07,  // a record
           0x04, 0x01, 0x00, 'x',  // notes: header blocks after them count too
           0x03, 0x05, 0x00, 0xE4, '=', '2', 0x00, 'z',  // "д=2" in Windows-1251, then a zero
           0x03, 0x05, 0x00, 'c',  '=', '3'});  // cut: 3 of 5 bytes
    using L = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HeaderLinesOf(file), (L{{"a", "\"1\""}, {"д", "2"}}));
}

TEST(RunFile, HeaderRewrite) {
    const std::vector<THeaderLine> lines = {{"a", "1"}, {"", "no name"}, {"д", "2"}};
    // The block of these lines: type 3, length 15, a="1" CR LF, "д" in Windows-1251 ="2" CR LF, zero.
    const std::string header = B({0x03, 0x0F, 0x00, 'a', '=', '"', '1', '"', 0x0D, 0x0A,  //
                                  0xE4, '=', '"', '2', '"', 0x0D, 0x0A, 0x00});
    const std::string rec = B({0x01, 0x01, 0x00, 0x07});  // a record
    const std::string oldHeader = B({0x03, 0x02, 0x00, 'x', 0x00});  // header parameters "x"
    const std::string empty = B({0x03, 0x00, 0x00});  // an empty header block
    const std::string cut = B({0x03, 0x09, 0x00, 'y', '='});  // a header block cut off
    struct Case {
        std::string file;
        std::string rewritten;
        const char* what;
    } cases[] = {
        {"", header, "an empty file gets the block"},
        {rec, header + rec, "no header block: it goes in front"},
        {rec + oldHeader + rec, rec + header + rec, "the header block is replaced where it lies"},
        {oldHeader + rec + oldHeader + rec, header + rec + rec, "later header blocks go"},
        {empty + rec, header + empty + rec, "an empty block is no header block and stays"},
        {rec + cut, header + rec + cut, "a block cut off stays as it lies"},
        {rec + B({0x09, 0x01, 0x00, 0x55}), header + rec + B({0x09, 0x01, 0x00, 0x55}),
         "unknown blocks stay"},
        {B({0x01}), header + B({0x01}), "a lone type byte stays"},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        ASSERT_TRUE(RewriteRunHeader(c.file, lines, out)) << c.what;
        EXPECT_EQ(Hex(out), Hex(c.rewritten)) << c.what;
    }
    // Lines that need more than one block: nothing written.
    std::string out = "untouched";
    std::string big(kMaxBlockData, 'v');
    EXPECT_FALSE(RewriteRunHeader(rec, {{"a", big}}, out));
    EXPECT_EQ(out, "untouched");
    // The longest that fits: name, =, quotes, CR LF and the zero byte.
    std::string fits(kMaxBlockData - 7, 'v');
    ASSERT_TRUE(RewriteRunHeader(rec, {{"a", fits}}, out));
    EXPECT_EQ(out.size(), kBlockHeadSize + kMaxBlockData + rec.size());
}

// A run file cut at every length is rewritten without a crash: the new header
// reads back alone, and only whole header blocks make way for it.
TEST(RunFile, HeaderRewriteTruncatedAtEveryLength) {
    const std::string file = B({0x01, 0x01, 0x00, 0x07,  // a record
                                0x03, 0x04, 0x00, 'x',  '=', '1', 0x00,  // header parameters x=1
                                0x04, 0x01, 0x00, 'n',  // notes
                                0x03, 0x04, 0x00, 'y',  '=', '2', 0x00});  // header parameters y=2
    const std::vector<THeaderLine> lines = {{"z", "3"}};
    using L = std::vector<std::pair<std::string, std::string>>;
    std::string header;
    ASSERT_TRUE(RewriteRunHeader("", lines, header));
    for (size_t len = 0; len <= file.size(); ++len) {
        SCOPED_TRACE(std::to_string(len) + " bytes");
        std::string_view part = std::string_view(file).substr(0, len);
        std::string out;
        ASSERT_TRUE(RewriteRunHeader(part, lines, out));
        EXPECT_EQ(HeaderLinesOf(out), (L{{"z", "\"3\""}}));
        TReadResult before = Read(part, false), after = Read(out, false);
        EXPECT_EQ(after.Records, before.Records);
        EXPECT_STREQ(Name(after.End), Name(before.End));
        // The whole header blocks end at bytes 11 and 22; the new one is first or
        // where the first was.
        size_t gone = (len >= 11 ? 7 : 0) + (len >= 22 ? 7 : 0);
        EXPECT_EQ(out.size(), len - gone + header.size());
        std::string_view head = part.substr(0, std::min<size_t>(len, 4));
        EXPECT_EQ(Hex(out.substr(0, header.size() + head.size())),
                  Hex(len >= 11 ? std::string(head) + header : header + std::string(head)));
    }
}

// ---------------------------------------------------------------- golden files

// The golden runs as the run loader meets them: the records handed over, where
// reading ends and why, and the header parameters of the new run.
TEST(RunFile, GoldenRuns) {
    TTestDir dir;
    const std::string hole = CopyGoldenHole(dir);
    ASSERT_EQ(RunRecordsPath(hole + "1.rac", true), hole + "1.tim");

    TByteSource old = TByteSource::FromFile(hole + "1.tim");
    TLog oldLog;
    TRunRead r = ReadRunRecords(old, true, oldLog);
    EXPECT_EQ(oldLog.Records.size(), 3u);
    EXPECT_STREQ(Name(r.End), "Cut");  // the 10 stray bytes make no record
    EXPECT_EQ(r.Stop, 3 * kOldRecordSize);

    const std::string run = ReadFileBytes(hole + "2.realtim");
    TReadResult read = Read(run, false);
    // The column list, then records A, B and C; the notes block ends them before D.
    ASSERT_EQ(read.Records.size(), 3u);
    EXPECT_EQ(read.Log.substr(0, 1), "C");
    EXPECT_EQ(TByteReader(read.Records[0]).U32At(0), 1700003600u);
    EXPECT_EQ(TByteReader(read.Records[2]).U32At(0), 1700003660u);
    EXPECT_STREQ(Name(read.End), "Stopped");
    EXPECT_EQ(read.Stop, 260u);
    using L = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HeaderLinesOf(run), (L{{"рейс", "\"2\""}, {"долото", "\"PDC 215,9\""}}));

    // Cut at every length, each golden run gives the records before the cut.
    for (const auto& [file, isOld] : {std::pair{"1.tim", true}, std::pair{"2.realtim", false}}) {
        const std::string whole = ReadFileBytes(hole + file);
        const TReadResult all = Read(whole, isOld);
        for (size_t len = 0; len < whole.size(); ++len) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(len) + " bytes");
            TReadResult cut = Read(std::string_view(whole).substr(0, len), isOld);
            ASSERT_LE(cut.Records.size(), all.Records.size());
            EXPECT_TRUE(std::equal(cut.Records.begin(), cut.Records.end(), all.Records.begin()));
            EXPECT_LE(cut.Stop, len);
        }
    }
}

// The faulty variants as the run loader meets them: it keeps the records
// before the fault and says how reading ended and where.
TEST(RunFile, FaultyGoldenRuns) {
    const struct {
        const char* file;
        bool old;
        size_t records;
        TRunEnd end;
        uint64_t stop;
    } cases[] = {
        {"1-cut-record.tim", true, 1, TRunEnd::Cut, 145},
        {"2-cut-record.realtim", false, 2, TRunEnd::Cut, 227},
        {"2-cut-head.realtim", false, 2, TRunEnd::Cut, 227},
        {"2-length-past-end.realtim", false, 2, TRunEnd::Cut, 227},
        {"2-unknown-block.realtim", false, 2, TRunEnd::Stopped, 227},
        {"2-count-above-room.realtim", false, 3, TRunEnd::Stopped, 260},  // the parser judges A
        {"2-cut-column-list.realtim", false, 3, TRunEnd::Stopped, 233},
        {"2-empty.realtim", false, 0, TRunEnd::End, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TReadResult r = Read(GoldenBytes(std::string("faulty/") + c.file), c.old);
        EXPECT_EQ(r.Records.size(), c.records);
        EXPECT_STREQ(Name(r.End), Name(c.end));
        EXPECT_EQ(r.Stop, c.stop);
    }
}

}  // namespace
