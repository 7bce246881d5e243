// Every write-back killed at random moments and run out of room: the file it
// replaces is afterwards byte for byte the old or the new version, nothing else
// changed, and a temporary file left by a kill is not taken for data. The
// order fsync(file), rename, fsync(directory) is checked under strace.
//
// QD_CRASH_TRIALS sets the kill trials per path (full-disk trials get a third
// each); QD_CRASH_SEED repeats a run. scripts/soak.sh runs thousands.
#include "FileIO.h"
#include "Harness.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace reliability;

namespace {

std::string Tool(const std::string& name) { return ProgramDir() + name; }

std::string Qdtool() { return Tool("qdtool"); }

// A hole of `qdtool sample` with runs 1 (old format) and 2 (new format) of a
// day each, records every 5 s, with or without its journal, in `dir`/hole.
void SampleHole(const std::string& dir, bool journal = true) {
    std::vector<std::string> options = {"--hours", "24", "--interval", "5", "--seed", "7"};
    if (!journal) options.push_back("--no-journal");
    std::string hole = reliability::SampleHole(Qdtool(), dir + ".sample", options);
    ASSERT_FALSE(hole.empty()) << "qdtool sample failed";
    fs::create_directories(dir);
    fs::rename(hole, dir + "/hole");
    fs::remove_all(dir + ".sample");
}

std::vector<std::string> TreeReader(const std::string& dir) { return {Qdtool(), "tree", "--json", dir}; }
std::vector<std::string> JournalReader(const std::string& dir) {
    return {Qdtool(), "journal", "--json", dir + "/hole"};
}

// A path as strace prints it: bytes outside printable ASCII as octal escapes.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c >= '0' && c <= '7') {
            int v = 0, n = 0;
            for (; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n, ++i) v = v * 8 + (s[i] - '0');
            --i;
            out += char(v);
        } else {
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
    }
    return out;
}

// A spreadsheet the office saved, as far as two saves of the same report agree:
// besides its save time and editing time, the office writes the shared strings
// in an order that changes from run to run, so a report is identified by its
// compound-file signature and its size (the new report has more rows than the
// old one); anything else stays as it is, byte for byte.
std::string SavedSpreadsheet(std::string bytes) {
    static const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.size() % 512 != 0 || bytes.compare(0, signature.size(), signature) != 0) return bytes;
    return "spreadsheet of " + std::to_string(bytes.size()) + " bytes";
}

// The journal report of the sample hole (named after its area and number), made
// by qdtool with an office of its own (pipe and profile private to this test).
const char kReport[] = "reports/Площадь  Кедровое  - Скважина 851 - Журнал операций.xls";

std::vector<std::string> ReportCommand(const std::string& d) {
    return {"/usr/bin/env",
            "QD_OFFICE_PIPE=qd_crash_" + std::to_string(getpid()),
            "QD_OFFICE_PROFILE=" + d + ".office",
            Qdtool(),
            "report",
            d + "/hole",
            "--out",
            d + "/reports",
            "--no-open"};
}

