// The pore list of a hole parameter file.
#include "CodePage.h"
#include "GeoObj.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    SplitLines(DecodeText(std::string_view(reinterpret_cast<const char*>(data), size)), lines);
    TPoreInfo pores;
    pores.Load(lines);
    return 0;
}
