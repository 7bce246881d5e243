#include "GeoObj.h"

#include "CodePage.h"
#include "FileIO.h"
#include "IniFiles.h"
#include "Ops.h"
#include "Text.h"
#include "Translate.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

const char kHoleIni[] = "inpgti.ini";
const char kHoleNbl[] = "inpgti.nbl";

}  // namespace

// ---------------------------------------------------------------- TGeoObject

TGeoObject::TGeoObject(TGeoObject* AParentObj, std::string APath)
    : FParent(AParentObj), FPath(std::move(APath)) {}

TGeoObject::~TGeoObject() {
    FParams.clear();
    DropChildren();
}

// Searches only the lines already in FParams. PropsChanged relies on this while THole::Load is
// still running, whereas GetParam calls ParamsNeeded first.
std::string TGeoObject::LookupParam(const std::string& name) const {
    return StripQuote(ValueOfName(FParams, name));
}

std::string TGeoObject::GetParam(const std::string& name) {
    ParamsNeeded();
    return LookupParam(name);
}

void TGeoObject::SetParam(const std::string& name, const std::string& value) {
    SetValueOfName(FParams, name, value);
}

void TGeoObject::ParamsNeeded() {}

// MoreThan orders children: AddChild puts a new child before the first child
// for which MoreThan(new child) holds. Holes compare captions (true when this
// caption sorts before the other's, so that an area lists its holes in
// descending order; the root sorts its areas ascending itself); runs compare
// numbers (true when this number is at least the other's: ascending order).
bool TGeoObject::MoreThan(const TGeoObject* other) const {
    return CompareText(FCaption, other->FCaption) < 0;
}

std::string TGeoObject::GetObjClassName() const { return {}; }

TGPList* TGeoObject::GetParamsDefinitions() const { return nullptr; }

void TGeoObject::PropsChanged() {}

void TGeoObject::Save() {}

TGeoObject* TGeoObject::AddChild(std::unique_ptr<TGeoObject> child) {
    TGeoObject* raw = child.get();
    raw->FParent = this;
    for (const auto& c : FChildren)
        if (c.get() == raw) {
            // Both child and FChildren hold this pointer here; without the release the object
            // would be destroyed on return while still listed.
            child.release();  // already ours
            return raw;
        }
    auto pos = std::find_if(FChildren.begin(), FChildren.end(),
                            [&](const std::unique_ptr<TGeoObject>& c) { return c->MoreThan(raw); });
    FChildren.insert(pos, std::move(child));
    return raw;
}

// Hands ownership to the caller, who destroys the child by dropping the result; null means it was
// not in this list. The child's FParent is left unchanged.
std::unique_ptr<TGeoObject> TGeoObject::RemoveChild(TGeoObject* child) {
    auto it = std::find_if(FChildren.begin(), FChildren.end(),
                           [&](const std::unique_ptr<TGeoObject>& c) { return c.get() == child; });
    if (it == FChildren.end()) return nullptr;
    std::unique_ptr<TGeoObject> owned = std::move(*it);
    FChildren.erase(it);
    return owned;
}

void TGeoObject::DropChildren() {
    while (!FChildren.empty()) FChildren.pop_back();
}

int TGeoObject::GetParamCount() {
    ParamsNeeded();
    return int(FParams.size());
}

std::string TGeoObject::GetParamsText() {
    ParamsNeeded();
    std::string text;
    for (const auto& line : FParams) text += line + "\r\n";
    return text;
}

void TGeoObject::SetParamsText(const std::string& text) {
    FParams.clear();
    SplitLines(text, FParams);
    PropsChanged();
}

// ---------------------------------------------------------------- TRoot

struct TRoot::TVisited {
    std::set<std::pair<dev_t, ino_t>> Dirs;
    // The area of each area name met so far, as the captions compare it: at
    // most one area compares equal to a name, so a name met again needs no
    // comparison with every caption.
    std::unordered_map<std::string, TGeoObject*> AreaOfName;
};

TRoot::TRoot(std::string APath, TDiscovery* discovery)
    : TGeoObject(nullptr, std::move(APath)), FDiscovery(discovery) {
    LoadDir(FPath);
    // The pointer is borrowed for the search only, so nothing reaches the caller's object through
    // it after construction.
    FDiscovery = nullptr;
    // LoadDirOnce inserts an area before giving it its caption, so the places AddChild chose do
    // not follow the names and the order is settled here.
    if (FChildren.size() > 1)
        std::stable_sort(FChildren.begin(), FChildren.end(),
                         [](const std::unique_ptr<TGeoObject>& a, const std::unique_ptr<TGeoObject>& b) {
                             return CompareText(a->Caption(), b->Caption()) < 0;
                         });
}

