// Sample data directories as the rest of the system reads them.
#include "SampleData.h"

#include "DrillSim.h"
#include "FileIO.h"
#include "GeoObj.h"
#include "MFiles.h"
#include "Ops.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace sample {
namespace {

// The tests write small directories with WriteSampleData and check them in two ways: as plain
// files through FilesBelow, or through the program's own readers by opening a TRoot and walking
// its holes and runs. They share the options given here, whose 2 areas of 2 holes with 3 runs make
// the 4 holes and 12 runs that the tests expect as fixed numbers. Format stays at its default,
// Mixed, unless a test sets it. A change to these options therefore has to be carried into those
// expectations.
TSampleOptions Small(uint64_t seed = 4) {
    TSampleOptions o;
    o.Areas = 2;
    o.HolesPerArea = 2;
    o.RunsPerHole = 3;
    o.Hours = 6;
    o.Interval = 20;
    o.Seed = seed;
    return o;
}

// The holes come area by area, in tree order, so two trees of the same layout can be compared by
// index. The pointers lead into the tree, so the root must stay alive while they are used.
std::vector<THole*> Holes(TRoot& root) {
    std::vector<THole*> holes;
    for (int a = 0; a < root.ItemCount(); ++a)
        for (int h = 0; h < root.Items(a)->ItemCount(); ++h)
            holes.push_back(static_cast<THole*>(root.Items(a)->Items(h)));
    return holes;
}

TEST(SampleData, SameSeedSameBytes) {
    TTestDir dir;
    WriteSampleData(dir.Path("a"), Small(4));
    WriteSampleData(dir.Path("b"), Small(4));
    WriteSampleData(dir.Path("c"), Small(5));
    auto a = FilesBelow(dir.Path("a"));
    EXPECT_EQ(a, FilesBelow(dir.Path("b")));
    // Without a differing seed the test would also pass for a writer that ignored the seed.
    EXPECT_NE(a, FilesBelow(dir.Path("c")));
    // Two empty listings would compare equal too, so the number of files is checked as well.
    EXPECT_GT(a.size(), 20u);
}

// What a test asks to be told of the simulation changes nothing it writes;
// sliding changes the motor runs only.
TEST(SampleData, TruthLeavesTheDataAsItWas) {
    TTestDir dir;
    WriteSampleData(dir.Path("plain"), Small(6));
    TSampleTruth truth;
    TSampleOptions told = Small(6);
    told.Truth = &truth;
    WriteSampleData(dir.Path("told"), told);
    EXPECT_EQ(FilesBelow(dir.Path("plain")), FilesBelow(dir.Path("told")));
    // 2 areas x 2 holes x 3 runs. The size is asserted because the loop below would pass unnoticed
    // over an empty list.
    ASSERT_EQ(truth.Runs.size(), 12u);
    for (const TSampleRunTruth& run : truth.Runs) {
        EXPECT_TRUE(FileExists(run.Path)) << run.Path;
        // The truth must hold one record for each one written, since its users pair the two by
        // index.
        EXPECT_EQ(int64_t(run.Records.size()), RecordsPerRun(told));
    }
    TSampleOptions sliding = Small(6);
    sliding.SlideShare = 0.5;
    WriteSampleData(dir.Path("sliding"), sliding);
    EXPECT_NE(FilesBelow(dir.Path("plain")), FilesBelow(dir.Path("sliding")));
}

TEST(SampleData, TheTreeReadsHolesRunsAndParameters) {
    TTestDir dir;
    TSampleSummary sum = WriteSampleData(dir.Path(), Small());
    EXPECT_EQ(sum.Holes, 4);
    EXPECT_EQ(sum.Runs, 12);
    EXPECT_EQ(sum.Records, 12 * RecordsPerRun(Small()));

    TRoot root(dir.Path());
    ASSERT_EQ(root.ItemCount(), 2);
    EXPECT_EQ(root.Items(0)->Caption(), "Площадь \"Кедровое\"");
    // Counts the runs by format, true being the old one, for the check after the loop.
    std::map<bool, int> formats;
    for (THole* hole : Holes(root)) {
        SCOPED_TRACE(hole->Path());
        // The default of -1 lies outside the accepted range, so a missing or unreadable parameter
        // fails here. The value serves again below as the floor for the pressure statistics.
        double zero = StrToFloatDef(hole->GetParam("нулевое_давление"), -1);
        EXPECT_TRUE(zero >= 2 && zero <= 3.5) << zero;
        TPoreInfo pores;
        pores.Load(hole);
        ASSERT_GE(pores.Count(), 3);
        EXPECT_EQ(pores.Items(0)->Caption, "Направление");
        EXPECT_TRUE(pores.Items(0)->Used);
        EXPECT_FALSE(pores.Items(pores.Count() - 1)->Used);  // the production string is still to come

        ASSERT_EQ(hole->ItemCount(), 3);
        // Carries the stop depth of one run to the start check of the next, so it has to begin
        // anew for each hole.
        double depth = 0;
        for (int r = 0; r < hole->ItemCount(); ++r) {
            TRace* run = hole->Race(r);
            SCOPED_TRACE(run->Path());
            ++formats[run->OldFormat()];
            EXPECT_EQ(run->MeasuresCount(), RecordsPerRun(Small()));
            TRaceStats* stats = run->GetStats();
            EXPECT_GT(stats->StopHeight(), stats->StartHeight());
            if (r > 0) {
                // Both sides are narrowed to float, so differences too fine for a float do not
                // fail the check.
                EXPECT_FLOAT_EQ(float(stats->StartHeight()), float(depth));  // runs follow each other
            }
            depth = stats->StopHeight();
            EXPECT_GT(run->TimePumping(), 0);
            // Some part of every run must pass without pumping, so the pumping time stays below
            // the run's whole length.
            EXPECT_LT(run->TimePumping(), stats->StopTime() - stats->StartTime());
            EXPECT_GT(run->BlockWear(), 0);
            // Stored parameters of both formats, the new one through its fallbacks.
            std::string bit = run->GetParam("долото");
            EXPECT_TRUE(bit.find("215,9") != bit.npos || bit.find("220,7") != bit.npos) << bit;
            EXPECT_FALSE(run->GetParam("износ_долота").empty());
            EXPECT_FALSE(run->GetParam("средняя_плотность").empty());
            EXPECT_FALSE(run->GetParam("мастер").empty());
            // Hours and minutes stored as the program stores them: whole minutes.
            std::string repair = run->GetParam("время_ремонта");
            // An empty string has no wrong character either and would pass the digit search, hence
            // the separate test for it.
            EXPECT_TRUE(!repair.empty() && repair.find_first_not_of("0123456789") == repair.npos) << repair;
            // Pressure statistics count only pumping: above the hole's zero pressure.
            TStatCounter* p = stats->AddCounter("давление_на_входе");
            EXPECT_GT(p->Min(), zero);
            EXPECT_GT(p->Max(), 30);
        }
    }
    EXPECT_GT(formats[true], 0);  // mixed: both stations
    EXPECT_GT(formats[false], 0);
}

// The journal written with the data and the one a hole rebuilds from its runs
// agree on every kind the records carry; only the bit changes between runs
// exist in the written one alone.
TEST(SampleData, WrittenJournalAgreesWithTheRebuiltOne) {
    TTestDir dir;
    TSampleOptions o = Small();
    WriteSampleData(dir.Path("written"), o);
    // Only this option differs between the two directories, so differences between the journals
    // come from how each was made.
    o.WriteJournal = false;
    WriteSampleData(dir.Path("rebuilt"), o);
    TRoot written(dir.Path("written")), rebuilt(dir.Path("rebuilt"));
    auto wh = Holes(written), rh = Holes(rebuilt);
    ASSERT_EQ(wh.size(), rh.size());
    for (size_t i = 0; i < wh.size(); ++i) {
        // Has to be checked before GetOperations is called: that call rebuilds the journal and
        // leaves the file behind, as the second check shows.
        EXPECT_FALSE(FileExists(rh[i]->Path() + "opers.bin"));
        TOperations* w = wh[i]->GetOperations();
        TOperations* r = rh[i]->GetOperations();
        EXPECT_TRUE(FileExists(rh[i]->Path() + "opers.bin"));
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 8})
            EXPECT_NEAR(w->TimeOf(kind, 0, 0), r->TimeOf(kind, 0, 0), 1e-6) << kind;
        // The bit changes between runs are booked under this kind, so the written journal must
        // hold more of it than the rebuilt one.
        EXPECT_GT(w->TimeOf(skPrep, 0, 0), r->TimeOf(skPrep, 0, 0));
        EXPECT_GT(w->TimeOf(skDrill, 0, 0), 0);
        EXPECT_GT(w->TimeOf(skConnection, 0, 0), 0);
        bool noted = false;
        // One such entry anywhere in the hole's journal is enough; later entries cannot reset the
        // flag.
        for (const auto& op : w->Items()) noted |= op.Text() == "Смена долота";
        EXPECT_TRUE(noted);
    }
}

