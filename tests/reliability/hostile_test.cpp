// Data directories a user may point the tools at that are built to hurt: FIFOs
// and devices named like station files, a huge sparse run, very deep nesting,
// link loops and links to "/", odd names, unreadable entries, a run file that
// changes while it is read. Each row runs qdtool commands and expects them to
// end in time with the status and message given, leaving every file as it was.
#include "FileIO.h"
#include "Harness.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace reliability;

namespace {

constexpr double kHangSeconds = 120;

std::string Qdtool() { return ProgramDir() + "qdtool"; }

// One sample hole made once, copied into each row's data directory.
const std::string& SampleHole() {
    static TTestDir dir;
    static const std::string hole = [] {
        std::string found =
            reliability::SampleHole(Qdtool(), dir.Path("sample"), {"--hours", "2", "--seed", "11"});
        EXPECT_FALSE(found.empty()) << "qdtool sample failed";
        return found;
    }();
    return hole;
}

// Makes `rel` a chain of `depth` directories named "d" below `dir`, and
// removes it again (paths that long are beyond PATH_MAX, so by descriptors).
void MakeDeep(const std::string& dir, int depth) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        mkdirat(fd, "d", 0755);
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(fd);
}
void RemoveDeep(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (int next; (next = openat(fd, "d", O_RDONLY | O_DIRECTORY)) >= 0; ++depth) {
        close(fd);
        fd = next;
    }
    for (; depth > 0; --depth) {
        int up = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        unlinkat(up, "d", AT_REMOVEDIR);
        fd = up;
    }
    close(fd);
}

struct TCommand {
    std::vector<std::string> Args;  // after "qdtool"; "$D" stands for the data directory
    int Status;  // expected exit status
    std::string Message;  // expected in standard error ("" for none expected)
    std::vector<std::string> Out = {};  // expected in standard output
};

struct TRow {
    std::string Name;
    std::function<void(const std::string& data)>
        Make;  // the data directory, a copy of the sample hole in data/hole
    std::vector<TCommand> Commands;
    bool AsNobody = false;  // run the commands with root's privileges dropped
    std::function<void(const std::string& data, std::atomic<bool>& stop)> During =
        {};  // runs beside the commands
};

// gtest names a row by its name, not by its bytes.
void PrintTo(const TRow& row, std::ostream* os) { *os << row.Name; }

