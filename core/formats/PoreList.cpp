#include "PoreList.h"

#include "RParcer.h"
#include "misc.h"

#include <map>

TPoreItem* TPoreInfo::Add() {
    FItems.push_back(std::make_unique<TPoreItem>());
    return FItems.back().get();
}

void TPoreInfo::Load(const std::vector<std::string>& SL) {
    Clear();
    int32_t n = StrToIntDef(StripQuote(ValueOfName(SL, "size")), 0);
    // Only the "item<i>" lines present can give items: collect their numbers
    // instead of asking for every i up to a "size" that may be huge.
    std::map<int32_t, std::string> items;
    for (const auto& line : SL) {
        auto eq = line.find('=');
        if (eq == std::string::npos || eq < 5 || !SameText(std::string_view(line).substr(0, 4), "item"))
            continue;
        std::string digits = line.substr(4, eq - 4);
        int32_t i;
        if (digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos ||
            !TryStrToInt(digits, i) || i < 1 || i > n)
            continue;
        items.emplace(i, line.substr(eq + 1));  // the first line of a name wins
    }
    for (const auto& [i, raw] : items) {
        std::string value = StripQuote(raw);
        if (value.empty()) continue;
        std::vector<std::string> f = SplitCommaText(value);
        TPoreItem* item = Add();
        auto number = [&](size_t k) { return float(StrToFloatDef(StripQuote(f[k]), 0)); };
        if (f.size() > 0) item->Caption = StripQuote(f[0]);
        if (f.size() > 1) item->Start = number(1);
        if (f.size() > 2) item->Length = number(2);
        if (f.size() > 3) item->Diameter = number(3);
        if (f.size() > 4) item->Used = number(4) != 0;
        if (f.size() > 5) item->Comment = StripQuote(f[5]);
    }
}
