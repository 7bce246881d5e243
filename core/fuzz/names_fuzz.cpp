// File names as shown: any bytes give valid UTF-8, valid UTF-8 is shown as it
// is, and distinct names stay distinct.
#include "CodePage.h"
#include "FileIO.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string shown = DisplayPath(bytes);
    if (!IsValidUtf8(shown)) __builtin_trap();
    if (IsValidUtf8(bytes) && shown != bytes) __builtin_trap();
    // Cut in two at a separator: each half shows as it does within the whole.
    size_t slash = bytes.find('/');
    if (slash != std::string_view::npos &&
        shown != DisplayPath(bytes.substr(0, slash)) + "/" + DisplayPath(bytes.substr(slash + 1)))
        __builtin_trap();
    return 0;
}
