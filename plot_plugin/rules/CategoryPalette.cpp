/*
 * Finds a kind's colour, clamping its group into the palette's range.
 */
#include "CategoryPalette.h"

#include "Ops.h"

#include <algorithm>

uint32_t CategoryColorOfKind(int32_t kind) {
    int c = std::clamp(int(OperationGroup(kind)), 0, kCategoryCount - 1);
    return kCategoryColors[size_t(c)];
}
