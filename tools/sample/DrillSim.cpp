/*
 * Simulates the recording of one drilling run, one record of sensor values per time interval, for
 * a randomly drawn hole. Run builds a TRun, whose Simulate walks through preparation, trip in,
 * flushing, repeated stands with connections, trip out and a tail. Those activities only set
 * targets and move the block; each passage of time goes through Step, which updates rig, mud,
 * tanks and gas and then emits a record. The record count is therefore the clock, and loops stop
 * once it reaches the requested number. Column slots are positions in the SimColumns table, shared
 * by the lookup functions and by Emit.
 */
#include "DrillSim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sample {

// ---------------------------------------------------------------- random numbers

double TRandom::Uniform() { return double(Next() >> 11) * 0x1.0p-53; }

// The unit value is below 1, so apart from rounding the result stays below hi.
double TRandom::Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Both ends are included. The width is computed in 64 bits so that a wide range cannot overflow
// int. For Int(2, 4) the width is 3, so a unit value of 0.9 gives 2 + int(2.7) = 4. The min guards
// the upper end against rounding.
int TRandom::Int(int lo, int hi) { return std::min(hi, lo + int(Uniform() * double(int64_t(hi) - lo + 1))); }

// Splits one 64-bit draw into four 16-bit uniform values and adds them, which approximates a bell
// curve for the price of a single Next call. The sum has mean 2, so the result has mean 0 and
// variance 1, and it stays within about 3.46 on either side.
double TRandom::Normal() {
    uint64_t x = Next();
    double sum = 0;
    // The half puts each value in the middle of its 1/65536 bucket; without it the mean of the sum
    // would lie slightly below 2.
    for (int i = 0; i < 4; ++i) sum += (double((x >> (16 * i)) & 0xFFFF) + 0.5) / 65536.0;
    return (sum - 2.0) * 1.7320508075688772;  // variance of the sum is 4/12
}

// Formats without regard to the locale, then swaps in the wanted separator: 3.14159 with 2
// decimals and a comma gives "3,14".
std::string FixedText(double x, int decimals, char separator) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    // A number too long for the buffer gives an empty string, not a truncated one.
    std::string s(buf, ec == std::errc() ? end : buf);
    std::replace(s.begin(), s.end(), '.', separator);
    return s;
}

// ---------------------------------------------------------------- columns

const std::array<TSimColumn, kSimColumnCount>& SimColumns() {
    // The row order is the slot order: TSlot, OldStationColumns and Emit all address rows by
    // position, so a row inserted or moved here must be matched there. The two numbers that end a
    // row do not limit the simulated values, since Emit does not clamp to them.
    static const std::array<TSimColumn, kSimColumnCount> columns{{
        {"вес_на_крюке", "Вес на крюке", "Вес", "т", 0, 200},
        {"ходы_насоса", "Ходы насоса", "Ходы", "ход/мин", 0, 150},
        {"момент_ротора", "Крутящий момент на роторе", "Момент", "кН*м", 0, 40},
        {"обороты_ротора", "Обороты ротора", "Обор", "об/мин", 0, 200},
        {"давление_на_входе", "Давление на входе", "Давл", "атм", 0, 250},
        {"уровень_в_емкости", "Уровень в емкости 1", "Ур1", "м", 0, 3},
        {"уровень_в_емкости2", "Уровень в емкости 2", "Ур2", "м", 0, 3},
        {"уровень_в_емкости3", "Уровень в емкости 3", "Ур3", "м", 0, 3},
        {"уровень_в_емкости4", "Уровень в запасной емкости", "Ур4", "м", 0, 3},
        {"уровень_в_емкости5", "Уровень в доливной емкости", "Ур5", "м", 0, 5},
        {"плотность_на_входе", "Плотность на входе", "Пл.вх", "г/см3", 1, 2},
        {"плотность_на_выходе", "Плотность на выходе", "Пл.вых", "г/см3", 1, 2},
        {"температура_на_входе", "Температура на входе", "Т.вх", "°С", 0, 80},
        {"температура_на_выходе", "Температура на выходе", "Т.вых", "°С", 0, 80},
        {"электропроводность_на_входе", "Электропроводность на входе", "Эл.вх", "мСм/см", 0, 60},
        {"электропроводность_на_выходе", "Электропроводность на выходе", "Эл.вых", "мСм/см", 0, 60},
        {"расход_на_входе", "Расход на входе", "Q.вх", "л/с", 0, 60},
        {"расход_на_выходе", "Расход на выходе", "Q.вых", "%", 0, 100},
        {"объем_емкости", "Объем в рабочих емкостях", "V.раб", "м3", 0, 150},
        {"тальблок", "Положение талевого блока", "Тальблок", "м", 0, 35},
        {"нагрузка", "Нагрузка на долото", "Нагр", "т", 0, 30},
        {"скорость_спо", "Скорость СПО", "V.спо", "м/с", 0, 2},
        {"скорость_механическая", "Механическая скорость", "V.мех", "м/ч", 0, 60},
        {"дмк", "Время бурения метра", "ДМК", "мин/м", 0, 60},
        {"скорость_бурения", "Скорость бурения", "V.бур", "м/ч", 0, 60},
        {"объем_раствора", "Общий объем раствора", "V.общ", "м3", 0, 400},
        {"d_экспонента", "d-экспонента", "d-эксп", "", 0, 3},
        {"метан_абс", "Метан", "C1", "%", 0, 10},
        {"этан_абс", "Этан", "C2", "%", 0, 2},
        {"пропан_абс", "Пропан", "C3", "%", 0, 1},
        {"бутан_абс", "Бутан", "C4", "%", 0, 0.5f},
        {"пентан_абс", "Пентан", "C5", "%", 0, 0.2f},
        {"гексан_абс", "Гексан", "C6", "%", 0, 0.1f},
        {"метан_отн", "Метан, доля", "C1 отн", "%", 0, 100},
        {"этан_отн", "Этан, доля", "C2 отн", "%", 0, 100},
        {"пропан_отн", "Пропан, доля", "C3 отн", "%", 0, 100},
        {"бутан_отн", "Бутан, доля", "C4 отн", "%", 0, 100},
        {"пентан_отн", "Пентан, доля", "C5 отн", "%", 0, 100},
        {"гексан_отн", "Гексан, доля", "C6 отн", "%", 0, 100},
        {"сумм_газ2", "Газосумматор", "Газ2", "%", 0, 10},
        {"сумм_газ", "Суммарный газ", "Газ", "%", 0, 10},
        {"максимальный_газ", "Максимальный газ", "Газ.макс", "%", 0, 10},
        {"дифф_плотность", "Разность плотности", "dПл", "г/см3", -0.2f, 0.2f},
        {"дифф_расход", "Разность расхода", "dQ", "%", -20, 20},
        {"дифф_темпер", "Разность температур", "dТ", "°С", -10, 20},
        {"дифф_электропроводность", "Разность электропроводности", "dЭл", "мСм/см", -5, 5},
        {"параметр1", "Давление в затрубном пространстве", "Р.затр", "атм", -5, 50},
        {"параметр2", "Ходы насоса 2", "Ходы2", "ход/мин", 0, 150},
        {"параметр3", "Температура воздуха", "Т.возд", "°С", -40, 40},
        {"параметр4", "Сероводород", "H2S", "мг/м3", 0, 10},
        {"параметр5", "Углекислый газ", "CO2", "%", 0, 1},
        {"параметр6", "Напряжение сети", "U", "В", 0, 450},
        {"параметр7", "Резерв 7", "Р7", "", 0, 100},
        {"параметр8", "Резерв 8", "Р8", "", 0, 100},
        {"параметр9", "Резерв 9", "Р9", "", 0, 100},
        {"параметр10", "Резерв 10", "Р10", "", 0, 100},
        {"пульс_давления", "Пульсации давления", "dP", "атм", 0, 10},
    }};
    return columns;
}

