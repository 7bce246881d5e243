// Measurements file model: the records, columns, header parameters and notes of
// one run's measurement file, with the readers and writers of its formats. The
// parts, by topic:
//   MFilesRecords.h  rows outside the store, the subsystem's failure and messages
//   MFilesStore.h    the packed records
//   MFilesModel.h    the file model (TMeasuresFile) and the reader-writer base
//   MFilesStation.h  the old and new station formats
//   MFilesLas.h      the LAS text format
//   NoteLine.h       note lines of note files and of LAS
#pragma once

#include "MFilesLas.h"
#include "MFilesModel.h"
#include "MFilesRecords.h"
#include "MFilesStation.h"
#include "MFilesStore.h"
#include "NoteLine.h"
