// Rules of the parameter inspector that need no window: how a stored value is
// shown and how typed text is stored, per value type; which items an object
// shows; the remembered expansion of parameter groups.
#pragma once

#include "DateTime.h"
#include "PInfo.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TGeoObject;

// The text shown for a stored value of that type; a date that does not read
// shows empty.
std::string FormatParamValue(TGbPType type, const std::string& stored);
// What the user typed (in the shown form), checked and turned into the stored
// form: numbers with grouped digits and the parameter's unit, "h:mm" spans,
// dates in the shown or the station's form. Ok false with a message in Error
// for text that does not read or that the station's code page cannot hold.
struct TParsedValue {
    bool Ok = false;
    std::string Stored;
    std::string Error;
};
TParsedValue ParseParamValue(TGbPType type, const std::string& typed, const std::string& unit = {});
// The stored form of a date-time: the station's form, the time left out at
// midnight (a date alone for ptDate).
std::string DateTimeParamText(TGbPType type, TDateTime d);
// A stored date value read as a date-time (the station's form or station
// seconds); false when it does not read.
bool ParamDateTime(const std::string& stored, TDateTime& d);
// The unit at the end of a caption ("Проектная глубина, м" gives "м").
std::string UnitOfCaption(const std::string& caption);
bool IsDateType(TGbPType type);

// One row of the inspector under a group header.
class TInspItem {
public:
    TInspItem(std::string displayName, bool readOnly)
        : FDisplayName(std::move(displayName)), FReadOnly(readOnly) {}
    virtual ~TInspItem() = default;
    TInspItem(const TInspItem&) = delete;
    TInspItem& operator=(const TInspItem&) = delete;

    const std::string& DisplayName() const { return FDisplayName; }  // translated caption
    bool ReadOnly() const { return FReadOnly; }
    // Name of the value: the parameter's name, or the caption of a fixed text.
    virtual std::string DataName() const = 0;
    virtual TGbPType ValueType() const { return ptString; }
    virtual std::string GetAsText() const = 0;
    // Stores typed text; true when something changed. Throws Exception with a
    // message for text that cannot be stored, leaving the value as it was.
    virtual bool SetAsText(const std::string& text) = 0;

private:
    std::string FDisplayName;
    bool FReadOnly;
};

// A parameter of an object through its definition: shown formatted by its type;
// typed text is converted back, set on the object, which is marked modified and
// told that its properties changed (a hole recomputes its caption). Text equal
// to the shown text changes nothing, so an untouched value keeps its stored
// form and the object need not be written again.
class TGeoObjData : public TInspItem {
public:
    TGeoObjData(TGeoObject* obj, TGParamInfo* info, std::string displayName, bool readOnly);
    std::string DataName() const override;
    TGbPType ValueType() const override;
    std::string GetAsText() const override;
    bool SetAsText(const std::string& text) override;

private:
    TGeoObject* FObj;  // not owned
    TGParamInfo* FInfo;  // not owned
};

// A fixed text: a read-only parameter's value when the object was shown.
class TRaceInspectorStaticData : public TInspItem {
public:
    TRaceInspectorStaticData(std::string caption, std::string value, std::string displayName);
    std::string DataName() const override { return FCaption; }
    std::string GetAsText() const override { return FString; }
    bool SetAsText(const std::string& text) override;

private:
    std::string FCaption;
    std::string FString;
};

struct TInspGroup {
    std::string DisplayName;  // translated group name
    std::vector<std::unique_ptr<TInspItem>> Items;
};

// True where the object shows no value for a parameter: the figures of a run
// without records that describe its records (IsRecordFigureParam).
bool ShowsNoValue(TGeoObject* obj, const std::string& name);

// Why the journal of the object's hole lives in memory only (it was rebuilt
// and could not be saved, say on read-only data); empty when it is saved or
// not loaded.
std::string UnsavedJournalNotice(TGeoObject* obj);

// The groups and items an object shows: every definition of its set; an
// editable one as an editable TGeoObjData, a read-only "hours and minutes" one
// as a read-only TGeoObjData, any other read-only one as a fixed text holding
// the stored value unformatted. Empty for an object without definitions.
std::vector<TInspGroup> InspectorGroups(TGeoObject* obj);

// Expansion of parameter groups by display name, remembered while the program
// runs. Names are compared ignoring letter case.
class TGroupStates {
public:
    void Clear() { FStates.clear(); }
    void Add(const std::string& name, bool expanded) { FStates.emplace_back(name, expanded); }
    // The remembered state; a group not found is expanded.
    bool Expanded(const std::string& name) const;
    int Count() const { return int(FStates.size()); }

private:
    std::vector<std::pair<std::string, bool>> FStates;
};
