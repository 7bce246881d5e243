/*
 * Writes a directory tree of simulated drilling data: areas, holes within them, and for each hole
 * a parameter file, its run files, its notes and, if asked for, an operations journal.
 * WriteSampleData checks the options, forks a generator for each area and hole, and passes a
 * planned hole to WriteHole, which simulates the runs in order and streams their records into a
 * TRunFile. The runs are chained: the depth and stop time of one give the start of the next. All
 * data come from one seed, so the order of draws is part of the output: a draw added, removed or
 * moved changes what the same generator gives afterwards.
 */
#include "SampleData.h"

#include "DrillSim.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "MFiles.h"
#include "Ops.h"
#include "RParcer.h"
#include "misc.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace sample {

namespace {

using TParams = std::vector<std::pair<std::string, std::string>>;

// Name goes into the parameter files, Dir is the ASCII form used in paths.
struct TAreaName {
    const char* Name;
    const char* Dir;
};
const TAreaName kAreas[] = {
    {"Кедровое", "kedrovoe"},           {"Ярсомовское", "yarsomovskoe"}, {"Тайбинское", "taybinskoe"},
    {"Южно-Озерное", "yuzhno-ozernoe"}, {"Сосновское", "sosnovskoe"},    {"Белоярское", "beloyarskoe"},
    {"Тихоновское", "tikhonovskoe"},    {"Ключевое", "klyuchevoe"},
};
const char* const kCustomers[] = {"ООО \"Кедр-Нефть\"", "АО \"Сибнефтегазразведка\"", "ООО \"Тайга-Ойл\""};
const char* const kContractors[] = {"ООО \"Буровая компания Север\"", "АО \"Сибирская буровая\"",
                                    "ООО \"Нефтегазбурение\""};
const char* const kRigs[] = {"БУ-3000 ЭУК-1М", "БУ-2900/175 ДЭП", "БУ-5000/320 ДЭР", "Уралмаш 3Д-76"};
// Each text must contain "215,9": PlanRun looks for it to put in the other diameter, and replace
// throws when it is absent.
const char* const kBits[] = {"III 215,9 М-ГВ", "III 215,9 СЗ-ГАУ", "PDC 215,9 ВТ-613", "PDC 215,9 МС-419"};
const char* const kMotors[] = {"Д5-172", "ДГР-178", "ДРУ-172"};
const char* const kMasters[] = {"Иванов И.И.", "Петров С.А.", "Сидоренко В.Н.", "Хабибуллин Р.Р.",
                                "Кузнецов А.В."};
const char* const kWear[] = {"В1С1", "В2С2", "В2С1П", "В3С2", "А1", "А2"};

// Int includes both ends, so N - 1 is the last index; N is deduced from the array, and a list can
// grow without a change here, though the picks for a given seed then change.
template <size_t N> const char* Pick(TRandom& rnd, const char* const (&texts)[N]) {
    return texts[rnd.Int(0, int(N) - 1)];
}

// "dd.mm.yyyy hh:nn:ss" of station seconds, as the station writes dates.
std::string StationDate(uint32_t t, bool withTime) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(UnixTimeToDateTime(t), y, m, d, h, n, s, ms);
    // Pads to two digits: 7 gives "07".
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string date = two(d) + "." + two(m) + "." + std::to_string(y);
    return withTime ? date + " " + two(h) + ":" + two(n) + ":" + two(s) : date;
}

struct TCasing {
    std::string Name;
    double Length, Diameter;
    bool Set;
    std::string Comment;
};

// One hole to write: what its parameter file says and where drilling stands.
struct THolePlan {
    std::string Area, Number, Dir;
    TSimHole Sim;
    // Kept with the one string not yet set at the end: PlanHole takes the starting depth from the
    // string before it, WriteHoleIni the design depth from the last.
    std::vector<TCasing> Casings;
    // Bottom is the current depth in metres; WriteHole moves it on after each run.
    double ZeroPressure = 2.5, ZeroOutletFlow = 3, Bottom = 0;
    uint32_t Start = 0;
    // FirstRun is the number in the file names, while FirstNewRun is a zero-based index among the
    // runs written here; the two must not be compared.
    int FirstRun = 1, FirstNewRun = 0;  // runs from FirstNewRun on are in the new format
    bool Comma = false;  // numbers written with a decimal comma
};

