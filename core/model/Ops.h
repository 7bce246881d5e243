// Drilling operations: the table of operation kinds, the catalogue of kinds and
// groups, and the operations journal of a hole with its file "opers.bin".
#pragma once

#include "misc.h"
#include "qdexport.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- the table of operation kinds ----

// One kind of the fixed table: category (0..6), a second classification number,
// display name and short name.
struct TDrillOP {
    int32_t tepgroup;
    int32_t typegroup;
    std::string_view name;
    std::string_view sname;
};

inline constexpr int kOperationKindCount = 54;
// Indexed by kind code 0..53.
QD_API extern const std::array<TDrillOP, kOperationKindCount> AllOperations;

// Texts and category of a kind code; codes outside the table get fallbacks
// ("Неизв.(code)", "неизв", category 6 "Прочее"). Names of the table are
// source texts for the caller to translate; the name of a code outside it is
// already in the interface's language ("Unknown (54)" in English), and
// translating it again leaves it as it is.
QD_API std::string OperationName(int32_t code);
QD_API std::string OperationShortName(int32_t code);
QD_API int32_t OperationGroup(int32_t code);
QD_API std::string OperationGroupName(int32_t code);  // name of OperationGroup(code)

// ---- the catalogue of kinds and groups ----

class TOperationGroup;

class QD_API TSingleOperation {
public:
    TSingleOperation(int32_t ACode, std::string AName, std::string AShortName);
    void Join(TOperationGroup* AGroup);
    int32_t Code() const { return FCode; }
    const std::string& ShortName() const { return FShortName; }
    const std::string& Name() const { return FName; }

private:
    int32_t FCode;
    std::string FShortName;
    std::string FName;
};

// A named group of kinds; the kinds belong to the catalogue.
class QD_API TOperationGroup {
public:
    TOperationGroup(std::string AName, std::string AShortName);
    void Add(TSingleOperation* op);  // a member added again changes nothing
    TSingleOperation* GetOperation(int index) const;
    TSingleOperation* Operations(int index) const { return GetOperation(index); }
    int GetCount() const { return int(FList.size()); }
    int Count() const { return GetCount(); }
    const std::string& ShortName() const { return FShortName; }
    const std::string& Name() const { return FName; }

private:
    std::vector<TSingleOperation*> FList;
    std::string FShortName;
    std::string FName;
};

// Kinds filed by short name, and two schemes of groups (tep groups and oper
// groups) filed by their short names. Lookups ignore letter case.
class QD_API TOperationsList {
public:
    TOperationsList();
    TOperationsList(const TOperationsList&) = delete;
    TOperationsList& operator=(const TOperationsList&) = delete;
    ~TOperationsList();

    TOperationGroup* AddTepGroup(const std::string& AName, const std::string& AShortName);
    TOperationGroup* AddOperGroup(const std::string& AName, const std::string& AShortName);
    TSingleOperation* AddOp(int32_t ACode, const std::string& AName, const std::string& AShortName,
                            const std::vector<std::string>& groups);
    // The kind filed under a short name, or null.
    TSingleOperation* GetOpByName(const std::string& OpName) const;
    TSingleOperation* Opers(const std::string& OpName) const { return GetOpByName(OpName); }
    // A tep group, else an oper group, of that short name; null if none.
    TOperationGroup* GetGroupByName(const std::string& OpName) const;
    TOperationGroup* Groups(const std::string& OpName) const { return GetGroupByName(OpName); }

    int OperationCount() const { return int(FAllOperations.size()); }
    int TepGroupCount() const { return int(FTepGroups.size()); }
    int OperGroupCount() const { return int(FOperGroups.size()); }

private:
    template <class T> using TFiled = std::map<std::string, std::unique_ptr<T>>;
    template <class T> static T* File(TFiled<T>& list, const std::string& key, std::unique_ptr<T> obj);

    void CreateGroups();
    void CreateOperations();

    TFiled<TSingleOperation> FAllOperations;
    TFiled<TOperationGroup> FTepGroups;
    TFiled<TOperationGroup> FOperGroups;
};

// The process-wide catalogue, built on first use and read-only afterwards.
QD_API TOperationsList& OpList();

// ---- the operations journal ----

// A file that does not begin with a valid pilot record.
class QD_API EBadPilot : public Exception {
public:
    using Exception::Exception;
};

// One interval of the journal: start, stop, kind code and a note (UTF-8). Most
// notes are empty, so a note is held apart: an interval takes 32 bytes.
class QD_API TOperation {
public:
    TOperation() = default;
    TOperation(TDateTime AStart, TDateTime AStop, int32_t AKind, std::string AText = {})
        : FStart(AStart), FStop(AStop), FKind(AKind) {
        if (!AText.empty()) SetText(std::move(AText));
    }
    TOperation(const TOperation& Op) { *this = Op; }
    TOperation(TOperation&&) noexcept = default;
    TOperation& operator=(const TOperation& Op);
    TOperation& operator=(TOperation&&) noexcept = default;

