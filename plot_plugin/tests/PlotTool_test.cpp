// qdtool plot as a script runs it: pages by scale and range (counted by
// pdfinfo), SVG and PNG pages, JSON, and the exit status of bad input.
#include "PlotFixtures.h"
#include "SourceTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

using namespace plotfx;

namespace {

// Status stays -1 unless the command exited by itself, so a crash matches none of the statuses
// expected here.
struct TOutput {
    std::string Out;
    int Status = -1;
};

// What the command writes, with its error stream unless `errors` is false.
TOutput Shell(const std::string& command, bool errors = true) {
    // The line runs through the shell, so callers quote paths themselves. The redirection is
    // appended at the end and joins the error stream to the output; without it the error stream
    // goes to the test's own.
    TOutput r;
    FILE* p = popen((command + (errors ? " 2>&1" : "")).c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    // pclose waits for the command and gives its wait status, not its exit code. The loop above
    // has read to the end of output by then, so a command with much to write is not stopped on a
    // full pipe.
    int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Keeps blanks, parentheses and Cyrillic in one shell argument. The string itself must hold no
// single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

class PlotToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Twelve hours of records a minute apart, depth rising 1 m an hour from 1000 m.
        std::vector<Record> r;
        // Both ends are included: 721 records, the last at 720 * 60 s = 12:00 and 1000 + 720 / 60
        // = 1012 m. The page counts and JSON limits below rest on these numbers.
        for (uint32_t i = 0; i <= 720; ++i)
            r.push_back({kT0 + i * 60, 1000 + float(i) / 60, 2, {float(i % 100), 10, 0.5f, 50}});
        // Two runs: the first has the records, the second has none and is plotted as 2.realtim
        // further down.
        fx.Write({r, {}});
        run = fx.dir.Path("d/h/1.realtim");
    }
    // Plots the run with records. Pass false for `errors` where the output is parsed as JSON,
    // since a message mixed into it would break the parse.
    TOutput Plot(const std::string& args, bool errors = true) {
        return Shell(ProgramDir() + "qdtool plot " + Quote(run) + " " + args, errors);
    }
    // Reads the number after "Pages:" (6 characters); stoi skips the blanks before it and stops at
    // the line's end. Without such a line, as when there is no PDF to read, the result is -1,
    // which fails the comparison instead of throwing.
    int PdfPages(const std::string& file) {
        TOutput info = Shell("pdfinfo " + Quote(file));
        size_t at = info.Out.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.Out.substr(at + 6));
    }

    THoleFixture fx;
    std::string run;
};

}  // namespace

// Pages are the range divided by the scale, rounded up: 12 h at 5 h gives 3, 100 m at 48 m gives
// 3, 1000 m at 240 m gives 5. The range asked for counts even where there are no records: 1100 m
// lies below the last one at 1012 m.
TEST_F(PlotToolTest, PdfPagesFollowTheScaleAndRange) {
    struct Case {
        std::string args;
        int pages;
    } cases[] = {
        {"", 1},  // fit to one page
        {"--scale 6h", 2},  // 12 h
        {"--scale 1h", 12},  //
        {"--scale 5h", 3},  // 12 h in 5 h pages
        {"--scale 1h --from '2021-03-01 02:00' --to '2021-03-01 05:00'", 3},  //
        {"--scale 1h --landscape", 12},  //
        {"--index depth", 1},  // 1000-1012 m
        {"--index depth --scale 1:200 --from 1000 --to 1100", 3},  // about 48 m a page at 1:200
        {"--index depth --scale 1:1000 --from 0 --to 1000", 5},  // about 240 m a page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out = fx.dir.Path("o.pdf");
        // The cases share one file name, so a PDF left by the case before could be counted in
        // place of a missing one.
        std::filesystem::remove(out);
        TOutput r = Plot("--out " + Quote(out) + " " + c.args);
        ASSERT_EQ(r.Status, 0) << r.Out;
        EXPECT_EQ(PdfPages(out), c.pages) << r.Out;
    }
}

