#include "CategoryPalette.h"

#include "Ops.h"
#include "Translate.h"

#include <algorithm>

uint32_t CategoryColorOfKind(int32_t kind) {
    int c = std::clamp(int(OperationGroup(kind)), 0, kCategoryCount - 1);
    return kCategoryColors[size_t(c)];
}

std::string CategoryName(int category) {
    // OperationGroupName names a kind's category; kind codes 0, 3, 10, 24, 34,
    // 44 and 5 open the seven categories in order.
    static constexpr std::array<int32_t, kCategoryCount> firstKind{0, 3, 10, 24, 34, 44, 5};
    return _(OperationGroupName(firstKind[size_t(std::clamp(category, 0, kCategoryCount - 1))]));
}
