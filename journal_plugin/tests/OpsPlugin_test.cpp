// The plug-in library as the program meets it: loaded by TPlugins from a
// plug-ins directory, its verb listed for holes and runs only, and run on a
// run; and `qdtool verbs`, which loads it the same way.
#include "ConsoleHost.h"
#include "GeoObj.h"
#include "QtTestApp.h"
#include "StationFixtures.h"
#include "misc.h"
#include "plugins.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTableView>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace fixtures;

namespace {

TDateTime At(int hour) { return EncodeDateTime(2021, 3, 1, hour); }

// One record per hour with both ends included: Records(0, 2) gives three, at 00:00, 01:00 and
// 02:00, and a fromHour above toHour gives none.
std::vector<Record> Records(int fromHour, int toHour) {
    std::vector<Record> r;
    for (int h = fromHour; h <= toHour; ++h) r.push_back({uint32_t(DateTimeToUnixTime(At(h))), 10, 2, {1}});
    return r;
}

class PluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }

    void SetUp() override {
        // The number given here is the one expected in the window title, "Скважина 3".
        dir.WriteText("d/h/inpgti.ini", "[скважина]\r\nномер=3\r\nплощадь=Север\r\n");
        dir.Write("d/h/1.realtim", NewRunFile({}, {{"вес_на_крюке"}}, Records(0, 2)));
        // Runs are reached by a zero-based index, so this one, 05:00 to 08:00, is Race(1) in the
        // tests and "Рейс 2" in the window.
        dir.Write("d/h/2.realtim", NewRunFile({}, {{"вес_на_крюке"}}, Records(5, 8)));
        root = std::make_unique<TRoot>(dir.Dir("d"));
        area = root->Items(0);
        hole = dynamic_cast<THole*>(area->Items(0));
        // The cast gives null for any other kind of object; a fatal failure in SetUp keeps the
        // test body from running and using it.
        ASSERT_NE(hole, nullptr);
    }

    // The program directory of this build, where this test program lies too:
    // plugins/qd_Ops.so lies below it.
    static std::string ProgramDirOfBuild() { return ProgramDir(); }

    // Members are destroyed in reverse order, so the tree in root goes before the directory it was
    // loaded from. Likewise hostOut must stay above host, which is constructed with it.
    TempDir dir;
    std::ostringstream hostOut;
    TConsoleHost host{{}, hostOut};
    std::unique_ptr<TRoot> root;
    TGeoObject* area = nullptr;
    THole* hole = nullptr;
};

// Matches the bare file name, so the result does not depend on the directory or on the load order.
// Null means the library was not loaded; the pointer is to be used only while `plugins` lives.
TBasePlugin* FindOps(const TPlugins& plugins) {
    for (int i = 0; i < plugins.Count(); ++i)
        if (ExtractFileName(plugins.FileName(i)) == "qd_Ops.so") return plugins.GetPlugin(i);
    return nullptr;
}

// The journal for holes and runs (verb 0, and any index it does not have),
// the balance for holes and areas (verb 1).
TEST_F(PluginTest, VerbsForTheirObjects) {
    // As the program loads it, and from a plug-ins directory of its own.
    std::filesystem::create_directories(dir.Path("prog/plugins"));
    std::filesystem::copy_file(ProgramDirOfBuild() + "plugins/qd_Ops.so", dir.Path("prog/plugins/qd_Ops.so"));
    for (const std::string& programDir : {ProgramDirOfBuild(), dir.Dir("prog")}) {
        SCOPED_TRACE(programDir);
        std::unique_ptr<TPlugins> plugins = LoadProgramPlugins(&host, programDir + "plugins/", programDir);
        TBasePlugin* ops = FindOps(*plugins);
        ASSERT_NE(ops, nullptr);
        EXPECT_EQ(ops->Host(), &host);
        EXPECT_EQ(ops->VerbCount(), 2);
        EXPECT_EQ(ops->VerbName(0), "Журнал операций");
        EXPECT_EQ(ops->VerbName(1), "Баланс времени и ТЭП");
        EXPECT_TRUE(ops->CanHandle(0, hole));
        EXPECT_TRUE(ops->CanHandle(0, hole->Race(1)));
        EXPECT_TRUE(ops->CanHandle(7, hole->Race(1)));  // an index it does not have
        EXPECT_FALSE(ops->CanHandle(0, area));
        EXPECT_FALSE(ops->CanHandle(0, root.get()));
        EXPECT_FALSE(ops->CanHandle(0, nullptr));
        EXPECT_TRUE(ops->CanHandle(1, hole));
        EXPECT_TRUE(ops->CanHandle(1, area));
        EXPECT_FALSE(ops->CanHandle(1, hole->Race(1)));
        EXPECT_FALSE(ops->CanHandle(1, root.get()));
        EXPECT_FALSE(ops->CanHandle(1, nullptr));
        // Other objects are ignored.
        EXPECT_NO_THROW(ops->Execute(0, area));
        EXPECT_NO_THROW(ops->Execute(1, hole->Race(1)));
        EXPECT_NO_THROW(ops->Execute(1, root.get()));
    }
}

