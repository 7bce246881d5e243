/*
 * Shows the object tree with time and depth columns for runs, narrowed by a find text. SetRoot
 * mirrors the flat entries of the tree index in nodes, where node i belongs to entry i, and the
 * flags from Match decide which nodes become rows. Spans are loaded on demand: drawing a run
 * without one sends a request, and TakeSpan stores the answer and has the cells redrawn. The
 * delegate adds the open-area image, the run frames and the highlight colours.
 */
#include "ObjTree.h"

#include "Colors.h"
#include "GeoObj.h"
#include "QtText.h"
#include "RaceSpanLoader.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QTreeView>

namespace {

// The position here becomes the position in FImages, which is read through the img constants, so
// the order must follow theirs.
const char* const kImageFiles[] = {":/artwork/run.svg", ":/artwork/hole.svg", ":/artwork/area.svg",
                                   ":/artwork/area_open.svg"};

}  // namespace

// ---------------------------------------------------------------- model

TObjTreeModel::TObjTreeModel(TRaceSpanLoader* spans, QObject* parent)
    : QAbstractItemModel(parent), FSpans(spans), FIndex(std::make_unique<TTreeIndex>()) {
    for (int i = 0; i < 4; ++i) FImages[i] = QIcon(kImageFiles[i]);
    connect(FSpans, &TRaceSpanLoader::SpanReady, this, &TObjTreeModel::TakeSpan);
}

TObjTreeModel::~TObjTreeModel() = default;

void TObjTreeModel::SetRoot(TGeoObject* root, std::unique_ptr<TTreeIndex> index) {
    beginResetModel();
    // The spans are keyed by pointers to runs of the old tree and mean nothing for the new one.
    FSpanOf.clear();
    // An index built beforehand is taken over; without one it is built here from the root.
    FIndex = index ? std::move(index) : std::make_unique<TTreeIndex>(root);
    // All nodes are made before the loop because it stores pointers to them in parents, children
    // and objects. Resizing FNodes afterwards would leave those pointers dangling.
    FNodes.assign(size_t(FIndex->Count()), TNode{});
    FRootNode = TNode{};
    for (int i = 0; i < FIndex->Count(); ++i) {
        const TTreeIndex::TEntry& e = FIndex->Entries()[size_t(i)];
        TNode& node = FNodes[size_t(i)];
        node.Entry = i;
        // A negative parent marks a top-level entry, which hangs below FRootNode, a node that is
        // never a row itself.
        node.Parent = e.Parent < 0 ? &FRootNode : &FNodes[size_t(e.Parent)];
        node.Parent->Children.push_back(&node);
        e.Obj->SetTreeNode(&node);
    }
    // The find text outlives the change of tree, so the new one appears already narrowed.
    ShowChildren(FIndex->Match(FFindText));
    endResetModel();
}

// Expects one flag entry per node. Rows are numbered among the shown children only: of A, B and C
// with B hidden, A gets row 0 and C row 1. B keeps a stale Row, so Shown must be tested before Row
// is used. Callers wrap this in a model reset, as rows appear and vanish.
void TObjTreeModel::ShowChildren(const std::vector<uint8_t>& flags) {
    auto fill = [&flags](TNode& node) {
        node.ShownChildren.clear();
        for (TNode* child : node.Children) {
            child->Shown = flags[size_t(child->Entry)] & TTreeIndex::kShown;
            if (!child->Shown) continue;
            child->Row = int(node.ShownChildren.size());
            node.ShownChildren.push_back(child);
        }
    };
    fill(FRootNode);
    for (TNode& node : FNodes) fill(node);
}

