// The object tree on real data directories.
#include "GeoObj.h"

#include "GoldenFiles.h"
#include "TestDir.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Both values go into the text unchanged, so a caller can pass quotes as part of a value, such as
// "\"10\"", and check that reading strips them.
std::string HoleIni(const std::string& area, const std::string& number) {
    return "[скважина]\nплощадь=" + area + "\nномер=" + number + "\n";
}

// Captions of a node's children.
std::vector<std::string> Captions(TGeoObject* node) {
    std::vector<std::string> c;
    for (int i = 0; i < node->ItemCount(); ++i) c.push_back(node->Items(i)->Caption());
    return c;
}

// A missing directory must give the same empty tree as an empty one; an exception from the
// constructor would fail the test.
TEST(ObjectTree, EmptyOrMissingDirectoryGivesAnEmptyRoot) {
    TTestDir dir;
    EXPECT_EQ(TRoot(dir.Path()).ItemCount(), 0);
    EXPECT_EQ(TRoot(dir.Path("missing")).ItemCount(), 0);
}

TEST(ObjectTree, AreasMergeAndSortAndHolesUseTheInsertionRule) {
    TTestDir dir;
    dir.WriteAnsi("a/h9/inpgti.ini", HoleIni("\"Северное\"", "9"));
    // Differs from the hole above in the case of the file name and of the area, yet must join the
    // same area, which is shown as "Северное".
    dir.WriteAnsi("b/h10/INPGTI.INI", HoleIni("СЕВЕРНОЕ", "\"10\""));
    dir.WriteAnsi("c/h1/inpgti.ini", HoleIni("'Восточное'", "1"));
    // Without a "площадь" key the hole goes to an area with an empty name, which sorts first.
    dir.WriteAnsi("d/h2/inpgti.ini", "[скважина]\nномер=2\n");
    // A folder that has no "inpgti.ini" adds neither a hole nor an area.
    dir.WriteAnsi("e/broken/inpgti.nbl", "no ini here");
    TRoot root(dir.Path());
    EXPECT_EQ(Captions(&root),
              (std::vector<std::string>{"Площадь \"\"", "Площадь \"Восточное\"", "Площадь \"Северное\""}));
    // Captions compare as text, so "Скважина 10" sorts before "Скважина 9". By the rule below, 9
    // ends up first whichever of the two is collected first.
    TGeoObject* north = root.Items(2);
    // Each new hole goes before the first hole whose caption sorts before its own.
    EXPECT_EQ(Captions(north), (std::vector<std::string>{"Скважина 9", "Скважина 10"}));
    EXPECT_EQ(north->GetObjClassName(), "Площадь");
    auto* hole = static_cast<THole*>(north->Items(1));
    EXPECT_EQ(hole->GetObjClassName(), "Скважина");
    EXPECT_EQ(hole->Path(), dir.Dir("b/h10"));
    EXPECT_EQ(hole->Parent(), north);
    EXPECT_EQ(hole->GetParam("НОМЕР"), "10");
    EXPECT_EQ(hole->GetParam("missing"), "");
}

TEST(ObjectTree, RunsAreNumberedFromTheirFileNames) {
    TTestDir dir;
    dir.WriteAnsi("inpgti.ini", HoleIni("X", "5"));  // the data directory itself is a hole
    // Five of these names give runs: -3, 5 twice, 7 and 12. Leading zeros and the case of the
    // extension do not matter. A name that is not a whole number, "-1" and the extension ".tim"
    // give none.
    for (const char* name : {"5.rac", "5.realtim", "0012.REALTIM", "-3.rac", "notes.rac", "12a.realtim",
                             "-1.rac", "7.RAC", "8.tim"})
        dir.WriteBytes(name, "");
    // A directory with a run's name must not become a run, so no "Рейс 9" is expected.
    std::filesystem::create_directory(dir.Path("9.rac"));
    TRoot root(dir.Path());
    ASSERT_EQ(root.ItemCount(), 1);
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    EXPECT_EQ(Captions(hole), (std::vector<std::string>{"Рейс -3", "Рейс 5", "Рейс 5", "Рейс 7", "Рейс 12"}));
    // The run of 5.realtim, collected after 5.rac, stands before it.
    EXPECT_FALSE(hole->Race(1)->OldFormat());
    EXPECT_TRUE(hole->Race(2)->OldFormat());
    EXPECT_TRUE(hole->Race(3)->OldFormat());
    EXPECT_EQ(hole->Race(4)->RaceNumber(), 12);
    EXPECT_EQ(hole->Race(4)->GetObjClassName(), "Рейс");
    EXPECT_EQ(hole->Race(4)->Hole(), hole);
}

TEST(ObjectTree, NestedHolesAndLinkLoops) {
    TTestDir dir;
    dir.WriteAnsi("h1/inpgti.ini", HoleIni("A", "1"));
    dir.WriteAnsi("h1/side/inpgti.ini", HoleIni("A", "1Б"));
    // The link leads back to the data directory. A search that followed it without a check would
    // go round without end or list the holes again.
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path("h1/side/loop"));
    TRoot root(dir.Path());
    ASSERT_EQ(root.ItemCount(), 1);
    // "Скважина 1" sorts before "Скважина 1Б", so the insertion rule puts the side hole ahead of
    // the hole whose folder contains it.
    EXPECT_EQ(Captions(root.Items(0)), (std::vector<std::string>{"Скважина 1Б", "Скважина 1"}));
}

