/*
 * Lays the object tree out as a flat list in which everything below an entry follows it directly,
 * up to its End, so a subtree is a range of indexes. The constructor walks the tree once, then
 * settles the captions of the children of each top entry; Refresh does the same for one object and
 * its siblings. Match reads only the folded text kept in the entries, so a changed caption is
 * found only after Refresh.
 */
#include "TreeFind.h"

#include "FileIO.h"
#include "GeoObj.h"
#include "Places.h"
#include "Text.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The name on disk the find looks at besides the caption: a hole's directory,
// a run's file; an area has none of its own.
std::string NameOnDisk(const TGeoObject* obj) {
    if (dynamic_cast<const THole*>(obj))
        return DisplayPath(ExtractFileName(RemoveTrailingSlash(obj->Path())));
    if (dynamic_cast<const TRace*>(obj)) return DisplayPath(ExtractFileName(obj->Path()));
    return {};
}

}  // namespace

std::string TreeKey(const TGeoObject* obj) { return obj->GetObjClassName() + '\n' + obj->Path(); }

std::string FoldForFind(std::string_view text) { return LowerCase(text); }

TTreeIndex::TTreeIndex(TGeoObject* root) {
    if (!root) return;
    for (int i = 0; i < root->ItemCount(); ++i) Add(root->Items(i), -1, 0);
    for (int i = 0; i < Count(); ++i)
        if (FEntries[size_t(i)].Depth == 0) NameSiblings(i);
}

void TTreeIndex::Add(TGeoObject* obj, int parent, int depth) {
    const int at = Count();
    // This reference dies as soon as the recursion below grows the vector, so End is set through
    // the index afterwards.
    TEntry& e = FEntries.emplace_back();
    e.Obj = obj;
    e.Parent = parent;
    e.Depth = depth;
    e.Caption = obj->Caption();
    Fold(e);
    FEntryOf[obj] = at;
    for (int i = 0; i < obj->ItemCount(); ++i) Add(obj->Items(i), at, depth + 1);
    FEntries[size_t(at)].End = Count();
}

void TTreeIndex::Fold(TEntry& e) const {
    e.Folded = FoldForFind(e.Obj->Caption()) + '\n' + FoldForFind(NameOnDisk(e.Obj));
}

int TTreeIndex::Find(const TGeoObject* obj) const {
    auto it = FEntryOf.find(obj);
    return it == FEntryOf.end() ? -1 : it->second;
}

void TTreeIndex::NameSiblings(int parent) {
    const TEntry& p = FEntries[size_t(parent)];
    // The holes of one area by their folded caption: "Скважина 1" twice is
    // told apart by the directories.
    std::unordered_map<std::string, int> holesOf;
    auto caption = [this](int i) {
        return FEntries[size_t(i)].Folded.substr(0, FEntries[size_t(i)].Folded.find('\n'));
    };
    // Going from End to End visits the direct children only: with a child at 1 whose End is 4, the
    // next one is at 4.
    for (int i = parent + 1; i < p.End; i = FEntries[size_t(i)].End)
        if (dynamic_cast<THole*>(FEntries[size_t(i)].Obj)) ++holesOf[caption(i)];
    for (int i = parent + 1; i < p.End; i = FEntries[size_t(i)].End) {
        TEntry& e = FEntries[size_t(i)];
        // Starts from the plain caption again, so a second call neither doubles the directory name
        // nor keeps one no longer needed.
        e.Caption = e.Obj->Caption();
        if (dynamic_cast<THole*>(e.Obj) && holesOf[caption(i)] > 1)
            e.Caption += " (" + NameOnDisk(e.Obj) + ")";
    }
}

void TTreeIndex::Refresh(const TGeoObject* obj) {
    const int i = Find(obj);
    if (i < 0) return;
    TEntry& e = FEntries[size_t(i)];
    e.Caption = obj->Caption();
    Fold(e);
    if (e.Parent >= 0) NameSiblings(e.Parent);
}

std::vector<uint8_t> TTreeIndex::Match(std::string_view text) const {
    std::vector<uint8_t> flags(FEntries.size(), text.empty() ? kShown : 0);
    if (text.empty()) return flags;
    const std::string folded = FoldForFind(text);
    int covered = 0;  // entries before this one are shown already
    for (int i = 0; i < Count(); ++i) {
        const TEntry& e = FEntries[size_t(i)];
        if (e.Folded.find(folded) == std::string::npos) continue;
        flags[size_t(i)] |= kFound;
        // Starting at covered marks no entry twice: after a hit at 1 with End 4, a hit at 2 starts
        // at 4 and has nothing left to mark.
        for (int j = std::max(i, covered); j < e.End; ++j) flags[size_t(j)] |= kShown;
        covered = std::max(covered, e.End);
        // An ancestor already open had its own ancestors opened by an earlier hit, so the climb
        // can stop there.
        for (int p = e.Parent; p >= 0 && !(flags[size_t(p)] & kOpen); p = FEntries[size_t(p)].Parent)
            flags[size_t(p)] |= kShown | kOpen;
    }
    return flags;
}

std::vector<TGeoObject*> TTreeIndex::ObjectsOf(const std::vector<std::string>& keys) const {
    std::vector<TGeoObject*> objects;
    if (keys.empty()) return objects;
    const std::unordered_set<std::string> wanted(keys.begin(), keys.end());
    for (const TEntry& e : FEntries)
        if (wanted.count(TreeKey(e.Obj))) objects.push_back(e.Obj);
    return objects;
}