std::vector<TGeoObject*> TObjTreeModel::SetFind(const std::string& text, TGeoObject** first) {
    // Worked out even for an unchanged text, since the results below need the flags.
    const std::vector<uint8_t> flags = FIndex->Match(text);
    // A reset makes the view forget its expansion and current row, so it is spared when the text
    // is the same.
    if (text != FFindText) {
        beginResetModel();
        FFindText = text;
        ShowChildren(flags);
        endResetModel();
    }
    std::vector<TGeoObject*> open;
    if (first) *first = nullptr;
    for (size_t i = 0; i < flags.size(); ++i) {
        TGeoObject* obj = FIndex->Entries()[i].Obj;
        if (flags[i] & TTreeIndex::kOpen) open.push_back(obj);
        // The first match in entry order wins. An empty text finds nothing and leaves *first null,
        // although objects to open may still be returned.
        if (first && !*first && !text.empty() && (flags[i] & TTreeIndex::kFound)) *first = obj;
    }
    return open;
}

TObjTreeModel::TNode* TObjTreeModel::NodeOf(const QModelIndex& index) const {
    // Qt names the top level by an invalid index, which is mapped to the root node here so that
    // index() and rowCount() need no special case.
    if (!index.isValid()) return const_cast<TNode*>(&FRootNode);
    return static_cast<TNode*>(index.internalPointer());
}

const TObjTreeModel::TNode* TObjTreeModel::NodeOfObject(const TGeoObject* obj) const {
    const int entry = obj ? FIndex->Find(obj) : -1;
    return entry < 0 ? nullptr : &FNodes[size_t(entry)];
}

TGeoObject* TObjTreeModel::Object(const QModelIndex& index) const {
    return index.isValid() ? FIndex->Entries()[size_t(NodeOf(index)->Entry)].Obj : nullptr;
}

QModelIndex TObjTreeModel::IndexOf(TGeoObject* obj, int column) const {
    const TNode* node = NodeOfObject(obj);
    // An object hidden by the find text has no row and gets an invalid index, just like an unknown
    // one.
    if (!node || !node->Shown) return {};
    return createIndex(node->Row, column, const_cast<TNode*>(node));
}

void TObjTreeModel::ObjectChanged(TGeoObject* obj) {
    const TNode* node = NodeOfObject(obj);
    if (!node) return;
    // A hole's new number may make its neighbours' captions show their directories.
    FIndex->Refresh(obj);
    // The whole range of shown siblings is announced, column 0 only, because only captions can
    // have changed. Refresh has to run before this, as the view reads the captions again in answer
    // to the signal.
    const std::vector<TNode*>& siblings = node->Parent->ShownChildren;
    if (siblings.empty()) return;
    QModelIndex first = IndexOf(FIndex->Entries()[size_t(siblings.front()->Entry)].Obj);
    QModelIndex last = IndexOf(FIndex->Entries()[size_t(siblings.back()->Entry)].Obj);
    emit dataChanged(first, last);
}

const TRaceSpan* TObjTreeModel::Span(TRace* race) const {
    // Null means that no span has arrived yet, which SpanText takes as the reason to request one.
    auto it = FSpanOf.find(race);
    return it == FSpanOf.end() ? nullptr : &it->second;
}

void TObjTreeModel::TakeSpan(TRace* race, const TRaceSpan& span) {
    // Only runs of the tree shown (an old tree may be gone already).
    if (!NodeOfObject(race)) return;
    // Stored even when the find text hides the run, so its span is there once the run is shown
    // again.
    FSpanOf[race] = span;
    emit dataChanged(IndexOf(race, colTime), IndexOf(race, colDepth));
}

// headerData translates the titles on each call, so it is enough to have the view ask again.
void TObjTreeModel::Retranslate() { emit headerDataChanged(Qt::Horizontal, 0, colCount - 1); }

QModelIndex TObjTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= colCount || (parent.isValid() && parent.column() != 0)) return {};
    // Rows count shown children only, so a hidden node can never be reached through an index.
    const TNode* p = NodeOf(parent);
    if (row < 0 || row >= int(p->ShownChildren.size())) return {};
    return createIndex(row, column, p->ShownChildren[size_t(row)]);
}

