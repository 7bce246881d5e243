// qdtool as a user runs it: a real process on real directories.
#include "CodePage.h"
#include "FileIO.h"
#include "Ops.h"
#include "SourceTree.h"
#include "StationFixtures.h"
#include "TestDir.h"
#include "misc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Outcome of one process. Status stays -1 unless the process exited by itself, so a crash can't
// pass for one of the exit codes 0, 1 and 2.
struct TResult {
    int Status = -1;
    std::string Out;
};

// Runs qdtool with arguments (each quoted for the shell), capturing stdout.
TResult Qdtool(const std::vector<std::string>& args) {
    // The program is looked for in ProgramDir(), so the test needs the built qdtool there. Single
    // quotes let spaces, "%" and "$" reach it unchanged, but an argument must not contain a single
    // quote itself.
    std::string cmd = "'" + ProgramDir() + "qdtool'";
    for (const auto& a : args) cmd += " '" + a + "'";
    // Messages on stderr are dropped, so Out holds stdout alone and can be parsed as one JSON
    // document.
    cmd += " 2>/dev/null";
    TResult r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.Out.append(buf.data(), n);
    // pclose waits for the child and returns a wait status, not an exit code. The macros take the
    // code out of it, and a process ended by a signal gives -1.
    int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Qdtool, TreeOfTheBundledSampleData) {
    TResult r = Qdtool({"tree", "--json", SourcePath("sample/data")});
    ASSERT_EQ(r.Status, 0);
    auto j = nlohmann::json::parse(r.Out);
    ASSERT_GE(j["areas"].size(), 2u);
    EXPECT_EQ(j["areas"][1]["caption"], "Площадь \"Восточное\"");
    EXPECT_EQ(j["areas"][1]["holes"][1]["runs"][0]["format"], "old");
    // The simulated areas that `qdtool sample` wrote: holes with runs of both stations.
    std::map<std::string, int> formats;
    int simulatedHoles = 0;
    for (const auto& area : j["areas"]) {
        if (area["caption"] != "Площадь \"Кедровое\"" && area["caption"] != "Площадь \"Ярсомовское\"")
            continue;
        for (const auto& hole : area["holes"]) {
            ++simulatedHoles;
            EXPECT_EQ(hole["runs"].size(), 2u);
            for (const auto& run : hole["runs"]) ++formats[run["format"]];
        }
    }
    EXPECT_EQ(simulatedHoles, 4);
    EXPECT_GT(formats["old"], 0);
    EXPECT_GT(formats["new"], 0);
    // Written hole by hole, the document reads exactly as if printed whole; so
    // does the one of a directory without holes (empty lists).
    EXPECT_EQ(r.Out, j.dump(2) + "\n");
    TTestDir empty;
    TResult none = Qdtool({"tree", "--json", empty.Path()});
    EXPECT_EQ(none.Out, nlohmann::json::parse(none.Out).dump(2) + "\n");
    EXPECT_EQ(nlohmann::json::parse(none.Out)["areas"], nlohmann::json::array());
    // Texts that JSON escapes, each with one kind of character to escape: in
    // directory names, a hole's number and an area's name.
    TTestDir odd;
    odd.WriteAnsi("q\"/inpgti.ini", "[скважина]\nномер=1\nплощадь=А\n");
    odd.WriteAnsi("b\\/inpgti.ini", "[скважина]\nномер=2\nплощадь=Б\\в\n");
    odd.WriteAnsi("t\t/inpgti.ini", "[скважина]\nномер=3\x01\nплощадь=А\n");
    odd.WriteBytes("q\"/7.rac", "");
    TResult escaped = Qdtool({"tree", "--json", odd.Path()});
    ASSERT_EQ(escaped.Status, 0);
    EXPECT_EQ(escaped.Out, nlohmann::json::parse(escaped.Out).dump(2) + "\n");
    auto areas = nlohmann::json::parse(escaped.Out)["areas"];
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1]["caption"], "Площадь \"Б\\в\"");
    EXPECT_EQ(areas[0]["holes"][0]["caption"], "Скважина 3\x01");
    EXPECT_EQ(areas[0]["holes"][1]["runs"][0]["path"], odd.Path("q\"/7.rac"));
    TResult text = Qdtool({"--lang", "en", "tree", SourcePath("sample/data")});
    EXPECT_NE(text.Out.find("  Field \"Восточное\"\n    Well 112Б\n"), std::string::npos) << text.Out;
}

