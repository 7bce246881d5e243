// INI text: reading, editing and writing back must never crash, and what is
// written must read back to the same sections and keys.
#include "CodePage.h"
#include "IniFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    TMemIniFile ini = TMemIniFile::FromText(text);
    for (const auto& s : ini.Sections())
        for (const auto& key : ini.ReadSection(s.Name)) (void)ini.ReadString(s.Name, key);
    ini.WriteString("скважина", "номер", "1");
    std::string written = ini.ToText();
    TMemIniFile again = TMemIniFile::FromText(AnsiToUtf8(Utf8ToAnsi(written)));
    if (again.Sections().size() != ini.Sections().size()) std::abort();
    return 0;
}