    TDateTime Start() const { return FStart; }
    TDateTime Stop() const { return FStop; }
    int32_t Kind() const { return FKind; }
    const std::string& Text() const {
        static const std::string empty;
        return FText ? *FText : empty;
    }
    void SetStart(TDateTime v) { FStart = v; }
    void SetStop(TDateTime v) { FStop = v; }
    void SetKind(int32_t v) { FKind = v; }
    void SetText(std::string v);

    void Assign(const TOperation& Op) { *this = Op; }
    void AssignTo(TOperation& Op) const { Op = *this; }
    std::unique_ptr<TOperation> Copy() const { return std::make_unique<TOperation>(*this); }

    // One record of "opers.bin": start, stop, kind, note in Windows-1251 ending
    // with a zero byte. Reading throws Exception "bad operation" when fewer than
    // 20 bytes are left; start and stop are exchanged when start is after stop.
    void LoadFromStream(std::istream& Stream);
    void SaveToStream(std::ostream& Stream) const;
    // Decodes one record at p; returns the position after it.
    const char* Decode(const char* p, const char* end);
    void Encode(std::string& out) const;

    bool operator==(const TOperation& Op) const;

private:
    TDateTime FStart = 0;
    TDateTime FStop = 0;
    int32_t FKind = 0;
    std::unique_ptr<std::string> FText;  // null for an empty note
};

// A hole's time line of operations. The journal holds its operations by value:
// a pointer or reference handed out stays valid until the list next changes.
class QD_API TOperations {
public:
    TOperations() = default;

    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string name) { FFileName = std::move(name); }

    int GetCount() const { return int(FOperations.size()); }
    int Count() const { return GetCount(); }
    // Throws Exception for a position outside 0..Count-1.
    TOperation* GetOperation(int index);
    const TOperation* GetOperation(int index) const;
    TOperation* Operations(int index) { return GetOperation(index); }
    const TOperation* Operations(int index) const { return GetOperation(index); }
    const std::vector<TOperation>& Items() const { return FOperations; }

    TOperation* Add();
    TOperation* Insert(int index);  // 0..Count
    TOperation* AddOperation(TDateTime AStart, TDateTime AStop, int32_t AKind);
    void Append(const TOperations& AOps);
    // Takes the operation out of the list; it is handed over through `taken` when
    // given. Returns its former position, or -1 if it is not in this journal.
    int Remove(const TOperation* Op, std::unique_ptr<TOperation>* taken = nullptr);
    void Delete(int i);
    int IndexOf(const TOperation* Op) const;
    void Clear() { FOperations.clear(); }

    // Searches in list order.
    int OpAt(TDateTime When) const;
    int Left(TDateTime When) const;
    int Right(TDateTime When) const;
    void CalcIntervalIndices(TDateTime Start, TDateTime Stop, int& AStart, int& AStop) const;
    int32_t MinOperation() const;
    int32_t MaxOperation() const;

    // Copies of the operations overlapping the window, clipped to it.
    std::unique_ptr<TOperations> Slice(TDateTime Start, TDateTime Stop) const;
    // Days that kind Op occupies inside the window; 0 for Start or Stop stands for
    // the journal's first start or last stop.
    double TimeOf(int32_t Op, TDateTime Start, TDateTime Stop) const;

    // Editing rules; each runs in one sweep over the list (after sorting).
    void Sort();
    void Pack();
    void RemoveDuplicates();
    void RemoveEmptyOperations();
    void MakeContinuous();
    void ReplaceOp(int32_t AFrom, int32_t ATo);
    void RemoveOp(int32_t AOp);

    // Reading appends to the journal; operations read before a failure stay.
    // Throws EBadPilot for a bad pilot record, Exception "bad operation" for a
    // record cut short.
    void LoadFromStream(std::istream& Stream);
    void LoadFromBytes(std::string_view bytes);
    // Replaces the content with the file's; a missing file gives an empty journal
    // and a damaged one what could be read. An existing file that cannot be read
    // throws Exception.
    void LoadFromFile(const std::string& FName);
    // Replaces the file named by FileName atomically.
    void Save() const;
    void SaveToStream(std::ostream& Stream) const;
    std::string SaveToBytes() const;
    [[noreturn]] static void BadPilot();

private:
    // Appends the records of a journal file's bytes; true when the list was
    // empty and the records came in ascending order of start.
    bool DecodeRecords(std::string_view bytes);

    std::string FFileName;
    std::vector<TOperation> FOperations;
};
