#include "ObjTree.h"

#include "Colors.h"
#include "GeoObj.h"
#include "QtText.h"
#include "RaceSpans.h"

#include <QAbstractItemView>
#include <QFont>
#include <QPainter>

namespace {

const char* const kImageFiles[] = {":/artwork/run.svg", ":/artwork/hole.svg", ":/artwork/area.svg",
                                   ":/artwork/area_open.svg"};

}  // namespace

// ---------------------------------------------------------------- model

TObjTreeModel::TObjTreeModel(TRaceSpanLoader* spans, QObject* parent)
    : QAbstractItemModel(parent), FSpans(spans) {
    for (int i = 0; i < 4; ++i) FImages[i] = QIcon(kImageFiles[i]);
    connect(FSpans, &TRaceSpanLoader::SpanReady, this, &TObjTreeModel::TakeSpan);
}

TObjTreeModel::~TObjTreeModel() = default;

void TObjTreeModel::SetRoot(TGeoObject* root) {
    beginResetModel();
    FNodes.clear();
    FRootNode = TNode{root, nullptr, 0, {}};
    FExpanded.clear();
    FSpanOf.clear();
    if (root) AddNodes(&FRootNode);
    endResetModel();
}

void TObjTreeModel::AddNodes(TNode* parent) {
    TGeoObject* obj = parent->Obj;
    for (int i = 0; i < obj->ItemCount(); ++i) {
        auto& node = FNodes.emplace_back(std::make_unique<TNode>());
        node->Obj = obj->Items(i);
        node->Parent = parent;
        node->Row = i;
        node->Obj->SetTreeNode(node.get());
        parent->Children.push_back(node.get());
        AddNodes(node.get());
    }
}

TObjTreeModel::TNode* TObjTreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return const_cast<TNode*>(&FRootNode);
    return static_cast<TNode*>(index.internalPointer());
}

TGeoObject* TObjTreeModel::Object(const QModelIndex& index) const {
    return index.isValid() ? NodeOf(index)->Obj : nullptr;
}

QModelIndex TObjTreeModel::IndexOf(TGeoObject* obj, int column) const {
    if (!obj || !obj->TreeNode() || obj == FRootNode.Obj) return {};
    auto* node = static_cast<TNode*>(obj->TreeNode());
    return createIndex(node->Row, column, node);
}

void TObjTreeModel::ObjectChanged(TGeoObject* obj) {
    QModelIndex i = IndexOf(obj);
    if (i.isValid()) emit dataChanged(i, i);
}

void TObjTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    const TNode* node = NodeOf(index);
    if (expanded)
        FExpanded.insert(node);
    else
        FExpanded.erase(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

const TRaceSpan* TObjTreeModel::Span(TRace* race) const {
    auto it = FSpanOf.find(race);
    return it == FSpanOf.end() ? nullptr : &it->second;
}

void TObjTreeModel::TakeSpan(TRace* race, const TRaceSpan& span) {
    if (!race->TreeNode()) return;
    FSpanOf[race] = span;
    emit dataChanged(IndexOf(race, colTime), IndexOf(race, colDepth));
}

void TObjTreeModel::Retranslate() { emit headerDataChanged(Qt::Horizontal, 0, colCount - 1); }

QModelIndex TObjTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= colCount || (parent.isValid() && parent.column() != 0)) return {};
    const TNode* p = NodeOf(parent);
    if (row < 0 || row >= int(p->Children.size())) return {};
    return createIndex(row, column, p->Children[size_t(row)]);
}

QModelIndex TObjTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    TNode* p = NodeOf(child)->Parent;
    if (!p || p == &FRootNode) return {};
    return createIndex(p->Row, 0, p);
}

int TObjTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return int(NodeOf(parent)->Children.size());
}

int TObjTreeModel::columnCount(const QModelIndex&) const { return colCount; }

QVariant TObjTreeModel::SpanText(TGeoObject* obj, int column) const {
    auto* race = dynamic_cast<TRace*>(obj);
    if (!race) return {};
    const TRaceSpan* span = Span(race);
    if (!span) {
        // Asked for while the row is drawn: only visible runs are loaded.
        FSpans->Request(race);
        return {};
    }
    return ToQ(column == colTime ? SpanTimeText(*span) : SpanDepthText(*span));
}

QVariant TObjTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TNode* node = NodeOf(index);
    TGeoObject* obj = node->Obj;
    const bool isArea = dynamic_cast<TSquare*>(obj) != nullptr;
    const bool isHole = dynamic_cast<THole*>(obj) != nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == colObject) return ToQ(obj->Caption());
        if (role == Qt::ToolTipRole) return {};
        return SpanText(obj, index.column());
    case Qt::DecorationRole:
        if (index.column() != colObject) return {};
        if (isArea) return FImages[FExpanded.count(node) ? imgAreaExpanded : imgAreaCollapsed];
        if (isHole) return FImages[imgHole];
        if (dynamic_cast<TRace*>(obj)) return FImages[imgRun];
        return {};
    case Qt::FontRole:
        if (isArea || isHole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (isArea) return colors::Area();
        if (isHole) return colors::Hole();
        return {};
    case ObjectRole: return QVariant::fromValue(static_cast<void*>(obj));
    default: return {};
    }
}

QVariant TObjTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case colObject: return Tr("Объект");
    case colTime: return Tr("Время");
    case colDepth: return Tr("Глубина");
    default: return {};
    }
}

// ---------------------------------------------------------------- delegate

void TObjTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    // The focused row keeps the caption colours when the tree loses focus.
    opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, colors::ActiveCaption(option.palette));
    opt.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, colors::CaptionText(option.palette));
    QStyledItemDelegate::paint(painter, opt, index);

    auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    auto* obj = static_cast<TGeoObject*>(index.data(TObjTreeModel::ObjectRole).value<void*>());
    if (!dynamic_cast<TRace*>(obj) || (view && view->currentIndex() == index)) return;
    const QRect& r = option.rect;
    painter->save();
    painter->setPen(colors::ButtonFace(option.palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(r.left(), r.top() - 1, r.width(), r.height()));
    painter->restore();
}

QSize TObjTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(24);
    return s;
}