std::vector<TWritePath> WritePaths() {
    std::vector<TWritePath> paths;
    paths.push_back(
        {"hole inpgti.ini (qdtool set)",
         [](const std::string& d) {
             SampleHole(d);
             // A big foreign section the write must keep, so the write takes a while.
             std::ofstream(d + "/hole/inpgti.ini", std::ios::app) << "[station]\r\n"
                                                                  << std::string(200000, 'x') << "=1\r\n";
         },
         [](const std::string& d) {
             return std::vector<std::string>{Qdtool(), "set", d + "/hole", "заказчик=Reliability"};
         },
         {"hole/inpgti.ini"},
         TreeReader});
    paths.push_back(
        {"run .rac (qdtool set)",
         [](const std::string& d) { SampleHole(d); },
         [](const std::string& d) {
             return std::vector<std::string>{Qdtool(), "set", d + "/hole/1.rac", "мастер=Reliability"};
         },
         {"hole/1.rac"},
         TreeReader});
    paths.push_back(
        {"run .realtim (qdtool set)",
         [](const std::string& d) { SampleHole(d); },
         [](const std::string& d) {
             return std::vector<std::string>{Qdtool(), "set", d + "/hole/2.realtim", "мастер=Reliability"};
         },
         {"hole/2.realtim"},
         TreeReader});
    paths.push_back({"opers.bin rebuilt (qdtool journal)",
                     [](const std::string& d) { SampleHole(d, false); },
                     [](const std::string& d) {
                         return std::vector<std::string>{Qdtool(), "journal", d + "/hole"};
                     },
                     {"hole/opers.bin"},
                     JournalReader});
    paths.back().SucceedsUnsaved = true;
    paths.push_back({"opers.bin saved (journal save)",
                     [](const std::string& d) { SampleHole(d); },
                     [](const std::string& d) {
                         return std::vector<std::string>{Tool("qd_write_driver"), "journal", d + "/hole"};
                     },
                     {"hole/opers.bin"},
                     JournalReader});
    paths.push_back(
        {"converted .realtim and notes (qdtool convert)",
         [](const std::string& d) {
             SampleHole(d);
             fs::create_directories(d + "/out");
             // An older conversion of the other run is there already.
             RunChild({Qdtool(), "convert", d + "/hole/2.realtim", d + "/out/1.realtim"});
         },
         [](const std::string& d) {
             return std::vector<std::string>{Qdtool(), "convert", d + "/hole/1.tim", d + "/out/1.realtim"};
         },
         {"out/1.realtim", "out/Примечания.rem"},
         {}});
    paths.push_back(
        {"converted .las (qdtool convert)",
         [](const std::string& d) {
             SampleHole(d);
             fs::create_directories(d + "/out");
             RunChild({Qdtool(), "convert", d + "/hole/2.realtim", d + "/out/1.las"});
         },
         [](const std::string& d) {
             return std::vector<std::string>{Qdtool(), "convert", d + "/hole/1.tim", d + "/out/1.las"};
         },
         {"out/1.las"},
         {}});
    paths.push_back(
        {"settings file (WriteProgramSettings)",
         [](const std::string& d) {
             fs::create_directories(d + "/config");
             std::ofstream(d + "/config/Quendel.ini") << "[lang]\nlanguage=ru\n[форма]\nверх=100\n[plugins]\n"
                                                      << std::string(100000, 'p') << "=1\n";
         },
         [](const std::string& d) {
             return std::vector<std::string>{Tool("qd_write_driver"), "settings", d + "/config/Quendel.ini"};
         },
         {"config/Quendel.ini"},
         {}});
    paths.push_back({"report save (qdtool report)",
                     [](const std::string& d) {
                         SampleHole(d);
                         // An earlier report of the journal, which then gains 40 operations.
                         RunChild(ReportCommand(d));
                         for (int i = 0; i < 40; ++i)
                             RunChild({Tool("qd_write_driver"), "journal", d + "/hole"});
                     },
                     ReportCommand,
                     {kReport},
                     {},
                     24,
                     SavedSpreadsheet});
    return paths;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += "\n  " + x;
    return s;
}

class CrashInjection : public ::testing::TestWithParam<int> {
protected:
    TWritePath P = WritePaths()[size_t(GetParam())];
    TTestDir Work;
    std::string Pristine = Work.Path("pristine"), Trial = Work.Path("trial"), Result = Work.Path("result");
    TSnapshot Before, Expected;
    std::vector<std::string> ReaderBefore;
    double Seconds = 0;
    uint64_t NewBytes = 0;

    void SetUp() override {
        P.Prepare(Pristine);
        if (HasFatalFailure()) return;
        CopyTree(Pristine, Trial);
        Before = Snap(Trial);
        if (P.Reader) ReaderBefore = {ReaderOutput()};
        // The uninterrupted write: what "new" is, how long it takes, what it may touch.
        TRun r = RunChild(P.Command(Trial));
        ASSERT_TRUE(Exited0(r)) << r.Err;
        Seconds = r.Seconds;
        Expected = Snap(Trial);
        TOutcome o = Compare(Before, Expected, Expected, P.Allowed);
        ASSERT_TRUE(o.Faults.empty()) << Joined(o.Faults);
        for (const auto& a : P.Allowed)
            if (Expected.count(a)) NewBytes = std::max<uint64_t>(NewBytes, Expected[a].Bytes.size());
        ASSERT_GT(NewBytes, 0u);
        // Every allowed file is written (else the list says more than the command does).
        for (const auto& a : P.Allowed)
            EXPECT_TRUE(Before.count(a) != Expected.count(a) || Before[a] != Expected[a])
                << a << " not written";
    }

    // A snapshot with the allowed files in their canonical form.
    TSnapshot Snap(const std::string& dir) {
        TSnapshot snap = Snapshot(dir);
        if (P.Canonical)
            for (const auto& a : P.Allowed)
                if (auto it = snap.find(a); it != snap.end())
                    it->second.Bytes = P.Canonical(it->second.Bytes);
        return snap;
    }

    int KillTrials() const {
        int trials = TrialsFromEnvironment(24);
        return P.Share > 1 ? std::max(3, trials / P.Share) : trials;
    }

    std::string ReaderOutput() {
        TRun r = RunChild(P.Reader(Trial));
        return Exited0(r) ? r.Out : "failed: " + r.Err;
    }

