// The object tree of the main window: a model over the areas, holes and runs
// of a TRoot, and the delegate that draws its rows.
#pragma once

#include "RaceSpan.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TGeoObject;
class TRace;
class TRaceSpanLoader;

// Columns "Объект", "Время" and "Глубина"; one row per object below the root,
// in the objects' own order. Each object's TreeNode refers to its row's node.
class TObjTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { colObject, colTime, colDepth, colCount };
    // Images of the first column.
    enum TImage { imgRun, imgHole, imgAreaCollapsed, imgAreaExpanded };
    static constexpr int ObjectRole = Qt::UserRole + 1;

    TObjTreeModel(TRaceSpanLoader* spans, QObject* parent = nullptr);
    ~TObjTreeModel() override;

    // Shows the objects below root (null: none). The root stays the caller's.
    void SetRoot(TGeoObject* root);
    TGeoObject* Object(const QModelIndex& index) const;
    QModelIndex IndexOf(TGeoObject* obj, int column = 0) const;
    // The object's caption has changed.
    void ObjectChanged(TGeoObject* obj);
    // Areas show another image when expanded.
    void SetExpanded(const QModelIndex& index, bool expanded);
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
        TGeoObject* Obj = nullptr;
        TNode* Parent = nullptr;
        int Row = 0;
        std::vector<TNode*> Children;
    };
    TNode* NodeOf(const QModelIndex& index) const;
    void AddNodes(TNode* parent);
    QVariant SpanText(TGeoObject* obj, int column) const;
    void TakeSpan(TRace* race, const TRaceSpan& span);

    TRaceSpanLoader* FSpans;
    std::vector<std::unique_ptr<TNode>> FNodes;
    TNode FRootNode;
    std::unordered_set<const TNode*> FExpanded;
    std::unordered_map<TRace*, TRaceSpan> FSpanOf;
    QIcon FImages[4];
};

// Row colours, bold areas and holes, the focused row in the caption colours
// without a focus rectangle, frames around the cells of runs.
class TObjTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