// Compares the names exactly, in table order, so the result can be used directly as a slot.
int SimColumnIndex(std::string_view varName) {
    const auto& columns = SimColumns();
    for (int i = 0; i < kSimColumnCount; ++i)
        if (varName == columns[size_t(i)].VarName) return i;
    // Callers must test for this before they use the result as an index.
    return -1;
}

namespace {

// Slots of the columns, named for the simulation below.
// clang-format off
enum TSlot {
    // The enumerators count up from 0 in step with the rows of SimColumns.
    cHook, cStrokes, cTorque, cRpm, cPressure, cTank1, cTank2, cTank3, cTank4, cTank5,
    cDensIn, cDensOut, cTempIn, cTempOut, cCondIn, cCondOut, cFlowIn, cFlowOut, cActiveVol,
    cBlock, cWob, cTripSpeed, cRopMean, cDmk, cRop, cTotalVol, cDexp, cGasAbs,
    // The jumps of 6 leave room for the six gas components, which are reached as cGasAbs + i and
    // cGasRel + i. With cGasAbs at 27, cGasRel is 33 and cGasSum2 is 39.
    cGasRel = cGasAbs + 6, cGasSum2 = cGasRel + 6, cGasSum, cGasMax, cDiffDens, cDiffFlow,
    cDiffTemp, cDiffCond, cAnnulus, cStrokes2, cAirTemp, cH2S, cCO2, cVoltage,
    // Set by hand because the four reserve rows, 52 to 55, have no enumerator.
    cPulse = 56,
};
// clang-format on
static_assert(cGasSum == 40 && cDiffCond == 45 && cVoltage == 51);

}  // namespace

// Gives 32 slots: 0 to 25 in order, then six picked ones. The tail is not ascending (26, 40, 27,
// 41, 42, 43), so the position in this list must not be taken for the slot number.
const std::vector<int>& OldStationColumns() {
    static const std::vector<int> slots = [] {
        std::vector<int> s;
        for (int i = 0; i <= cTotalVol; ++i) s.push_back(i);
        for (int i : {int(cDexp), int(cGasSum), int(cGasAbs), int(cGasMax), int(cDiffDens), int(cDiffFlow)})
            s.push_back(i);
        return s;
    }();
    return slots;
}

// ---------------------------------------------------------------- the hole

TSimHole TSimHole::Draw(TRandom& rnd, double zeroPressure, double zeroOutletFlow) {
    // The order of the draws below is part of the result: adding or moving one changes the whole
    // hole that a given seed produces.
    TSimHole h;
    h.ZeroPressure = zeroPressure;
    h.ZeroOutletFlow = zeroOutletFlow;
    h.StandLength = rnd.Uniform(24, 26.5);
    h.BlockWeight = rnd.Uniform(9, 15);
    h.Ambient = rnd.Uniform(-5, 25);
    h.GeoGradient = rnd.Uniform(0.025, 0.035);
    h.GasBackground = rnd.Uniform(0.01, 0.06);
    // Layers start at 0 and are appended by rising depth, which the binary search in LayerAt
    // needs. The last one has no lower end and serves all greater depths.
    for (double top = 0; top < 6000; top += rnd.Uniform(40, 260)) {
        double u = rnd.Uniform();
        // Squaring pushes the rates toward the low end: u = 0.5 gives 3 + 35 * 0.25 = 11.75 m/h,
        // while the top value is close to 38.
        double rate = 3 + 35 * u * u;  // most rocks drill slowly, some fast
        h.Layers.push_back({top, rate, rnd.Uniform(6, 18)});
    }
    // Zone tops are at least 200 m apart and a zone is at most 25 m thick, so zones cannot overlap
    // and GasAt can stop at its first match.
    for (double top = rnd.Uniform(300, 900); top < 6000; top += rnd.Uniform(200, 800)) {
        double thick = rnd.Uniform(3, 25);
        h.GasZones.push_back({top, top + thick, rnd.Uniform(0.3, 6)});
    }
    double rest = 1;
    // Each share is taken from what the earlier components left, not from the whole. With 0.8
    // first, the fractions run 0.8, 0.11, 0.0495, 0.0243, 0.0097.
    const double shares[5] = {rnd.Uniform(0.78, 0.92), 0.55, 0.55, 0.6, 0.6};
    for (size_t i = 0; i < 5; ++i) {
        h.GasFractions[i] = rest * shares[i];
        rest -= h.GasFractions[i];
    }
    // The sixth component takes the remainder, so the fractions add up to 1.
    h.GasFractions[5] = rest;
    return h;
}

