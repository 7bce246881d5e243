// The object tree of a data directory: root, areas, holes and runs.
#pragma once

#include "PInfo.h"
#include "PoreList.h"
#include "RParcer.h"
#include "Variant.h"
#include "misc.h"
#include "qdexport.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TOperations;
class THole;
class TRace;
class TRaceStats;

// Base of every node: caption, path, parameter lines "name=value" and owned children.
class QD_API TGeoObject {
public:
    TGeoObject(TGeoObject* AParentObj, std::string APath);
    virtual ~TGeoObject();
    TGeoObject(const TGeoObject&) = delete;
    TGeoObject& operator=(const TGeoObject&) = delete;

    // Virtual operations, in their fixed order.
    virtual std::string GetParam(const std::string& name);
    virtual void SetParam(const std::string& name, const std::string& value);
    virtual void ParamsNeeded();
    virtual bool MoreThan(const TGeoObject* other) const;
    virtual std::string GetObjClassName() const;
    virtual TGPList* GetParamsDefinitions() const;
    virtual bool ParceReportString(const std::string& s, Variant& v);
    virtual void PropsChanged();
    virtual void Save();

    // Inserts before the first child that sorts after it (MoreThan); takes ownership.
    // A child already in the list stays where it is.
    TGeoObject* AddChild(std::unique_ptr<TGeoObject> child);
    // Takes a child out of the list without destroying it.
    std::unique_ptr<TGeoObject> RemoveChild(TGeoObject* child);
    void DropChildren();  // destroys all children, the last first
    TGeoObject* GetItem(int index) const { return FChildren[size_t(index)].get(); }
    TGeoObject* Items(int index) const { return GetItem(index); }
    int GetItemCount() const { return int(FChildren.size()); }
    int ItemCount() const { return GetItemCount(); }

    int GetParamCount();  // loads the parameters first
    std::string GetParamsText();  // loads the parameters first; lines joined with CR LF
    void SetParamsText(const std::string& text);
    // The parameter lines as they are, without loading anything.
    const std::vector<std::string>& ParamLines() const { return FParams; }

    TGeoObject* Parent() const { return FParent; }
    const std::string& Path() const { return FPath; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string caption) { FCaption = std::move(caption); }
    bool Modified() const { return FModified; }
    void SetModified(bool m) { FModified = m; }
    bool Valid() const { return FValid; }
    void* TreeNode() const { return FTreeNode; }
    void SetTreeNode(void* node) { FTreeNode = node; }

protected:
    // Value of the first parameter line of that name (quotes stripped), "" if none.
    std::string LookupParam(const std::string& name) const;

    bool FModified = false;
    TGeoObject* FParent = nullptr;
    std::vector<std::unique_ptr<TGeoObject>> FChildren;
    std::vector<std::string> FParams;
    std::string FPath;
    bool FValid = false;
    void* FTreeNode = nullptr;
    std::string FCaption;

    friend class TRoot;
};

// Progress and cancel of a discovery watched from another thread: the walk
// counts the directories it has searched, and once Cancel is set it searches
// no further directory; what it found until then stays in the tree.
struct TDiscovery {
    std::atomic<int> Dirs{0};
    std::atomic<bool> Cancel{false};
};

// The root: built from a data directory in one call.
class QD_API TRoot : public TGeoObject {
public:
    // Directories nested deeper than this below the data directory are not searched.
    static constexpr int kMaxDepth = 100;

    // `discovery`, when given, is updated and read while the constructor runs.
    explicit TRoot(std::string APath, TDiscovery* discovery = nullptr);
    void LoadDir(const std::string& dir);
    // One line per place that discovery left out and why (an unreadable
    // directory or parameter file, a link back to a directory already searched
    // or enclosing the data directory, too deep a nesting).
    const std::vector<std::string>& Skipped() const { return FSkipped; }
    // False when discovery was cancelled before it had searched everything.
    bool Complete() const { return FComplete; }

private:
    struct TVisited;
    void LoadDirOnce(const std::string& dir, TVisited& visited, int depth);
    void Skip(const std::string& path, const std::string& why);
    bool Cancelled();

    std::vector<std::string> FSkipped;
    TDiscovery* FDiscovery = nullptr;
    bool FComplete = true;
};

// An area (field): the holes whose parameter files name the same area.
class QD_API TSquare : public TGeoObject {
public:
    using TGeoObject::TGeoObject;
    std::string GetObjClassName() const override;
};

