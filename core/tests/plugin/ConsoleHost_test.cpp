// The console host of qdtool's reports: directories, language and the
// spreadsheet preference, messages and progress on a stream, Ctrl+C.
#include "ConsoleHost.h"

#include "FileIO.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

namespace {

struct ConsoleHostTest : ::testing::Test {
    std::ostringstream out;
    TConsoleHost host{{"/data/reports/", "/data/templates/ru", "ru", 0}, out};
};

TEST_F(ConsoleHostTest, DirectoriesLanguageAndParameters) {
    EXPECT_EQ(host.SavePath(), "/data/reports");
    EXPECT_EQ(host.TemplatesPath(), "/data/templates/ru/");
    EXPECT_EQ(host.GetCurrentLocale(), "ru");
    for (const char* name : {"EXCEL", "excel", "Excel"})
        EXPECT_EQ(host.GetParam(name), Variant(int32_t(0))) << name;
    for (const char* name : {"EXCEL2", "", "word"}) EXPECT_TRUE(VarIsNull(host.GetParam(name))) << name;
    host.SetParam("EXCEL", int32_t(1));
    EXPECT_EQ(host.GetParam("EXCEL"), Variant(int32_t(0)));

    // Any other preference is the settings' index 1; empty directories get defaults.
    TConsoleHost other({"", "", "en", 5}, out);
    EXPECT_EQ(other.GetParam("excel"), Variant(int32_t(1)));
    EXPECT_EQ(other.SavePath(), ".");
    EXPECT_EQ(other.TemplatesPath(), ProgramDir() + "templates/en/");
}

TEST_F(ConsoleHostTest, MessagesAndProgressGoToTheStream) {
    host.ShowMessage("Нет данных");
    host.StartProgress("Отчёт");
    host.UpdateProgress(40, "");
    host.UpdateProgress(40, "");
    host.UpdateProgress(80, "Сохранение");
    host.DoneProgress();
    host.StartProgress("");
    host.DoneProgress();
    EXPECT_EQ(out.str(), "Нет данных\n[0%] Отчёт\n[40%] Отчёт\n[80%] Сохранение\n[0%] Сохранение\n");
}

TEST_F(ConsoleHostTest, UserAbortIsTrueOutsideProgressAndAfterCtrlC) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);

    EXPECT_TRUE(host.UserAbort());
    host.StartProgress("Отчёт");
    EXPECT_FALSE(host.UserAbort());
    raise(SIGINT);  // the user presses Ctrl+C
    EXPECT_TRUE(host.UserAbort());
    EXPECT_TRUE(host.UserAbort());
    EXPECT_NE(out.str().find("Прервано пользователем.\n"), std::string::npos);
    host.DoneProgress();
    EXPECT_TRUE(host.UserAbort());

    // The next report starts afresh, and the program's own Ctrl+C handling is back
    // when it is done.
    host.StartProgress("");
    EXPECT_FALSE(host.UserAbort());
    host.DoneProgress();
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
