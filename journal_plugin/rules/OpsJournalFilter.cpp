/*
 * Turns a choice in the day or run list into a time window, and the window into a range of journal
 * positions that the row count is taken from. Setting a hole fills both lists and switches the
 * filter off; a later choice stores an index, ApplyFilter derives the window from it, and Refresh
 * asks the journal for the positions. Those positions are cached, so Refresh must run again after
 * the journal changes, while the unfiltered bounds are read from the journal at each call.
 */
#include "OpsJournalFilter.h"

#include "DateForms.h"
#include "GeoObj.h"
#include "Ops.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>

std::string DayListText(TDateTime day) { return FormatDateTimeIn("dd-mmm-yyyy", day); }

void TOpsJournalFilter::SetHole(THole* AHole) {
    FHole = AHole;
    if (FHole) FHole->LoadOperations();
    FillDays();
    FillRaces();
    SetFiltered(false);
}

TOperations* TOpsJournalFilter::Operations() const { return FHole ? FHole->GetOperations() : nullptr; }

void TOpsJournalFilter::FillDays() {
    FDays.clear();
    FDays.push_back({_("Все дни"), 0});
    FDayIndex = 0;
    const TOperations* ops = Operations();
    if (!ops) return;
    // Days on which an operation starts or stops; a day inside a long
    // operation is not listed.
    // A sorted journal gives each day in runs: keeping only the changes leaves
    // a short list to sort.
    std::vector<TDateTime> days;
    // An operation from the 5th 23:00 to the 6th 01:00 adds the 5th and the 6th; one following it
    // from 01:00 to 02:00 adds nothing.
    auto add = [&days](TDateTime t) {
        TDateTime day = std::floor(t);
        if (days.empty() || days.back() != day) days.push_back(day);
    };
    for (const TOperation& op : ops->Items()) {
        add(op.Start());
        add(op.Stop());
    }
    // Overlapping operations can bring a day back later, as in 5, 6, 5, and unique drops only
    // adjacent repeats, so the sort comes first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    FDays.reserve(days.size() + 1);
    for (TDateTime day : days) FDays.push_back({DayListText(day), day});
}

void TOpsJournalFilter::FillRaces() {
    FRaces.clear();
    FRaces.push_back({_("Все рейсы"), nullptr});
    FRaceIndex = 0;
    if (!FHole) return;
    // Run i lands at list entry i + 1, behind the entry for all runs.
    for (int i = 0; i < FHole->GetItemCount(); ++i) {
        TRace* run = FHole->Race(i);
        FRaces.push_back({_("Рейс ") + std::to_string(run->RaceNumber()), run});
    }
}

void TOpsJournalFilter::ChooseDay(int index) {
    if (index < 0 || index >= int(FDays.size())) return;
    FDayIndex = index;
    // Entry 0 leaves the run choice alone: with run entry 3 chosen, going back to "Все дни"
    // filters by that run again.
    if (index > 0) FRaceIndex = 0;
    ApplyFilter();
}

void TOpsJournalFilter::ChooseRace(int index) {
    if (index < 0 || index >= int(FRaces.size())) return;
    FRaceIndex = index;
    if (index > 0) FDayIndex = 0;
    ApplyFilter();
}

bool TOpsJournalFilter::SelectRace(const TRace* ARace) {
    // Entry 0 holds a null run, so starting at 1 keeps a null ARace from matching it.
    for (int i = 1; i < int(FRaces.size()); ++i)
        if (FRaces[size_t(i)].Race == ARace) {
            FRaceIndex = i;
            ApplyFilter();
            return true;
        }
    return false;
}

void TOpsJournalFilter::ApplyFilter() {
    if (FDayIndex > 0) {
        FFilterStart = FDays[size_t(FDayIndex)].Date;
        // Dates count in days, so adding 1 gives the next midnight.
        FFilterStop = FFilterStart + 1;
        SetFiltered(true);
    } else if (FRaceIndex > 0) {
        TRaceStats* stats = FRaces[size_t(FRaceIndex)].Race->GetStats();
        FFilterStart = stats->StartTime();
        FFilterStop = stats->StopTime();
        SetFiltered(true);
    } else {
        SetFiltered(false);
    }
}

void TOpsJournalFilter::SetFiltered(bool value) {
    FFiltered = value;
    Refresh();
}

// The bounds 0 and -1 describe an empty range, which is what a filter without a journal shows.
void TOpsJournalFilter::Refresh() {
    FStartIndex = 0;
    FStopIndex = -1;
    const TOperations* ops = Operations();
    if (FFiltered && ops) ops->CalcIntervalIndices(FFilterStart, FFilterStop, FStartIndex, FStopIndex);
}

int TOpsJournalFilter::StartIndex() const { return FFiltered ? FStartIndex : 0; }

int TOpsJournalFilter::StopIndex() const {
    if (FFiltered) return FStopIndex;
    const TOperations* ops = Operations();
    return ops ? ops->Count() - 1 : -1;
}

int TOpsJournalFilter::Count() const { return std::max(0, StopIndex() - StartIndex() + 1); }

std::string TOpsJournalFilter::ReportName() const {
    std::string name;
    if (FHole) {
        if (FHole->Parent()) name = FHole->Parent()->Caption() + " - ";
        name += FHole->Caption();
    }
    return name + " - " + _("Журнал операций") + ReportNameSuffix();
}

std::string TOpsJournalFilter::ReportNameSuffix() const {
    // The run list is empty until it is first filled, and the last line indexes it.
    if (!FFiltered || FRaces.empty()) return {};
    if (FDayIndex > 0) return "(" + DayListText(FFilterStart) + ")";
    return "(" + FRaces[size_t(FRaceIndex)].Text + ")";
}

bool TOpsJournalFilter::ReportSpan(TDateTime& start, TDateTime& stop) const {
    if (FFiltered) {
        start = FFilterStart;
        stop = FFilterStop;
        return true;
    }
    const TOperations* ops = Operations();
    // front and back below need at least one operation.
    if (!ops || ops->Count() == 0) return false;
    start = ops->Items().front().Start();
    stop = ops->Items().back().Stop();
    return true;
}