TEST(SampleData, NotesLieInTheirRuns) {
    TTestDir dir;
    TSampleOptions o = Small();
    // The run is read directly as a measures file below, so its format is fixed here and not left
    // to Mixed.
    o.Format = TSampleFormat::New;
    WriteSampleData(dir.Path(), o);
    TRoot root(dir.Path());
    THole* hole = Holes(root).front();
    EXPECT_FALSE(FindFileNoCase(hole->Path(), "Примечания.rem").empty());
    TMeasuresFile f(hole->Race(1)->Path());
    f.LoadFromFile();
    // Asserted, not just expected, because the next line takes the first note.
    ASSERT_GE(f.NotesCount(), 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the note begins with the run's own number.
    EXPECT_EQ(f.GetNoteRec(0)->text.rfind("Рейс " + std::to_string(hole->Race(1)->RaceNumber()), 0), 0u)
        << f.GetNoteRec(0)->text;
    EXPECT_EQ(f.ColumnCount(), kSimColumnCount);
}

TEST(SampleData, RefusesADirectoryThatIsNotEmpty) {
    TTestDir dir;
    dir.WriteBytes("mine.txt", "keep");
    EXPECT_THROW(WriteSampleData(dir.Path(), Small()), Exception);
    // The refusal must come before anything is written: the one file put there is still the only
    // one.
    EXPECT_EQ(FilesBelow(dir.Path()).size(), 1u);
    TSampleOptions bad = Small();
    bad.Interval = 0;
    // This directory does not exist yet, so the zero interval is the only reason left for the
    // exception.
    EXPECT_THROW(WriteSampleData(dir.Path("new"), bad), Exception);
}

}  // namespace
}  // namespace sample
