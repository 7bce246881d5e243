// Hole and run journals: "opers.bin" read or rebuilt from the runs' records,
// the runs' slices, and runs and holes cut to a window of time.
#include "GeoObj.h"

#include "Bytes.h"
#include "FileIO.h"
#include "GoldenFiles.h"
#include "Ops.h"
#include "StationFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fixtures;

namespace {

constexpr uint32_t T0 = 1600000000;

TDateTime At(uint32_t seconds) { return UnixTimeToDateTime(T0 + seconds); }

// A record `seconds` after T0 with an operation code; pressure 2, the block
// moving with the seconds under a hook load of 20, so that pumping time and
// block wear are not zero.
Record R(uint32_t seconds, uint8_t operation) {
    return {T0 + seconds, float(seconds), operation, {2, float(seconds % 7), 20}};
}

std::vector<Column> Columns() { return {{"давление_на_входе"}, {"тальблок"}, {"вес_на_крюке"}}; }

// Hole "h/" with runs 1, 2, ... holding the given records.
std::unique_ptr<THole> MakeHole(const TempDir& dir, const std::vector<std::vector<Record>>& runs) {
    dir.WriteText("h/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Тест\r\n");
    for (size_t i = 0; i < runs.size(); ++i)
        dir.Write("h/" + std::to_string(i + 1) + ".realtim",
                  NewRunFile({{"долото", "Б-" + std::to_string(i + 1)}}, Columns(), runs[i]));
    auto hole = std::make_unique<THole>(nullptr, dir.Path() + "h/");
    EXPECT_EQ(hole->GetItemCount(), int(runs.size()));
    return hole;
}

struct Op {
    TDateTime start, stop;
    int32_t kind;
    bool operator==(const Op&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Op& op) {
    return os << "[" << DateTimeToIso(op.start) << " - " << DateTimeToIso(op.stop) << " kind " << op.kind
              << "]";
}

std::vector<Op> Content(const TOperations& ops) {
    std::vector<Op> v;
    for (const TOperation& o : ops.Items()) v.push_back({o.Start(), o.Stop(), o.Kind()});
    return v;
}

std::vector<Op> FileContent(const std::string& file) {
    TOperations ops;
    ops.LoadFromFile(file);
    return Content(ops);
}

// Two runs: codes 2, 2, 1, 1 at 0, 60, 120, 180 s and 4, 4, 2, 2 at 300 ... 480 s.
const std::vector<std::vector<Record>> kTwoRuns{{R(0, 2), R(60, 2), R(120, 1), R(180, 1)},
                                                {R(300, 4), R(360, 4), R(420, 2), R(480, 2)}};
const std::vector<Op> kRun1Ops{{At(0), At(120), 2}, {At(120), At(180), 1}};
const std::vector<Op> kRun2Ops{{At(300), At(420), 4}, {At(420), At(480), 2}};

TEST(RaceJournal, RaceOperationsFromRecords) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"no records", {}, {}},
        {"one record", {R(0, 2)}, {}},
        {"the last record starts the final stretch",
         {R(0, 2), R(1, 2), R(2, 1), R(3, 1), R(4, 2)},
         {{At(0), At(2), 2}, {At(2), At(4), 1}}},
        {"one stretch", {R(0, 2), R(5, 2), R(9, 2)}, {{At(0), At(9), 2}}},
        {"two codes", {R(0, 1), R(5, 2)}, {{At(0), At(5), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto hole = MakeHole(dir, {c.records});
        EXPECT_EQ(Content(*hole->Race(0)->RaceOperations()), c.ops);
    }
}

TEST(HoleJournal, RebuiltFromTheRunsAndWrittenWhenMissing) {
    TempDir dir;
    auto hole = MakeHole(dir, kTwoRuns);
    std::string file = dir.Path() + "h/opers.bin";
    std::vector<Op> all = kRun1Ops;
    all.insert(all.end(), kRun2Ops.begin(), kRun2Ops.end());

    ASSERT_NE(hole->GetOperations(), nullptr);
    EXPECT_EQ(Content(*hole->GetOperations()), all);
    EXPECT_EQ(hole->GetOperations()->FileName(), file);
    EXPECT_EQ(FileContent(file), all);
    // Every run has its slice; records loaded only for the rebuild are let go.
    EXPECT_EQ(Content(*hole->Race(0)->Operations()), kRun1Ops);
    EXPECT_EQ(Content(*hole->Race(1)->Operations()), kRun2Ops);
    EXPECT_EQ(hole->Race(0)->MeasuresList(), nullptr);

    // Deleted, the file is written anew on the next reading.
    std::filesystem::remove(file);
    hole->ReloadOperations();
    EXPECT_EQ(FileContent(file), all);
    auto fresh = MakeHole(dir, kTwoRuns);
    std::filesystem::remove(file);
    EXPECT_EQ(Content(*fresh->GetOperations()), all);
    EXPECT_EQ(FileContent(file), all);
}

TEST(HoleJournal, ExistingFileIsReadAsItIs) {
    TempDir dir;
    auto hole = MakeHole(dir, kTwoRuns);
    TOperations own;
    own.AddOperation(At(0), At(480), 7)->SetText("Вся скважина");
    own.SetFileName(dir.Path() + "h/OPERS.BIN");  // found whatever the letter case
    own.Save();
    std::string before = ReadFileBytes(own.FileName());

    EXPECT_EQ(Content(*hole->GetOperations()), Content(own));
    EXPECT_EQ(TBytes(ReadFileBytes(own.FileName())), TBytes(before));
    hole->SaveOperations();
    EXPECT_EQ(hole->GetOperations()->FileName(), own.FileName());
    EXPECT_FALSE(FileExists(dir.Path() + "h/opers.bin"));

    // A file with a bad pilot record reads as an empty journal and stays as it is.
    dir.Write("h/OPERS.BIN", "not a journal");
    auto other = MakeHole(dir, kTwoRuns);
    EXPECT_EQ(other->GetOperations()->Count(), 0);
    EXPECT_EQ(ReadFileBytes(own.FileName()), "not a journal");
}

// The golden hole reads its journal as it is; a damaged journal gives what
// could be read before the damage, and the file is never written over.
TEST(HoleJournal, GoldenAndFaultyJournalsAreReadAndLeftAsTheyAre) {
    const struct {
        const char* faulty;  // null: the golden journal
        std::vector<Op> operations;
    } cases[] = {
        {nullptr, {{45000.5, 45000.75, 2}, {45000.75, 45000.8, 1}, {45000.9, 45001.0, 5}}},
        {"opers-cut-record.bin", {{45000.5, 45000.75, 2}}},
        {"opers-old-version.bin", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faulty ? c.faulty : "golden");
        TTestDir dir;
        const std::string path = c.faulty ? CopyGoldenHole(dir, {c.faulty}) : CopyGoldenHole(dir);
        const std::string before = ReadFileBytes(path + "opers.bin");
        THole hole(nullptr, path);
        ASSERT_NE(hole.GetOperations(), nullptr);
        EXPECT_EQ(Content(*hole.GetOperations()), c.operations);
        EXPECT_EQ(TBytes(ReadFileBytes(path + "opers.bin")), TBytes(before));
    }
}

TEST(HoleJournal, SlicesChangeWithSavesNotWithEditsInMemory) {
    TempDir dir;
    auto hole = MakeHole(dir, kTwoRuns);
    TOperations own;
    own.AddOperation(At(100), At(400), 7);
    own.SetFileName(dir.Path() + "h/opers.bin");
    own.Save();

    TRace* run1 = hole->Race(0);
    EXPECT_EQ(Content(*run1->GetOperations()), (std::vector<Op>{{At(100), At(180), 7}}));
    EXPECT_EQ(Content(*hole->Race(1)->GetOperations()), (std::vector<Op>{{At(300), At(400), 7}}));

    hole->GetOperations()->GetOperation(0)->SetKind(8);
    EXPECT_EQ(run1->GetOperations()->GetOperation(0)->Kind(), 7);
    hole->SaveOperations();
    EXPECT_EQ(run1->GetOperations()->GetOperation(0)->Kind(), 8);
    EXPECT_EQ(FileContent(own.FileName()), (std::vector<Op>{{At(100), At(400), 8}}));

    // A run without records has an empty slice; so has a run outside a hole.
    dir.Write("h/3.realtim", NewRunFile({}, Columns(), {}));
    auto withEmpty = MakeHole(dir, {kTwoRuns[0], kTwoRuns[1], {}});
    EXPECT_EQ(withEmpty->Race(2)->GetOperations()->Count(), 0);
    TRace loose(nullptr, dir.Path() + "h/1.realtim");
    EXPECT_EQ(loose.GetOperations()->Count(), 0);
}

TEST(RaceWindow, RunCutToAWindow) {
    TempDir dir;
    auto hole = MakeHole(dir, {{R(0, 2), R(1, 2), R(2, 2), R(3, 2), R(4, 2)}});
    TRace* run = hole->Race(0);
    std::unique_ptr<TRace> cut = run->IntervalData(At(1), At(3));
    ASSERT_EQ(cut->GetMeasuresCount(), 3);  // both ends included
    EXPECT_EQ(cut->GetMeasure(0).Time, At(1));
    EXPECT_EQ(cut->GetMeasure(2).Time, At(3));
    EXPECT_EQ(cut->RaceNumber(), 1);
    EXPECT_EQ(cut->GetParam("долото"), "Б-1");
    EXPECT_EQ(cut->Parent(), hole.get());
    EXPECT_EQ(hole->GetItemCount(), 1);
    EXPECT_NEAR(cut->TimePumping() * 86400, 2, 1e-6);
    EXPECT_EQ(run->MeasuresList(), nullptr);
    EXPECT_EQ(run->GetMeasuresCount(), 5);  // read again from its file
}

TEST(RaceWindow, HoleCutToAWindow) {
    TempDir dir;
    auto hole = MakeHole(dir, kTwoRuns);
    std::unique_ptr<TRace> cut = hole->IntervalData(At(120), At(360));
    std::vector<TDateTime> times;
    for (int i = 0; i < cut->GetMeasuresCount(); ++i) times.push_back(cut->GetMeasure(i).Time);
    EXPECT_EQ(times, (std::vector<TDateTime>{At(120), At(180), At(300), At(360)}));
    EXPECT_EQ(cut->GetParam("долото"), "Б-1");
    EXPECT_GT(cut->TimePumping(), 0);
    EXPECT_EQ(hole->Race(0)->MeasuresList(), nullptr);
    EXPECT_EQ(hole->Race(1)->MeasuresList(), nullptr);

    struct Case {
        const char* what;
        TDateTime from, to;
        int records;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"before every run", At(0) - 1, At(0) - 0.5, 0, {}},
        {"between the runs", At(200), At(280), 0, {}},
        {"touching the first run's end", At(180), At(200), 0, {}},
        {"inside the second run", At(350), At(430), 2, {2}},
        {"over both", At(0), At(480), 8, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TRace> part = hole->IntervalData(c.from, c.to);
        EXPECT_EQ(part->GetMeasuresCount(), c.records);
        if (c.runs.empty()) {
            EXPECT_EQ(part->TimePumping(), 0);
            EXPECT_EQ(part->BlockWear(), 0);
        }
        std::vector<int> numbers;
        for (TRace* run : hole->IntervalRaces(c.from, c.to)) numbers.push_back(run->RaceNumber());
        EXPECT_EQ(numbers, c.runs);
    }
}

}  // namespace