// Finds the first layer that starts below the depth and steps back one. With tops 0, 120 and 300,
// a depth of 120 belongs to the second layer. Layers must not be empty.
const TSimHole::TLayer& TSimHole::LayerAt(double depth) const {
    auto it = std::upper_bound(Layers.begin(), Layers.end(), depth,
                               [](double d, const TLayer& l) { return d < l.Top; });
    // A depth above the first top falls back to the first layer, as there is nothing to step back
    // to.
    return it == Layers.begin() ? Layers.front() : *(it - 1);
}

// Both ends of a zone count as inside; between zones the result is 0 and only the background gas
// remains.
double TSimHole::GasAt(double depth) const {
    for (const auto& z : GasZones)
        if (depth >= z.Top && depth <= z.Bottom) return z.Gas;
    return 0;
}

// ---------------------------------------------------------------- one run

namespace {

// Rig figures: speeds in m/s, times in s, weights in t (per metre for pipe).
constexpr double kTripDownLoaded = 0.8, kTripUpLoaded = 0.6, kBlockEmpty = 1.2;
// The lowest 150 m of the string are the heavy collars; StringWeight charges the rest as pipe.
constexpr double kCollarLength = 150, kCollarWeight = 0.16, kPipeWeight = 0.03;
constexpr double kSteelDisplacement = 0.0035;  // m3 per metre of string
constexpr double kTankArea = 16, kTripTankArea = 2;  // m2
constexpr double kBlockLow = 2;  // block height at the bottom of a stand's travel, m
// Red is in the low byte and blue in the high one.
constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000;

std::string Number(double x, int decimals) { return FixedText(x, decimals, ','); }

// Moves x toward target by the fraction dt / tau of the difference.
void Relax(double& x, double target, double dt, double tau) { x += (target - x) * std::min(1.0, dt / tau); }

// Taking the array by reference lets the compiler supply N, so a text can be added to a list
// without touching a count.
template <size_t N> const char* Pick(TRandom& rnd, const char* const (&texts)[N]) {
    return texts[rnd.Int(0, int(N) - 1)];
}

}  // namespace

// State of a single run. It keeps references to the hole, generator, setup and sinks, so all of
// them must outlive it. Simulate moves the result out, so an object serves for one run only.
class TDrillSimulator::TRun {
public:
    TRun(const TSimHole& hole, TRandom& rnd, const TSimRunSetup& s, const TRecordSink& sink,
         const TTruthSink& truth)
        : H(hole), R(rnd), S(s), FSink(sink), FTruth(truth) {}

    TSimRunResult Simulate();

private:
    // ---- time ----
    bool Done() const { return FCount >= S.Records; }
    // Time of the record that the next Step will emit. Emit raises FCount last, so between steps
    // the latest written record is at Now() - S.Interval, a form used throughout. With start 1000,
    // interval 10 and three records written, Now() is 1030 and the latest record is at 1020.
    uint32_t Now() const { return S.Start + uint32_t(FCount * S.Interval); }
    uint32_t End() const { return S.Start + uint32_t(S.Records * S.Interval); }
    double Dt() const { return S.Interval; }
    // Rounds to the nearest step but gives at least one, so even a very short wait leaves a
    // record. At 10 s per step, 94 s gives 9 steps and 3 s gives 1.
    int StepsFor(double seconds) const { return std::max(1, int(seconds / Dt() + 0.5)); }
    // Durations drawn here shrink with short runs; waits drawn directly from R.Uniform keep their
    // full length.
    double Dur(double lo, double hi) { return R.Uniform(lo, hi) * FDurScale; }
    double TripCycle() const;
    double Reserve() const;

    // ---- activities ----
    void Begin(TSimKind kind, std::string note = {});
    void Event(std::string text, int32_t color) {
        FResult.Events.push_back({Now(), float(FBottom), std::move(text), color});
    }
    // Sets targets only. The real flow and rotation follow gradually in Step, so pumps may still
    // read as running just after a stop.
    void Pumps(double flow, double rpm) {
        FFlowTarget = flow;
        FRpmTarget = rpm;
    }
    void Hold(double seconds);
    void MoveBlockTo(double target, double speed);
    void Prep();
    void TripIn();
    void Flush(double seconds, std::string note = {});
    bool DrillStand();
    void Ream();
    void Connection();
    void Stoppage(TSimKind kind);
    void TripOut();
    void Tail();

    // ---- physics ----
    void Step(double newBlock);
    void Drill(double dt);
    void Circulation(double dt);
    void Tanks(double dt, double dBit, double drilled);
    void Gas(double dt, double drilled);
    void Emit();
    void Tell(uint32_t time);
    void BeginTrip(bool in);
    void EndTrip() { FTripOpen = false; }
    void GasShow(double total, bool pumping);
    double StringWeight() const;
    double HookLoad() const;
    double Pressure() const;
    double AmbientNow() const;

    const TSimHole& H;
    TRandom& R;
    const TSimRunSetup& S;
    const TRecordSink& FSink;
    const TTruthSink& FTruth;
    TSimRunResult FResult;
    int64_t FCount = 0;
    TSimKind FKind = skPrep;
    double FTripScale = 1, FDurScale = 1, FFinalFlush = 0;

    // rig and hole state
    double FBottom = 0, FBit = 0, FBlock = kBlockLow, FBlockSpeed = 0;
    // While FOnHook is true the bit follows the block; otherwise the string rests in the slips and
    // the block moves alone. FDrilling is true only inside the loop of DrillStand.
    bool FOnHook = false, FDrilling = false;
    double FFlow = 0, FFlowTarget = 0, FRpm = 0, FRpmTarget = 0, FWob = 0, FWobTarget = 0;
    double FRop = 0, FRopMean = 0, FDexp = 1.2, FDmk = 0;
    // mud
    double FDensBase = 1.18, FDensIn = 1.18, FDensOut = 1.18, FDensSum = 0;
    double FTempIn = 20, FTempOut = 20, FCondIn = 25, FCondOut = 25, FCondBase = 25;
    double FActive = 55, FReserve = 60, FTripTank = 5;
    // These flags remember which way a transfer is going while the volume lies between its start
    // and stop limits in Tanks.
    bool FMixing = false, FMakingMud = false;
    double FGas = 0, FGasMax = 0, FGasSpike = 0;
    double FGasPeak = 0, FGasPeakDepth = 0;
    uint32_t FGasPeakTime = 0;
    // FTripGas has no setter besides this initial value, so its gas surge comes once, when the
    // pumps first start.
    bool FGasAlarm = false, FWasPumping = false, FTripGas = true, FConnGas = false;
    // what the truth tells
    double FTravel = 0;  // of the bit in the last step
    // 0 means that the last stand never had the bit on bottom.
    uint32_t FLeaveBottom = 0;
    bool FAwaitWeight = false;  // a connection waits for weight on the bit
    bool FTripOpen = false, FTripIn = true, FTripTravelled = false;
};