TEST_F(PlotToolTest, SvgAndPngGetAFilePerPageAndJsonSaysWhatWasDrawn) {
    // The JSON document is the standard output, as a script reads it.
    TOutput r = Plot("--out " + Quote(fx.dir.Path("p.svg")) + " --scale 6h --json", false);
    ASSERT_EQ(r.Status, 0) << r.Out;
    auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j["pages"], 2);
    // The first page takes the name as given; later ones get their number before the extension.
    EXPECT_EQ(j["files"], (nlohmann::json{fx.dir.Path("p.svg"), fx.dir.Path("p-2.svg")}));
    EXPECT_EQ(j["index"], "time");
    EXPECT_EQ(j["from"], "2021-03-01 00:00:00");
    EXPECT_EQ(j["to"], "2021-03-01 12:00:00");
    EXPECT_TRUE(j.contains("fromDays"));
    EXPECT_EQ(j["template"], "");
    // Depth, hook load, weight on bit, gas, pit volume: the columns the run has.
    ASSERT_EQ(j["curves"].size(), 5u);
    EXPECT_EQ(j["curves"][1]["varName"], "вес_на_крюке");
    EXPECT_EQ(j["curves"][1]["units"], "т");
    EXPECT_EQ(j["curves"][3]["log"], true);
    // Looks into the files by content, and must run before `j` is replaced by the second document.
    for (const auto& f : j["files"])
        EXPECT_NE(Shell("head -c 300 " + Quote(f)).Out.find("<svg"), std::string::npos);

    r = Plot("--out " + Quote(fx.dir.Path("p.png")) + " --index depth --json --lang en", false);
    ASSERT_EQ(r.Status, 0) << r.Out;
    j = nlohmann::json::parse(r.Out);
    // Against depth the limits are numbers in metres, not date strings, and the day-number field
    // is left out.
    EXPECT_EQ(j["from"], 1000.0);
    EXPECT_FALSE(j.contains("fromDays"));
    EXPECT_EQ(j["curves"][0]["name"], "Depth");
    EXPECT_NE(Shell("file " + Quote(fx.dir.Path("p.png"))).Out.find("PNG image"), std::string::npos);
}

// The sample run's eighteen curves on A4 portrait leave the depth track too
// narrow for its bold name at the chart's size.
TEST_F(PlotToolTest, ANameTooWideForItsTrackIsSmallerNotCutShort) {
    const std::string hole = fx.dir.Path("s/well1368");
    // The recursive copy makes the last directory of its target but not the parents, so the path
    // has to exist first.
    std::filesystem::create_directories(hole);
    std::filesystem::copy(SourcePath("sample/data/kedrovoe/well1368"), hole,
                          std::filesystem::copy_options::recursive);
    const std::string out = fx.dir.Path("sample.pdf");
    TOutput r =
        Shell(ProgramDir() + "qdtool plot " + Quote(hole + "/3.realtim") + " --scale 2h --out " + Quote(out));
    ASSERT_EQ(r.Status, 0) << r.Out;
    // Only the first page's text, written to standard output by the "-".
    const std::string text = Shell("pdftotext -f 1 -l 1 " + Quote(out) + " -").Out;
    EXPECT_NE(text.find("Глубина, м"), std::string::npos) << text;
    // An ellipsis anywhere on the page fails the test, so every caption there has to be whole, not
    // just the depth's.
    EXPECT_EQ(text.find("…"), std::string::npos) << text;
}

TEST_F(PlotToolTest, TheHoleAndARunWithoutRecords) {
    std::string out = fx.dir.Path("hole.pdf");
    TOutput r = Shell(ProgramDir() + "qdtool plot " + Quote(fx.dir.Path("d/h")) + " --out " + Quote(out) +
                      " --scale 6h");
    ASSERT_EQ(r.Status, 0) << r.Out;
    // The hole's 12 h at 6 h a page; its second, empty run adds no page.
    EXPECT_EQ(PdfPages(out), 2);
    out = fx.dir.Path("empty.pdf");
    r = Shell(ProgramDir() + "qdtool plot " + Quote(fx.dir.Path("d/h/2.realtim")) + " --out " + Quote(out));
    // A run without records is no error: the exit status is 0, and both the output and the page
    // say so.
    ASSERT_EQ(r.Status, 0) << r.Out;
    EXPECT_NE(r.Out.find("нет записей"), std::string::npos) << r.Out;
    EXPECT_NE(Shell("pdftotext " + Quote(out) + " -").Out.find("нет записей"), std::string::npos);
}

// Status 2 is for an option whose value does not fit or read, 1 for a template or object that
// cannot be found or read. The message has to name the culprit.
TEST_F(PlotToolTest, BadValuesExitTwoAndAnUnreadableTemplateOrObjectExitsOne) {
    std::string out = " --out " + Quote(fx.dir.Path("x.pdf"));
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {out + " --scale 1:500", 2, "--scale"},  // a depth scale for time
        {out + " --index depth --scale 6h", 2, "--scale"},
        {out + " --scale fast", 2, "--scale"},
        {out + " --from 2021-03-01", 2, "--from"},
        {out + " --index depth --to deep", 2, "--to"},
        {out + " --from '2021-03-01 05:00' --to '2021-03-01 04:00'", 2, "--from"},
        {" --out " + Quote(fx.dir.Path("x.jpg")), 2, ".pdf"},
        {out + " --index sideways", 2, "index"},
        {out + " --template " + Quote(fx.dir.Path("nothing.json")), 1, "nothing.json"},
        {out + " --template missing", 1, "missing"},
    };
    // Cut off in the middle of an array: the file can be opened but not parsed, and is used after
    // the loop.
    fx.dir.WriteBytes("broken.json", "{\"tracks\": [");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TOutput r = Plot(c.args);
        EXPECT_EQ(r.Status, c.status) << r.Out;
        EXPECT_NE(r.Out.find(c.says), std::string::npos) << r.Out;
        // A refused command leaves no PDF. The cases share x.pdf, so one written by an earlier
        // case would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(fx.dir.Path("x.pdf")));
    }
    TOutput r = Plot(out + " --template " + Quote(fx.dir.Path("broken.json")));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find("broken.json"), std::string::npos) << r.Out;
    r = Shell(ProgramDir() + "qdtool plot " + Quote(fx.dir.Path("nowhere.realtim")) + out);
    EXPECT_EQ(r.Status, 1) << r.Out;
}