// The separator is drawn once per hole, so the parameters written through here agree within a
// hole. Descriptive texts such as the assembly use a comma whatever the hole.
std::string Num(const THolePlan& h, double x, int decimals) {
    return FixedText(x, decimals, h.Comma ? ',' : '.');
}

THolePlan PlanHole(TRandom& rnd, const std::string& area, const std::string& dir, const TSampleOptions& o,
                   int index) {
    THolePlan h;
    h.Area = area;
    h.Number = std::to_string(rnd.Int(100, 2999));
    h.Dir = PathJoin(dir, "well" + h.Number);
    // 2.0 to 3.5 in steps of 0.5, so the single decimal written to the parameter file loses
    // nothing.
    h.ZeroPressure = 2 + 0.5 * rnd.Int(0, 3);
    h.ZeroOutletFlow = rnd.Int(2, 5);
    // The simulation gets the same zero readings as the parameter file, so that idle pressure and
    // outlet flow in the records stay below the stated thresholds.
    h.Sim = TSimHole::Draw(rnd, h.ZeroPressure, h.ZeroOutletFlow);
    h.Comma = rnd.Chance(0.3);
    double conductor = rnd.Uniform(350, 700);
    h.Casings = {{"Направление", 30, 426, true, "цементирована до устья"},
                 {"Кондуктор", conductor, 324, true, ""}};
    if (rnd.Chance(0.4))
        h.Casings.push_back({"Техническая колонна", conductor + rnd.Uniform(300, 700), 245, true, ""});
    // A value that begins and ends with a quote loses them when read: the last
    // item has no quoted comment.
    h.Casings.push_back({"Эксплуатационная колонна", rnd.Uniform(2600, 3400), 168, false, ""});
    // The second last string is the deepest one set. With a conductor of 500 m and an intermediate
    // string at 900 m drilling starts between 905 and 920 m; without the intermediate string,
    // between 505 and 520 m.
    h.Bottom = h.Casings[h.Casings.size() - 2].Length + rnd.Uniform(5, 20);
    // 2024-01-01 plus up to two years, a shift starting in the morning.
    h.Start = uint32_t(DateTimeToUnixTime(EncodeDateTime(2024, 1, 1))) + uint32_t(rnd.Int(0, 700)) * 86400 +
              uint32_t(rnd.Int(7 * 3600, 10 * 3600));
    h.FirstRun = rnd.Int(2, 6);
    int runs = o.RunsPerHole;
    switch (o.Format) {
    case TSampleFormat::Old: h.FirstNewRun = runs; break;
    case TSampleFormat::New: h.FirstNewRun = 0; break;
    // The first hole of an area is split in the middle: of 4 runs, 0 and 1 are old and 2 and 3
    // new. The other holes may turn out entirely old or new. Their extra draw also shifts
    // everything drawn later for the hole, so Mixed gives them different data from Old or New with
    // the same seed.
    case TSampleFormat::Mixed: h.FirstNewRun = index == 0 ? runs / 2 : rnd.Int(0, runs); break;
    }
    return h;
}

// A field of comma text, quoted when it holds a blank.
std::string CommaField(const std::string& s) {
    // Only a blank is looked for, so the text must hold no comma or quote of its own. An empty
    // text stays an empty field.
    return s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
}

void WriteHoleIni(const THolePlan& h, TRandom& rnd) {
    TMemIniFile ini;
    auto put = [&ini](const char* key, const std::string& value) { ini.WriteString("скважина", key, value); };
    // Quotes around a whole value are lost when it is read, so both spellings mean the same
    // number; the area name below is varied likewise by its own draw.
    put("номер", rnd.Chance(0.3) ? "\"" + h.Number + "\"" : h.Number);
    put("площадь", rnd.Chance(0.3) ? "\"" + h.Area + "\"" : h.Area);
    put("куст", std::to_string(rnd.Int(1, 60)));
    put("заказчик", Pick(rnd, kCustomers));
    put("подрядчик", Pick(rnd, kContractors));
    put("буровая", Pick(rnd, kRigs));
    put("альтитуда", Num(h, rnd.Uniform(40, 180), 1));
    put("проектная_глубина", Num(h, h.Casings.back().Length, 0));
    put("начало_бурения", StationDate(h.Start - uint32_t(rnd.Int(5, 30)) * 86400, false));
    put("нулевое_давление", Num(h, h.ZeroPressure, 1));
    put("нулевой_расход_на_выходе", Num(h, h.ZeroOutletFlow, 0));
    // Items are numbered from 1, so the last key is "item" plus this size.
    ini.WriteString("колонны", "size", std::to_string(h.Casings.size()));
    for (size_t i = 0; i < h.Casings.size(); ++i) {
        const TCasing& c = h.Casings[i];
        // Lengths and diameters are written without decimals: in a hole with a decimal comma a
        // fraction would split the field in two. A conductor of 500 m gives:
        // Кондуктор,0,500,324,1, with an empty comment at the end.
        ini.WriteString("колонны", "item" + std::to_string(i + 1),
                        CommaField(c.Name) + ",0," + Num(h, c.Length, 0) + "," + Num(h, c.Diameter, 0) + "," +
                            (c.Set ? "1" : "0") + "," + CommaField(c.Comment));
    }
    ini.UpdateFile(PathJoin(h.Dir, "inpgti.ini"));
}