TEST(ObjectTree, ParameterLinesAndQuotes) {
    TGeoObject obj(nullptr, "");
    // Covers a quoted value in either quote style, a lone quote, which has no partner and stays,
    // and a value with its own "=": the line splits at the first one, so d is "1=2".
    obj.SetParamsText("[s]\nа=\"x y\"\nb='z'\nc=\"\nd=1=2");
    EXPECT_EQ(obj.GetParam("А"), "x y");
    EXPECT_EQ(obj.GetParam("b"), "z");
    EXPECT_EQ(obj.GetParam("c"), "\"");
    EXPECT_EQ(obj.GetParam("d"), "1=2");
    EXPECT_EQ(obj.GetParam("[s]"), "");
    obj.SetParam("b", "new");
    obj.SetParam("e", "5");
    // Setting an empty value removes the line, as the text below shows.
    obj.SetParam("а", "");
    EXPECT_EQ(obj.GetParamsText(), "[s]\r\nb=new\r\nc=\"\r\nd=1=2\r\ne=5\r\n");
    // The section line counts too: [s], b, c, d and e make 5.
    EXPECT_EQ(obj.GetParamCount(), 5);
}

TEST(ObjectTree, SaveParamsWritesDefinedKeysAndKeepsTheRest) {
    TTestDir dir;
    dir.WriteAnsi("inpgti.ini",
                  "; station file\nversion=3\n[прочее]\nключ=значение\n\n[скважина]\nномер=112\nлишний=1\n"
                  "площадь=\"Восточное\"\n");
    TRoot root(dir.Path());
    auto* hole = static_cast<THole*>(root.Items(0)->Items(0));
    hole->SetParam("номер", "113");
    hole->SetParam("нулевое_давление", "2,5");
    hole->Save();
    EXPECT_FALSE(hole->Modified());
    std::string text = dir.ReadAnsi("inpgti.ini");
    EXPECT_EQ(text.find("station file"), std::string::npos);  // comments and lines before sections go
    EXPECT_EQ(text.find("version"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the file begins with this text.
    EXPECT_EQ(text.rfind("[прочее]\r\nключ=значение\r\n\r\n[скважина]\r\nномер=113\r\nлишний=1\r\n"
                         "площадь=Восточное\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("нулевое_давление=2,5\r\n"), std::string::npos);
    EXPECT_NE(text.find("проектная_глубина=\r\n"), std::string::npos);  // a defined key not in the list
    // A section that the file did not have is added with its defined key left empty.
    EXPECT_NE(text.find("[колонны]\r\nsize=\r\n"), std::string::npos);
}

TEST(ObjectTree, CaptionsFollowTheLanguage) {
    TTestDir dir;
    dir.WriteAnsi("h/inpgti.ini", HoleIni("Северное", "7"));
    dir.WriteBytes("h/3.rac", "");
    UseLanguage("en");
    TRoot root(dir.Path());
    // The language is shared by the whole program. Switching back before the checks shows that
    // captions are fixed when the tree is built, and leaves Russian set for later tests.
    UseLanguage("ru");
    EXPECT_EQ(root.Items(0)->Caption(), "Field \"Северное\"");
    EXPECT_EQ(root.Items(0)->Items(0)->Caption(), "Well 7");
    EXPECT_EQ(root.Items(0)->Items(0)->Items(0)->Caption(), "Run 3");
    std::vector<std::string> langs = GetListOfLanguages();
    EXPECT_NE(std::find(langs.begin(), langs.end(), "en"), langs.end());
}

// The golden hole in a data directory: its area from "площадь", its number, and
// its two runs, the old one by its ".rac" file and the new one by its block
// stream, numbered from their file names.
TEST(ObjectTree, GoldenHole) {
    TTestDir dir;
    // The returned path ends with a separator, since the run file names are appended to it
    // directly below.
    const std::string hole = CopyGoldenHole(dir);
    TRoot root(dir.Path());
    EXPECT_EQ(Captions(&root), std::vector<std::string>{"Площадь \"Голден\""});
    ASSERT_EQ(root.ItemCount(), 1);
    TGeoObject* area = root.Items(0);
    EXPECT_EQ(Captions(area), std::vector<std::string>{"Скважина 7"});
    ASSERT_EQ(area->ItemCount(), 1);
    auto* h = static_cast<THole*>(area->Items(0));
    EXPECT_EQ(h->Path(), hole);
    EXPECT_EQ(h->GetParam("нулевое_давление"), "1.5");
    EXPECT_EQ(Captions(h), (std::vector<std::string>{"Рейс 1", "Рейс 2"}));
    ASSERT_EQ(h->ItemCount(), 2);
    const struct {
        const char* path;
        bool old;
        int number;
    } runs[] = {{"1.rac", true, 1}, {"2.realtim", false, 2}};
    for (int i = 0; i < 2; ++i) {
        TRace* race = h->Race(i);
        EXPECT_EQ(race->Path(), hole + runs[i].path);
        EXPECT_EQ(race->OldFormat(), runs[i].old);
        EXPECT_EQ(race->RaceNumber(), runs[i].number);
    }
}

}  // namespace
