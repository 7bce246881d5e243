// The object tree of the main window: a model over the areas, holes and runs
// of a TRoot, narrowed by the find field, and the delegate that draws its rows.
#pragma once

#include "RaceSpan.h"
#include "TreeFind.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include <memory>
#include <unordered_map>
#include <vector>

class TGeoObject;
class TRace;
class TRaceSpanLoader;

// Columns "Объект", "Время" and "Глубина"; one row per object below the root,
// in the objects' own order, leaving out what the find text does not keep.
// Each object's TreeNode refers to its row's node.
class TObjTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { colObject, colTime, colDepth, colCount };
    // Images of the first column.
    enum TImage { imgRun, imgHole, imgAreaCollapsed, imgAreaExpanded };
    static constexpr int ObjectRole = Qt::UserRole + 1;

    TObjTreeModel(TRaceSpanLoader* spans, QObject* parent = nullptr);
    ~TObjTreeModel() override;

    // Shows the objects below root (null: none) as `index` lists them (made
    // here when null); the find text stays. The root stays the caller's.
    void SetRoot(TGeoObject* root, std::unique_ptr<TTreeIndex> index = nullptr);
    const TTreeIndex& Index() const { return *FIndex; }
    TGeoObject* Object(const QModelIndex& index) const;
    // The object's row; invalid when it has none or the find hides it.
    QModelIndex IndexOf(TGeoObject* obj, int column = 0) const;
    // The object's caption has changed.
    void ObjectChanged(TGeoObject* obj);
    // Narrows the rows to what `text` keeps (TTreeIndex::Match; the rows stay
    // as they are for the text they show already). Returns the
    // objects whose rows are to be opened so that every find shows, and sets
    // `first` to the first object found (null when none).
    std::vector<TGeoObject*> SetFind(const std::string& text, TGeoObject** first = nullptr);
    const std::string& FindText() const { return FFindText; }
    const QIcon& Image(TImage image) const { return FImages[image]; }
    // The run's span when it has been taken.
    const TRaceSpan* Span(TRace* race) const;
    void Retranslate();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TNode {
        int Entry = -1;  // in FIndex; -1 for the root
        TNode* Parent = nullptr;
        int Row = 0;  // among the parent's shown children
        bool Shown = true;
        std::vector<TNode*> Children;
        std::vector<TNode*> ShownChildren;
    };
    TNode* NodeOf(const QModelIndex& index) const;
    const TNode* NodeOfObject(const TGeoObject* obj) const;
    void ShowChildren(const std::vector<uint8_t>& flags);
    QVariant SpanText(TGeoObject* obj, int column) const;
    void TakeSpan(TRace* race, const TRaceSpan& span);

    TRaceSpanLoader* FSpans;
    std::unique_ptr<TTreeIndex> FIndex;
    std::vector<TNode> FNodes;  // one per entry of FIndex, in its order
    TNode FRootNode;
    std::string FFindText;
    std::unordered_map<TRace*, TRaceSpan> FSpanOf;
    QIcon FImages[4];
};

// Row colours, bold areas and holes, the image of an open area, the focused
// row in the caption colours without a focus rectangle, frames around the
// cells of runs (in the first column right of the run's image).
class TObjTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