// The order of slots becomes the order of the station's columns, and the values of a record must
// be stored in that same order.
std::vector<TStationColumn> StationColumns(const std::vector<int>& slots) {
    std::vector<TStationColumn> columns;
    for (int s : slots) {
        const TSimColumn& c = SimColumns()[size_t(s)];
        // The field order differs from TSimColumn, where VarName comes first. The four texts have
        // one type, so a swap would compile unnoticed.
        columns.push_back({c.Name, c.Units, c.ShortName, c.VarName, c.Min, c.Max});
    }
    return columns;
}

std::vector<int> AllSlots() {
    std::vector<int> slots;
    for (int i = 0; i < kSimColumnCount; ++i) slots.push_back(i);
    return slots;
}

// What a run file says about the run besides its records.
struct TRunInfo {
    int Number = 0;
    TSimRunSetup Setup;
    std::string Bit, BitNumber, Assembly, Motor, Master, Wear;
    double Viscosity = 40;
};

// Plans a run from the hole's present depth, so it must be called after the previous run has
// updated h.Bottom.
TRunInfo PlanRun(TRandom& rnd, const THolePlan& h, int number, uint32_t start, const TSampleOptions& o) {
    TRunInfo r;
    r.Number = number;
    TSimRunSetup& s = r.Setup;
    s.Start = start;
    s.Records = RecordsPerRun(o);
    s.Interval = o.Interval;
    s.StartDepth = h.Bottom;
    s.BitDiameter = rnd.Chance(0.15) ? 220.7 : 215.9;
    // Density grows with depth: at 2400 m it is 1.28 plus up to 0.06. It is rounded to the two
    // decimals the run file shows, so the file states exactly the value simulated.
    s.MudDensity = std::round((1.08 + h.Bottom / 12000 + rnd.Uniform(0, 0.06)) * 100) / 100;
    s.Flow = rnd.Uniform(28, 36);
    s.Motor = rnd.Chance(0.5);
    s.SlideShare = o.SlideShare;
    r.Bit = Pick(rnd, kBits);
    // An exact comparison is sound here, since the diameter was assigned from the same literal and
    // never computed.
    if (s.BitDiameter != 215.9) r.Bit.replace(r.Bit.find("215,9"), 5, "220,7");
    r.BitNumber = "Н-" + std::to_string(rnd.Int(1000, 99999));
    // Empty without a motor; RunSections then leaves the parameter out.
    r.Motor = s.Motor ? Pick(rnd, kMotors) : "";
    r.Assembly = "Долото " + FixedText(s.BitDiameter, 1, ',') + (s.Motor ? " + " + r.Motor : "") +
                 " + УБТ-178 (" + std::to_string(rnd.Int(100, 200)) + " м) + СБТ-127";
    r.Master = Pick(rnd, kMasters);
    r.Wear = Pick(rnd, kWear);
    r.Viscosity = rnd.Int(30, 65);
    return r;
}

// Minutes of repairs in the run, stored as a whole number as the program
// stores an hours-and-minutes parameter ("135"); the program shows "02:15".
std::string RepairTime(const TSimRunResult& res) {
    uint32_t seconds = 0;
    for (const auto& a : res.Activities)
        if (a.Kind == skRepair) seconds += a.Stop - a.Start;
    // Seconds are summed first and divided once, dropping the remainder: two repairs of 90 s count
    // as 3 minutes, not 2, and 8130 s give "135".
    return std::to_string(seconds / 60);
}

