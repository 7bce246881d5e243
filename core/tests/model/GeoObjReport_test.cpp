// Report parameters and report strings of runs and holes, and saving a run's
// parameters back into its file.
#include "GeoObj.h"

#include "CodePage.h"
#include "FileIO.h"
#include "Ops.h"
#include "RParcer.h"
#include "StationFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixtures::Column;
using fixtures::Record;

const uint32_t t0 = 1700000000;  // station seconds

// A hole with one new-format run whose records make the journal: 5 h drilling
// from 1000 m to 1100 m, 2100 s tripping, 90 min flushing. The hole has no
// "opers.bin", so it builds its journal from these records.
class ReportParams : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FormatSettings();
        FormatSettings().DecimalSeparator = ",";
        dir.WriteText("inpgti.ini", "[скважина]\nномер=112\nплощадь=Восточное\nнулевое_давление=2\n");
        std::vector<Column> cols{{"вес_на_крюке"}, {"давление_на_входе"}};
        std::vector<Record> recs{
            {t0, 1000, 2, {50, 10}},
            {t0 + 18000, 1100, 1, {70, 1}},
            {t0 + 20100, 1100, 4, {60, 12}},
            {t0 + 25500, 1100, 4, {40, 11}},
        };
        dir.Write("7.realtim", fixtures::NewRunFile({{"номер", "99"},
                                                     {"долото", "PDC"},
                                                     {"отч_время_Тпром", "stored"},
                                                     {"доля", "0.1"},
                                                     {"текст", "abc"}},
                                                    cols, recs));
        root = std::make_unique<TRoot>(dir.Path());
        hole = static_cast<THole*>(root->Items(0)->Items(0));
        run = hole->Race(0);
    }
    void TearDown() override { FormatSettings() = saved; }

    TFormatSettings saved;
    fixtures::TempDir dir;
    std::unique_ptr<TRoot> root;
    THole* hole = nullptr;
    TRace* run = nullptr;
};

TEST_F(ReportParams, CalculatedNames) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"номер", "7"},  // hides the stored "номер"
        {"НАЧ_ГЛУБИНА", "1000,00"},
        {"кон_глубина", "1100,00"},
        {"скорость_бурения", "20,00"},
        {"скорость_СПО", "1,00"},
        {"отч_время_Tпром", "90,00"},
        {"отч_время_Tбур", "300,00"},
        {"отч_время_Tрем", "0"},
        {"отч_время_Тпром", "stored"},  // Cyrillic Т: not a calculated name
        {"measures", "4"},
        {"долото", "PDC"},
    };
    for (const auto& c : cases) EXPECT_EQ(run->GetParam(c.name), c.value) << c.name;
    EXPECT_EQ(run->GetParam("время_начала"), FormatDateTime("dd.mm.yy hh:nn", UnixTimeToDateTime(t0)));
}

TEST_F(ReportParams, StatisticalNames) {
    EXPECT_EQ(run->GetParam("МАКС[вес_на_крюке]"), "70,00");
    EXPECT_EQ(run->GetParam("макс[вес_на_крюке]"), "70,00");
    EXPECT_EQ(run->GetParam("СРЕДНЕЕ[вес_на_крюке]"), "55,00");
    EXPECT_EQ(run->GetParam("КОЛИЧЕСТВО[вес_на_крюке]"), "4,00");
    EXPECT_EQ(run->GetParam("СУММА[нет_такого]"), "0,00");
    EXPECT_EQ(run->GetParam("СРЕДНЕ[вес_на_крюке]"), "Неизвестная функция : СРЕДНЕ");
    // Inlet pressure counts only above the hole's zero pressure.
    EXPECT_EQ(run->GetParam("МИН[давление_на_входе]"), "10,00");
}