TEST_F(PluginTest, ExecuteOnARunOpensTheWindowFilteredToIt) {
    std::unique_ptr<TPlugins> plugins =
        LoadProgramPlugins(&host, ProgramDirOfBuild() + "plugins/", ProgramDirOfBuild());
    TBasePlugin* ops = FindOps(*plugins);
    ASSERT_NE(ops, nullptr);
    // The defaults make the run's checks fail if a widget is not found: -1 is no row count, and
    // true contradicts the disabled action.
    struct Seen {
        QString title, race;
        int rows = -1;
        bool addEnabled = true;
    };
    // Must be called before Execute, which is held up by the modal window. The handler copies what
    // it needs while the widgets exist, and `seen` has to outlive it.
    auto look = [](Seen* seen) {
        qtest::OnNextModal([seen](QWidget* w) {
            seen->title = w->windowTitle();
            if (auto* races = w->findChild<QComboBox*>("cbRace")) seen->race = races->currentText();
            if (auto* list = w->findChild<QTableView*>("List")) seen->rows = list->model()->rowCount();
            if (auto* add = w->findChild<QAction*>("ActionAdd")) seen->addEnabled = add->isEnabled();
            // Closes the window, without which Execute would not return.
            qobject_cast<QDialog*>(w)->reject();
        });
    };
    Seen onRun, onHole;
    look(&onRun);
    ops->Execute(0, hole->Race(1));
    EXPECT_EQ(onRun.title.toStdString(), "Журнал операций - Скважина 3");
    EXPECT_EQ(onRun.race.toStdString(), "Рейс 2");
    // One row with run 2 chosen against two for the whole hole below; adding is enabled only in
    // the second case.
    EXPECT_EQ(onRun.rows, 1);
    EXPECT_FALSE(onRun.addEnabled);

    look(&onHole);
    ops->Execute(0, hole);
    EXPECT_EQ(onHole.race.toStdString(), "Все рейсы");
    EXPECT_EQ(onHole.rows, 2);
    EXPECT_TRUE(onHole.addEnabled);
}

TEST_F(PluginTest, QdtoolListsTheVerbs) {
    auto run = [](const std::string& args, int& status) {
        std::string out;
        FILE* p = popen((ProgramDir() + "qdtool " + args + " 2>/dev/null").c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        status = pclose(p);
        return out;
    };
    int status = -1;
    // Other plug-ins beside the journal may offer verbs too: the journal's is found by its module.
    auto journalVerb = [](const nlohmann::json& j) {
        for (const auto& verb : j["verbs"])
            if (verb["plugin"] == "qd_Ops.so") return verb;
        return nlohmann::json();
    };
    auto j = nlohmann::json::parse(run("verbs --json '" + dir.Path("d/h") + "'", status));
    EXPECT_EQ(status, 0);
    nlohmann::json verb = journalVerb(j);
    ASSERT_FALSE(verb.is_null()) << j.dump();
    EXPECT_EQ(verb["verbIndex"], 0);
    EXPECT_EQ(verb["pluginIndex"], 0);
    EXPECT_EQ(verb["name"], "Журнал операций");

    j = nlohmann::json::parse(run("--lang en verbs --json '" + dir.Path("d/h/2.realtim") + "'", status));
    EXPECT_EQ(status, 0);
    verb = journalVerb(j);
    ASSERT_FALSE(verb.is_null()) << j.dump();
    EXPECT_EQ(verb["name"], "Operations journal");

    std::string text = run("verbs '" + dir.Path("d/h") + "'", status);
    EXPECT_NE(text.find("Журнал операций  [qd_Ops.so, plug-in 0, verb 0]"), std::string::npos) << text;
    EXPECT_NE(text.find("Баланс времени и ТЭП  [qd_Ops.so, plug-in 0, verb 1]"), std::string::npos) << text;
    // A run has the journal only.
    j = nlohmann::json::parse(run("verbs --json '" + dir.Path("d/h/2.realtim") + "'", status));
    for (const auto& v : j["verbs"]) EXPECT_NE(v["name"], "Баланс времени и ТЭП") << j.dump();

    run("verbs '" + dir.Path("d") + "'", status);  // not a hole
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
