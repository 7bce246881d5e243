/*
 * Turns definition text into typed parameter descriptions and converts stored strings to values by
 * those types. Loading runs from file bytes through decoding and INI parsing: a section with keys
 * becomes a group, and each key becomes a parameter whose line is split into its attributes. Lists
 * own groups and groups own parameters, so the raw pointers handed out last only as long as their
 * list. The two shared sets are built on first request and kept until the process ends.
 */
#include "PInfo.h"

#include "CodePage.h"
#include "DateForms.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Places.h"
#include "misc.h"

namespace {

// Indexed by TGbPType, so the order must follow the enum; ptTime marks the last entry for the
// loops and checks below.
const char* const kTypeNames[] = {"Строка",     "Целое", "Вещественное", "ДатаВремя",
                                  "ЧасыМинуты", "Дата",  "Время"};

TGbPType TypeFromName(const std::string& name) {
    for (int t = 0; t <= ptTime; ++t)
        if (SameText(name, kTypeNames[t])) return TGbPType(t);
    return ptString;
}

}  // namespace

const char* GbPTypeName(TGbPType t) { return t <= ptTime ? kTypeNames[t] : kTypeNames[0]; }

// ---------------------------------------------------------------- TGParamInfo

TGParamInfo::TGParamInfo(std::string AVarName, std::string_view AParams) : FVarName(std::move(AVarName)) {
    // Missing trailing items are allowed. For example, "Depth,Main,0,Целое" gives a writable
    // ptInteger with an empty format, while "Depth" alone gives a writable ptString.
    std::vector<std::string> items = SplitCommaText(AParams);
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    FCaption = item(0);
    FIniSection = item(1);
    if (items.size() > 2) {
        int32_t flag;
        // A flag that is not an integer counts as read-only; only a number equal to zero leaves
        // the parameter writable.
        FReadOnly = !TryStrToInt(items[2], flag) || flag != 0;
    }
    FVarType = items.size() > 3 ? TypeFromName(items[3]) : ptString;
    FFormat = item(4);
}

namespace {

// A stored date in the station's form (or as station seconds) as a date; any
// other text as it stands, so that a report never shows an invented date.
Variant StationDateVar(const std::string& s) {
    TDateTime d;
    if (TryStationStrToDateTime(s, d)) return TVarDate{d};
    return s;
}

}  // namespace

// Unparsable numbers become 0, whereas unparsable dates stay text. ptHH_NN is held as a plain
// number, not as a date.
Variant TGParamInfo::GetVar(const std::string& s) const {
    switch (FVarType) {
    case ptInteger: return StrToIntDef(s, 0);
    case ptFloat:
    case ptHH_NN: return double(StrToFloatDef(s, 0));
    case ptTime: return TVarDate{StrToTimeDef(s)};
    case ptDateTime:
    case ptDate: return StationDateVar(s);
    default: return s;
    }
}

std::string TGParamInfo::GetStr(const Variant& v) { return VarToStr(v); }

// ---------------------------------------------------------------- TGPGroup, TGPList

int TGPGroup::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FInfos.size(); ++i)
        if (SameText(FInfos[i]->VarName(), name)) return int(i);
    return -1;
}

TGPGroup* TGPList::AddGroup(std::string_view name) {
    int i = IndexOf(name);
    // Reusing the group merges sections whose names differ only in letter case.
    if (i >= 0) return FGroups[size_t(i)].get();
    FGroups.push_back(std::make_unique<TGPGroup>(std::string(name)));
    return FGroups.back().get();
}

int TGPList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FGroups.size(); ++i)
        if (SameText(FGroups[i]->Name(), name)) return int(i);
    return -1;
}

TGParamInfo* TGPList::FindInfo(std::string_view varName) const {
    for (const auto& g : FGroups) {
        int i = g->IndexOf(varName);
        if (i >= 0) return g->GetInfos(i);
    }
    return nullptr;
}

std::unique_ptr<TGPList> TGPList::LoadFromText(std::string_view utf8) {
    auto list = std::make_unique<TGPList>();
    TMemIniFile ini = TMemIniFile::FromText(utf8);
    for (const auto& section : ini.Sections()) {
        std::vector<std::string> keys = ini.ReadSection(section.Name);
        if (keys.empty()) continue;
        TGPGroup* group = list->AddGroup(section.Name);
        // A repeated key takes the value of its first line, as an INI lookup does.
        for (const auto& key : keys)
            group->AddInfo(std::make_unique<TGParamInfo>(key, ini.ReadString(section.Name, key)));
    }
    return list;
}

std::unique_ptr<TGPList> TGPList::LoadFromFile(const std::string& fileName) {
    // A failure while parsing also lands here, so the result is the whole set or an empty one,
    // never a partial list.
    try {
        if (FileExists(fileName)) return LoadFromText(DecodeText(ReadFileBytes(fileName)));
    } catch (const std::exception&) {
        // An unreadable definition file shows no parameters, like a missing one.
    }
    return std::make_unique<TGPList>();
}

TGPList* RaceParamsDefinitions() {
    // Initialisation of a local static runs once even with concurrent callers; later changes to
    // the file go unnoticed, and callers must not delete the result.
    static const std::unique_ptr<TGPList> defs = TGPList::LoadFromFile(ShareFile("racep.cfg"));
    return defs.get();
}

TGPList* HoleParamsDefinitions() {
    static const std::unique_ptr<TGPList> defs = TGPList::LoadFromFile(ShareFile("holep.cfg"));
    return defs.get();
}
