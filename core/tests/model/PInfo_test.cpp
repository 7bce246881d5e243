/*
 * Checks how one line of parameter definition text becomes a caption, section, read-only flag,
 * type and format, and how that type then decides what GetVar makes of a text. The later tests
 * load whole definition lists, first from inline text and then from the shipped files, and look
 * parameters up in them. The shared format settings are changed on the way and put back at the end
 * of that test.
 */
#include "PInfo.h"

#include "FileIO.h"
#include "misc.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamInfo, ItemsAreReadLikeCommaText) {
    // In the first case the items are Номер, скважины, скважина, 0 and Вещественное, so the flag
    // is read from скважина (true), the type from 0, which names no type (string), and the format
    // is Вещественное.
    struct Case {
        const char* params;
        const char* caption;
        const char* section;
        // A flag item other than 0 gives true in these cases, even when it is empty, while a
        // missing item gives false.
        bool readOnly;
        TGbPType type;
        const char* format;
    } cases[] = {
        // An unquoted two-word caption moves every later item up one position.
        {"Номер скважины,скважина,0,Вещественное", "Номер", "скважины", true, ptString, "Вещественное"},
        {"\"Номер скважины\",скважина,0,Вещественное", "Номер скважины", "скважина", false, ptFloat, ""},
        {"Номер", "Номер", "", false, ptString, ""},
        {"a,s,2,дата", "a", "s", true, ptDate, ""},
        {"a,s,yes,ДАТА,fmt,extra", "a", "s", true, ptDate, "fmt"},
        {"a,s,,Целое", "a", "s", true, ptInteger, ""},
        {"a,s,0,Непонятно", "a", "s", false, ptString, ""},
        {"a,s,0,ЧасыМинуты", "a", "s", false, ptHH_NN, ""},
    };
    for (const auto& c : cases) {
        TGParamInfo info("name", c.params);
        EXPECT_EQ(info.Caption(), c.caption) << c.params;
        EXPECT_EQ(info.IniSection(), c.section) << c.params;
        EXPECT_EQ(info.ReadOnly(), c.readOnly) << c.params;
        EXPECT_EQ(info.VarType(), c.type) << c.params;
        EXPECT_EQ(info.Format(), c.format) << c.params;
    }
}

TEST(ParamInfo, GetVarTypesTheText) {
    TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = ".";
    // std::get throws when the variant holds another type, so these checks cover the type of the
    // result as well as its value.
    auto var = [](const char* type, const char* text) {
        return TGParamInfo("x", std::string("c,s,0,") + type).GetVar(text);
    };
    EXPECT_NEAR(std::get<TVarDate>(var("Время", "12:30")).Days, 0.5208333, 1e-7);
    // 86400 seconds are one day, so the count starts a day before 1 January 1970; text that is no
    // time gives a1970Date.
    EXPECT_DOUBLE_EQ(std::get<TVarDate>(var("Время", "86400")).Days, EncodeDateTime(1970, 1, 1));
    EXPECT_DOUBLE_EQ(std::get<TVarDate>(var("Время", "abc")).Days, a1970Date);
    EXPECT_DOUBLE_EQ(std::get<double>(var("Вещественное", "1,5")), 1.5);
    EXPECT_DOUBLE_EQ(std::get<double>(var("ЧасыМинуты", "1,5")), 1.5);
    EXPECT_EQ(std::get<int32_t>(var("Целое", "x")), 0);
    EXPECT_EQ(std::get<int32_t>(var("Целое", "42")), 42);
    EXPECT_EQ(std::get<std::string>(var("Строка", "abc")), "abc");
    // Dates come as station seconds or in the station's form whatever the
    // user's format; other text stays text rather than becoming a date.
    EXPECT_DOUBLE_EQ(std::get<TVarDate>(var("ДатаВремя", "01.12.2026 06:00")).Days,
                     EncodeDateTime(2026, 12, 1, 6));
    FormatSettings().ShortDateFormat = "m/d/yy";
    FormatSettings().DateSeparator = "/";
    EXPECT_DOUBLE_EQ(std::get<TVarDate>(var("Дата", "14.06.2024")).Days, EncodeDateTime(2024, 6, 14));
    EXPECT_DOUBLE_EQ(std::get<TVarDate>(var("Дата", "86400")).Days, EncodeDateTime(1970, 1, 1));
    EXPECT_EQ(std::get<std::string>(var("Дата", "12/31/69")), "12/31/69");
    EXPECT_EQ(std::get<std::string>(var("Дата", "")), "");
    EXPECT_EQ(TGParamInfo::GetStr(TVarEmpty{}), "");
    FormatSettings() = saved;
}

TEST(ParamDefinitions, GroupsAndDefinitionsKeepFileOrder) {
    // x stands before any section and is dropped. [общие] differs from [Общие] only in case, so
    // глубина joins the first group, whose four entries are номер, куст, номер and глубина; Вторая
    // is the second group.
    auto list = TGPList::LoadFromText(
        "x=ignored\n[Общие]\nномер=\"Номер\",скважина,0,Строка\n; comment\n\n  куст = Куст,скважина,1\n"
        "номер=\"Другой\",s\n[Пустая]\n[общие]\nглубина=\"Глубина\",скважина,0,Вещественное\n[Вторая]\na="
        "A\n");
    ASSERT_EQ(list->Count(), 2);  // a section without keys makes no group
    EXPECT_EQ(list->Strings(0), "Общие");
    TGPGroup* g = list->GetVarList(0);
    ASSERT_EQ(g->Count(), 4);
    EXPECT_EQ(g->Strings(1), "куст");
    EXPECT_TRUE(g->GetInfos(1)->ReadOnly());
    EXPECT_EQ(g->GetInfos(2)->Caption(), "Номер");  // a repeated key takes the first line's value
    EXPECT_EQ(g->Strings(3), "глубина");
    EXPECT_EQ(list->FindInfo("ГЛУБИНА")->VarType(), ptFloat);
    // A file that does not exist gives an empty list, so Count can still be called on the result.
    EXPECT_EQ(TGPList::LoadFromFile("/nonexistent/racep.cfg")->Count(), 0);
}

TEST(ParamDefinitions, ShippedFilesLoadBesideTheProgram) {
    ASSERT_TRUE(FileExists(ProgramDir() + "racep.cfg"));
    TGPList* race = RaceParamsDefinitions();
    TGPList* hole = HoleParamsDefinitions();
    ASSERT_GT(race->Count(), 0);
    for (const char* name :
         {"номер", "площадь", "нулевое_давление", "нулевой_расход_на_выходе", "size", "item1"})
        EXPECT_NE(hole->FindInfo(name), nullptr) << name;
    for (const char* name : {"износ_долота", "скорость_бурения", "отч_время_Tбур", "СРЕДНЕЕ[вес_на_крюке]"})
        EXPECT_NE(race->FindInfo(name), nullptr) << name;
    EXPECT_TRUE(race->FindInfo("скорость_бурения")->ReadOnly());
}

}  // namespace
