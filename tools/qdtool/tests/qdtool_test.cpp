// qdtool as a user runs it: a real process on real directories.
#include "FileIO.h"
#include "TestDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

struct TResult {
    int Status = -1;
    std::string Out;
};

// Runs qdtool with arguments (each quoted for the shell), capturing stdout.
TResult Qdtool(const std::vector<std::string>& args) {
    std::string cmd = "'" + ProgramDir() + "qdtool'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    TResult r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.Out.append(buf.data(), n);
    int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Qdtool, TreeOfTheBundledSampleData) {
    TResult r = Qdtool({"tree", "--json", std::string(QD_SOURCE_DIR) + "/sample/data"});
    ASSERT_EQ(r.Status, 0);
    auto j = nlohmann::json::parse(r.Out);
    ASSERT_GE(j["areas"].size(), 2u);
    EXPECT_EQ(j["areas"][1]["caption"], "Площадь \"Восточное\"");
    EXPECT_EQ(j["areas"][1]["holes"][1]["runs"][0]["format"], "old");
    TResult text = Qdtool({"--lang", "en", "tree", std::string(QD_SOURCE_DIR) + "/sample/data"});
    EXPECT_NE(text.Out.find("  Area \"Восточное\"\n    Hole 112Б\n"), std::string::npos) << text.Out;
}

TEST(Qdtool, SetSavesDefinedParametersOnly) {
    TTestDir dir;
    dir.WriteAnsi("h/inpgti.ini", "[скважина]\nномер=1\nплощадь=А\n[чужое]\nx=1\n");
    ASSERT_EQ(Qdtool({"set", dir.Path("h"), "номер=2", "куст=5"}).Status, 0);
    std::string text = dir.ReadAnsi("h/inpgti.ini");
    EXPECT_NE(text.find("номер=2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("куст=5\r\n"), std::string::npos);
    EXPECT_NE(text.find("[чужое]\r\nx=1\r\n"), std::string::npos);

    auto params = nlohmann::json::parse(Qdtool({"params", "--json", dir.Path("h")}).Out);
    EXPECT_EQ(params["class"], "Скважина");
    EXPECT_EQ(params["caption"], "Скважина 2");
    EXPECT_EQ(params["defined"][0]["items"][0]["value"], "2");

    // Undefined or read-only names change nothing.
    std::string before = ReadFileBytes(dir.Path("h/inpgti.ini"));
    EXPECT_EQ(Qdtool({"set", dir.Path("h"), "номер=3", "неизвестный=1"}).Status, 1);
    EXPECT_EQ(Qdtool({"set", dir.Path("h"), "номер"}).Status, 1);
    EXPECT_EQ(ReadFileBytes(dir.Path("h/inpgti.ini")), before);
}

TEST(Qdtool, ErrorsAndUsage) {
    TTestDir dir;
    EXPECT_EQ(Qdtool({"params", dir.Path("nothing")}).Status, 1);
    EXPECT_EQ(Qdtool({"params", dir.Path()}).Status, 1);  // not a hole
    EXPECT_EQ(Qdtool({"tree"}).Status, 2);
    EXPECT_EQ(Qdtool({"frobnicate"}).Status, 2);
    EXPECT_EQ(Qdtool({"--help"}).Status, 0);
}

}  // namespace