// Setting parameters rewrites the hole's file: a given name is replaced or added, and a section
// the tool doesn't know survives. The saved lines end in CRLF.
TEST(Qdtool, SetSavesDefinedParametersOnly) {
    TTestDir dir;
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=А\n[чужое]\nx=1\n");
    ASSERT_EQ(Qdtool({"set", dir.Path("h"), "номер=2", "куст=5"}).Status, 0);
    std::string text = dir.ReadAnsi("h/inpgti.ini");
    EXPECT_NE(text.find("номер=2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("куст=5\r\n"), std::string::npos);
    EXPECT_NE(text.find("[чужое]\r\nx=1\r\n"), std::string::npos);

    // A second process reads the file back, so the new number is seen through the saved file and
    // not through state kept in memory. The caption follows the number as well.
    auto params = nlohmann::json::parse(Qdtool({"params", "--json", dir.Path("h")}).Out);
    EXPECT_EQ(params["class"], "Скважина");
    EXPECT_EQ(params["caption"], "Скважина 2");
    EXPECT_EQ(params["defined"][0]["items"][0]["value"], "2");

    // Undefined or read-only names change nothing.
    std::string before = ReadFileBytes(dir.Path("h/inpgti.ini"));
    // The first pair is valid and the second is not, yet nothing may be saved: the names of one
    // call are applied together or not at all. The next call fails because its argument has no
    // "=".
    EXPECT_EQ(Qdtool({"set", dir.Path("h"), "номер=3", "неизвестный=1"}).Status, 1);
    EXPECT_EQ(Qdtool({"set", dir.Path("h"), "номер"}).Status, 1);
    // Bytes are compared, not parameters, so even a rewrite with equal values but other line ends
    // would be noticed.
    EXPECT_EQ(ReadFileBytes(dir.Path("h/inpgti.ini")), before);
}

// The exit codes scripts can rely on: 1 when a well-formed command can't do its work, 2 when the
// command line itself is wrong, 0 for help. A missing operand and an unknown command both count as
// wrong usage.
TEST(Qdtool, ErrorsAndUsage) {
    TTestDir dir;
    EXPECT_EQ(Qdtool({"params", dir.Path("nothing")}).Status, 1);
    EXPECT_EQ(Qdtool({"params", dir.Path()}).Status, 1);  // not a hole
    EXPECT_EQ(Qdtool({"tree"}).Status, 2);
    EXPECT_EQ(Qdtool({"frobnicate"}).Status, 2);
    EXPECT_EQ(Qdtool({"--help"}).Status, 0);
}

TEST(Qdtool, JournalOfHoleAndRun) {
    TTestDir dir;
    // The third number of each record is its operation: two records of kind 2 at 0 and 60 s, then
    // two of kind 1 at 120 and 180 s. Two operations must come out of them.
    constexpr uint32_t t0 = 1600000000;
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=А\n");
    dir.WriteBytes(
        "h/1.realtim",
        fixtures::NewRunFile(
            {}, {{"давление_на_входе"}},
            {{t0, 0, 2, {1}}, {t0 + 60, 0, 2, {1}}, {t0 + 120, 0, 1, {1}}, {t0 + 180, 0, 1, {1}}}));
    // The hole has no journal yet: it is built from the run's records and written.
    TResult r = Qdtool({"journal", "--json", dir.Path("h")});
    ASSERT_EQ(r.Status, 0);
    auto j = nlohmann::json::parse(r.Out);
    ASSERT_EQ(j["operations"].size(), 2u);
    EXPECT_EQ(j["operations"][0]["kind"], 2);
    EXPECT_EQ(j["operations"][0]["name"], "Бурение");
    EXPECT_EQ(j["operations"][0]["startDays"].get<double>(), UnixTimeToDateTime(t0));
    EXPECT_EQ(j["operations"][0]["start"], DateTimeToIso(UnixTimeToDateTime(t0)));
    // The last operation has no successor and so ends at the last record, t0 + 180.
    EXPECT_EQ(j["operations"][1]["stopDays"].get<double>(), UnixTimeToDateTime(t0 + 180));
    ASSERT_EQ(j["totals"].size(), 2u);
    EXPECT_EQ(j["totals"][0]["kind"], 1);
    // Totals are ordered by kind, not by time, so drilling (kind 2) comes second. It lasts 120 s
    // rather than 60, because an operation runs until the next one starts: from t0 to t0 + 120.
    EXPECT_NEAR(j["totals"][1]["days"].get<double>() * 86400, 120, 1e-3);
    // Asking for the journal leaves it on disk. The next part of the test replaces this same file.
    EXPECT_TRUE(FileExists(dir.Path("h/opers.bin")));
    // Written operation by operation, the document reads exactly as if printed whole.
    EXPECT_EQ(r.Out, j.dump(2) + "\n");

    // A run shows its slice of the hole's journal.
    TOperations ops;
    // This journal replaces the one built above and holds a single operation that lasts far beyond
    // the run. From t0 + 60 to t0 + 1000 it must be cut at the run's last record, t0 + 180.
    ops.AddOperation(UnixTimeToDateTime(t0 + 60), UnixTimeToDateTime(t0 + 1000), 7)->SetText("Насос");
    ops.SetFileName(dir.Path("h/opers.bin"));
    ops.Save();
    auto run = nlohmann::json::parse(Qdtool({"journal", "--json", dir.Path("h/1.realtim")}).Out);
    ASSERT_EQ(run["operations"].size(), 1u);
    EXPECT_EQ(run["operations"][0]["stopDays"].get<double>(), UnixTimeToDateTime(t0 + 180));
    EXPECT_EQ(run["operations"][0]["note"], "Насос");
    // Text shows dates in the form of the interface's language, whatever the locale.
    TResult russian = Qdtool({"journal", dir.Path("h/1.realtim")});
    // The note and the operation's name stand on one line with the stop time. The name comes from
    // the catalogue and the note from the journal, so only the name changes with the language.
    EXPECT_NE(russian.Out.find(" - " + FormatDateTime("dd.mm.yyyy hh:nn", UnixTimeToDateTime(t0 + 180)) +
                               "  7 Ремонт  Насос\n"),
              std::string::npos)
        << russian.Out;
    TResult text = Qdtool({"--lang", "en", "journal", dir.Path("h/1.realtim")});
    EXPECT_NE(text.Out.find("  7 Repair  Насос\n"), std::string::npos) << text.Out;
    // The total counts the cut operation: from t0 + 60 to t0 + 180 is 120 s, shown as 00:02. The
    // uncut one would last 940 s.
    EXPECT_NE(text.Out.find("  7 Repair: 00:02\n"), std::string::npos) << text.Out;

    // A file that exists but is neither a hole nor a run is an error of the command, not of usage,
    // hence 1.
    EXPECT_EQ(Qdtool({"journal", dir.Path("h/inpgti.ini")}).Status, 1);
}

// The balance of a hole of two runs and a hole without records, by every
// kind of row, and of their area.
TEST(Qdtool, BalanceOfHolesRunsAndAnArea) {
    TTestDir dir;
    const TDateTime day = EncodeDateTime(2024, 3, 1);
    auto at = [day](double hours) { return day + hours / 24; };
    auto seconds = [&](double hours) { return uint32_t(DateTimeToUnixTime(at(hours))); };
    // Hole 1: 22:00-03:00 drilling, 03:00-05:00 accident, 05:00-07:00 nothing,
    // 07:00-09:00 tripping; run 1 drills 1000 to 1100 m, run 2 on to 1130 m.
    dir.WriteAnsi("d/h1/inpgti.ini", "[скважина]\nномер=1\nплощадь=Тест\n");
    TOperations ops;
    ops.AddOperation(at(22), at(27), 2);
    ops.AddOperation(at(27), at(29), 44);
    ops.AddOperation(at(31), at(33), 1);
    ops.SetFileName(dir.Path("d/h1/opers.bin"));
    ops.Save();
    dir.WriteBytes("d/h1/1.realtim",
                   fixtures::NewRunFile({}, {{"вес_на_крюке"}},
                                        {{seconds(22), 1000, 2, {1}}, {seconds(26), 1100, 2, {1}}}));
    dir.WriteBytes("d/h1/2.realtim",
                   fixtures::NewRunFile({}, {{"вес_на_крюке"}},
                                        {{seconds(26.5), 1100, 2, {1}}, {seconds(27), 1130, 2, {1}}}));
    dir.WriteAnsi("d/h1/3.rac", "[настройки_рейса]\n");  // no \".tim\": no records
    // Hole 2: a journal of 10 h downtime, no runs.
    dir.WriteAnsi("d/h2/inpgti.ini", "[скважина]\nномер=2\nплощадь=Тест\n");
    ops.Clear();
    ops.AddOperation(at(40), at(50), 5);
    ops.SetFileName(dir.Path("d/h2/opers.bin"));
    ops.Save();
    // Hole 3, of no area: 3 h 25 min 30 s (3.425 h) downtime.
    dir.WriteAnsi("d/h3/inpgti.ini", "[скважина]\nномер=3\n");
    ops.Clear();
    ops.AddOperation(at(0), at(0) + 12330.0 / 86400, 5);
    ops.SetFileName(dir.Path("d/h3/opers.bin"));
    ops.Save();

    auto balance = [](std::vector<std::string> args) {
        args.insert(args.begin(), "balance");
        args.push_back("--json");
        TResult r = Qdtool(args);
        EXPECT_EQ(r.Status, 0) << r.Out;
        return r.Status == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json();
    };
    nlohmann::json h1 = balance({dir.Path("d/h1"), "--day-start", "0"});
    EXPECT_EQ(h1["object"], "Скважина 1");
    EXPECT_EQ(h1["fromDays"].get<double>(), at(22));
    EXPECT_EQ(h1["to"], DateTimeToIso(at(33)));
    EXPECT_EQ(h1["calendarHours"], 11.0);
    EXPECT_EQ(h1["productiveHours"], 7.0);
    EXPECT_EQ(h1["nonProductiveHours"], 2.0);
    EXPECT_EQ(h1["otherHours"], 0.0);
    EXPECT_EQ(h1["noRecordHours"], 2.0);
    EXPECT_EQ(h1["metres"], 130.0);
    EXPECT_EQ(h1["mechanicalSpeed"], 26.0);  // 130 m / 5 h
    EXPECT_EQ(h1["runSpeed"], 130.0 / 7);
    EXPECT_EQ(h1["commercialSpeed"], 130.0 * 720 / 11);
    EXPECT_EQ(h1["nptPer1000m"], 2.0 * 1000 / 130);
    EXPECT_EQ(h1["kinds"], nlohmann::json::parse(R"([
        {"kind": 1, "name": "СПО", "category": 0, "hours": 2.0, "share": 0.18181818181818182},
        {"kind": 2, "name": "Бурение", "category": 0, "hours": 5.0, "share": 0.45454545454545453},
        {"kind": 44, "name": "бур", "category": 5, "hours": 2.0, "share": 0.18181818181818182}])"));
    EXPECT_EQ(h1["rows"].size(), 3u);
    EXPECT_EQ(h1["rows"][0]["key"], 1);

    nlohmann::json categories = balance({dir.Path("d/h1"), "--by", "category"});
    ASSERT_EQ(categories["rows"].size(), 7u);
    EXPECT_EQ(categories["rows"][0]["name"], "Проходка");
    EXPECT_EQ(categories["rows"][0]["hours"], 7.0);
    EXPECT_EQ(categories["rows"][5]["hours"], 2.0);

    nlohmann::json runs = balance({dir.Path("d/h1"), "--by", "run"});
    ASSERT_EQ(runs["rows"].size(), 3u);
    EXPECT_EQ(runs["rows"][0]["key"], 1);
    EXPECT_EQ(runs["rows"][0]["name"], "Рейс 1");
    EXPECT_EQ(runs["rows"][0]["hours"], 4.0);
    EXPECT_EQ(runs["rows"][0]["metres"], 100.0);
    EXPECT_EQ(runs["rows"][0]["mechanicalSpeed"], 25.0);
    EXPECT_EQ(runs["rows"][1]["metres"], 30.0);
    EXPECT_EQ(runs["rows"][1]["fromDays"].get<double>(), at(26.5));
    // A run without records: no span, so none of its figures.
    for (const char* f : {"hours", "share", "calendarHours", "productiveHours", "noRecordHours", "metres"})
        EXPECT_TRUE(runs["rows"][2][f].is_null()) << f;

    // Days from 06:00: 1 Mar 06:00 to 2 Mar 06:00 holds the drilling, the
    // accident and every record; the next day the tripping, after the last
    // record: no metres known.
    nlohmann::json days = balance({dir.Path("d/h1"), "--by", "day", "--day-start", "6"});
    ASSERT_EQ(days["rows"].size(), 2u);
    EXPECT_EQ(days["rows"][0]["key"], "2024-03-01");
    EXPECT_EQ(days["rows"][0]["fromDays"].get<double>(), at(6));
    EXPECT_EQ(days["rows"][0]["calendarHours"], 24.0);
    EXPECT_EQ(days["rows"][0]["nonProductiveHours"], 2.0);
    EXPECT_EQ(days["rows"][0]["noRecordHours"], 17.0);
    EXPECT_EQ(days["rows"][0]["metres"], 130.0);
    EXPECT_EQ(days["rows"][1]["productiveHours"], 2.0);
    EXPECT_TRUE(days["rows"][1]["metres"].is_null());
    // From midnight the first day holds the first record only: 0 m drilled.
    nlohmann::json midnight = balance({dir.Path("d/h1"), "--by", "day", "--day-start", "0"});
    ASSERT_EQ(midnight["rows"].size(), 2u);
    EXPECT_EQ(midnight["rows"][0]["metres"], 0.0);
    EXPECT_EQ(midnight["rows"][1]["metres"], 130.0);

    // A run: its records' span, metres against the run before it.
    nlohmann::json run2 = balance({dir.Path("d/h1/2.realtim")});
    EXPECT_EQ(run2["object"], "Скважина 1, Рейс 2");
    EXPECT_EQ(run2["calendarHours"], 0.5);
    EXPECT_EQ(run2["metres"], 30.0);

    // No records: figures that need them are null, not 0.
    nlohmann::json h2 = balance({dir.Path("d/h2")});
    EXPECT_EQ(h2["otherHours"], 10.0);
    for (const char* f : {"metres", "mechanicalSpeed", "runSpeed", "commercialSpeed", "nptPer1000m"})
        EXPECT_TRUE(h2[f].is_null()) << f;

    // The area: the holes summed, named as the tree shows it or without the word.
    nlohmann::json area = balance({dir.Path("d"), "--area", "ТЕСТ"});
    EXPECT_EQ(area["object"], "Площадь \"Тест\"");
    EXPECT_EQ(area["calendarHours"], 21.0);
    EXPECT_EQ(area["otherHours"], 10.0);
    EXPECT_EQ(area["metres"], 130.0);
    EXPECT_EQ(area["toDays"].get<double>(), at(50));
    EXPECT_EQ(balance({dir.Path("d"), "--area", "Площадь \"Тест\""})["calendarHours"], 21.0);
    // The area without a name is named by an empty NAME.
    nlohmann::json unnamed = balance({dir.Path("d"), "--area", ""});
    EXPECT_EQ(unnamed["object"], "Площадь \"\"");
    EXPECT_EQ(unnamed["otherHours"], 3.425);

    EXPECT_EQ(Qdtool({"balance", dir.Path("d"), "--area", "Иное"}).Status, 1);
    EXPECT_EQ(Qdtool({"balance", dir.Path("d")}).Status, 1);  // a data directory is not a hole
    EXPECT_EQ(Qdtool({"balance", dir.Path("d/h1"), "--by", "week"}).Status, 2);
    EXPECT_EQ(Qdtool({"balance", dir.Path("d/h1"), "--day-start", "24"}).Status, 2);
    TResult text = Qdtool({"--lang", "en", "balance", dir.Path("d/h1"), "--day-start", "0"});
    EXPECT_NE(text.Out.find("Metres drilled, m: 130.00"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Non-productive time, h: 2.00"), std::string::npos) << text.Out;
    // Hours read as the report's cells show them: 3.425 h is 3.43.
    text = Qdtool({"balance", dir.Path("d/h3")});
    EXPECT_NE(text.Out.find("  5  Простой  3.43 ч  100.0 %\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Прочее время, ч: 3.43 (Простой 3.43)"), std::string::npos) << text.Out;
}

TEST(Qdtool, RunSpansAndParameters) {
    TTestDir dir;
    constexpr uint32_t t0 = 1600000000;
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=А\n");
    dir.WriteBytes("h/1.realtim",
                   fixtures::NewRunFile({{"долото", "Б-1"}, {"плотность", "1.2"}}, {{"тальблок"}},
                                        {{t0, 100, 2, {1}}, {t0 + 60, 150.5f, 2, {1}}}));
    dir.WriteAnsi("h/2.rac", "[настройки_рейса]\nдолото='Б-2'\n");  // no ".tim": no records
    TResult r = Qdtool({"tree", "--spans", "--json", dir.Path()});
    ASSERT_EQ(r.Status, 0);
    auto runs = nlohmann::json::parse(r.Out)["areas"][0]["holes"][0]["runs"];
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["startDays"].get<double>(), UnixTimeToDateTime(t0));
    EXPECT_EQ(runs[0]["stop"], DateTimeToIso(UnixTimeToDateTime(t0 + 60)));
    EXPECT_EQ(runs[0]["startDepth"], 100);
    EXPECT_EQ(runs[0]["stopDepth"], 150.5);
    EXPECT_EQ(runs[1]["startDays"], 0);
    EXPECT_EQ(runs[1]["stopDepth"], 0);
    auto plain = nlohmann::json::parse(Qdtool({"tree", "--json", dir.Path()}).Out);
    EXPECT_FALSE(plain["areas"][0]["holes"][0]["runs"][0].contains("start"));
    TResult text = Qdtool({"tree", "--spans", dir.Path()});
    EXPECT_NE(
        text.Out.find(FormatDateTime("dd.mm.yyyy hh:nn", UnixTimeToDateTime(t0)) + " - " +
                      FormatDateTime("dd.mm.yyyy hh:nn", UnixTimeToDateTime(t0 + 60)) + ", 100.0 - 150.5\n"),
        std::string::npos)
        << text.Out;
    // A run without records has no span to show: no 1899-12-30 dates in text.
    EXPECT_NE(text.Out.find("Рейс 2  нет записей\n"), std::string::npos) << text.Out;
    TResult oldText = Qdtool({"params", dir.Path("h/2.rac")});
    EXPECT_NE(oldText.Out.find("(время_начала) = \n"), std::string::npos) << oldText.Out;
    EXPECT_NE(oldText.Out.find("(кон_глубина) = \n"), std::string::npos) << oldText.Out;
    EXPECT_NE(oldText.Out.find("(МАКС[вес_на_крюке]) = \n"), std::string::npos) << oldText.Out;

    auto params = nlohmann::json::parse(Qdtool({"params", "--json", dir.Path("h/1.realtim")}).Out);
    EXPECT_EQ(params["class"], "Рейс");
    EXPECT_EQ(params["lines"][0], "долото=\"Б-1\"");
    EXPECT_NE(std::find(params["lines"].begin(), params["lines"].end(), "средняя_плотность=1.2"),
              params["lines"].end());
    auto old = nlohmann::json::parse(Qdtool({"params", "--json", dir.Path("h/2.rac")}).Out);
    EXPECT_EQ(old["lines"].back(), "долото=Б-2");
}

TEST(Qdtool, FileAndConvertOfAnOldRun) {
    TTestDir dir;
    // An old run is spread over several files, and all of them must be in place before the command
    // runs: the column list, the hole's parameters, the run's own settings, the notes and the
    // records.
    std::string nbl = fixtures::OldColumnList({{"вес", "Вес", "т", "в"}, {"давление_на_входе", "Давление"}});
    dir.WriteBytes("h/inpgti.nbl", nbl);
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=3\nнулевое_давление=1\n");
    dir.WriteAnsi("h/2.rac", "[архивные_данные]\nскважина=\"3\"\n");
    dir.WriteAnsi("h/Примечания.rem", "1 2 1700000005 0 \"долив\" 0 0 9\n");
    // The first two records share one time, and the first lies at 1.5 m while the others are at
    // 100 and 101 m. It is the outlier that --autocorrect must remove below.
    dir.WriteBytes("h/2.tim", fixtures::OldRecords({{1700000000, 1.5f, 2, {10, 5}},
                                                    {1700000000, 100, 2, {10, 5}},
                                                    {1700000010, 101, 2, {20, 0}}}));
    TResult file = Qdtool({"file", "--json", dir.Path("h/2.tim")});
    auto j = nlohmann::json::parse(file.Out);
    EXPECT_EQ(file.Out, j.dump(2) + "\n");  // columns and notes written one by one
    EXPECT_EQ(j["fileType"], "old");
    EXPECT_EQ(j["measureKind"], "time");
    EXPECT_EQ(j["raceNumber"], 2);
    EXPECT_EQ(j["records"], 3);
    // Times are seconds from the first record: 1700000010 - 1700000000 = 10.
    EXPECT_EQ(j["times"][2], 10);
    EXPECT_EQ(j["timePumping"], 0);
    EXPECT_EQ(j["columns"][0]["varName"], "вес");
    EXPECT_EQ(j["columns"][0]["maxValue"], 20);
    EXPECT_EQ(j["columns"][1]["pos"], 1);
    EXPECT_EQ(j["notes"][0]["text"], "долив");
    EXPECT_EQ(j["startDays"], UnixTimeToDateTime(1700000000));

    // The converted run is written into the same directory, beside the old run's column list and
    // notes. These belong to the old files and must keep their bytes, so they are saved here for
    // comparison.
    std::string nblBefore = ReadFileBytes(dir.Path("h/inpgti.nbl"));
    std::string notesBefore = ReadFileBytes(dir.Path("h/Примечания.rem"));
    ASSERT_EQ(Qdtool({"convert", "--autocorrect", dir.Path("h/2.tim"), dir.Path("h/2.realtim")}).Status, 0);
    auto c = nlohmann::json::parse(Qdtool({"file", "--json", dir.Path("h/2.realtim")}).Out);
    EXPECT_EQ(c["fileType"], "new");
    EXPECT_EQ(c["records"], 2);  // the record at 1.5 m was dropped
    // The new file must describe its columns as the old one did. Statistics are left out of the
    // comparison, since dropping a record changes them.
    for (size_t k = 0; k < 2; ++k)
        for (const char* field : {"varName", "name", "shortName", "units", "min", "max"})
            EXPECT_EQ(c["columns"][k][field], j["columns"][k][field]) << field;
    // The average is (10 + 20) / 2 = 15 over the two records left. With the dropped record it
    // would be 40 / 3, so the value also shows which record went.
    EXPECT_EQ(c["columns"][0]["average"], 15);
    EXPECT_EQ(c["notes"], j["notes"]);
    EXPECT_EQ(ReadFileBytes(dir.Path("h/inpgti.nbl")), nblBefore);
    EXPECT_EQ(ReadFileBytes(dir.Path("h/Примечания.rem")), notesBefore);

    // The old format is never written; a failed conversion leaves nothing behind.
    EXPECT_EQ(Qdtool({"convert", dir.Path("h/2.realtim"), dir.Path("h/9.tim")}).Status, 1);
    // A rejected target must not exist afterwards, not even as an empty file.
    EXPECT_FALSE(FileExists(dir.Path("h/9.tim")));
    EXPECT_EQ(Qdtool({"file", dir.Path("h/nothing.realtim")}).Status, 1);
}

}  // namespace

namespace {

TEST(Qdtool, SetAndEvalOnARun) {
    // The run has settings but no records, which is enough to set and evaluate its parameters.
    TTestDir dir;
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\n");
    dir.WriteAnsi("h/4.rac", "[настройки_рейса]\nдолото=old\n[окончание_рейса]\nизнос_долота=B2\n");
    // The value holds a space and a comma and must reach the file as one value. The call changes
    // one section, and the "B2" read below shows that the other section was kept.
    ASSERT_EQ(Qdtool({"set", dir.Path("h/4.rac"), "долото=PDC 215,9"}).Status, 0);
    auto j = nlohmann::json::parse(
        Qdtool({"eval", "--json", dir.Path("h/4.rac"), "%%Рейс.долото", "%%Рейс.износ_долота", "%%Рейс.номер",
                "%%Скважина.номер", "%%Рейс.неизвестно"})
            .Out);
    const auto& r = j["results"];
    EXPECT_EQ(r[0]["value"], "PDC 215,9");
    EXPECT_EQ(r[1]["value"], "B2");
    EXPECT_EQ(r[2]["type"], "integer");
    EXPECT_EQ(r[2]["value"], 4);
    // Two different ways to have no value: a question about the hole is not answered when the
    // object is a run, while an unknown name of the run gives the type "empty".
    EXPECT_FALSE(r[3]["answered"]);
    EXPECT_EQ(r[4]["type"], "empty");
    EXPECT_EQ(Qdtool({"set", dir.Path("h/4.rac"), "скорость_бурения=5"}).Status, 1);  // read-only
}

TEST(Qdtool, LasFilesStepsAndGaps) {
    TTestDir dir;
    // The depths are 10, 10.5, 12 and 12.5. The usual distance is 0.5, which becomes the step
    // although one distance is 1.5, and the mean of 1 to 4 is 2.5.
    dir.WriteBytes("h/3.las",
                   Utf8ToOem("~Curve\r\nGR.GAPI : Гамма\r\n~A\r\n10 1\r\n10.5 2\r\n12 3\r\n12.5 4\r\n"));
    auto j = nlohmann::json::parse(Qdtool({"file", "--json", dir.Path("h/3.las")}).Out);
    EXPECT_EQ(j["fileType"], "las");
    EXPECT_EQ(j["measureKind"], "depth");
    EXPECT_EQ(j["records"], 4);
    EXPECT_EQ(j["measureStep"], 0.5);
    EXPECT_EQ(j["columns"][0]["name"], "Гамма");
    EXPECT_EQ(j["columns"][0]["average"], 2.5);

    ASSERT_EQ(Qdtool({"convert", "--fill-gaps", dir.Path("h/3.las"), dir.Path("h/4.las")}).Status, 0);
    auto filled = nlohmann::json::parse(Qdtool({"file", "--json", dir.Path("h/4.las")}).Out);
    // Between 10.5 and 12 the step of 0.5 leaves room for 11 and 11.5, so 4 records become 6. The
    // note written for the gap has 11.5, the last filled depth, as its height1.
    EXPECT_EQ(filled["records"], 6);
    ASSERT_EQ(filled["notes"].size(), 1u);
    EXPECT_EQ(filled["notes"][0]["name"], "примечание");
    EXPECT_EQ(filled["notes"][0]["height1"], 11.5);

    ASSERT_EQ(Qdtool({"convert", "--step-depth", "1", dir.Path("h/3.las"), dir.Path("h/5.las")}).Status, 0);
    EXPECT_EQ(nlohmann::json::parse(Qdtool({"file", "--json", dir.Path("h/5.las")}).Out)["records"], 3);

    // an option of the other axis, or a step that is no step, is wrong usage and writes nothing
    EXPECT_EQ(Qdtool({"convert", "--step-time", "10", dir.Path("h/3.las"), dir.Path("h/6.las")}).Status, 2);
    EXPECT_EQ(Qdtool({"convert", "--step-depth", "0", dir.Path("h/3.las"), dir.Path("h/6.las")}).Status, 2);
    // The input "3.txt" is never created here, yet the answer is 2 and not the 1 that a missing
    // file gives elsewhere: wrong usage takes precedence.
    EXPECT_EQ(Qdtool({"convert", "--fill-gaps", dir.Path("h/3.txt"), dir.Path("h/6.las")}).Status, 2);
    EXPECT_FALSE(FileExists(dir.Path("h/6.las")));

    // a station run to LAS, resampled by time
    dir.WriteBytes("h/inpgti.nbl", fixtures::OldColumnList({{"вес", "Вес", "т", "в"}}));
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=3\n");
    dir.WriteAnsi("h/2.rac", "[архивные_данные]\nскважина=\"3\"\n");
    dir.WriteBytes("h/2.tim",
                   fixtures::OldRecords(
                       {{1700000000, 100, 2, {10}}, {1700000005, 101, 2, {20}}, {1700000020, 102, 2, {40}}}));
    // The records lie at 0, 5 and 20 s. With a step of 10 s the first two merge into (10 + 20) / 2
    // = 15 and the last keeps its 40, which gives 2 records with minimum 15 and maximum 40.
    ASSERT_EQ(Qdtool({"convert", "--step-time", "10", dir.Path("h/2.tim"), dir.Path("h/2.las")}).Status, 0);
    auto las = nlohmann::json::parse(Qdtool({"file", "--json", dir.Path("h/2.las")}).Out);
    EXPECT_EQ(las["records"], 2);
    EXPECT_EQ(las["columns"][0]["varName"], "вес");
    EXPECT_EQ(las["columns"][0]["maxValue"], 40);
    EXPECT_EQ(las["columns"][0]["minValue"], 15);
}

}  // namespace

namespace {

// Every file below dir with its bytes.
TEST(Qdtool, SampleWritesTheSameBytesForTheSameSeed) {
    TTestDir dir;
    const std::vector<std::string> options = {"--areas",  "1",       "--holes", "2",          "--runs",
                                              "2",        "--hours", "3",       "--interval", "30",
                                              "--format", "mixed",   "--seed",  "77"};
    // The tree's name is the only thing that differs between calls without extras, so any
    // difference between "a" and "b" must come from the generator itself. The extras go last,
    // after the shared options.
    auto sample = [&](const std::string& out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"sample", "--json", dir.Path(out)};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Qdtool(args);
    };
    TResult first = sample("a");
    ASSERT_EQ(first.Status, 0);
    auto summary = nlohmann::json::parse(first.Out);
    EXPECT_EQ(summary["holes"], 2);
    EXPECT_EQ(summary["runs"], 4);
    // Three hours at one record per 30 s are 360 records a run, and there are 4 runs.
    EXPECT_EQ(summary["records"], 4 * 360);
    ASSERT_EQ(sample("b").Status, 0);
    EXPECT_EQ(FilesBelow(dir.Path("a")), FilesBelow(dir.Path("b")));

    // Without "opers.bin" the journal is rebuilt from the runs, kind by kind the same.
    ASSERT_EQ(sample("c", {"--no-journal"}).Status, 0);
    auto files = FilesBelow(dir.Path("c"));
    for (const auto& [name, bytes] : files) EXPECT_NE(ExtractFileName(name), "opers.bin") << name;
    auto tree = nlohmann::json::parse(Qdtool({"tree", "--json", dir.Path("a")}).Out);
    std::string hole = tree["areas"][0]["holes"][0]["path"];
    // The same options give the same directory names, so a hole of "a" is found in "c" by
    // exchanging the root. The path printed by tree starts with dir.Path("a"), which the substr
    // relies on.
    std::string rebuiltHole = dir.Path("c") + hole.substr(dir.Path("a").size());
    auto written = nlohmann::json::parse(Qdtool({"journal", "--json", hole}).Out);
    auto rebuilt = nlohmann::json::parse(Qdtool({"journal", "--json", rebuiltHole}).Out);
    std::map<int, double> writtenDays, rebuiltDays;
    for (const auto& t : written["totals"]) writtenDays[t["kind"]] = t["days"];
    for (const auto& t : rebuilt["totals"]) rebuiltDays[t["kind"]] = t["days"];
    EXPECT_GT(writtenDays[2], 0);  // drilling
    // A kind missing from one journal reads as 0 through operator[], so a kind that is in only one
    // of them fails unless its total is next to nothing. The check above makes sure that the
    // totals aren't all empty.
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_NEAR(writtenDays[kind], rebuiltDays[kind], 1e-6) << kind;

    // A directory with something in it is never written into.
    EXPECT_EQ(sample("a").Status, 1);
    // The refused call must leave "a" as it was, and "b" serves as the untouched copy of the same
    // content.
    EXPECT_EQ(FilesBelow(dir.Path("a")), FilesBelow(dir.Path("b")));
    EXPECT_EQ(Qdtool({"sample", dir.Path("d"), "--format", "newest"}).Status, 2);
    EXPECT_EQ(Qdtool({"sample", dir.Path("d"), "--interval", "0"}).Status, 2);
}

// Flat time and the audit of a simulated hole: rows per run and per day that
// add up, a run alone against its hole's best, and no file written (not even
// a rebuilt journal where there is none).
TEST(Qdtool, KpiAndAuditOfASimulatedHole) {
    TTestDir dir;
    ASSERT_EQ(Qdtool({"sample", dir.Path("s"), "--areas", "1", "--holes", "1", "--runs", "2", "--hours", "12",
                      "--interval", "10", "--seed", "5", "--no-journal"})
                  .Status,
              0);
    const auto before = FilesBelow(dir.Path("s"));
    auto tree = nlohmann::json::parse(Qdtool({"tree", "--json", dir.Path("s")}).Out);
    const std::string hole = tree["areas"][0]["holes"][0]["path"];
    const std::string run = tree["areas"][0]["holes"][0]["runs"][1]["path"];

    TResult byRun = Qdtool({"kpi", "--json", hole});
    ASSERT_EQ(byRun.Status, 0);
    auto k = nlohmann::json::parse(byRun.Out);
    ASSERT_EQ(k["rows"].size(), 3u);  // two runs and the total
    EXPECT_EQ(k["rows"][2]["key"], "total");
    EXPECT_EQ(k["rows"][2]["connections"].get<int>(),
              k["rows"][0]["connections"].get<int>() + k["rows"][1]["connections"].get<int>());
    EXPECT_GT(k["rows"][2]["connections"].get<int>(), 0);
    EXPECT_EQ(k["rows"][2]["trips"].size(), 4u);  // in and out in each run
    EXPECT_GT(k["blockWeight"].get<double>(), 8);
    double hours = 0, share = 0;
    for (const auto& st : k["states"]) {
        hours += st["hours"].get<double>();
        share += st["share"].get<double>();
    }
    EXPECT_NEAR(hours, 2 * 12 - 2 * 10 / 3600.0, 1e-6);  // each run's first record has no interval
    EXPECT_NEAR(share, 1, 1e-9);

    auto byDay = nlohmann::json::parse(Qdtool({"kpi", "--json", "--by", "day", hole}).Out);
    int connections = 0;
    for (const auto& r : byDay["rows"]) {
        if (r["key"] == "total") continue;
        EXPECT_EQ(r["key"].get<std::string>().size(), 10u) << r["key"];  // yyyy-mm-dd
        connections += r["connections"].get<int>();
    }
    EXPECT_EQ(connections, k["rows"][2]["connections"].get<int>());
    EXPECT_EQ(byDay["rows"].back()["iltHours"], k["rows"][2]["iltHours"]);

    // One run: its row alone, its lost time against the hole's best.
    auto one = nlohmann::json::parse(Qdtool({"kpi", "--json", run}).Out);
    ASSERT_EQ(one["rows"].size(), 1u);
    EXPECT_EQ(one["rows"][0], k["rows"][1]);

    TResult audit = Qdtool({"audit", "--json", hole});
    ASSERT_EQ(audit.Status, 0);
    EXPECT_TRUE(nlohmann::json::parse(audit.Out)["disagreements"].is_array());
    EXPECT_EQ(Qdtool({"kpi", hole}).Status, 0);
    EXPECT_EQ(Qdtool({"audit", hole}).Status, 0);
    EXPECT_EQ(FilesBelow(dir.Path("s")), before);

    EXPECT_EQ(Qdtool({"audit", run}).Status, 1);  // a hole, not a run
    EXPECT_EQ(Qdtool({"kpi", "--by", "week", hole}).Status, 2);
    EXPECT_EQ(Qdtool({"audit", "--min-minutes", "-1", hole}).Status, 2);
}

// Station files assembled by hand (core/tests/golden): each command's JSON
// holds every key of the document kept beside them, "$DIR" standing for the
// copy's directory.
TEST(Qdtool, GoldenStationFiles) {
    const std::string golden = SourcePath("core/tests/golden/");
    TTestDir dir;
    std::filesystem::copy(golden + "hole", dir.Path("hole"));
    TTestDir rigDir;  // apart, so that the tree of the first directory holds the first hole only
    std::filesystem::copy(golden + "rig", rigDir.Path("rig"));
    const char* locale = getenv("LC_ALL");
    const std::string savedLocale = locale ? locale : "";
    setenv("LC_ALL", "C.UTF-8", 1);  // dates in parameter values follow the locale
    const struct {
        std::vector<std::string> args;  // "$DIR" stands for the copy, "$RIG" for the rig hole's
        const char* expected;
    } cases[] = {
        {{"tree", "--spans", "--json", "$DIR"}, "tree.json"},
        {{"file", "--json", "$DIR/hole/1.tim"}, "file-1.json"},
        {{"file", "--json", "$DIR/hole/2.realtim"}, "file-2.json"},
        {{"params", "--json", "$DIR/hole/1.rac"}, "params-1.json"},
        {{"params", "--json", "$DIR/hole/2.realtim"}, "params-2.json"},
        {{"eval", "--json", "$DIR/hole/1.rac", "%%Рейс.measures", "%%Рейс.износ_тальблока",
          "%%Рейс.время_работы_насосов", "%%Рейс.КОЛИЧЕСТВО[давление_на_входе]",
          "%%Рейс.СРЕДНЕЕ[давление_на_входе]"},
         "eval-1.json"},
        {{"eval", "--json", "$DIR/hole/2.realtim", "%%Рейс.measures", "%%Рейс.износ_тальблока",
          "%%Рейс.МАКС[давление_на_входе]", "%%Рейс.КОЛИЧЕСТВО[давление_на_входе]"},
         "eval-2.json"},
        {{"journal", "--json", "$DIR/hole"}, "journal.json"},
        // Columns the states need are missing: nothing is told, nothing disagrees.
        {{"kpi", "--json", "$DIR/hole"}, "kpi-hole.json"},
        {{"audit", "--json", "--min-minutes", "0", "$DIR/hole"}, "audit-hole.json"},
        {{"kpi", "--json", "$RIG"}, "kpi-rig.json"},
        {{"audit", "--json", "--min-minutes", "2", "$RIG"}, "audit-rig.json"},
    };
    std::string root = dir.Path();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const std::string rig = rigDir.Path("rig");
    auto withDir = [&](std::string s) {
        for (size_t at; (at = s.find("$DIR")) != std::string::npos;) s.replace(at, 4, root);
        for (size_t at; (at = s.find("$RIG")) != std::string::npos;) s.replace(at, 4, rig);
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(withDir(a));
        TResult r = Qdtool(args);
        ASSERT_EQ(r.Status, 0);
        auto want = nlohmann::json::parse(withDir(ReadFileBytes(golden + "expected/" + c.expected)));
        auto got = nlohmann::json::parse(r.Out);
        for (const auto& [key, value] : want.items())
            EXPECT_EQ(got[key], value) << key << ": " << got[key].dump(2);
    }
    if (locale)
        setenv("LC_ALL", savedLocale.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// Names that are not UTF-8 (Windows-1251 from a Windows machine) are shown
// decoded, and a path qdtool printed reaches the same object when given back.
TEST(Qdtool, NamesInWindows1251) {
    TTestDir dir;
    // The directories get names in Windows-1251 bytes. Those bytes are not valid UTF-8, so
    // printing them unchanged would break the JSON.
    const std::string area = Utf8ToAnsi("Площадь"), hole = Utf8ToAnsi("Скв 7");
    dir.WriteAnsi(area + "/" + hole + "/inpgti.ini", "[скважина]\nномер=7\nплощадь=Юг\n");
    dir.WriteBytes(area + "/" + hole + "/1.realtim",
                   fixtures::NewRunFile({{"долото", "Б"}}, {{"тальблок"}}, {{1600000000, 10, 2, {1}}}));
    TResult r = Qdtool({"tree", "--json", dir.Path()});
    ASSERT_EQ(r.Status, 0);
    auto tree = nlohmann::json::parse(r.Out);  // valid UTF-8, or it would not parse
    std::string shownHole = tree["areas"][0]["holes"][0]["path"];
    std::string shownRun = tree["areas"][0]["holes"][0]["runs"][0]["path"];
    // The path is shown in UTF-8 although no directory of that name exists on disk. The calls
    // below succeed only if this shown form is mapped back to the real bytes.
    EXPECT_EQ(shownHole, dir.Path("Площадь/Скв 7/"));
    for (const auto& [path, caption] : {std::pair{shownHole, "Скважина 7"}, {shownRun, "Рейс 1"}}) {
        TResult p = Qdtool({"params", "--json", path});
        ASSERT_EQ(p.Status, 0) << path;
        auto params = nlohmann::json::parse(p.Out);
        EXPECT_EQ(params["caption"], caption);
        // The path printed must equal the path given, so output can be fed back in any number of
        // times without drifting.
        EXPECT_EQ(params["path"], path);
    }
    TResult file = Qdtool({"file", "--json", shownRun});
    ASSERT_EQ(file.Status, 0);
    EXPECT_EQ(nlohmann::json::parse(file.Out)["records"], 1);
    TResult text = Qdtool({"tree", dir.Path()});
    // JSON output was proved by parsing; plain text has no parser to reject bad bytes, hence the
    // explicit check.
    EXPECT_TRUE(IsValidUtf8(text.Out)) << text.Out;
}

}  // namespace