// Estimated time for one stand: the loaded pull, 90 s in the slips (the mean of the 60 to 120 s
// drawn in the trips) and the empty return. Three extra steps cover the rounding up to whole
// steps. A 25 m stand at scale 1 and 10 s steps takes about 42 + 90 + 21 + 30 = 183 s.
double TDrillSimulator::TRun::TripCycle() const {
    double stand = H.StandLength;
    return (stand / kTripUpLoaded + 90 + stand / kBlockEmpty) / FTripScale + 3 * Dt();
}

// Time that flushing and the trip out still need after drilling stops.
double TDrillSimulator::TRun::Reserve() const {
    // The added 1 allows for a started stand: 1000 m in 25 m stands counts as 41 cycles. The last
    // 300 s are slack.
    return FFinalFlush + std::ceil(FBottom / H.StandLength + 1) * TripCycle() + 300;
}

// Opens an activity from the next record on. It must come before the steps it describes, because
// Emit stamps FKind on each record.
void TDrillSimulator::TRun::Begin(TSimKind kind, std::string note) {
    FKind = kind;
    if (Done()) return;
    auto& acts = FResult.Activities;
    // This has to precede the test for the same kind, so that two equal activities split only by
    // an empty one join into one.
    if (!acts.empty() && acts.back().Start == Now()) acts.pop_back();  // nothing was recorded in it
    // A note forces a new entry, as joining would lose its text.
    if (!acts.empty() && acts.back().Kind == kind && note.empty()) return;
    acts.push_back({Now(), Now(), kind, std::move(note)});
}

void TDrillSimulator::TRun::Hold(double seconds) {
    for (int n = StepsFor(seconds); n > 0 && !Done(); --n) Step(FBlock);
}

void TDrillSimulator::TRun::MoveBlockTo(double target, double speed) {
    double step = speed * FTripScale * Dt();
    // The last step lands exactly on the target, which is what lets the loop compare with !=.
    // Going from 2 to 27 m in steps of 12 m visits 14, 26 and 27. A block already at the target
    // leaves no record.
    while (!Done() && FBlock != target)
        Step(std::abs(target - FBlock) <= step ? target : FBlock + (target > FBlock ? step : -step));
}

void TDrillSimulator::TRun::Prep() {
    Begin(skPrep);
    FOnHook = false;
    Pumps(0, 0);
    for (int i = R.Int(2, 4); i > 0 && !Done(); --i) {
        MoveBlockTo(R.Uniform(5, H.StandLength), 0.4);
        Hold(Dur(180, 600));
        MoveBlockTo(kBlockLow, 0.4);
    }
}

void TDrillSimulator::TRun::TripIn() {
    Begin(skTrip);
    BeginTrip(true);
    Pumps(0, 0);
    // True means that no intermediate flush is due any more: the hole is shallow, chance ruled it
    // out, or it has been done.
    bool midFlush = FBottom < 1500 || R.Chance(0.5);
    // The trip stops 1.5 m short of bottom; the remaining gap is closed slowly in Drill once
    // drilling starts.
    double bitGoal = std::max(0.0, FBottom - 1.5);
    while (!Done() && FBit < bitGoal - 0.01) {
        // The last stand is cut to what is left, so the bit does not pass the goal.
        double stand = std::min(H.StandLength, bitGoal - FBit);
        FOnHook = false;  // string in the slips, the block goes up for the next stand
        MoveBlockTo(kBlockLow + stand, kBlockEmpty);
        Hold(R.Uniform(60, 120) / FTripScale);
        FOnHook = true;
        MoveBlockTo(kBlockLow, kTripDownLoaded);
        if (!midFlush && FBit > FBottom / 2) {
            midFlush = true;
            Flush(Dur(600, 1200), "Промежуточная промывка");
            // Flush changed the activity kind, so the trip has to be opened again for the stands
            // that follow.
            Begin(skTrip);
        }
    }
    EndTrip();
}

void TDrillSimulator::TRun::Flush(double seconds, std::string note) {
    Begin(skFlush, std::move(note));
    FOnHook = true;
    Pumps(S.Flow * R.Uniform(0.8, 1.0), R.Chance(0.5) ? R.Uniform(20, 40) : 0);
    Hold(seconds);
}

// Drills until the block reaches the bottom of its travel; false when the time
// left is needed for flushing and the trip out.
bool TDrillSimulator::TRun::DrillStand() {
    // Straight after the trip in the block is already at its low point, so the loop below does not
    // run. The entry opened here then stays empty and is removed by the next Begin.
    Begin(skDrill);
    FOnHook = true;
    const auto& layer = H.LayerAt(FBottom);
    FWobTarget = layer.Wob * R.Uniform(0.85, 1.1);
    // The rotary speed is drawn before the flow, as the data of every seed
    // has always had them.
    double rpm = S.Motor ? R.Uniform(30, 50) : R.Uniform(60, 110);
    double flow = S.Flow * R.Uniform(0.95, 1.05);
    // Progress continues without rotation because Drill adds the motor's own speed.
    if (S.Motor && S.SlideShare > 0 && R.Chance(S.SlideShare)) rpm = 0;  // the motor alone turns the bit
    Pumps(flow, rpm);
    FDrilling = true;
    bool more = true;
    while (!Done() && FBlock > kBlockLow && (more = Now() + Reserve() < End())) Step(FBlock);
    // From here on Drill lets the weight fade and reports no drilling rate.
    FDrilling = false;
    // The last record on bottom: the bit leaves it next. A stand that never
    // reached the bottom (the first one after a trip in) leaves nothing.
    FLeaveBottom = FBit >= FBottom ? Now() - S.Interval : 0;
    return more && !Done();
}

