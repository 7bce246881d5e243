// The station archive formats of the measurements file: the old 145-byte
// records and the new block stream, with the hole parameters, pore list and
// note files both share.
#pragma once

#include "MFilesModel.h"
#include "qdexport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TByteSource;
class TByteSink;

// Loads what the two station formats share: hole parameters, pore list and notes.
class QD_API TMeasuresReaderWriter_rac : public TMeasuresReaderWriter {
public:
    using TMeasuresReaderWriter::TMeasuresReaderWriter;
    void LoadHoleParams();
    void ParcePoreInfo();
    void LoadNotes();
    void LoadNoteFile(const std::string& FileName);
};

// Old station format: 145-byte records, the hole's "inpgti.nbl" and the run's ".rac".
class QD_API TMeasuresReaderWriter_Old : public TMeasuresReaderWriter_rac {
public:
    using TMeasuresReaderWriter_rac::TMeasuresReaderWriter_rac;
    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;  // fails: never written
    void LoadColumnsString();
    void ParceColumnsString(std::string_view s);
    void LoadParams();
    void ParceMeasureString(std::string_view s, TMeasureRec& Rec) const;
};

// New station format: a stream of typed, length-prefixed blocks.
class QD_API TMeasuresReaderWriter_New : public TMeasuresReaderWriter_rac {
public:
    using TMeasuresReaderWriter_rac::TMeasuresReaderWriter_rac;
    void LoadFromStream(TByteSource& Stream) override;
    void SaveToStream(std::string& Stream) override;
    // Streams the records to the file instead of building it in memory.
    void SaveToFile(const std::string& FileName) override;
    void ParseMeasures(std::string_view s);
    void ParceColumns(std::string_view s);
    void AddParamRec(std::string_view s);
    void AddNoteRec(std::string_view s) {}  // note blocks carry nothing the model reads
    void SaveParams(std::string& Stream);
    void SaveColumns(std::string& Stream);
    void SaveNotes();
    void SaveMeasures(TByteSink& Stream);
    std::string GetNoteString(const TNoteRec& N) const;

private:
    std::string SaveHead();
    void ReserveFor(size_t rest);  // room for the records a stream's rest can hold
    void RewriteNoteFile(const std::string& path, const std::vector<std::string>& written);
    void UpdatePositions();

    std::vector<int32_t> FPos;  // value position of each column
    bool FIdentity = false;  // column k reads value k
};