// The run's parameters by section of a ".rac" file; a new-format run keeps the
// same names in its header block.
std::vector<std::pair<std::string, TParams>> RunSections(const THolePlan& h, const TRunInfo& r,
                                                         const TSimRunResult& res) {
    const TSimRunSetup& s = r.Setup;
    // Free texts are put in quotes, which the old format writes as they are and the new one strips
    // before storing.
    TParams settings = {{"долото", "\"" + r.Bit + "\""},
                        {"номер_долота", r.BitNumber},
                        {"диаметр_долота", Num(h, s.BitDiameter, 1)},
                        {"компоновка", "\"" + r.Assembly + "\""},
                        {"плотность", Num(h, s.MudDensity, 2)}};
    if (s.Motor) settings.push_back({"забойный_двигатель", r.Motor});
    TParams archive = {{"скважина", h.Number},
                       {"площадь", h.Area},
                       {"рейс", std::to_string(r.Number)},
                       {"шаг_записи", std::to_string(s.Interval)},
                       {"дата_начала_записи", StationDate(s.Start, true)}};
    // The density here is the mean from the simulation's result, not the planned one in the
    // settings above.
    TParams report = {{"средняя_плотность", Num(h, res.MeanDensity, 2)},
                      {"вязкость", std::to_string(int(r.Viscosity))},
                      {"время_ремонта", RepairTime(res)},
                      {"мастер", "\"" + r.Master + "\""}};
    return {{"настройки_рейса", settings},
            {"архивные_данные", archive},
            {"данные_отчета", report},
            {"окончание_рейса", {{"износ_долота", r.Wear}}}};
}

// Records of a run kept for one of the two station formats until the run ends.
class TRunFile {
public:
    // WriteHole deletes the run files through a pointer to this base.
    virtual ~TRunFile() = default;
    virtual void Add(const TSimRecord& rec) = 0;
    // Comes once, after the last Add: the report parameters depend on the result of the whole run.
    virtual void Finish(const THolePlan& h, const TRunInfo& r, const TSimRunResult& res) = 0;
};

// Old format: "N.tim" of 145-byte records over the hole's column list, "N.rac" INI text.
class TOldRunFile : public TRunFile {
public:
    // Room for the whole run at once: 8640 records of 145 bytes take 1,252,800 bytes, with no
    // regrowth while records arrive.
    explicit TOldRunFile(int64_t records) { FBytes.reserve(size_t(records) * kOldRecordSize); }
    void Add(const TSimRecord& rec) override {
        TOldMeasureRec o{};
        o.operation = rec.Operation;
        o.time = rec.Time;
        o.height = o.height2 = rec.Height;
        const auto& slots = OldStationColumns();
        // k is the position in the station's column list, slots[k] the place in the simulation's
        // record. WriteHole builds "inpgti.nbl" from the same list, which is what makes these
        // positions readable.
        for (size_t k = 0; k < slots.size(); ++k) o.measures[k] = rec.Values[size_t(slots[k])];
        WriteOldRecord(FBytes, o);
    }
    void Finish(const THolePlan& h, const TRunInfo& r, const TSimRunResult& res) override {
        WriteFileAtomic(PathJoin(h.Dir, std::to_string(r.Number) + ".tim"), FBytes);
        TMemIniFile ini;
        for (const auto& [section, params] : RunSections(h, r, res))
            for (const auto& [name, value] : params) ini.WriteString(section, name, value);
        ini.UpdateFile(PathJoin(h.Dir, std::to_string(r.Number) + ".rac"));
    }

private:
    std::string FBytes;
};