void TDrillSimulator::TRun::Ream() {
    // After a drilled-down stand the block is at its low point, so the interval is the last stand:
    // a bottom at 2000 m with 25 m stands gives 1975-2000.
    double top = FBottom - (FBlock - kBlockLow) - H.StandLength;
    Begin(skReam, R.Chance(0.5)
                      ? "Затяжки, проработка интервала " + Number(top, 0) + "-" + Number(FBottom, 0) + " м"
                      : std::string());
    Pumps(S.Flow * 0.9, R.Uniform(40, 60));
    for (int i = R.Int(1, 3); i > 0 && !Done(); --i) {
        MoveBlockTo(kBlockLow + H.StandLength, R.Uniform(0.05, 0.15));
        // Stops half a metre above the low point, which keeps the bit off bottom.
        MoveBlockTo(kBlockLow + 0.5, R.Uniform(0.05, 0.15));
    }
}

void TDrillSimulator::TRun::Connection() {
    Begin(skConnection);
    Pumps(0, 0);
    MoveBlockTo(FBlock + 1, 0.1);  // off bottom while the pumps stop
    Hold(R.Uniform(20, 40));
    FOnHook = false;
    // Taken before the next Step, so it is the time of the last record with the string still on
    // the hook.
    uint32_t slipsSet = Now() - S.Interval;
    Hold(R.Uniform(40, 90));
    // The extra metre makes up for the lift off bottom above: the next stand first lowers the bit
    // by that metre and still has a full length to drill.
    MoveBlockTo(kBlockLow + H.StandLength + 1, kBlockEmpty);
    Hold(R.Uniform(60, 240));
    FOnHook = true;
    FConnGas = true;
    // The last field, the time of weight on bit, stays 0 until Tell fills it in. The entry must be
    // added before FAwaitWeight is set, because Tell writes to the last connection.
    FResult.Connections.push_back({FLeaveBottom, slipsSet, Now() - S.Interval, 0});
    FAwaitWeight = true;
}

void TDrillSimulator::TRun::Stoppage(TSimKind kind) {
    static const char* const repairs[] = {"Ремонт бурового насоса", "Ремонт верхнего привода",
                                          "Замена вкладышей ротора", "Ремонт лебедки", "Ремонт превентора"};
    static const char* const idles[] = {"Ожидание химреагентов", "Простой по метеоусловиям",
                                        "Отсутствие электроэнергии", "Ожидание транспорта"};
    std::string note = kind == skRepair ? Pick(R, repairs) : Pick(R, idles);
    Event(note, kBlue);
    Begin(kind, note);
    Pumps(0, 0);
    Hold(R.Uniform(20, 40));
    FOnHook = false;
    FAwaitWeight = false;  // no weight-to-weight time across a stoppage
    // The upper limit is three hours for a repair and an hour and a half for idling, before
    // scaling.
    Hold(Dur(1200, kind == skRepair ? 10800 : 5400));
    FOnHook = true;
}

void TDrillSimulator::TRun::TripOut() {
    Begin(skTrip);
    BeginTrip(false);
    Pumps(0, 0);
    while (!Done() && FBit > 0.01) {
        FOnHook = true;
        // Drilling may end with the block anywhere in its travel, so the first pull uses only what
        // is left: from 18 m with 25 m stands it goes to 27 m. The bit depth limits the last pull,
        // and the outer max keeps a block already above that height from being moved down with the
        // string.
        MoveBlockTo(std::max(FBlock, std::min(kBlockLow + H.StandLength, FBlock + FBit)), kTripUpLoaded);
        FOnHook = false;
        Hold(R.Uniform(60, 120) / FTripScale);
        MoveBlockTo(kBlockLow, kBlockEmpty);
    }
    EndTrip();
}

// The rest of the run after the bit is out: logging or idle time and preparations.
void TDrillSimulator::TRun::Tail() {
    // The unsigned difference cannot wrap, since steps stop once the requested records are
    // written.
    double left = double(End() - Now());
    FOnHook = false;
    if (left > 2400 && R.Chance(0.5)) {
        static const char* const logs[] = {"Каротаж в открытом стволе", "Инклинометрия", "Кавернометрия"};
        Begin(skLogging, Pick(R, logs));
        // At most 70 % of the time left goes to logging, so the closing activity still gets some.
        Hold(std::min(left * 0.7, R.Uniform(3600, 4 * 3600)));
    }
    Begin(R.Chance(0.5) ? skIdle : skPrep);
    while (!Done()) Hold(Dt());
}

TSimRunResult TDrillSimulator::TRun::Simulate() {
    FResult.Start = S.Start;
    FResult.StartDepth = FBottom = S.StartDepth;
    double runSeconds = double(S.Records) * Dt();
    // Grows linearly up to one day: a 12 hour run gets 0.5, and anything below 1.2 hours stays at
    // 0.05.
    FDurScale = std::clamp(runSeconds / 86400, 0.05, 1.0);
    // Must be computed while FTripScale is still 1, because TripCycle divides by it.
    double tripIn = std::ceil(FBottom / H.StandLength + 1) * TripCycle();
    // Speeds up tripping when both trips would take more than 40 % of the run. For a day that
    // limit is 34560 s, so trips of 40000 s give a scale of about 1.16.
    FTripScale = std::max(1.0, 2 * tripIn / (0.4 * runSeconds));
    // Fixed before drilling because Reserve counts on it while deciding when to stop; it also
    // needs FDurScale from above.
    FFinalFlush = Dur(1800, 3600);
    FDensBase = FDensIn = FDensOut = S.MudDensity;
    FCondBase = FCondIn = FCondOut = R.Uniform(15, 40);
    FTempIn = AmbientNow() + 5;
    FTempOut = FTempIn + 1;
    FActive = R.Uniform(45, 65);
    FReserve = R.Uniform(40, 80);
    FTripTank = R.Uniform(3, 7);

    Prep();
    TripIn();
    Flush(Dur(900, 2400));
    // Ends when DrillStand reports that the time left is needed for getting out, or that the
    // records are used up.
    while (DrillStand()) {
        if (R.Chance(0.08)) Ream();
        Connection();
        if (R.Chance(0.03))
            Stoppage(skRepair);
        else if (R.Chance(0.03))
            Stoppage(skIdle);
    }
    Flush(FFinalFlush, "Промывка перед подъемом");
    TripOut();
    Tail();

    if (!FResult.Activities.empty()) {
        // Stops are filled in only now, because an activity lasts until the next one begins.
        for (size_t i = 0; i + 1 < FResult.Activities.size(); ++i)
            FResult.Activities[i].Stop = FResult.Activities[i + 1].Start;
        FResult.Activities.back().Stop = Now() - S.Interval;
        // An entry opened for the very last record would have no length, so it is dropped as well.
        if (FResult.Activities.back().Stop <= FResult.Activities.back().Start) FResult.Activities.pop_back();
    }
    FResult.Stop = FCount ? Now() - S.Interval : S.Start;
    FResult.StopDepth = FBottom;
    FResult.MeanDensity = FCount ? FDensSum / double(FCount) : S.MudDensity;
    // A member is not moved on return by itself; the explicit move avoids copying the collected
    // lists.
    return std::move(FResult);
}