void TRoot::LoadDir(const std::string& dir) {
    TVisited visited;
    // The directories enclosing the data directory count as searched, so that a
    // link to one of them (to "/", say) does not search the whole disk.
    std::string up = IncludeTrailingSlash(dir);
    // Climbs by appending "../": for /data/wells/ it records /data and /. At the top, ".." is the
    // top itself, so the repeated insert ends the loop. The comparison with self covers a data
    // directory that is the top: recording it would make LoadDirOnce refuse it.
    struct stat self {};
    if (stat(up.c_str(), &self) == 0)
        for (int i = 0; i < 4096; ++i) {
            up += "../";
            struct stat st {};
            if (stat(up.c_str(), &st) != 0 || (st.st_dev == self.st_dev && st.st_ino == self.st_ino) ||
                !visited.Dirs.insert({st.st_dev, st.st_ino}).second)
                break;
        }
    LoadDirOnce(dir, visited, 0);
}

void TRoot::Skip(const std::string& path, const std::string& why) {
    FSkipped.push_back(FormatText(_("\"%s\" пропущено: %s"), DisplayPath(path), why));
}

// Cancellation is remembered in FComplete: once that is false, each further LoadDirOnce call
// returns at once, while folders already entered still finish with their own hole.
bool TRoot::Cancelled() {
    if (FDiscovery && FDiscovery->Cancel.load(std::memory_order_relaxed)) FComplete = false;
    return !FComplete;
}

void TRoot::LoadDirOnce(const std::string& dir, TVisited& visited, int depth) {
    if (Cancelled()) return;
    if (FDiscovery) FDiscovery->Dirs.fetch_add(1, std::memory_order_relaxed);
    std::string path = IncludeTrailingSlash(dir);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (depth > 0) Skip(path, std::strerror(errno));
        return;
    }
    // A directory reached again through a link is not entered twice.
    if (!visited.Dirs.insert({st.st_dev, st.st_ino}).second) {
        Skip(path, _("ссылка на папку, уже просмотренную или содержащую папку данных"));
        return;
    }
    if (access(path.c_str(), R_OK | X_OK) != 0) {
        Skip(path, std::strerror(errno));
        return;
    }

    std::vector<TDirEntry> entries = ListDirectory(path);
    for (const auto& e : entries) {
        if (!e.IsDir || e.Name[0] == '.') continue;
        if (depth + 1 > kMaxDepth)
            Skip(path + e.Name, FormatText(_("вложено глубже %s папок"), std::to_string(kMaxDepth)));
        else
            LoadDirOnce(path + e.Name, visited, depth + 1);
    }

    bool hasIni = std::any_of(entries.begin(), entries.end(),
                              [](const TDirEntry& e) { return !e.IsDir && SameText(e.Name, kHoleIni); });
    if (!hasIni) return;
    auto hole = std::make_unique<THole>(nullptr, path, entries);
    if (!hole->Valid()) {
        std::string why = FormatText(_("не читается её \"%s\""), kHoleIni);
        try {
            ReadFileBytes(FindFileNoCase(path, kHoleIni));  // again, for the reason
        } catch (const std::exception& e) {
            why = e.what();
        }
        Skip(path, why);
        return;
    }

    std::string squareName = hole->SquareName();
    TGeoObject*& area = visited.AreaOfName[squareName];
    if (!area)
        for (const auto& child : FChildren)
            if (CompareText(child->Caption(), squareName) == 0) {
                area = child.get();
                break;
            }
    if (area) {
        area->AddChild(std::move(hole));
        return;
    }
    area = AddChild(std::make_unique<TSquare>(this, path));
    area->AddChild(std::move(hole));
    area->SetCaption(squareName);
}

// ---------------------------------------------------------------- TSquare

std::string TSquare::GetObjClassName() const { return "Площадь"; }

// ---------------------------------------------------------------- THole

THole::THole(TGeoObject* AParentObj, std::string APath) : TGeoObject(AParentObj, std::move(APath)) { Load(); }

THole::THole(TGeoObject* AParentObj, std::string APath, const std::vector<TDirEntry>& entries)
    : TGeoObject(AParentObj, std::move(APath)) {
    Load(entries);
}

std::string THole::GetObjClassName() const { return "Скважина"; }

TGPList* THole::GetParamsDefinitions() const { return HoleParamsDefinitions(); }

// index must lie within the child count, and the child there must be a TRace, the type Load adds;
// neither is tested here.
TRace* THole::Race(int index) const { return static_cast<TRace*>(FChildren[size_t(index)].get()); }

void THole::PropsChanged() { FCaption = _("Скважина") + " " + StripQuote(LookupParam("номер")); }

// One listing serves the parameter file, the column list and the runs.
void THole::Load() { Load(ListDirectory(FPath)); }

