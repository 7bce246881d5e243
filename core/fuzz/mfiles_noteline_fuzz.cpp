// One note line, in both styles (station note file and LAS "~O"): the
// tokenizer, the note fields and the line written back.
#include "MFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    for (TNoteLineStyle style : {TNoteLineStyle::Station, TNoteLineStyle::Las}) {
        TNoteRec n = DecodeNoteLine(line, style);
        TNoteRec back = DecodeNoteLine(EncodeNoteLine(n, style), style);
        bool plain = n.text.find_first_of("\" ") == std::string::npos &&
                     n.Name.find_first_of("\" ") == std::string::npos;
        if (plain && (back.UnixTime != n.UnixTime || back.Color != n.Color || back.FontSize != n.FontSize ||
                      back.vertical != n.vertical || back.indices != n.indices || back.text != n.text))
            __builtin_trap();
    }
    return 0;
}