// ---------------------------------------------------------------- physics

double TDrillSimulator::TRun::AmbientNow() const {
    double phase = double((Now() + 10 * 3600) % 86400) / 86400;  // warmest mid-afternoon
    return H.Ambient + 8 * (1 - 4 * std::abs(phase - 0.5)) - 4;
}

// The collars enter the hole first. At 1000 m this gives 150 * 0.16 + 850 * 0.03 = 49.5 t.
double TDrillSimulator::TRun::StringWeight() const {
    double collars = std::min(FBit, kCollarLength);
    return collars * kCollarWeight + (FBit - collars) * kPipeWeight;
}

double TDrillSimulator::TRun::HookLoad() const {
    // In the slips the rig carries the string, so the hook feels only the block.
    if (!FOnHook) return H.BlockWeight;
    // Steel has a density of 7.85, so mud of 1.18 leaves about 85 % of the weight in air.
    double buoyancy = 1 - FDensIn / 7.85;
    double friction = 1 + FBit * 0.002;
    // Friction works against the movement: it adds to the load going up and relieves it going
    // down.
    double drag = FBlockSpeed > 1e-3 ? friction : FBlockSpeed < -1e-3 ? -friction : 0;
    if (FRpm > 1) drag *= 0.3;
    return H.BlockWeight + StringWeight() * buoyancy - FWob + drag;
}

// Standpipe pressure, атм: friction losses grow with flow squared and depth.
double TDrillSimulator::TRun::Pressure() const {
    // The depth factor reaches 1 at 3000 m. A flow of 30 with density 1.2 there gives 0.137 * 900,
    // about 123.
    double p = 0.137 * FFlow * FFlow * (FDensIn / 1.2) * (0.35 + 0.65 * FBit / 3000);
    if (S.Motor && FDrilling) p += 2 * FWob;
    return p;
}

// Advances everything by one interval and writes one record. The order matters: Drill may move
// block, bit and bottom, so travel and block speed are measured after it, and mud, tanks and gas
// use the flow of this same step.
void TDrillSimulator::TRun::Step(double newBlock) {
    const double dt = Dt();
    double oldBlock = FBlock, oldBit = FBit;
    FBlock = newBlock;
    // Lifting the block lifts the bit by the same length, held between the surface and the bottom.
    if (FOnHook) FBit = std::clamp(FBit - (newBlock - oldBlock), 0.0, FBottom);
    double bottomBefore = FBottom;
    Drill(dt);
    FTravel = FBit - oldBit;
    FBlockSpeed = (FBlock - oldBlock) / dt;
    Relax(FFlow, FFlowTarget, dt, FFlowTarget > 0 ? 15 : 5);
    // Relaxing only approaches zero; the cut at 1 matches the limit below which the rest of the
    // code treats the pumps as off.
    if (FFlowTarget == 0 && FFlow < 1) FFlow = 0;
    Relax(FRpm, FRpmTarget, dt, 5);
    if (FRpmTarget == 0 && FRpm < 1) FRpm = 0;
    Circulation(dt);
    Tanks(dt, FBit - oldBit, FBottom - bottomBefore);
    Gas(dt, FBottom - bottomBefore);
    Emit();
}

void TDrillSimulator::TRun::Drill(double dt) {
    if (!FDrilling) {
        Relax(FWob, 0, dt, 5);
        if (FWob < 0.1) FWob = 0;
        FRop = 0;
        return;
    }
    if (FBit < FBottom) {  // down to bottom first
        // Lowers at no more than 0.1 m/s and stops at the bottom or at the end of the block's
        // travel, whichever comes first.
        double d = std::min({0.1 * dt, FBottom - FBit, FBlock - kBlockLow});
        FBit += d;
        FBlock -= d;
        // The step that reaches bottom does not drill yet; weight starts to build in the next one.
        return;
    }
    const auto& layer = H.LayerAt(FBottom);
    Relax(FWob, FWobTarget, dt, 30);
    double rpm = FRpm + (S.Motor ? 120 : 0);
    // At the layer's own weight and 80 rpm the factors are 1 and the rate is the layer's. Sliding
    // with a motor at 120 rpm gives 1.25 times that, before noise.
    double rop = layer.Rate * (FWob / layer.Wob) * (0.5 + 0.5 * rpm / 80) * (1 + 0.12 * R.Normal());
    FRop = std::max(0.0, rop);
    // Converts m/h to metres per step, so 18 m/h over 10 s is 0.05 m, and never drills further
    // than the block can still follow.
    double drilled = std::min(FRop / 3600 * dt, FBlock - kBlockLow);
    FBottom += drilled;
    FBit = FBottom;
    FBlock -= drilled;
    Relax(FRopMean, FRop, dt, 300);
    // Keeps the logarithms and the division below away from zero values; when it fails, the
    // previous figures are kept.
    if (FRop > 0.3 && FWob > 1 && rpm > 1) {
        // d = log(R / 60N) / log(12W / 10^6 D) in feet per hour, pounds and inches
        double d =
            std::log(FRop * 3.281 / (60 * rpm)) / std::log(12 * FWob * 2204.6 / (1e6 * S.BitDiameter / 25.4));
        // Example: 10 m/h, 80 rpm, 10 t and a 215.9 mm bit give about 1.44.
        FDexp = std::clamp(d, 0.2, 3.0);
        // Minutes per metre: 20 m/h is 3.
        FDmk = 60 / FRop;
    }
}