// New format: one "N.realtim" block stream written by the measurements-file model.
class TNewRunFile : public TRunFile {
public:
    TNewRunFile(const THolePlan& h, const TRunInfo& r) {
        FFile.SetFileName(PathJoin(h.Dir, std::to_string(r.Number) + ".realtim"));
        // All columns in slot order, so Add can copy the values straight across without a mapping.
        for (const auto& c : StationColumns(AllSlots())) {
            auto col = std::make_unique<TColumnRec>(c.Name, c.Units, c.ShortName, c.VarName);
            col->min = c.Min;
            col->max = c.Max;
            FFile.AddColumn(std::move(col));
        }
        FFile.Store().Reserve(size_t(r.Setup.Records), kSimColumnCount);
        // FRec is reused for every record. Its size must be set before the first Add, because
        // std::copy writes into Measures and does not grow it.
        FRec.SetCount(kSimColumnCount);
    }
    void Add(const TSimRecord& rec) override {
        FRec.UnixTime = rec.Time;
        FRec.Height = rec.Height;
        FRec.Operation = rec.Operation;
        std::copy(rec.Values.begin(), rec.Values.end(), FRec.Measures.begin());
        FFile.AddMeasure(FRec);
    }
    void Finish(const THolePlan& h, const TRunInfo& r, const TSimRunResult& res) override {
        // Section names are dropped here, so a parameter name must be unique across all sections.
        for (const auto& section : RunSections(h, r, res))
            for (const auto& [name, value] : section.second) {
                // The new station names the wear code differently; the run falls back to it.
                FFile.SetParam(name == "износ_долота" ? "код_износа_долота" : name, StripQuote(value));
            }
        FFile.SetNeedSaveNotes(false);  // the hole's notes are written once, for all its runs
        FFile.SaveToFile();
    }

private:
    TMeasuresFile FFile;
    TMeasureRec FRec;
};

// The crew's notes on the log of all runs, in the hole's note file.
void WriteNotes(const THolePlan& h, const std::vector<TSimEvent>& events) {
    // A hole without events gets no note file.
    if (events.empty()) return;
    TMeasuresFile notes;
    // This model holds notes alone, without columns or records, and so is saved with SaveNotes
    // rather than SaveToFile.
    notes.SetFileName(PathJoin(h.Dir, "notes.realtim"));
    for (const auto& e : events) {
        auto n = std::make_unique<TNoteRec>();
        n->Name = "Примечания";
        // Equal heights tie the note to one depth instead of an interval.
        n->Height1 = n->Height2 = e.Depth;
        n->UnixTime = e.Time;
        n->Color = e.Color;
        n->text = e.Text;
        n->FontSize = 8;
        notes.AddNote(std::move(n));
    }
    TMeasuresReaderWriter_New(&notes).SaveNotes();
}

TOperations Journal(const std::vector<TSimActivity>& acts) {
    TOperations ops;
    for (const auto& a : acts) {
        TOperation* op = ops.AddOperation(UnixTimeToDateTime(a.Start), UnixTimeToDateTime(a.Stop), a.Kind);
        if (!a.Note.empty()) op->SetText(a.Note);
    }
    return ops;
}