    // Checks a trial's directory; the reader's output too when a temporary file is left.
    void Check(const TSnapshot& after, TTally& t, const std::string& trial) {
        TOutcome o = Compare(Before, Expected, after, P.Allowed);
        t.Leftovers += int(!o.Leftovers.empty());
        if (!o.Faults.empty()) {
            ++t.Losses;
            ADD_FAILURE() << P.Name << ", " << trial << ":" << Joined(o.Faults);
        }
        if (!o.Leftovers.empty() && P.Reader && !ReaderBefore.empty()) {
            EXPECT_EQ(ReaderOutput(), ReaderBefore[0])
                << "temporary file taken for data:" << Joined(o.Leftovers);
        }
    }
};

TEST_P(CrashInjection, KilledAtRandomMomentsKeepsOldOrNew) {
    if (HasFatalFailure()) return;
    TTally t;
    const int trials = KillTrials();
    std::uniform_real_distribution<double> whole(0, Seconds * 1.1), late(Seconds * 0.5, Seconds * 1.05);
    for (int i = 0; i < trials; ++i) {
        CopyTree(Pristine, Trial);
        // Half of the kills land in the second half of the run, where the writing is.
        double at = i % 2 ? late(Random()) : whole(Random());
        TRun r = RunChild(P.Command(Trial), at);
        TSnapshot after = Snap(Trial);
        ++t.Kills;
        if (WIFSIGNALED(r.Status)) {
            TOutcome o = Compare(Before, Expected, after, P.Allowed);
            t.KilledOld += o.Old && !o.New;
            t.KilledNew += o.New;
        } else {
            ++t.Finished;
            EXPECT_TRUE(Exited0(r)) << r.Err;
        }
        Check(after, t, "kill at " + std::to_string(at) + " s");
    }
    std::printf("%s\n", t.Line(P.Name).c_str());
    RecordProperty("tally", t.Line(P.Name));
}

// A failed write leaves no temporary file of ours; the office keeps its own
// temporary file of a save that failed (a name we cannot tell from another
// program's, so it is left where it is).
bool OnlyOfficeTemps(const std::vector<std::string>& leftovers) {
    return std::all_of(leftovers.begin(), leftovers.end(), IsOfficeTemp);
}

// A write that runs out of room fails with a message and leaves the old file;
// one that had room gives the new file.
// A command that writes several files (a conversion: data, then notes) may fail
// after the first is replaced: each file is then still whole, old or new.
void CheckFullDiskRun(const TRun& r, const TOutcome& o, const std::string& name, size_t files, bool unsaved,
                      int& failed) {
    if (Exited0(r) && unsaved && !o.New) {
        ++failed;
        EXPECT_TRUE(o.Old) << name << ": a failed write changed the file";
        EXPECT_FALSE(r.Err.empty()) << name << ": did not say that nothing was saved";
        return;
    }
    if (Exited0(r)) {
        EXPECT_TRUE(o.New) << name << ": succeeded without writing the new version";
        return;
    }
    ++failed;
    EXPECT_TRUE(WIFEXITED(r.Status)) << name << ": the writer crashed (status " << r.Status << ")\n" << r.Err;
    EXPECT_TRUE(files > 1 || o.Old) << name << ": a failed write changed the file";
    EXPECT_FALSE(r.Err.empty()) << name << ": failed without a message";
}

