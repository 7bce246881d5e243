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

// The text shown for a stored value of that type.
std::string FormatParamValue(TGbPType type, const std::string& stored);
// The text stored for what the user typed.
std::string ParseParamValue(TGbPType type, const std::string& typed);
// The stored form of a date-time: date and time in the user's format, the time
// left out at midnight.
std::string DateTimeParamText(TDateTime d);
// A stored date value read as a date-time: a date in the user's format with an
// optional time, a count of station seconds, else a1970Date.
TDateTime ParamDateTime(const std::string& stored);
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
    // Stores typed text; true when something changed.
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
