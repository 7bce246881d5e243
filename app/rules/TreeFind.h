// The rows of the object tree as a flat list, with the captions the tree
// shows and the rule of the find field above it. No window is needed here:
// tests drive it directly, and the tree's worker builds it with the tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TGeoObject;

// What identifies an object across two builds of the tree (a reload, a
// change of language): its class and its path. An area shares its path with
// the hole that created it, so the class is part of the key.
std::string TreeKey(const TGeoObject* obj);

// The text the find compares: letter case folded (Cyrillic and Latin alike).
std::string FoldForFind(std::string_view text);

class TTreeIndex {
public:
    struct TEntry {
        TGeoObject* Obj = nullptr;
        int Parent = -1;  // the entry above; -1 at the top
        int End = 0;  // one past the last entry below this one
        int Depth = 0;  // 0 at the top
        // What the tree shows: the caption, and for a hole whose caption
        // another hole of its area has too, its directory name in brackets.
        std::string Caption;
        // The folded caption and name on disk (a hole's directory, a run's
        // file), one line each, so that a find never spans the two.
        std::string Folded;
    };

    // Entry bits of Match: shown, opened to show what was found below it,
    // found itself.
    enum : uint8_t { kShown = 1, kOpen = 2, kFound = 4 };

    // The objects below root (not root itself) depth first, in their own order.
    explicit TTreeIndex(TGeoObject* root = nullptr);

    const std::vector<TEntry>& Entries() const { return FEntries; }
    int Count() const { return int(FEntries.size()); }
    // The entry of an object; -1 for none.
    int Find(const TGeoObject* obj) const;
    // The object's caption has changed (a hole's number): its entry, and the
    // captions of the holes beside it, follow.
    void Refresh(const TGeoObject* obj);

    // Which entries a find keeps, one byte per entry: an area, hole or run
    // whose caption or name on disk holds the text, ignoring letter case, is
    // shown with everything below it and with its ancestors, which are open
    // (kOpen) so that it can be seen. An empty text shows everything and
    // opens nothing.
    std::vector<uint8_t> Match(std::string_view text) const;
    // The objects of these keys (TreeKey) in this tree, in tree order.
    std::vector<TGeoObject*> ObjectsOf(const std::vector<std::string>& keys) const;

private:
    void Add(TGeoObject* obj, int parent, int depth);
    void NameSiblings(int parent);
    void Fold(TEntry& e) const;

    std::vector<TEntry> FEntries;
    std::unordered_map<const TGeoObject*, int> FEntryOf;
};
