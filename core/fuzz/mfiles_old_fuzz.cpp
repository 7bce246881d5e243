// The old station format: ".tim" records with the hole's "inpgti.nbl" and the run's ".rac".
// Input: two little-endian 16-bit lengths, the ".nbl" bytes, the ".rac" bytes, the records.
#include "FuzzDir.h"
#include "MFiles.h"
#include "RParcer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 4, size - 4);
    size_t nblSize = std::min(in.size(), size_t(data[0] | data[1] << 8));
    size_t racSize = std::min(in.size() - nblSize, size_t(data[2] | data[3] << 8));
    WriteScratchFile(PathJoin(FuzzDir(), "inpgti.nbl"), in.substr(0, nblSize));
    WriteScratchFile(PathJoin(FuzzDir(), "1.rac"), in.substr(nblSize, racSize));
    TMeasuresFile f(PathJoin(FuzzDir(), "1.tim"));
    try {
        TByteSource source = TByteSource::FromBytes(in.substr(nblSize + racSize));
        f.LoadFromStream(source);
    } catch (const EMeasuresFileError&) {}
    return 0;
}