void TDrillSimulator::TRun::Circulation(double dt) {
    bool pumping = FFlow >= 1;
    // The base wanders randomly, and the inlet density follows it with a time constant of an hour.
    FDensBase += 0.00002 * R.Normal();
    Relax(FDensIn, FDensBase, dt, 3600);
    FDensIn += 0.0002 * R.Normal();
    // Added once per step, so dividing by FCount at the end gives the mean.
    FDensSum += FDensIn;
    double air = AmbientNow();
    if (pumping) {
        Relax(FDensOut, FDensIn + (FDrilling ? 0.01 + 0.0008 * FRop : 0.003), dt, 120);
        // The hole warms the mud, the tanks give part of it back to the air.
        Relax(FTempOut, FTempIn + 1.5 + H.GeoGradient * FBit * 0.12, dt, 900);
        Relax(FTempIn, air + 0.6 * (FTempOut - air), dt, 1800);
        Relax(FCondOut, FCondIn + 0.4, dt, 300);
    } else {
        Relax(FTempOut, air + 5, dt, 3600);
        Relax(FTempIn, air + 3, dt, 7200);
    }
    Relax(FCondIn, FCondBase, dt, 7200);
    FCondIn += 0.002 * R.Normal();
}

void TDrillSimulator::TRun::Tanks(double dt, double dBit, double drilled) {
    double area = 3.14159265358979 / 4 * (S.BitDiameter / 1000) * (S.BitDiameter / 1000);
    // New hole takes mud out of the active tanks, and drilling loses a further 0.15 m3 per hour.
    FActive -= area * drilled + (FDrilling ? 0.15 / 3600 * dt : 0);
    if (dBit > 0) FActive += kSteelDisplacement * dBit;  // running in pushes mud out
    if (dBit < 0) FTripTank += kSteelDisplacement * dBit;  // pulling out is filled up from the trip tank
    // The refill comes from the active volume, so the total is unchanged.
    if (FTripTank < 1.5) {
        FTripTank += 4;
        FActive -= 4;
    }
    // Transfer starts below 42 m3 and stops above 58; between the two the flag keeps its value,
    // which prevents switching back and forth. The stop test comes second, so a low reserve wins.
    if (FActive < 42 && FReserve > 15) FMixing = true;
    if (FActive > 58 || FReserve <= 15) FMixing = false;
    if (FMixing) {
        double v = std::min(0.01 * dt, FReserve);
        FReserve -= v;
        FActive += v;
    }
    if (FReserve < 15) FMakingMud = true;
    if (FReserve > 70) FMakingMud = false;
    if (FMakingMud) FReserve += 0.004 * dt;
}

void TDrillSimulator::TRun::Gas(double dt, double drilled) {
    bool pumping = FFlow >= 1;
    // Acts only on the step where the pumps come on, when gas gathered during the pause is
    // released. Trip gas takes precedence over connection gas, and both flags are then cleared.
    if (pumping && !FWasPumping) {
        if (FTripGas)
            FGasSpike += H.GasBackground * 10 + H.GasAt(FBottom) * 2;
        else if (FConnGas)
            FGasSpike += H.GasBackground * 3;
        FTripGas = FConnGas = false;
    }
    FWasPumping = pumping;
    // Without circulation the gas values are frozen rather than faded. FWasPumping is stored first
    // so that the next start is still noticed.
    if (!pumping) return;
    // Gas from the rock counts in full while new hole is made and at 30 % otherwise.
    double target = H.GasBackground + H.GasAt(FBottom) * (drilled > 0 ? 1 : 0.3);
    Relax(FGas, target, dt, 300);
    Relax(FGasSpike, 0, dt, 600);
}

// A gas show is noted at its peak, once the returns read normal again.
void TDrillSimulator::TRun::GasShow(double total, bool pumping) {
    // The first reading above 1 % opens the show, and later ones only replace a lower peak.
    if (total > 1 && (!FGasAlarm || total > FGasPeak)) {
        FGasAlarm = true;
        FGasPeak = total;
        FGasPeakTime = Now();
        FGasPeakDepth = FBottom;
    }
    // Low readings with the pumps off do not close a show, since they say nothing about the
    // returns. The last record closes one still open, so it is not lost.
    if (FGasAlarm && ((pumping && total < 0.5) || FCount + 1 == S.Records)) {
        FGasAlarm = false;
        // Carries the time of the peak, not the present one, so the event list is not necessarily
        // in time order.
        FResult.Events.push_back({FGasPeakTime, float(FGasPeakDepth),
                                  "Повышенные газопоказания, суммарный газ " + Number(FGasPeak, 1) + " %",
                                  kRed});
    }
}