// A hole (well): a directory holding "inpgti.ini".
class QD_API THole : public TGeoObject {
public:
    THole(TGeoObject* AParentObj, std::string APath);  // APath ends with "/"
    // The same with the directory's listing (ListDirectory) already at hand.
    THole(TGeoObject* AParentObj, std::string APath, const std::vector<TDirEntry>& entries);
    ~THole() override;

    void PropsChanged() override;
    void Save() override;
    std::string GetObjClassName() const override;
    TGPList* GetParamsDefinitions() const override;

    void Load();
    void Load(const std::vector<TDirEntry>& entries);  // the directory's listing
    void LoadNbl();
    void SaveParams();

    const std::string& SquareName() const { return FSquareName; }
    // Whole content of "inpgti.nbl" (raw bytes), empty if there is none.
    const std::string& ParamsString() const { return FParamsString; }
    TRace* Race(int index) const;  // children are runs

    // The hole's operations journal ("opers.bin"), read or rebuilt on first use.
    TOperations* Operations() const { return FOperations.get(); }
    TOperations* GetOperations();
    // Why the last LoadOperations kept the journal in memory only: "opers.bin"
    // could not be opened, or a run's records could not be read for the
    // rebuild. Empty when the journal was read or written.
    const std::string& JournalError() const { return FJournalError; }
    void LoadOperations();
    void ReloadOperations();
    void UpdateOperations();
    void SaveOperations();
    // A new run holding the records of all runs between two date-times.
    std::unique_ptr<TRace> IntervalData(TDateTime AFrom, TDateTime ATo);
    // The runs (still owned by the hole) that overlap the window.
    std::vector<TRace*> IntervalRaces(TDateTime AFrom, TDateTime ATo);

protected:
    std::string FParamsString;
    std::string FSquareName;
    std::unique_ptr<TOperations> FOperations;
    std::string FJournalError;
};

// A drilling run: "N.rac" (old format, records in "N.tim") or "N.realtim".
// The run parameters that describe a run's records: the calculated start,
// stop, depths and speeds, and a column's mean, greatest and least value. A
// run without records has none of them to show, although their stored and
// reported values stay as they are (its counts and sums are 0).
QD_API bool IsRecordFigureParam(const std::string& name);

// Metres per hour of drilling (kind 2) given in days; none without drilling
// time. The run's "скорость_бурения" and every mechanical speed of the
// balance of calendar time are this one figure.
QD_API std::optional<double> DrillingSpeed(double metres, double drillingDays);

// A run's time and depth span: the start and stop of its statistics and the
// depths there; none (Records 0) for a run without records.
struct TRaceSpan {
    TDateTime Start = 0;
    TDateTime Stop = 0;
    double StartDepth = 0;
    double StopDepth = 0;
    int Records = 0;
};

class QD_API TRace : public TGeoObject {
public:
    TRace(TGeoObject* AParentObj, std::string APath);
    ~TRace() override;

    std::string GetParam(const std::string& name) override;
    void ParamsNeeded() override;
    bool MoreThan(const TGeoObject* other) const override;
    std::string GetObjClassName() const override;
    TGPList* GetParamsDefinitions() const override;
    void Save() override;

    int32_t RaceNumber() const { return FRaceNumber; }
    void SetRaceNumber(int32_t n) { FRaceNumber = n; }
    bool OldFormat() const { return FOldFormat; }
    THole* Hole() const;  // the parent hole, or null

    // Records: loaded on first use, kept until dropped or moved.
    void MeasuresNeeded();
    void LoadMeasures();
    void DropMeasures();
    void AppendMeasures(TRace* Race);
    int GetMeasuresCount();
    int MeasuresCount() { return GetMeasuresCount(); }
    const TMeasureRecord& GetMeasure(int index);
    const TMeasureRecord& Measures(int index) { return GetMeasure(index); }
    // The loaded record list, or null when not loaded.
    const TMeasureList* MeasuresList() const { return FMeasures.get(); }
    // Why the last load found the run's record file unreadable (unreadable, not a
    // regular file, too big for this computer); empty when it could be read.
    const std::string& LoadError() const { return FLoadError; }
    // The span of the run's records: from its statistics where they or the
    // records are there; otherwise read from the run's file in one pass that
    // keeps no record (the records a load would keep, and its LoadError), so
    // that a span costs no memory for a run of millions of records.
    TRaceSpan RecordSpan();

    // The column mapping, names and anchors of the run's last load (of the run
    // its records came from, for a run made of others' records); the built-in
    // table before any load. Statistics take their thresholds from it.
    const TRaceParser& Parser() const { return FParser ? *FParser : DefaultRaceParser(); }