QModelIndex TObjTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    TNode* p = NodeOf(child)->Parent;
    // The root node is reported as an invalid parent, the counterpart of the mapping in NodeOf.
    if (!p || p == &FRootNode) return {};
    return createIndex(p->Row, 0, p);
}

int TObjTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return int(NodeOf(parent)->ShownChildren.size());
}

int TObjTreeModel::columnCount(const QModelIndex&) const { return colCount; }

QVariant TObjTreeModel::SpanText(TGeoObject* obj, int column) const {
    auto* race = dynamic_cast<TRace*>(obj);
    if (!race) return {};
    // The cell stays empty until TakeSpan announces the span. The time and depth cells each ask,
    // so one run may be requested more than once before its answer arrives.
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
    const TTreeIndex::TEntry& entry = FIndex->Entries()[size_t(NodeOf(index)->Entry)];
    TGeoObject* obj = entry.Obj;
    const bool isArea = dynamic_cast<TSquare*>(obj) != nullptr;
    const bool isHole = dynamic_cast<THole*>(obj) != nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == colObject) return ToQ(entry.Caption);
        // Leaving before SpanText means that a tool tip never starts a load.
        if (role == Qt::ToolTipRole) return {};
        return SpanText(obj, index.column());
    case Qt::DecorationRole:
        if (index.column() != colObject) return {};
        // The model does not know what is expanded, so it gives the collapsed image; the delegate
        // swaps it for open areas.
        if (isArea) return FImages[imgAreaCollapsed];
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
    // The pointer is cast to TGeoObject before it loses its type, and the reader must cast back to
    // exactly that type.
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
    // The style's own focus mark is suppressed; the current cell stands out by its highlight.
    opt.state &= ~QStyle::State_HasFocus;
    // The focused row keeps the caption colours when the tree loses focus.
    opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, colors::ActiveCaption(option.palette));
    opt.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, colors::CaptionText(option.palette));
    QStyledItemDelegate::paint(painter, opt, index);

    auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    auto* obj = static_cast<TGeoObject*>(index.data(TObjTreeModel::ObjectRole).value<void*>());
    // Only runs are framed. The current cell is left out, but the comparison includes the column,
    // so the other cells of its row keep their frames.
    if (!dynamic_cast<TRace*>(obj) || (view && view->currentIndex() == index)) return;
    QRect r = option.rect;
    if (index.column() == TObjTreeModel::colObject) {
        // The frame of the first cell begins right of the run's image, where
        // its caption begins, so that it never crosses the image.
        QStyleOptionViewItem item(option);
        // The copy needs the run's text and image filled in, or the style could not tell where the
        // caption begins.
        initStyleOption(&item, index);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        r.setLeft(style->subElementRect(QStyle::SE_ItemViewItemText, &item, option.widget).left());
    }
    painter->save();
    painter->setPen(colors::ButtonFace(option.palette));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past its rectangle, so neighbours share a line. A row
    // with top 24 and height 24 is framed from 23 to 47, and the next, with top 48, starts at 47
    // again.
    painter->drawRect(QRect(r.left(), r.top() - 1, r.width(), r.height()));
    painter->restore();
}

void TObjTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class sets the icon from the model's data, so the swap below has to come after it.
    // Both the base paint and the frame's measuring go through here.
    QStyledItemDelegate::initStyleOption(option, index);
    // An open area shows its open image.
    auto* view = qobject_cast<const QTreeView*>(option->widget);
    auto* model = qobject_cast<const TObjTreeModel*>(index.model());
    if (index.column() != TObjTreeModel::colObject || !view || !model || !view->isExpanded(index)) return;
    if (dynamic_cast<TSquare*>(model->Object(index)))
        option->icon = model->Image(TObjTreeModel::imgAreaExpanded);
}

QSize TObjTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Every row is equally high, whatever its font or image would ask for.
    s.setHeight(24);
    return s;
}