// The time-depth chart of a hole and of an area, on one page; options of the
// run's tracks are refused with it, and so is a run.
TEST_F(PlotToolTest, TimeDepthChartOfAHoleAndOfAnAreaOnOnePage) {
    // A second hole of the area, a day's records.
    std::vector<Record> r;
    // Starts 86400 s after the first hole and goes from 500 to 600 m in 100 minutes, so the two
    // holes overlap neither in time nor in depth.
    for (uint32_t i = 0; i <= 100; ++i) r.push_back({kT0 + 86400 + i * 60, 500 + float(i), 2, {1, 2, 3, 4}});
    // The area named here is what puts this hole under --area beside the fixture's own.
    fx.dir.WriteText("d/h2/inpgti.ini", "[скважина]\r\nномер=8\r\nплощадь=Север\r\n");
    fx.dir.Write("d/h2/1.realtim", NewRunFile({}, PlotColumns(), r));
    std::string pdf = fx.dir.Path("td.pdf");
    TOutput out = Shell(ProgramDir() + "qdtool plot " + Quote(fx.dir.Path("d/h")) +
                            " --chart time-depth --out " + Quote(pdf) + " --json",
                        false);
    ASSERT_EQ(out.Status, 0) << out.Out;
    EXPECT_EQ(PdfPages(pdf), 1);
    auto j = nlohmann::json::parse(out.Out);
    EXPECT_EQ(j["chart"], "time-depth");
    // One entry per hole, not per run: the directory has two runs.
    ASSERT_EQ(j["holes"].size(), 1u);
    EXPECT_EQ(j["holes"][0]["caption"], "Скважина 7");
    EXPECT_EQ(j["holes"][0]["start"], "2021-03-01 00:00:00");
    EXPECT_EQ(j["holes"][0]["deepest"], 1012.0);
    // Metres made, 1012 - 1000, as against the deepest point above.
    EXPECT_EQ(j["holes"][0]["metres"], 12.0);
    EXPECT_EQ(j["composite"], false);
    // Holds for a null plan and for an absent one alike, since [] on a missing key adds a null.
    EXPECT_TRUE(j["plan"].is_null());
    std::string text = Shell("pdftotext " + Quote(pdf) + " -").Out;
    EXPECT_NE(text.find("Время–глубина"), std::string::npos) << text;
    EXPECT_NE(text.find("Скважина 7"), std::string::npos) << text;

    // The area is typed in lower case while the file has a capital letter: the match ignores case.
    // With two holes the chart is a composite.
    out = Shell(ProgramDir() + "qdtool plot " + Quote(fx.dir.Path("d")) +
                    " --area север --chart time-depth --out " + Quote(fx.dir.Path("area.png")) +
                    " --json --lang en",
                false);
    ASSERT_EQ(out.Status, 0) << out.Out;
    j = nlohmann::json::parse(out.Out);
    EXPECT_EQ(j["holes"].size(), 2u);
    EXPECT_EQ(j["composite"], true);
    EXPECT_NE(Shell("file " + Quote(fx.dir.Path("area.png"))).Out.find("PNG image"), std::string::npos);

    // Shared by the cases except the last, which leaves out --chart to show that --area is refused
    // for a run's own chart.
    std::string x = " --chart time-depth --out " + Quote(fx.dir.Path("x.pdf"));
    struct Case {
        std::string object, args;
        int status;
        std::string says;
    } cases[] = {
        {run, x, 2, "hole"},  // a run has no time-depth chart
        {fx.dir.Path("d/h"), x + " --scale 6h", 2, "--scale"},
        {fx.dir.Path("d/h"), x + " --index depth", 2, "--index"},
        {fx.dir.Path("d/h"), x + " --template Бурение", 2, "--template"},
        {fx.dir.Path("d"), x + " --area Юг", 1, "Север"},  // no such area: the areas there are
        {run, " --area Север --out " + Quote(fx.dir.Path("x.pdf")), 2, "--area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TOutput o = Shell(ProgramDir() + "qdtool plot " + Quote(c.object) + c.args);
        EXPECT_EQ(o.Status, c.status) << o.Out;
        EXPECT_NE(o.Out.find(c.says), std::string::npos) << o.Out;
        EXPECT_FALSE(std::filesystem::exists(fx.dir.Path("x.pdf")));
    }
}