TEST_F(ReportParams, ReportStringsAreTyped) {
    Variant v;
    EXPECT_TRUE(run->ParceReportString("%%Рейс.нач_глубина м", v));
    EXPECT_DOUBLE_EQ(std::get<double>(v), 1000);  // defined as a floating-point parameter
    EXPECT_TRUE(run->ParceReportString("x %%Рейс.номер;", v));
    EXPECT_EQ(std::get<int32_t>(v), 7);
    EXPECT_TRUE(run->ParceReportString("%%Рейс.доля", v));  // undefined: a number in single precision
    EXPECT_EQ(std::get<double>(v), double(0.1f));
    EXPECT_TRUE(run->ParceReportString("%%Рейс.текст", v));
    EXPECT_EQ(std::get<std::string>(v), "abc");
    EXPECT_TRUE(run->ParceReportString("%%Рейс.пусто", v));
    EXPECT_EQ(std::get<std::string>(v), "");
    EXPECT_FALSE(run->ParceReportString("%%рейс.номер", v));  // the marker's case counts

    EXPECT_TRUE(hole->ParceReportString("%%Скважина.номер", v));
    EXPECT_EQ(std::get<std::string>(v), "112");
    EXPECT_FALSE(hole->ParceReportString("%%Рейс.номер", v));
    EXPECT_FALSE(root->ParceReportString("%%Скважина.номер", v));
    EXPECT_FALSE(root->Items(0)->ParceReportString("%%Площадь.номер", v));
}

// A run file with two column lists, a station note block and records whose
// second depth differs from the first: saving parameters keeps all of it.
TEST(SaveRunParams, NewFormatRewritesOnlyTheHeaderBlock) {
    fixtures::TempDir dir;
    dir.WriteText("inpgti.ini", "[скважина]\nномер=1\n");
    std::string rec1 = fixtures::NewRecord({t0, 500, 2, {1, 2}});
    rec1.replace(8, 4, std::string("\x00\x00\x80\x3F", 4));  // second depth 1.0
    std::string rec2 = fixtures::NewRecord({t0 + 10, 501, 2, {3}});
    std::string tail =
        fixtures::Block(btColumns, fixtures::NewColumnList({{"вес_на_крюке"}, {"ходы_насоса"}})) +
        fixtures::Block(btMeasure, rec1) + fixtures::Block(btNotes, std::string("station note\0", 13)) +
        fixtures::Block(btColumns, fixtures::NewColumnList({{"ходы_насоса"}})) +
        fixtures::Block(btMeasure, rec2);
    std::string original =
        fixtures::Block(btParams, fixtures::HeaderParams({{"чужой", "1"}, {"долото", "old"}})) + tail;
    std::string path = dir.Write("3.realtim", original);
    dir.Write("Примечания.rem", "note file");

    TRoot root(dir.Path());
    TRace* run = static_cast<THole*>(root.Items(0)->Items(0))->Race(0);
    run->ParamsNeeded();
    run->SetParam("долото", "new bit");
    run->Save();

    std::string saved = ReadFileBytes(path);
    ASSERT_GT(saved.size(), tail.size());
    EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail);  // every other block byte for byte
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Примечания.rem"), "note file");

    std::vector<std::string> header;
    RaceParcer.LoadParamsFromFile(path, header);
    EXPECT_EQ(ValueOfName(header, "чужой"), "\"1\"");
    EXPECT_EQ(ValueOfName(header, "долото"), "\"new bit\"");
    EXPECT_EQ(ValueOfName(header, "номер"), "\"3\"");  // defined calculated names are stored too

    TRoot again(dir.Path());
    EXPECT_EQ(static_cast<THole*>(again.Items(0)->Items(0))->Race(0)->GetParam("долото"), "new bit");
}

TEST(SaveRunParams, OldFormatGoesThroughTheIniEditor) {
    fixtures::TempDir dir;
    dir.WriteText("inpgti.ini", "[скважина]\nномер=1\n");
    std::string path =
        dir.WriteText("4.rac", "[настройки_рейса]\nдолото=old\nсвой=1\n[окончание_рейса]\nизнос_долота=B2\n");
    TRoot root(dir.Path());
    TRace* run = static_cast<THole*>(root.Items(0)->Items(0))->Race(0);
    run->ParamsNeeded();  // as the inspector does before an edit
    run->SetParam("долото", "новое");
    run->Save();
    std::string text = AnsiToUtf8(ReadFileBytes(path));
    EXPECT_EQ(text.rfind("[настройки_рейса]\r\nдолото=новое\r\nсвой=1\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[окончание_рейса]\r\nизнос_долота=B2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("номер=4\r\n"), std::string::npos);
}

}  // namespace
