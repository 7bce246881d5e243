// Parameter definitions: which parameters an object shows, how they are typed
// and where they are written back.
#pragma once

#include "Variant.h"
#include "qdexport.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TGbPType : uint8_t { ptString, ptInteger, ptFloat, ptDateTime, ptHH_NN, ptDate, ptTime };

// Type name as the definition files write it ("Строка", "Целое", ...).
QD_API const char* GbPTypeName(TGbPType t);

class QD_API TGParamInfo {
public:
    // AParams: caption, INI section, read-only flag, type name, format (comma text).
    TGParamInfo(std::string AVarName, std::string_view AParams);

    bool ReadOnly() const { return FReadOnly; }
    const std::string& VarName() const { return FVarName; }
    const std::string& IniSection() const { return FIniSection; }
    const std::string& Caption() const { return FCaption; }
    const std::string& Format() const { return FFormat; }
    TGbPType VarType() const { return FVarType; }

    Variant GetVar(const std::string& s) const;
    static std::string GetStr(const Variant& v);

private:
    bool FReadOnly = false;
    std::string FVarName;
    std::string FIniSection;
    std::string FCaption;
    std::string FFormat;
    TGbPType FVarType = ptString;
};

// One group of definitions, in file order; owns them.
class QD_API TGPGroup {
public:
    explicit TGPGroup(std::string name) : FName(std::move(name)) {}
    const std::string& Name() const { return FName; }
    void AddInfo(std::unique_ptr<TGParamInfo> info) { FInfos.push_back(std::move(info)); }
    int Count() const { return int(FInfos.size()); }
    const std::string& Strings(int index) const { return FInfos[size_t(index)]->VarName(); }
    TGParamInfo* GetInfos(int index) const { return FInfos[size_t(index)].get(); }
    TGParamInfo* Infos(int index) const { return GetInfos(index); }
    int IndexOf(std::string_view name) const;  // ignoring letter case, -1 if absent

private:
    std::string FName;
    std::vector<std::unique_ptr<TGParamInfo>> FInfos;
};

// A set of definitions: groups in file order; owns them.
class QD_API TGPList {
public:
    TGPGroup* AddGroup(std::string_view name);
    int Count() const { return int(FGroups.size()); }
    const std::string& Strings(int index) const { return FGroups[size_t(index)]->Name(); }
    TGPGroup* GetVarList(int index) const { return FGroups[size_t(index)].get(); }
    TGPGroup* VarList(int index) const { return GetVarList(index); }
    int IndexOf(std::string_view name) const;
    // The first definition of that name, groups and positions in order; null if none.
    TGParamInfo* FindInfo(std::string_view varName) const;

    // Reads a definition file; a missing file gives an empty set.
    static std::unique_ptr<TGPList> LoadFromFile(const std::string& fileName);
    static std::unique_ptr<TGPList> LoadFromText(std::string_view utf8);

private:
    std::vector<std::unique_ptr<TGPGroup>> FGroups;
};

// The two process-wide definition sets, read once from "racep.cfg" and
// "holep.cfg" beside the running program, on first use.
QD_API TGPList* RaceParamsDefinitions();
QD_API TGPList* HoleParamsDefinitions();
