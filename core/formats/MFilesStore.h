// The packed records of a measurements file: one array per field, values in
// fixed-stride slots.
#pragma once

#include "BigBlocks.h"
#include "MFilesRecords.h"

#include <cstddef>
#include <cstdint>

// The packed records of a file: one slot of Stride() values per record in one
// array, the record's own value count beside it; values past a record's count are 0.
class QD_API TMeasureStore {
public:
    size_t Size() const { return FTimes.size(); }
    size_t Stride() const { return FStride; }
    float Height(size_t i) const { return FHeights[i]; }
    uint32_t UnixTime(size_t i) const { return FTimes[i]; }
    uint8_t Operation(size_t i) const { return FOps[i]; }
    int32_t RaceNumber(size_t i) const { return FRaces[i]; }
    uint32_t Count(size_t i) const { return FCounts[i]; }
    const float* Values(size_t i) const { return FValues.data() + i * FStride; }
    float* Values(size_t i) { return FValues.data() + i * FStride; }

    void SetHeight(size_t i, float h) { FHeights[i] = h; }
    void SetUnixTime(size_t i, uint32_t t) { FTimes[i] = t; }
    void SetOperation(size_t i, uint8_t op) { FOps[i] = op; }
    void SetRaceNumber(size_t i, int32_t n) { FRaces[i] = n; }
    void SetCount(size_t i, uint32_t n);  // new values are 0

    void Reserve(size_t records, size_t stride);
    void Append(const TMeasureRec& Rec);
    // Appends a record of `count` values and answers its slot: the caller writes
    // the first `count` values, the rest of the slot is 0. Valid until the next change.
    float* AppendSlot(float height, uint32_t time, uint8_t op, int32_t race, size_t count);
    void Insert(size_t i, const TMeasureRec& Rec);
    void Get(size_t i, TMeasureRec& Rec) const;
    void Erase(size_t first, size_t last);  // removes records [first, last)
    void PopBack() { Erase(Size() - 1, Size()); }
    // Moves record `from` to position `to` (to <= from); used to compact in place.
    void MoveRecord(size_t from, size_t to);
    void Clear();
    // Gives back reserved room when it is more than a sixteenth of what is used.
    void ShrinkToFit();
    // Heap bytes held by the records.
    size_t MemoryUsed() const;

private:
    void Widen(size_t stride);

    // Big arrays are mapped in huge pages (BigBlocks.h).
    TBigVector<float> FHeights;
    TBigVector<uint32_t> FTimes;
    TBigVector<uint8_t> FOps;
    TBigVector<int32_t> FRaces;
    TBigVector<uint32_t> FCounts;
    TBigRawVector<float> FValues;  // every slot written whole by whoever adds it
    size_t FStride = 0;
};
