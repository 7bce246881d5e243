// One line of a note file: the tokenizer, the note fields and the line written back.
#include "MFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    TNoteRec n = ParseNoteLine(line);
    TMeasuresFile f;
    TMeasuresReaderWriter_New w(&f);
    std::string written = w.GetNoteString(n);
    TNoteRec back = ParseNoteLine(written);
    if (n.text.find('"') == std::string::npos && n.text.find(' ') == std::string::npos &&
        (back.UnixTime != n.UnixTime || back.Color != n.Color || back.FontSize != n.FontSize ||
         back.vertical != n.vertical || back.indices != n.indices))
        __builtin_trap();
    return 0;
}