void TDrillSimulator::TRun::Emit() {
    TSimRecord r;
    r.Time = Now();
    r.Height = float(FBottom);
    r.Operation = FKind;
    // Slots 52 to 55, the reserve columns, are not set here.
    auto& v = r.Values;
    auto set = [&v](int slot, double x) { v[size_t(slot)] = float(x); };
    auto pos = [](double x) { return std::max(0.0, x); };
    const bool pumping = FFlow >= 1, rotating = FRpm >= 1;

    set(cHook, HookLoad() + 0.3 * R.Normal());
    // The first pump carries up to 28 of the flow, shown as 28 / 0.28 = 100 strokes; the second
    // takes the rest.
    double pump1 = std::min(FFlow, 28.0), pump2 = FFlow - pump1;
    set(cStrokes, pumping ? pump1 / 0.28 + 0.5 * R.Normal() : 0);
    set(cStrokes2, pump2 > 0.5 ? pump2 / 0.28 + 0.5 * R.Normal() : 0);
    set(cTorque, rotating ? pos(1 + FBit * 0.0012 + 0.35 * FWob + 0.25 * R.Normal()) : 0);
    set(cRpm, rotating ? pos(FRpm + R.Normal()) : 0);
    // With the pumps off the sensor stays below the hole's zero pressure.
    double zp = H.ZeroPressure;
    set(cPressure,
        pumping ? std::max(zp + 0.5, zp + 1 + Pressure() + 0.8 * R.Normal()) : zp * R.Uniform(0.05, 0.75));
    set(cPulse, pumping ? 0.6 + (S.Motor ? 0.4 : 0) + 0.25 * std::abs(R.Normal()) : 0);
    set(cAnnulus, pumping ? 0.8 + 0.2 * R.Normal() : 0.05 * R.Normal());

    double expectedOut = H.ZeroOutletFlow + FFlow * 1.35;
    // With flow the reading is kept above the hole's zero value and without flow below it, so the
    // two states do not overlap.
    double out = pumping ? std::max(H.ZeroOutletFlow + 0.3, expectedOut + 1.2 * R.Normal())
                         : H.ZeroOutletFlow * R.Uniform(0.1, 0.8);
    set(cFlowIn, pumping ? FFlow + 0.25 * R.Normal() : 0);
    set(cFlowOut, out);
    set(cDiffFlow, pumping ? out - expectedOut : 0);

    // Stopping the pumps lets this volume run back, which shows as a rise in the tanks. At a flow
    // of 16 it is 0.9 m3.
    double holdup = 1.8 * std::min(1.0, FFlow / 32);  // mud held in the hole and flowline
    double noise = pumping ? 0.006 : 0.002;
    double active = FActive - holdup;
    // The three working tanks share the volume equally: 48 m3 is 1 m in each.
    for (int t = cTank1; t <= cTank3; ++t) set(t, active / 3 / kTankArea + noise * R.Normal());
    set(cTank4, FReserve / kTankArea + 0.002 * R.Normal());
    set(cTank5, FTripTank / kTripTankArea + 0.003 * R.Normal());
    set(cActiveVol, active + 0.05 * R.Normal());
    // Adding the hole's volume to the total balances what Tanks removes for newly drilled hole.
    double area = 3.14159265358979 / 4 * (S.BitDiameter / 1000) * (S.BitDiameter / 1000);
    set(cTotalVol, FActive + FReserve + FTripTank + area * FBottom);

    set(cDensIn, FDensIn + 0.003 * R.Normal());
    set(cDensOut, FDensOut + 0.004 * R.Normal());
    set(cDiffDens, v[cDensOut] - v[cDensIn]);
    set(cTempIn, FTempIn + 0.1 * R.Normal());
    set(cTempOut, FTempOut + 0.1 * R.Normal());
    set(cDiffTemp, v[cTempOut] - v[cTempIn]);
    set(cCondIn, FCondIn + 0.05 * R.Normal());
    set(cCondOut, FCondOut + 0.05 * R.Normal());
    set(cDiffCond, v[cCondOut] - v[cCondIn]);

    set(cBlock, pos(FBlock + 0.02 * R.Normal()));
    set(cWob, FWob > 0.1 ? pos(FWob + 0.3 * R.Normal()) : pos(0.1 * R.Normal()));
    set(cTripSpeed, std::abs(FBlockSpeed) > 1e-3 ? pos(std::abs(FBlockSpeed) + 0.01 * R.Normal()) : 0);
    set(cRop, FRop > 0 ? pos(FRop + 0.5 * R.Normal()) : 0);
    set(cRopMean, FDrilling ? FRopMean : 0);
    set(cDmk, FDrilling ? FDmk : 0);
    set(cDexp, FDexp);

    double total =
        pumping ? pos((FGas + FGasSpike) * (1 + 0.05 * R.Normal())) : H.GasBackground * R.Uniform(0.1, 0.3);
    double sum = 0;
    for (int i = 0; i < 6; ++i) {
        set(cGasAbs + i, total * H.GasFractions[size_t(i)] * (1 + 0.03 * R.Normal()));
        sum += v[size_t(cGasAbs + i)];
    }
    // Shares come from the stored, noisy values, so they add up to 100 apart from rounding.
    for (int i = 0; i < 6; ++i) set(cGasRel + i, sum > 0 ? 100 * v[size_t(cGasAbs + i)] / sum : 0);
    set(cGasSum, total);
    set(cGasSum2, total * 1.08 + 0.002 * R.Normal());
    // Jumps up with a new high at once, then falls back toward the current reading over about half
    // an hour.
    FGasMax = total > FGasMax ? total : FGasMax + (total - FGasMax) * std::min(1.0, Dt() / 1800);
    set(cGasMax, FGasMax);
    // Must run before FCount is raised, because its test for the last record uses FCount + 1.
    GasShow(total, pumping);
    Tell(r.Time);

    set(cAirTemp, AmbientNow() + 0.3 * R.Normal());
    set(cH2S, pos(0.02 * R.Normal() + (pumping ? H.GasAt(FBottom) * 0.1 : 0)));
    set(cCO2, pos(0.03 + 0.05 * total + 0.005 * R.Normal()));
    set(cVoltage, 380 + 3 * R.Normal());

    // Called without a check, so the record sink has to be set, while the truth sink may be empty.
    FSink(r);
    ++FCount;
}

void TDrillSimulator::TRun::BeginTrip(bool in) {
    FTripOpen = true;
    FTripIn = in;
    FTripTravelled = false;
}

// What the simulation did at the record of this time. Nothing here draws a
// random number or changes the records.
void TDrillSimulator::TRun::Tell(uint32_t time) {
    const bool travelled = std::abs(FTravel) > 1e-9;
    const bool onBottom = FBit >= FBottom && FWob > 0;  // the bit rests on the bottom
    if (FAwaitWeight && FOnHook && onBottom) {
        // Weight is dated to the record before this one.
        FResult.Connections.back().WeightOn = time - S.Interval;
        FAwaitWeight = false;
    }
    if (FTripOpen && travelled) {
        auto& trips = FResult.Trips;
        // A pause longer than kSimTripPause splits a trip into separate entries. Testing
        // FTripTravelled first also guards back() before the first entry exists.
        if (!FTripTravelled || time - S.Interval - trips.back().Stop > kSimTripPause) {
            // The movement began at the previous record, so both time and bit depth are taken from
            // before this step.
            trips.push_back({time - S.Interval, time, FTripIn, FBit - FTravel, FBit});
            FTripTravelled = true;
        }
        trips.back().Stop = time;
        trips.back().StopBit = FBit;
    }
    if (FTruth)
        FTruth({FOnHook, onBottom, FFlow >= 1, FRpm >= 1, int8_t(travelled ? (FTravel > 0 ? 1 : -1) : 0),
                float(FBit), float(FWob)});
}

// ---------------------------------------------------------------- simulator

TSimRunResult TDrillSimulator::Run(const TSimRunSetup& setup, const TRecordSink& sink,
                                   const TTruthSink& truth) {
    // The generator is a local that TRun refers to, so it has to stay alive until Simulate
    // returns.
    TRandom rnd = FRnd.Fork();
    return TRun(FHole, rnd, setup, sink, truth).Simulate();
}

}  // namespace sample
