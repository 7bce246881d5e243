// The text, number and time helpers shared by the core library, the program and
// plug-ins, in one include.
#pragma once

#include "DateTime.h"
#include "Exception.h"
#include "FileIO.h"
#include "FormatSettings.h"
#include "Numbers.h"
#include "Text.h"

#include <memory>
#include <vector>

// Destroys every object, the last first, then empties the list.
template <class T> void ClearList(std::vector<std::unique_ptr<T>>* list) {
    if (!list) return;
    while (!list->empty()) list->pop_back();
}
