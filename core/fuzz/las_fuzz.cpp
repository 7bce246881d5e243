// LAS text read into the measurements file model, the step operations on what
// was read, and the text written again: a file written and read back must
// write the same text once more.
#include "MFiles.h"
#include "RParcer.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string Save(TMeasuresFile& f) {
    std::string bytes;
    f.SaveToStream(bytes);
    return bytes;
}

void Load(TMeasuresFile& f, std::string_view bytes) {
    TByteSource source = TByteSource::FromBytes(bytes);
    f.LoadFromStream(source);
}

// A double quote inside a note's name or text cannot be written back: the note
// line has no escape for it.
bool QuoteInNotes(const TMeasuresFile& f) {
    for (int i = 0; i < f.NotesCount(); ++i)
        if (f.GetNoteRec(i)->text.find('"') != std::string::npos ||
            f.GetNoteRec(i)->Name.find('"') != std::string::npos)
            return true;
    return false;
}

// Records that filling the gaps would insert, up to a limit.
double FillCount(const TMeasuresFile& f) {
    double step = f.MeasureStep(), n = 0;
    for (int i = 1; i < f.MeasuresCount() && step > 0; ++i) {
        double d = f.GetHeight(i) - f.GetHeight(i - 1);
        if (!std::isfinite(d)) return INFINITY;
        if (d > 0) n += d / step;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    TMeasuresFile f("1.las");
    Load(f, in);
    std::string first = Save(f);

    TMeasuresFile second("1.las");
    Load(second, first);
    std::string again = Save(second);
    TMeasuresFile third("1.las");
    Load(third, again);
    if (Save(third) != again && !QuoteInNotes(second)) __builtin_trap();

    if (FillCount(f) < 20000) f.AdjustStep(nullptr);
    f.ChangeStepH(0.5);
    f.AppendFile(&second);
    f.SetFileName("2.txt");  // a time file read and written as LAS
    f.ChangeStep(10);
    Save(f);
    return 0;
}