// Writes all files of one hole and returns 1 for the caller's hole count; runs and records are
// added to sum directly. h.Bottom is left at the depth the last run reached.
int WriteHole(THolePlan& h, TRandom& rnd, const TSampleOptions& o, TSampleSummary& sum) {
    std::filesystem::create_directories(h.Dir);
    WriteHoleIni(h, rnd);
    // One column list serves all old-format runs of the hole; a hole with new runs only needs
    // none, as they carry their columns themselves.
    if (h.FirstNewRun > 0)
        WriteFileAtomic(PathJoin(h.Dir, "inpgti.nbl"), OldColumnList(StationColumns(OldStationColumns())));

    // The simulator keeps a reference to h.Sim, so h must outlive it. With a forked generator, the
    // number of draws made while simulating does not shift what PlanRun draws for later runs.
    TDrillSimulator sim(h.Sim, rnd.Fork());
    std::vector<TSimEvent> events;
    std::vector<TSimActivity> journal;
    uint32_t start = h.Start;
    for (int i = 0; i < o.RunsPerHole; ++i) {
        TRunInfo run = PlanRun(rnd, h, h.FirstRun + i, start, o);
        std::unique_ptr<TRunFile> file;
        if (i < h.FirstNewRun)
            file = std::make_unique<TOldRunFile>(run.Setup.Records);
        else
            file = std::make_unique<TNewRunFile>(h, run);
        TSampleRunTruth* truth = nullptr;
        if (o.Truth) {
            // The pointer is used within this pass only: adding the next run's entry may move the
            // earlier ones.
            truth = &o.Truth->Runs.emplace_back();
            truth->Path =
                PathJoin(h.Dir, std::to_string(run.Number) + (i < h.FirstNewRun ? ".rac" : ".realtim"));
        }
        // Run calls the sinks before it returns, so capturing file by reference is enough. An
        // empty TTruthSink means that no truth is wanted.
        TSimRunResult res = sim.Run(
            run.Setup, [&file](const TSimRecord& rec) { file->Add(rec); },
            truth ? TTruthSink([truth](const TSimTruth& t) { truth->Records.push_back(t); }) : TTruthSink());
        if (truth) {
            truth->Connections = res.Connections;
            truth->Trips = res.Trips;
        }
        file->Finish(h, run, res);

        // The opening note carries the run's start time and goes in ahead of the simulation's own
        // events.
        events.push_back({res.Start, float(res.StartDepth),
                          "Рейс " + std::to_string(run.Number) + ": долото " + run.Bit + ", плотность " +
                              FixedText(run.Setup.MudDensity, 2, ',') + " г/см3",
                          0x008000});
        events.insert(events.end(), res.Events.begin(), res.Events.end());
        // The next run starts 1 to 5 hours after this one stops.
        uint32_t next = res.Stop + uint32_t(rnd.Int(3600, 5 * 3600));
        // Fills the pause in the journal: if the last activity stopped at 100000 and this run's
        // first starts at 107200, the entry covers those two hours. It must precede the insertion
        // below, after which back() would belong to this run. The first run has nothing before it
        // to fill.
        if (!journal.empty() && !res.Activities.empty())  // changing the bit between runs
            journal.push_back({journal.back().Stop, res.Activities.front().Start, skPrep, "Смена долота"});
        journal.insert(journal.end(), res.Activities.begin(), res.Activities.end());
        // PlanRun reads this for the next run's starting depth and mud density.
        h.Bottom = res.StopDepth;
        start = next;
        ++sum.Runs;
        sum.Records += run.Setup.Records;
    }
    WriteNotes(h, events);
    // The journal is collected either way, so this option does not alter the other data.
    if (o.WriteJournal) {
        TOperations ops = Journal(journal);
        ops.SetFileName(PathJoin(h.Dir, "opers.bin"));
        ops.Save();
    }
    return 1;
}

}  // namespace

// 24 hours at 10 s give 8640 records; one hour at 7 s gives 514.29, rounded to 514. A zero
// interval yields 0 instead of a division by zero.
int64_t RecordsPerRun(const TSampleOptions& o) {
    return o.Interval ? std::llround(o.Hours * 3600 / o.Interval) : 0;
}

TSampleSummary WriteSampleData(const std::string& dir, const TSampleOptions& o) {
    // Zero runs are allowed: each hole then gets its directory and parameter file but no run
    // files.
    if (o.Areas < 1 || o.HolesPerArea < 1 || o.RunsPerHole < 0)
        throw Exception("there must be at least one area and one hole per area");
    if (o.Interval < 1) throw Exception("the record interval must be at least one second");
    if (o.Hours < 0 || RecordsPerRun(o) > 100'000'000) throw Exception("hours per run out of range");
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_empty(dir, ec))
        throw Exception("\"" + dir + "\" is not empty: sample data go into a new or empty directory");
    // A directory that already exists is no error here, so an empty one passes.
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Exception("\"" + dir + "\": cannot create the directory: " + ec.message());

    // Generators are forked from seed to area to hole, so a larger number of areas or of holes per
    // area leaves the data of the earlier ones as they were.
    TRandom master(o.Seed);
    TSampleSummary sum;
    for (int a = 0; a < o.Areas; ++a) {
        const TAreaName& name = kAreas[size_t(a) % std::size(kAreas)];
        // Past the end of the list the names repeat with a number: with eight names, index 8
        // becomes "Кедровое-2". The suffix goes into the directory as well, keeping the areas
        // apart.
        std::string suffix =
            a < int(std::size(kAreas)) ? "" : "-" + std::to_string(a / int(std::size(kAreas)) + 1);
        TRandom areaRnd = master.Fork();
        for (int i = 0; i < o.HolesPerArea; ++i) {
            TRandom holeRnd = areaRnd.Fork();
            THolePlan h = PlanHole(holeRnd, name.Name + suffix, PathJoin(dir, name.Dir + suffix), o, i);
            while (DirectoryExists(h.Dir)) h.Dir += "b";  // two holes drew one number
            sum.Holes += WriteHole(h, holeRnd, o, sum);
        }
    }
    return sum;
}

}  // namespace sample
