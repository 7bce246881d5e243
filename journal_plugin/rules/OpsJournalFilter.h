// The journal window's rules that need no window: the day and run lists, the
// filter window they choose, the journal positions in view and the report's
// name. The window, the journal report and `qdtool report` all drive this one
// class, so that they filter alike.
#pragma once

#include "DateTime.h"

#include <string>
#include <vector>

class THole;
class TRace;
class TOperations;

// One entry of the day list: its text "dd-mmm-yyyy" and its midnight. The
// first entry, "Все дни", has the date 0.
struct TDateRecCls {
    std::string Text;
    TDateTime Date = 0;
};

// One entry of the run list: "Рейс N" and its run (null for "Все рейсы").
struct TRaceRec {
    std::string Text;
    TRace* Race = nullptr;
};

// A day as the day list shows it: two-digit day, the abbreviated month name
// of the interface's language, four-digit year.
std::string DayListText(TDateTime day);

class TOpsJournalFilter {
public:
    // Opens a hole: it loads (or rebuilds) its journal if it has none yet, both
    // lists are filled with their first entries chosen, and no filter is in
    // force. The hole is not owned.
    void SetHole(THole* AHole);
    THole* Hole() const { return FHole; }
    // The hole's journal, asked from the hole at every use (it may be replaced
    // by a reload); null without a hole.
    TOperations* Operations() const;

    // Rebuilds the lists from the journal and the hole's runs; the first entry
    // ("Все дни", "Все рейсы") is chosen. No filter is applied.
    void FillDays();
    void FillRaces();
    const std::vector<TDateRecCls>& Days() const { return FDays; }
    const std::vector<TRaceRec>& Races() const { return FRaces; }
    int DayIndex() const { return FDayIndex; }
    int RaceIndex() const { return FRaceIndex; }

    // The user's choice in a list: choosing a day (an entry above 0) sends the
    // run list back to its first entry, choosing a run the day list; then the
    // filter is applied. An index outside the list is ignored.
    void ChooseDay(int index);
    void ChooseRace(int index);
    // Chooses ARace in the run list (looked for from entry 1 on) and applies
    // the filter; false, and nothing changed, when it is not listed.
    bool SelectRace(const TRace* ARace);
    // A chosen day filters to its midnight up to the next one, else a chosen
    // run to its statistics' start and stop time; with neither the filter is
    // switched off and the filter window keeps its values.
    void ApplyFilter();

    // Switches the filter on or off over the current filter window.
    void SetFiltered(bool value);
    bool Filtered() const { return FFiltered; }
    // Takes the positions in view afresh from the journal (after edits): while
    // filtered, the operations overlapping the filter window by more than an
    // instant.
    void Refresh();
    TDateTime FilterStart() const { return FFilterStart; }
    TDateTime FilterStop() const { return FFilterStop; }

    // Journal positions in view: StartIndex to StopIndex; Count rows, never
    // below 0. Row r shows the operation at position r + StartIndex.
    int StartIndex() const;
    int StopIndex() const;
    int Count() const;
    int PositionOfRow(int row) const { return row + StartIndex(); }
    int RowOfPosition(int position) const { return position - StartIndex(); }

    // The report's name: the area's caption, " - ", the hole's caption,
    // " - Журнал операций", and while filtered ReportNameSuffix.
    std::string ReportName() const;
    // While filtered: "(" the day "dd-mmm-yyyy" when a day is chosen, else the
    // run list's shown text, ")"; empty otherwise.
    std::string ReportNameSuffix() const;
    // The span a report covers: the filter window while filtered, else the
    // first operation's start to the last one's stop. False for an empty
    // journal when not filtered.
    bool ReportSpan(TDateTime& start, TDateTime& stop) const;

private:
    THole* FHole = nullptr;
    std::vector<TDateRecCls> FDays;
    std::vector<TRaceRec> FRaces;
    int FDayIndex = 0;
    int FRaceIndex = 0;
    bool FFiltered = false;
    int FStartIndex = 0;
    int FStopIndex = -1;
    TDateTime FFilterStart = 0;
    TDateTime FFilterStop = 0;
};
