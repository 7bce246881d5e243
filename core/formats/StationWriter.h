// Writers of the station layouts that the readers in RParcer take apart: column
// descriptors of both layouts and the 145-byte records of old ".tim" files, byte
// for byte as the station writes them.
#pragma once

#include "RParcer.h"
#include "qdexport.h"

#include <string>
#include <vector>

// One column descriptor; texts in UTF-8, written in Windows-1251.
struct TStationColumn {
    std::string Name, Units, ShortName, VarName;
    float Min = 0, Max = 0;
};

// Appends one descriptor: four zero-terminated texts, then min and max; the old
// layout has 12 unused bytes before them and 5 after.
QD_API void WriteColumnDescriptor(std::string& out, const TStationColumn& column, bool OldFormat);
// An old column list ("inpgti.nbl"): the descriptors one after the other.
QD_API std::string OldColumnList(const std::vector<TStationColumn>& columns);
// Appends one old record of kOldRecordSize bytes.
QD_API void WriteOldRecord(std::string& out, const TOldMeasureRec& rec);
