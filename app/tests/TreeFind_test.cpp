// The rows of the object tree and the rule of its find field, on a real data
// directory; and discovery's directory count and cancel, which the window's
// worker relies on.
#include "TreeFind.h"
#include "GeoObj.h"
#include "StationFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace fixtures;

namespace {

// Two areas: "Южная" with two holes numbered 1 (directories well1 and well1b)
// and hole 7 in a directory named in Windows-1251 ("Скв 7"); "Northern" with
// hole 20 in WELL20.
struct TreeFindTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TRoot> root;
    std::unique_ptr<TTreeIndex> index;

    void SetUp() override {
        dir.WriteText("data/south/well1/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Южная\r\n");
        for (const char* run : {"1.rac", "2.realtim", "12.rac"})
            dir.Write(std::string("data/south/well1/") + run, "");
        dir.WriteText("data/south/well1b/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Южная\r\n");
        dir.Write("data/south/well1b/3.rac", "");
        dir.WriteText("data/\xd1\xea\xe2 7/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=ЮЖНАЯ\r\n");
        dir.WriteText("data/north/WELL20/inpgti.ini", "[скважина]\r\nномер=20\r\nплощадь=Northern\r\n");
        dir.Write("data/north/WELL20/5.rac", "");
        Build();
    }

    void Build() {
        root = std::make_unique<TRoot>(dir.Path("data"));
        index = std::make_unique<TTreeIndex>(root.get());
    }

    // The captions of the entries whose flags hold `bit`, in tree order.
    std::string With(const std::vector<uint8_t>& flags, uint8_t bit) const {
        std::string out;
        for (int i = 0; i < index->Count(); ++i)
            if (flags[size_t(i)] & bit)
                out += (out.empty() ? "" : " | ") + index->Entries()[size_t(i)].Caption;
        return out;
    }

    THole* HoleIn(const std::string& dirName) const {
        for (const auto& e : index->Entries())
            if (dynamic_cast<THole*>(e.Obj) && e.Obj->Path() == dir.Dir("data/" + dirName))
                return static_cast<THole*>(e.Obj);
        return nullptr;
    }
};

TEST_F(TreeFindTest, RowsInTreeOrderWithDirectoriesOfHolesOfOneCaption) {
    std::vector<std::string> rows;
    for (const auto& e : index->Entries()) rows.push_back(std::string(size_t(e.Depth) * 2, ' ') + e.Caption);
    // Areas by caption (Cyrillic before Latin in the Russian order); the two
    // holes numbered 1 told apart by their directories, in the tree only.
    const std::vector<std::string> expected = {
        "Площадь \"Южная\"",
        "  Скважина 7",
        "  Скважина 1 (well1)",
        "    Рейс 1",
        "    Рейс 2",
        "    Рейс 12",
        "  Скважина 1 (well1b)",
        "    Рейс 3",
        "Площадь \"Northern\"",
        "  Скважина 20",
        "    Рейс 5",
    };
    EXPECT_EQ(rows, expected);
    THole* hole = HoleIn("south/well1b/");
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->Caption(), "Скважина 1");
    EXPECT_EQ(index->Entries()[size_t(index->Find(hole))].End, index->Find(hole) + 2);
}

TEST_F(TreeFindTest, CaptionsFollowAChangedNumber) {
    THole* hole = HoleIn("south/well1b/");
    ASSERT_TRUE(hole);
    hole->SetParam("номер", "9");
    hole->PropsChanged();
    index->Refresh(hole);
    EXPECT_EQ(index->Entries()[size_t(index->Find(hole))].Caption, "Скважина 9");
    EXPECT_EQ(index->Entries()[size_t(index->Find(HoleIn("south/well1/")))].Caption, "Скважина 1");
    // Found by its new number.
    EXPECT_EQ(With(index->Match("9"), TTreeIndex::kFound), "Скважина 9");
}

struct FindCase {
    const char* text;
    const char* shown;  // the rows kept, in tree order
    const char* open;  // the rows opened to show what was found
    const char* found;  // the rows that hold the text themselves
};

// Each row: what is typed, and what the tree keeps, opens and finds.
const FindCase kFindCases[] = {
    {"",
     "Площадь \"Южная\" | Скважина 7 | Скважина 1 (well1) | Рейс 1 | Рейс 2 | Рейс 12 | Скважина 1 (well1b) "
     "| "
     "Рейс 3 | Площадь \"Northern\" | Скважина 20 | Рейс 5",
     "", ""},
    // Cyrillic in another letter case: the ancestors kept and opened.
    {"СКВАЖИНА 7", "Площадь \"Южная\" | Скважина 7", "Площадь \"Южная\"", "Скважина 7"},
    // A hole found shows its runs, closed.
    {"скважина 20", "Площадь \"Northern\" | Скважина 20 | Рейс 5", "Площадь \"Northern\"", "Скважина 20"},
    // Latin in another letter case: an area with everything below it.
    {"NORTH", "Площадь \"Northern\" | Скважина 20 | Рейс 5", "", "Площадь \"Northern\""},
    // Runs in two holes: both holes and their area open.
    {"рейс 1", "Площадь \"Южная\" | Скважина 1 (well1) | Рейс 1 | Рейс 12",
     "Площадь \"Южная\" | Скважина 1 (well1)", "Рейс 1 | Рейс 12"},
    // A hole's directory name; "well1" is in "well1b" too.
    {"Well1B", "Площадь \"Южная\" | Скважина 1 (well1b) | Рейс 3", "Площадь \"Южная\"",
     "Скважина 1 (well1b)"},
    {"well1",
     "Площадь \"Южная\" | Скважина 1 (well1) | Рейс 1 | Рейс 2 | Рейс 12 | Скважина 1 (well1b) | Рейс 3",
     "Площадь \"Южная\"", "Скважина 1 (well1) | Скважина 1 (well1b)"},
    // A directory named in Windows-1251, found as it is shown.
    {"скв 7", "Площадь \"Южная\" | Скважина 7", "Площадь \"Южная\"", "Скважина 7"},
    // A run's file name.
    {".REALTIM", "Площадь \"Южная\" | Скважина 1 (well1) | Рейс 2", "Площадь \"Южная\" | Скважина 1 (well1)",
     "Рейс 2"},
    // A hole and one of its own runs found: the hole opens to show the run.
    {"1", "Площадь \"Южная\" | Скважина 1 (well1) | Рейс 1 | Рейс 2 | Рейс 12 | Скважина 1 (well1b) | Рейс 3",
     "Площадь \"Южная\" | Скважина 1 (well1)", "Скважина 1 (well1) | Рейс 1 | Рейс 12 | Скважина 1 (well1b)"},
    {"нет такого", "", "", ""},
    // Caption and directory name are not run together.
    {"20well20", "", "", ""},
};