void Fifo(const std::string& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    rows.push_back(
        {"FifoAsInpgtiIni",
         [](const std::string& d) { Fifo(d + "/hole/inpgti.ini"); },
         {{{"tree", "$D"}, 0, "not a regular file"}, {{"params", "$D/hole"}, 1, "cannot be read"}}});
    rows.push_back({"FifoAsRunFiles",
                    [](const std::string& d) {
                        Fifo(d + "/hole/1.tim");
                        Fifo(d + "/hole/2.realtim");
                    },
                    {{{"tree", "--spans", "$D"}, 0, "not a regular file"},
                     {{"file", "$D/hole/1.tim"}, 1, "not a regular file"},
                     {{"file", "$D/hole/2.realtim"}, 1, "not a regular file"}}});
    rows.push_back({"FifoAsOpersBin",
                    [](const std::string& d) { Fifo(d + "/hole/opers.bin"); },
                    {{{"journal", "$D/hole"}, 0, "not a regular file"}}});
    // Read as an empty journal, silently, before.
    rows.push_back({"DirectoryAsOpersBin",
                    [](const std::string& d) {
                        fs::remove(d + "/hole/opers.bin");
                        fs::create_directory(d + "/hole/opers.bin");
                    },
                    {{{"journal", "$D/hole"}, 0, "not a regular file"}}});
    rows.push_back({"DeviceAsRunFile",
                    [](const std::string& d) {
                        fs::remove(d + "/hole/1.tim");
                        // /dev/zero: endless zeros, which read as records.
                        ASSERT_EQ(mknod((d + "/hole/1.tim").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
                    },
                    {{{"tree", "--spans", "$D"}, 0, "not a regular file"},
                     {{"file", "$D/hole/1.tim"}, 1, "not a regular file"},
                     {{"journal", "$D/hole"}, 0, ""}}});
    rows.push_back({"SparseRunBiggerThanMemoryBound",
                    [](const std::string& d) {
                        uint64_t size = std::max<uint64_t>(uint64_t(10) << 30, LoadSizeBound() * 2);
                        fs::resize_file(d + "/hole/1.tim", size);
                        fs::remove(d +
                                   "/hole/opers.bin");  // the rebuild must not keep a journal without run 1
                    },
                    {{{"tree", "--spans", "$D"}, 0, "too big to load"},
                     {{"file", "$D/hole/1.tim"}, 1, "too big to load"},
                     {{"journal", "$D/hole"}, 0, "not saved"}}});
    rows.push_back({"NestedTenThousandDeep",
                    [](const std::string& d) { MakeDeep(d + "/hole", 10000); },
                    {{{"tree", "$D"}, 0, "nested more than"}, {{"journal", "$D/hole"}, 0, ""}}});
    rows.push_back({"LinkLoopsAndLinkToRoot",
                    [](const std::string& d) {
                        fs::create_symlink("b", d + "/a");
                        fs::create_symlink("a", d + "/b");
                        fs::create_symlink(".", d + "/hole/self");
                        fs::create_symlink("/", d + "/root");
                        fs::create_symlink("..", d + "/hole/up");
                    },
                    {{{"tree", "--json", "$D"}, 0, "already searched or enclosing"}}});
    rows.push_back(
        {"NamesWithNewlinesBadUtf8And255Bytes",
         [](const std::string& d) {
             fs::copy(d + "/hole", d + "/well\n42", fs::copy_options::recursive);
             fs::copy(d + "/hole", d + "/\xff\xfe\xc0 bad", fs::copy_options::recursive);
             std::string longName(255, 'w');
             fs::copy(d + "/hole", d + "/" + longName, fs::copy_options::recursive);
             // A run named with 254 zeros and a 1: run 1 again.
             fs::copy(d + "/hole/1.rac", d + "/" + longName + "/" + std::string(250, '0') + "3.rac");
             std::ofstream(d + "/hole/" + std::string(251, 'n') + "\n.rac") << "[x]\n";
         },
         {{{"tree", "--json", "$D"},
           0,
           "",
           {"well\\n42", "яюА bad", std::string(255, 'w') + "/" + std::string(250, '0') + "3.rac"}},
          {{"tree", "--spans", "$D"}, 0, ""}}});
    rows.push_back({"UnreadableFilesAndDirectories",
                    [](const std::string& d) {
                        fs::copy(d + "/hole", d + "/locked", fs::copy_options::recursive);
                        fs::copy(d + "/hole", d + "/noini", fs::copy_options::recursive);
                        chmod((d + "/locked").c_str(), 0);
                        chmod((d + "/noini/inpgti.ini").c_str(), 0);
                        chmod((d + "/hole/1.tim").c_str(), 0);
                        chmod((d + "/hole/opers.bin").c_str(), 0);
                        chmod((d + "/hole").c_str(), 0777);  // the journal could be replaced: it must not be
                    },
                    {{{"tree", "$D"}, 0, "Permission denied"},
                     {{"tree", "--spans", "$D"}, 0, "Permission denied"},
                     {{"journal", "$D/hole"}, 0, "Permission denied"},
                     {{"params", "$D/noini"}, 1, ""}},
                    true});
    // An archive copy or a read-only share: everything is shown, the journal
    // rebuilt in memory, nothing written, and one line says it was not saved.
    rows.push_back({"ReadOnlyHoleWithoutJournal",
                    [](const std::string& d) {
                        fs::remove(d + "/hole/opers.bin");
                        chmod((d + "/hole").c_str(), 0555);
                    },
                    {{{"journal", "$D/hole"}, 0, "not saved"},
                     {{"params", "$D/hole/1.rac"}, 0, "not saved"},
                     {{"params", "$D/hole/2.realtim"}, 0, ""},
                     {{"tree", "--spans", "$D"}, 0, ""}},
                    true});
    rows.push_back({"RunFileGrowsAndShrinksWhileRead",
                    [](const std::string&) {},
                    {{{"tree", "--spans", "$D"}, 0, ""},
                     {{"file", "$D/hole/1.tim"}, -1, ""},
                     {{"file", "$D/hole/2.realtim"}, -1, ""}},
                    false,
                    [](const std::string& d, std::atomic<bool>& stop) {
                        std::string tim = d + "/hole/1.tim", rt = d + "/hole/2.realtim";
                        std::string a = ReadFileBytes(tim), b = ReadFileBytes(rt);
                        for (int i = 0; !stop; ++i) {
                            // Cut short, then grown well past the original.
                            fs::resize_file(tim, a.size() / 3);
                            fs::resize_file(rt, b.size() / 3 + 7);
                            std::ofstream(tim, std::ios::app | std::ios::binary) << a << a;
                            std::ofstream(rt, std::ios::app | std::ios::binary) << b.substr(0, b.size() / 2);
                            std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
                        }
                    }});
    rows.push_back({"MissingDataDirectory",
                    [](const std::string& d) { std::ofstream(d + "/plain") << "x"; },
                    {{{"tree", "$D/no/such/dir"}, 1, "does not exist"},
                     {{"tree", "--json", "$D/plain"}, 1, "not a directory"}}});
    return rows;
}

class HostileDirectory : public ::testing::TestWithParam<TRow> {};

TEST_P(HostileDirectory, ToolsStayAliveSayWhatTheySkipAndChangeNothing) {
    const TRow& row = GetParam();
    TTestDir work;
    std::string data = work.Path("data");
    CopyTree(SampleHole(), data + "/hole");
    row.Make(data);
    if (HasFatalFailure()) return;
    TSnapshot before = Snapshot(data);
    if (row.AsNobody) chmod(work.Path().c_str(), 0755);

    std::atomic<bool> stop = false;
    std::thread during;
    if (row.During) during = std::thread([&] { row.During(data, stop); });
    for (const auto& c : row.Commands) {
        std::vector<std::string> argv;
        if (row.AsNobody) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        argv.push_back(Qdtool());
        // The messages looked for are the English ones.
        argv.insert(argv.end(), {"--lang", "en"});
        std::string shown;
        for (std::string a : c.Args) {
            if (a.rfind("$D", 0) == 0) a = data + a.substr(2);
            argv.push_back(a);
            shown += " " + a;
        }
        TRun r = RunChild(argv, kHangSeconds);
        ASSERT_TRUE(WIFEXITED(r.Status)) << "qdtool" << shown << ": killed or crashed (status " << r.Status
                                         << ") after " << r.Seconds << " s\n"
                                         << r.Err;
        int status = WEXITSTATUS(r.Status);
        EXPECT_TRUE(c.Status >= 0 ? status == c.Status : status <= 1)
            << "qdtool" << shown << ": exit " << status << "\n"
            << r.Err;
        for (const auto& o : c.Out)
            EXPECT_NE(r.Out.find(o), std::string::npos) << "qdtool" << shown << ": no " << o;
        EXPECT_TRUE(c.Message.empty() || r.Err.find(c.Message) != std::string::npos)
            << "qdtool" << shown << ": no \"" << c.Message << "\" in\n"
            << r.Err;
        EXPECT_TRUE(status == 0 || !r.Err.empty()) << "qdtool" << shown << ": failed silently";
        // The outcome, for the table of the closing note.
        std::printf("HOSTILE %s: qdtool%s -> exit %d in %.2f s; %s", row.Name.c_str(), shown.c_str(), status,
                    r.Seconds, r.Err.empty() ? "no message\n" : r.Err.substr(0, 300).c_str());
    }
    stop = true;
    if (during.joinable()) during.join();

    if (!row.During) {
        TSnapshot after = Snapshot(data);
        TOutcome o = Compare(before, before, after, {});
        for (const auto& f : o.Faults) ADD_FAILURE() << f;
    }
    if (row.Name == "NestedTenThousandDeep") RemoveDeep(data + "/hole");
    // The directories rows lock, opened again so that the test directory goes.
    if (row.AsNobody)
        for (const char* locked : {"/locked", "/hole"})
            if (fs::exists(data + locked))
                fs::permissions(data + locked, fs::perms::owner_all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileDirectory, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<TRow>& i) { return i.param.Name; });

}  // namespace
