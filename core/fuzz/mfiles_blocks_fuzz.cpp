// The block-stream reader of the new station format, and its writer on what was read.
#include "FuzzDir.h"
#include "MFiles.h"
#include "RParcer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMeasuresFile f(PathJoin(FuzzDir(), "1.realtim"));
    f.SetNeedSaveNotes(false);
    try {
        TByteSource source = TByteSource::FromBytes(bytes);
        f.LoadFromStream(source);
    } catch (const Exception&) {
        return 0;
    }
    std::string saved;
    try {
        f.SaveToStream(saved);
    } catch (const EMeasuresFileError&) {
        return 0;  // more than the format holds
    }
    TMeasuresFile again(PathJoin(FuzzDir(), "1.realtim"));
    TByteSource source = TByteSource::FromBytes(saved);
    again.LoadFromStream(source);
    if (again.MeasuresCount() != f.MeasuresCount() || again.ColumnCount() != f.ColumnCount()) std::abort();
    return 0;
}