TEST_F(TreeFindTest, FindKeepsWhatHoldsTheTextWithItsAncestorsAndWhatIsBelow) {
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint8_t> flags = index->Match(c.text);
        EXPECT_EQ(With(flags, TTreeIndex::kShown), c.shown);
        EXPECT_EQ(With(flags, TTreeIndex::kOpen), c.open);
        EXPECT_EQ(With(flags, TTreeIndex::kFound), c.found);
    }
}

TEST_F(TreeFindTest, KeysFindTheSameObjectsInANewTree) {
    THole* hole = HoleIn("south/well1/");
    ASSERT_TRUE(hole);
    TGeoObject* area = hole->Parent();
    TGeoObject* run = hole->Items(2);
    // An area's path is the directory of its first hole: the class tells them apart.
    EXPECT_NE(TreeKey(area), TreeKey(hole));
    const std::vector<std::string> keys = {TreeKey(run), TreeKey(area), TreeKey(hole), "Скважина\n/nowhere/"};
    Build();
    std::vector<std::string> found;
    for (TGeoObject* obj : index->ObjectsOf(keys)) found.push_back(obj->Caption() + " " + obj->Path());
    const std::vector<std::string> expected = {"Площадь \"Южная\" " + dir.Dir("data/south/well1"),
                                               "Скважина 1 " + dir.Dir("data/south/well1"),
                                               "Рейс 12 " + dir.Path("data/south/well1/12.rac")};
    EXPECT_EQ(found, expected);
}

// ---------------------------------------------------------------- discovery

TEST(Discovery, CountsTheDirectoriesItSearches) {
    TempDir dir;
    dir.WriteText("data/a/h1/inpgti.ini", "[скважина]\r\nномер=1\r\n");
    dir.WriteText("data/a/h2/inpgti.ini", "[скважина]\r\nномер=2\r\n");
    dir.Write("data/b/empty/.keep", "");
    TDiscovery discovery;
    TRoot root(dir.Path("data"), &discovery);
    EXPECT_TRUE(root.Complete());
    // data, a, h1, h2, b, empty.
    EXPECT_EQ(discovery.Dirs, 6);
    EXPECT_EQ(root.Items(0)->ItemCount(), 2);
}

TEST(Discovery, CancelledBeforeItBeginsFindsNothing) {
    TempDir dir;
    dir.WriteText("data/h1/inpgti.ini", "[скважина]\r\nномер=1\r\n");
    TDiscovery discovery;
    discovery.Cancel = true;
    TRoot root(dir.Path("data"), &discovery);
    EXPECT_FALSE(root.Complete());
    EXPECT_EQ(root.ItemCount(), 0);
    EXPECT_EQ(discovery.Dirs, 0);
}

// Cancelled from another thread while it runs: it stops soon and keeps the
// holes it found, sorted as ever.
TEST(Discovery, CancelledWhileSearchingKeepsWhatItFound) {
    TempDir dir;
    constexpr int kHoles = 900;
    for (int h = 0; h < kHoles; ++h)
        dir.WriteText(
            "data/area" + std::to_string(h % 3) + "/hole" + std::to_string(h) + "/inpgti.ini",
            "[скважина]\r\nномер=" + std::to_string(h) + "\r\nплощадь=П" + std::to_string(h % 3) + "\r\n");
    TDiscovery discovery;
    std::unique_ptr<TRoot> root;
    std::thread walk([&] { root = std::make_unique<TRoot>(dir.Path("data"), &discovery); });
    while (discovery.Dirs < 20) std::this_thread::yield();
    discovery.Cancel = true;
    walk.join();
    ASSERT_FALSE(root->Complete());
    int holes = 0;
    for (int a = 0; a < root->ItemCount(); ++a) holes += root->Items(a)->ItemCount();
    EXPECT_GT(holes, 0);
    EXPECT_LT(holes, kHoles);
    EXPECT_LT(discovery.Dirs, kHoles);
    for (int a = 1; a < root->ItemCount(); ++a)
        EXPECT_LT(root->Items(a - 1)->Caption(), root->Items(a)->Caption());
}

}  // namespace