    void CalcTimePumping();
    void CalcBlockWear();
    TDateTime TimePumping() const { return FTimePumping; }
    double BlockWear() const { return FBlockWear; }
    TRaceStats* GetStats();
    TRaceStats* Stats() { return GetStats(); }

    // Report parameters.
    std::string GetCalculatedParam(const std::string& name);
    std::string GetStatisticalParam(const std::string& name);
    void SaveReportParams();

    // Journals and time windows.
    std::unique_ptr<TRace> IntervalData(TDateTime AFrom, TDateTime ATo);
    std::unique_ptr<TOperations> RaceOperations();
    void LoadOperations();
    TOperations* GetOperations();
    TOperations* Operations() const { return FOperations.get(); }

protected:
    void LoadOldParams();
    void LoadNewParams();

    int32_t FRaceNumber = -1;
    bool FOldFormat = false;
    std::unique_ptr<TRaceStats> FStats;
    std::unique_ptr<TOperations> FOperations;
    std::unique_ptr<TMeasureList> FMeasures;
    TDateTime FTimePumping = 0;
    double FBlockWear = 0;

    friend class THole;

private:
    class TRunFigures;
    struct TRecordTaker;
    struct TSpanTaker;
    // Reads the run's record file into `take` after `prepare`: whatever goes
    // wrong, what was read stays, and a file that cannot be read sets
    // LoadError.
    template <class Prepare, class Taker> void ReadRecordFile(Prepare prepare, Taker& take);
    std::shared_ptr<const TRaceParser> FParser;
    std::string FLoadError;
    // Changes whenever the record list is loaded, dropped or moved.
    uint64_t FMeasuresVersion = 0;
    friend class TRaceStats;
    friend class TStatCounter;
};

// Statistics of one parameter of one run.
class QD_API TStatCounter {
public:
    TStatCounter(TRaceStats* AOwner, std::string AParamName);
    double Get(int index) const;  // the parameter's value in record `index`
    void Calc();
    const std::string& ParamName() const { return FParamName; }
    bool Exists() const { return FParamIdx >= 0; }
    int32_t Count();
    double Sum();
    double Max();
    double Min();
    double Mean();
    double Avg() { return Mean(); }
    void MarkStale() {
        FNeedRecalc = true;
        FPrefilled = false;
    }

private:
    TRaceStats* FStats;
    std::string FParamName;
    int32_t FParamIdx = -1;
    double LoTreshold = 0;
    int32_t FCnt = 0;
    double FSum = 0;
    double FMax = 0;
    double FMin = 0;
    bool FNeedRecalc = true;
    // Figures worked out together with another counter's, valid while the
    // run's records are those of version FPrefillVersion.
    bool FPrefilled = false;
    uint64_t FPrefillVersion = 0;
    friend class TRaceStats;
};

// A run's statistics interval and the counters asked for so far.
class QD_API TRaceStats {
public:
    explicit TRaceStats(TRace* R);
    ~TRaceStats();

    TStatCounter* AddCounter(const std::string& name);
    TStatCounter* FindCounter(const std::string& name) const;
    TStatCounter* GetCounterByName(const std::string& name) { return AddCounter(name); }
    TStatCounter* CounterByName(const std::string& name) { return AddCounter(name); }
    TStatCounter* GetCounter(int index) const { return FCounters[size_t(index)].get(); }
    TStatCounter* Counters(int index) const { return GetCounter(index); }
    int GetCount() const { return int(FCounters.size()); }
    int Count() const { return GetCount(); }
    void CountersChanged();

    void SetStartTime(TDateTime t);
    void SetStopTime(TDateTime t);
    TDateTime StartTime() const { return FStartTime; }
    TDateTime StopTime() const { return FStopTime; }
    double StartHeight() const { return FStartHeight; }
    double StopHeight() const { return FStopHeight; }
    TRace* Race() const { return FRace; }
    int MeasuresCount() const;
    const TMeasureRecord& Measures(int index) const;
    int32_t Start() const { return FStart; }
    int32_t Stop() const { return FStop; }

private:
    // Works out every stale counter of a valid parameter in one pass over the
    // interval: those of the list and the one asking.
    void CalcStale(TStatCounter* Asking);
    friend class TStatCounter;

    std::vector<std::unique_ptr<TStatCounter>> FCounters;
    TRace* FRace;
    int32_t FStart = 0;
    int32_t FStop = 0;
    double FStartHeight = 0;
    double FStopHeight = 0;
    TDateTime FStartTime = 0;
    TDateTime FStopTime = 0;
};
