// LAS 1.20 text format of the measurements file. Until its reader and writer are
// in, LAS files are refused with a clear message.
#include "MFiles.h"

void TMeasuresReaderWriter_Las::LoadFromStream(TByteSource&) {
    FMeasuresFile->Error("Формат LAS пока не поддерживается");
}

void TMeasuresReaderWriter_Las::SaveToStream(std::string&) {
    FMeasuresFile->Error("Формат LAS пока не поддерживается");
}
