// The balance of calendar time and the drilling indicators of a hole, a run, a
// day or an area: where the time went by operation kind, by category and by
// class, the metres drilled and the speeds drawn from them.
//
// Calendar time: a hole, its journal's span; a run, its statistics span (its
// records); a day, 24 hours from the day-start hour; an area, the sum of its
// holes'. Time covered by two operations counts once, for the later-starting
// one; the journal itself is not changed. The four classes (productive,
// non-productive, other, no record) add up to calendar time to the second:
// every time is counted in whole seconds.
#pragma once

#include "DepthGain.h"
#include "ProgramSettings.h"
#include "qdexport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TGeoObject;
class TOperations;

// The seven categories of operation kinds, 0 "Проходка" to 6 "Прочее".
inline constexpr int32_t kBalanceCategories = 7;
// The category a kind counts in: the table's, except that code 0
// "Неизвестно" counts in 6 "Прочее": time of unknown work is not drilling.
QD_API int32_t BalanceCategory(int32_t kind);
// The category's name as the table of kinds gives it (a source text).
QD_API std::string CategoryName(int32_t category);

// The classes that add up to calendar time.
enum class TBalanceClass : int32_t { Productive, NonProductive, Other, NoRecord };
inline constexpr int32_t kBalanceClasses = 4;
// Categories 0 to 2 are productive, 3 to 5 (complications, defects,
// accidents) non-productive, 6 other ("Простой", "Ремонт", codes outside the
// table and code 0).
QD_API TBalanceClass ClassOfCategory(int32_t category);
QD_API TBalanceClass ClassOfKind(int32_t kind);
QD_API std::string ClassName(TBalanceClass c);  // a source text

// The figures of a balance, in the order the report and qdtool show them.
enum class TFigure : int32_t {
    Calendar,
    Productive,
    NonProductive,
    Other,
    NoRecord,
    Metres,
    MechanicalSpeed,
    RunSpeed,
    CommercialSpeed,
    NptPer1000m,
};
inline constexpr int32_t kFigureCount = 10;
// A figure's name, units and the formula written beside it: source texts.
struct TFigureText {
    const char* Name;
    const char* Units;
    const char* Formula;
};
QD_API const TFigureText& FigureText(TFigure f);

using TKindSeconds = std::map<int32_t, TSeconds>;

// One stretch of the journal as the balance counts it.
struct TKindPiece {
    TSeconds From = 0;
    TSeconds To = 0;
    int32_t Kind = 0;
};

// A journal's time as the balance counts it: stretches in time order that do
// not overlap. Where operations overlap, the one that started last (of equal
// starts, the later in the journal) holds the time they share; an operation
// holds its time again when the later one has ended. Operations that are
// empty in whole seconds or whose times no date can hold are left out.
class QD_API TJournalCover {
public:
    TJournalCover() = default;
    explicit TJournalCover(const TOperations& ops);

    const std::vector<TKindPiece>& Pieces() const { return FPieces; }
    bool Empty() const { return FPieces.empty(); }
    // The journal's span: its earliest start and latest stop.
    TSeconds First() const { return FPieces.empty() ? 0 : FPieces.front().From; }
    TSeconds Last() const { return FPieces.empty() ? 0 : FPieces.back().To; }
    // Adds the seconds of every kind within [from, to) to `kinds`; returns
    // their sum.
    TSeconds AddKinds(TSeconds from, TSeconds to, TKindSeconds& kinds) const;

private:
    std::vector<TKindPiece> FPieces;
};

// The balance of one object or one row of it.
struct QD_API TTimeBalance {
    std::string Caption;  // "Скважина 7", "Рейс 3"; empty for a day
    int32_t RaceNumber = -1;  // of a run's row
    // A run's balance, whose calendar window is its records' span: without
    // records none of its figures is known, not even its hours.
    bool OfRun = false;
    // The calendar window ([From, To), for a sum from the earliest start to
    // the latest end); none for an object without calendar time.
    bool Spanned = false;
    TSeconds From = 0;
    TSeconds To = 0;
    TSeconds Calendar = 0;
    TKindSeconds Kinds;  // seconds of every kind on record
    TSeconds NoRecord = 0;  // calendar time that no operation covers
    std::optional<double> Metres;  // none without records
    bool HasRecords() const { return Metres.has_value(); }

    TSeconds Recorded() const;  // the sum of Kinds
    TSeconds Kind(int32_t kind) const;
    TSeconds Category(int32_t category) const;
    TSeconds Class(TBalanceClass c) const;
    // The kinds counted as other, with their seconds: the lines shown beside
    // the figure.
    TKindSeconds OtherLines() const;

    // Metres / hours of kind 2.
    std::optional<double> MechanicalSpeed() const;
    // Metres / hours of kinds 2, 1 and 8 (drilling, tripping, connections).
    std::optional<double> RunSpeed() const;
    // Metres x 720 / calendar hours: metres per rig-month of 30 days.
    std::optional<double> CommercialSpeed() const;
    // Non-productive hours x 1000 / metres.
    std::optional<double> NptPer1000m() const;
    // A figure's value: hours for the time figures; none where it cannot be
    // had (the speeds without records or without their time, every figure of
    // a run without records).
    std::optional<double> Figure(TFigure f) const;

    // Adds another balance: calendar, kinds and no record summed, metres
    // summed where known, the window widened.
    TTimeBalance& operator+=(const TTimeBalance& b);
};

inline double Hours(TSeconds s) { return double(s) / 3600.0; }
// Hours to two decimals, a half rounded up in whole seconds: as a spreadsheet
// shows Hours(s) in a cell of two decimals (1.075 h reads 1.08).
QD_API double RoundedHours(TSeconds s);
// part / whole; none for a whole of 0.
QD_API std::optional<double> Share(TSeconds part, TSeconds whole);
// The start of the day holding `t` for days that begin at hour `dayStart`.
QD_API TSeconds DayStartOf(TSeconds t, int32_t dayStart);

struct TBalanceOptions {
    int32_t DayStart = 0;  // hour 0..23 at which a day begins
    // Take the runs' records: metres, speeds and the rows per run. Without
    // them only the journal is read.
    bool Records = true;
};

// The balance of a hole, a run or an area with its rows per run and per day.
// A hole's days are the whole days that hold journal time or a deepening of
// the hole (days inside a gap of both are left out); a run's are those days
// within its span, cut to it; an area's are the holes' days of the same date
// summed.
class QD_API TObjectBalance {
public:
    // Called after each hole with the holes done and the holes in all; false
    // stops there, and the balance holds the holes done.
    using TProgress = std::function<bool(int done, int all)>;

    // A hole, a run or an area; any other object gives an empty balance.
    static TObjectBalance Of(TGeoObject& obj, const TBalanceOptions& options, const TProgress& progress = {});

    bool Complete() const { return FComplete; }
    const TTimeBalance& Whole() const { return FWhole; }
    const std::vector<TTimeBalance>& Runs() const { return FRuns; }
    const std::vector<TTimeBalance>& Days() const { return FDays; }

private:
    TTimeBalance FWhole;
    std::vector<TTimeBalance> FRuns;
    std::vector<TTimeBalance> FDays;
    bool FComplete = true;
};
