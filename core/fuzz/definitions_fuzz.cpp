// Definition files: any content gives a definition set, never a crash.
#include "CodePage.h"
#include "PInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto list =
        TGPList::LoadFromText(DecodeText(std::string_view(reinterpret_cast<const char*>(data), size)));
    for (int g = 0; g < list->Count(); ++g)
        for (int i = 0; i < list->GetVarList(g)->Count(); ++i) {
            TGParamInfo* info = list->GetVarList(g)->GetInfos(i);
            (void)TGParamInfo::GetStr(info->GetVar(info->Caption()));
        }
    return 0;
}