void THole::Load(const std::vector<TDirEntry>& entries) {
    FValid = false;
    std::string ini = FindEntryNoCase(entries, kHoleIni);
    if (ini.empty()) return;
    std::string text;
    try {
        text = DecodeText(ReadFileBytes(FPath + ini));
        FParams.clear();
        SplitLines(text, FParams);
        PropsChanged();
        if (!FindEntryNoCase(entries, kHoleNbl).empty()) LoadNbl();
    } catch (const std::exception&) {
        return;
    }
    FValid = true;
    FSquareName = _("Неизвестная площадь");

    // An INI reader drops one pair of matching quotes around a value.
    std::string area = TMemIniFile::FromText(text).ReadString("скважина", "площадь");
    if (area.size() >= 2 && (area[0] == '"' || area[0] == '\'') && area.back() == area[0])
        area = area.substr(1, area.size() - 2);
    area += "\"";
    FSquareName = _("Площадь ") + "\"" + StripQuote(area);
    if (FParent) FParent->SetCaption(FSquareName);

    // The runs in the order they are added: the old ones, then the new ones,
    // each in the order of the listing.
    std::vector<const TDirEntry*> oldRuns, newRuns;
    for (const auto& e : entries) {
        if (e.IsDir) continue;
        std::string ext = ExtractFileExt(e.Name);
        if (SameText(ext, ".rac"))
            oldRuns.push_back(&e);
        else if (SameText(ext, ".realtim"))
            newRuns.push_back(&e);
    }
    std::vector<std::unique_ptr<TRace>> runs;
    for (const auto* list : {&oldRuns, &newRuns})
        for (const TDirEntry* e : *list) {
            auto race = std::make_unique<TRace>(this, FPath + e->Name);
            if (race->Valid()) runs.push_back(std::move(race));
        }
    if (!FChildren.empty()) {
        for (auto& race : runs) AddChild(std::move(race));
        return;
    }
    // What AddChild of each in turn gives (a run goes before the first of a
    // number at least its own), without a search per run: ascending numbers,
    // of equal numbers the one added later first.
    std::reverse(runs.begin(), runs.end());
    std::stable_sort(runs.begin(), runs.end(),
                     [](const std::unique_ptr<TRace>& a, const std::unique_ptr<TRace>& b) {
                         return a->RaceNumber() < b->RaceNumber();
                     });
    FChildren.reserve(runs.size());
    for (auto& race : runs) FChildren.push_back(std::move(race));
}

void THole::LoadNbl() { FParamsString = ReadFileBytes(FindFileNoCase(FPath, kHoleNbl)); }

void THole::SaveParams() {
    TGPList* defs = GetParamsDefinitions();
    if (!defs) return;
    // Takes the name as it is spelled on disk, so that an existing INPGTI.INI is updated instead
    // of a second file appearing beside it.
    std::string ini = FindFileNoCase(FPath, kHoleIni);
    if (ini.empty()) ini = FPath + kHoleIni;
    TMemIniFile file(ini);
    for (int g = 0; g < defs->Count(); ++g) {
        TGPGroup* group = defs->GetVarList(g);
        for (int i = 0; i < group->Count(); ++i) {
            TGParamInfo* info = group->GetInfos(i);
            file.WriteString(info->IniSection(), info->VarName(), GetParam(info->VarName()));
        }
    }
    file.UpdateFile();
}

void THole::Save() {
    SaveParams();
    // Cleared last, so an exception from SaveParams leaves the flag as it was.
    FModified = false;
}

// ---------------------------------------------------------------- TRace

TRace::TRace(TGeoObject* AParentObj, std::string APath) : TGeoObject(AParentObj, std::move(APath)) {
    std::string name = ExtractFileName(FPath);
    std::string ext = ExtractFileExt(name);
    // "12.rac" gives 12; "notes.rac" gives -1, which makes the run invalid, and THole::Load then
    // drops it.
    FRaceNumber = StrToIntDef(name.substr(0, name.size() - ext.size()), -1);
    FOldFormat = SameText(ext, ".rac");
    FCaption = _("Рейс") + " " + std::to_string(FRaceNumber);
    FValid = FRaceNumber != -1;
}

bool TRace::MoreThan(const TGeoObject* other) const {
    auto* race = dynamic_cast<const TRace*>(other);
    return race ? FRaceNumber >= race->FRaceNumber : TGeoObject::MoreThan(other);
}

std::string TRace::GetObjClassName() const { return "Рейс"; }

TGPList* TRace::GetParamsDefinitions() const { return RaceParamsDefinitions(); }

// Null when the run has no parent or its parent is not a THole.
THole* TRace::Hole() const { return dynamic_cast<THole*>(FParent); }

void TRace::Save() {
    SaveReportParams();
    FModified = false;
}