TEST_P(CrashInjection, FullDiskKeepsTheOldFile) {
    if (HasFatalFailure()) return;
    TTally t;
    const int trials = std::max(3, KillTrials() / 3);
    if (CanMountTmpfs()) {
        uint64_t usage = TmpfsUsage(Pristine);
        std::uniform_int_distribution<uint64_t> extra(0, NewBytes + 8192);
        for (int i = 0; i < trials; ++i) {
            // Whole pages: the room left is less than a page when `extra` is.
            const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
            uint64_t size = (usage + extra(Random())) / page * page;
            fs::create_directories(Trial);
            std::string err = Work.Path("tmpfs-err");
            int rc = InTmpfs(Trial, size, [&] {
                std::error_code ec;
                fs::copy(Pristine, Trial, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
                if (ec) return 3;
                TRun r = RunChild(P.Command(Trial));
                std::ofstream(err) << r.Err;
                CopyTree(Trial, Result);
                return Exited0(r) ? 0 : WIFEXITED(r.Status) ? 1 : 2;
            });
            if (rc == 3) continue;  // the fixture itself did not fit: no trial
            ASSERT_GE(rc, 0) << "tmpfs could not be mounted";
            ++t.FullDisk;
            TRun r;
            r.Status = rc == 0 ? 0 : rc == 1 ? (1 << 8) : SIGKILL;
            std::ifstream in(err);
            r.Err.assign(std::istreambuf_iterator<char>(in), {});
            TSnapshot after = Snap(Result);
            TOutcome o = Compare(Before, Expected, after, P.Allowed);
            CheckFullDiskRun(r, o, P.Name + " on a tmpfs of " + std::to_string(size) + " bytes",
                             P.Allowed.size(), P.SucceedsUnsaved, t.FullDiskFailed);
            Check(after, t, "tmpfs of " + std::to_string(size) + " bytes");
            EXPECT_TRUE(OnlyOfficeTemps(o.Leftovers)) << "a failed write left its temporary file";
        }
    }
    std::uniform_int_distribution<uint64_t> limit(0, NewBytes + NewBytes / 10);
    for (int i = 0; i < trials; ++i) {
        CopyTree(Pristine, Trial);
        uint64_t bytes = limit(Random());
        TRun r = RunChild(P.Command(Trial), {}, bytes);
        ++t.FileLimit;
        TSnapshot after = Snap(Trial);
        TOutcome o = Compare(Before, Expected, after, P.Allowed);
        CheckFullDiskRun(r, o, P.Name + " under a file-size limit of " + std::to_string(bytes),
                         P.Allowed.size(), P.SucceedsUnsaved, t.FileLimitFailed);
        Check(after, t, "file-size limit " + std::to_string(bytes));
        EXPECT_TRUE(OnlyOfficeTemps(o.Leftovers)) << "a failed write left its temporary file";
    }
    std::printf("%s\n", t.Line(P.Name).c_str());
    EXPECT_GT(t.FullDiskFailed + t.FileLimitFailed, 0) << "no trial ran out of room";
}

// The sanitizer options of the writer under strace: those of this process with
// the leak check turned off (a later flag wins).
std::string LeakCheckOffUnderTrace() {
    const char* options = getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") + "detect_leaks=0";
}

// Under strace: the temporary file is synced before it is renamed over the
// target, and the target's directory is synced after the rename.
TEST_P(CrashInjection, SyncsFileThenRenamesThenSyncsDirectory) {
    if (HasFatalFailure()) return;
    if (system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    CopyTree(Pristine, Trial);
    std::string log = Work.Path("strace.log");
    std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-s", "4096", "-o", log, "-e",
                                     "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                                     // LeakSanitizer stops the world with ptrace, which a
                                     // traced process cannot: its leak check is off here.
                                     "-E", LeakCheckOffUnderTrace()};
    for (const auto& a : P.Command(Trial)) argv.push_back(a);
    TRun r = RunChild(argv);
    ASSERT_TRUE(Exited0(r)) << r.Err;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    static const std::regex open(R"re(openat\([^"]*"([^"]*)".*\)\s*=\s*(\d+))re"),
        sync(R"re((?:fsync|fdatasync)\((\d+)\)\s*=\s*0)re"),
        rename(R"re(rename[^(]*\([^"]*"([^"]*)"[^"]*"([^"]*)")re");
    for (const auto& target : P.Allowed) {
        std::string abs = Trial + "/" + target, dir = ExtractFileDir(abs);
        bool renamed = false, fileSynced = false, dirSynced = false;
        std::string tempFd, dirFd;
        for (const auto& line : lines) {
            std::smatch m;
            if (std::regex_search(line, m, open)) {
                std::string path = Unescape(m[1]);
                std::string rel = path.size() > Trial.size() ? path.substr(Trial.size() + 1) : "";
                if (IsTempOf(rel, target)) tempFd = m[2], fileSynced = false;
                if (renamed && path == dir && line.find("O_DIRECTORY") != std::string::npos) dirFd = m[2];
            } else if (std::regex_search(line, m, sync)) {
                if (!renamed && m[1] == tempFd) fileSynced = true;
                if (renamed && m[1] == dirFd) dirSynced = true;
            } else if (std::regex_search(line, m, rename) && Unescape(m[2]) == abs) {
                EXPECT_TRUE(fileSynced) << target << ": renamed before its temporary file was synced";
                renamed = true;
            }
        }
        EXPECT_TRUE(renamed) << target << ": not replaced by a rename";
        EXPECT_TRUE(dirSynced) << target << ": directory not synced after the rename";
    }
}

std::string PathName(const ::testing::TestParamInfo<int>& i) {
    static const char* names[] = {"HoleIni",        "RunRac",       "RunRealtim",
                                  "JournalRebuilt", "JournalSaved", "ConvertRealtim",
                                  "ConvertLas",     "SettingsFile", "ReportSave"};
    return names[i.param];
}

INSTANTIATE_TEST_SUITE_P(WriteBacks, CrashInjection, ::testing::Range(0, int(WritePaths().size())), PathName);

}  // namespace
