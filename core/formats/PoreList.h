// The hole's pore (casing) list: "size" and "item<N>" lines of the hole
// parameters, each item a comma text of caption, start, length, diameter, used
// flag and comment.
#pragma once

#include "qdexport.h"

#include <memory>
#include <string>
#include <vector>

class TGeoObject;

// One interval of the hole's pore (casing) list.
struct TPoreItem {
    std::string Caption;
    float Start = 0;
    float Length = 0;
    float Diameter = 0;
    bool Used = false;
    std::string Comment;
};

class QD_API TPoreInfo {
public:
    TPoreItem* Add();
    void Clear() { FItems.clear(); }
    // From the parameter lines of a tree object (defined with the object tree).
    void Load(TGeoObject* Obj);
    // From "name=value" lines of a hole parameter file.
    void Load(const std::vector<std::string>& SL);
    int GetCount() const { return int(FItems.size()); }
    int Count() const { return GetCount(); }
    TPoreItem* GetPoreItem(int index) const { return FItems[size_t(index)].get(); }
    TPoreItem* Items(int index) const { return GetPoreItem(index); }

private:
    std::vector<std::unique_ptr<TPoreItem>> FItems;
};
