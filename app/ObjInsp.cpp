/*
 * Shows an object's parameters as a two-level tree of groups and their items, captions on the left
 * and values on the right, and lets the values be edited in place. The view fills the model with
 * groups. The delegate makes an editor for a value and hands its content back as text, which the
 * model passes to the item. An accepted value comes out as ValueWritten with the shown object, a
 * refused one as a message box. Filling resets the model and drops an open editor, so CommitEdit
 * has to come first if its text is to be kept.
 */
#include "ObjInsp.h"

#include "Colors.h"
#include "DateForms.h"
#include "Exception.h"
#include "QtDates.h"
#include "QtText.h"
#include "Text.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr quintptr kGroupRow = 0;  // internal id of group rows; items carry group + 1
constexpr int kItemHeight = 18;

}  // namespace

// ---------------------------------------------------------------- model

void TInspectorModel::SetGroups(std::vector<TInspGroup> groups) {
    // The reset invalidates every index and makes an attached view forget which rows were expanded
    // or spanned; Fill sets both again afterwards.
    beginResetModel();
    FGroups = std::move(groups);
    endResetModel();
}

// Replaces the items of the first group with the same DisplayName, or appends the group when there
// is none, and returns its row either way. Pointers taken earlier from Item() must not be used
// after this, as the old items are replaced.
int TInspectorModel::PutGroup(TInspGroup group) {
    for (int g = 0; g < int(FGroups.size()); ++g) {
        TInspGroup& old = FGroups[size_t(g)];
        if (old.DisplayName != group.DisplayName) continue;
        // Rows kept are changed in place: a view ends any edit when rows go.
        const QModelIndex parent = index(g, 0);
        const int had = int(old.Items.size()), has = int(group.Items.size());
        for (int r = 0; r < std::min(had, has); ++r) old.Items[size_t(r)] = std::move(group.Items[size_t(r)]);
        // With no row in common the last row would be -1, which gives no valid index to report.
        if (std::min(had, has) > 0)
            emit dataChanged(index(0, 0, parent), index(std::min(had, has) - 1, 1, parent));
        // Only the difference is inserted or removed: going from 3 items to 5 inserts rows 3 to 4,
        // going from 5 to 2 removes rows 2 to 4. The begin call has to precede the change of the
        // vector and the end call has to follow it, or views lose track of their rows.
        if (has > had) {
            beginInsertRows(parent, had, has - 1);
            for (int r = had; r < has; ++r) old.Items.push_back(std::move(group.Items[size_t(r)]));
            endInsertRows();
        } else if (has < had) {
            beginRemoveRows(parent, has, had - 1);
            old.Items.resize(size_t(has));
            endRemoveRows();
        }
        return g;
    }
    const int row = int(FGroups.size());
    beginInsertRows({}, row, row);
    FGroups.push_back(std::move(group));
    endInsertRows();
    return row;
}

// Gives null for an invalid index and for a group row, which is how callers tell groups from
// items. The model keeps ownership. The row is not checked against the vectors, so the index must
// be a current one of this model.
TInspItem* TInspectorModel::Item(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupRow) return nullptr;
    return FGroups[size_t(index.internalId() - 1)].Items[size_t(index.row())].get();
}

QModelIndex TInspectorModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column > 1 || row < 0) return {};
    if (!parent.isValid())
        return row < int(FGroups.size()) ? createIndex(row, column, kGroupRow) : QModelIndex();
    // Only column 0 of a group row has children, so the tree ends at the second level.
    if (parent.internalId() != kGroupRow || parent.column() != 0) return {};
    if (row >= int(FGroups[size_t(parent.row())].Items.size())) return {};
    // An item of the group in row 2 gets the id 3. The added 1 keeps items of the first group
    // apart from group rows, whose id is 0.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

// Undoes the numbering of index(): id 3 leads back to group row 2. The parent is given in column 0
// because children hang only there.
QModelIndex TInspectorModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRow) return {};
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int TInspectorModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(FGroups.size());
    if (parent.internalId() != kGroupRow || parent.column() != 0) return 0;
    return int(FGroups[size_t(parent.row())].Items.size());
}

int TInspectorModel::columnCount(const QModelIndex&) const { return 2; }

// Group rows have a bold caption and nothing in the value column. For items the edit role gives
// the same text as the display role, so an editor starts from what the cell shows.
QVariant TInspectorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    TInspItem* item = Item(index);
    if (!item) {
        if (role == Qt::DisplayRole && index.column() == 0)
            return ToQ(FGroups[size_t(index.row())].DisplayName);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return ToQ(index.column() == 0 ? item->DisplayName() : item->GetAsText());
    default: return {};
    }
}

// An exception of type Exception from the item becomes InputRefused rather than passing through
// the view's code. A plain false from SetAsText ends without a signal. On success dataChanged goes
// out first, so views have been told of the new text before the receivers of ValueWritten run.
bool TInspectorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TInspItem* item = Item(index);
    if (!item || index.column() != 1 || role != Qt::EditRole || item->ReadOnly()) return false;
    try {
        if (!item->SetAsText(FromQ(value.toString()))) return false;
    } catch (const Exception& e) {
        emit InputRefused(ToQ(e.what()));
        return false;
    }
    emit dataChanged(index, index);
    emit ValueWritten();
    return true;
}

// The view opens an editor only on cells flagged editable; the condition matches the one in
// setData.
Qt::ItemFlags TInspectorModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (TInspItem* item = Item(index); item && index.column() == 1 && !item->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------- delegate

QWidget* TInspectorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    // The cast relies on the view showing a TInspectorModel directly; a proxy model in between
    // would break it here and in the other methods that cast.
    auto* model = static_cast<const TInspectorModel*>(index.model());
    TInspItem* item = model->Item(index);
    if (!item || item->ReadOnly()) return nullptr;
    TGbPType type = item->ValueType();
    if (IsDateType(type)) {
        auto* edit = new QDateTimeEdit(parent);
        // A ptDate value is edited as a date alone, other date types with hours and minutes as
        // well.
        edit->setDisplayFormat(QtDateFormat(ShownDatePattern()) + (type == ptDate ? "" : " HH:mm"));
        edit->setCalendarPopup(true);
        edit->setFrame(false);
        edit->setObjectName("InspDateEditor");
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setObjectName("InspEditor");
    return edit;
}

// The date editor is filled by parsing the shown text; text that does not parse starts it at
// today's midnight.
void TInspectorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QString text = index.data(Qt::EditRole).toString();
    TDateTime shown;
    if (auto* date = qobject_cast<QDateTimeEdit*>(editor))
        date->setDateTime(TryShownStrToDateTime(FromQ(text), shown)
                              ? ToQDateTime(shown)
                              : QDateTime(QDate::currentDate(), QTime()));
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

// Both kinds of editor end in text passed to the model's setData, so picked dates and typed text
// meet the same checks. The result is not looked at here because a refusal is reported by the
// model's own signal.
void TInspectorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    auto* inspector = static_cast<const TInspectorModel*>(model);
    TInspItem* item = inspector->Item(index);
    if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        TDateTime d = FromQDateTime(date->dateTime());
        model->setData(index, ToQ(item && item->ValueType() == ptDate ? ShownDate(d) : ShownDateTime(d)));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text());
}

void TInspectorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    auto* model = static_cast<const TInspectorModel*>(index.model());
    TInspItem* item = model->Item(index);
    QStyleOptionViewItem opt(option);
    // Cleared in the copy only, so that the style draws no focus mark of its own; the untouched
    // option still tells below whether to draw the program's frame.
    opt.state &= ~QStyle::State_HasFocus;
    // Bands: group headers in the title colour, captions on the button face,
    // read-only values greyed.
    if (!item)
        painter->fillRect(option.rect, colors::InactiveCaption(option.palette));
    else if (index.column() == 0)
        painter->fillRect(option.rect, colors::ButtonFace(option.palette));
    else if (item->ReadOnly())
        opt.palette.setColor(QPalette::Text, colors::ReadOnlyText(option.palette));
    QStyledItemDelegate::paint(painter, opt, index);
    if (option.state & QStyle::State_HasFocus) colors::DrawFocusFrame(painter, option);
    if (item) {
        // The painter is shared with the cells drawn next, so the pen is put back.
        painter->save();
        painter->setPen(colors::ButtonFace(option.palette).darker(115));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

QSize TInspectorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(kItemHeight);
    return s;
}

// ---------------------------------------------------------------- inspector

TObjInspector::TObjInspector(QWidget* parent) : QTreeView(parent), FModel(new TInspectorModel(this)) {
    setModel(FModel);
    setItemDelegate(new TInspectorDelegate(this));
    setObjectName("Inspector");
    header()->hide();
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setIndentation(12);
    // Scrolling by item makes one scroll bar step one row, which ScrollLines counts on.
    setVerticalScrollMode(ScrollPerItem);
    setSelectionBehavior(SelectItems);
    setSelectionMode(SingleSelection);
    // With CurrentChanged among the triggers, merely moving to an editable value opens its editor;
    // currentChanged builds on this.
    setEditTriggers(CurrentChanged | SelectedClicked | DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // The model does not know the object, so it is added here: the one given to the last Fill.
    connect(FModel, &TInspectorModel::ValueWritten, this, [this] { emit ValueWritten(FObj); });
    // Queued: the box must not open while the view is still closing the editor.
    connect(FModel, &TInspectorModel::InputRefused, this, &TObjInspector::ShowRefusal, Qt::QueuedConnection);
}

void TObjInspector::ShowRefusal(const QString& message) {
    QMessageBox box(QMessageBox::Warning, Tr("Ошибка:"), message, QMessageBox::Ok, this);
    box.setObjectName("InputRefusedBox");
    box.exec();
}

void TObjInspector::Fill(TGeoObject* obj, const TGroupStates& states) {
    // Painting is held back until the groups are expanded and the divider is placed, so no
    // half-built state shows.
    setUpdatesEnabled(false);
    FObj = obj;
    FModel->SetGroups(InspectorGroups(obj));
    const auto& groups = FModel->Groups();
    for (int g = 0; g < int(groups.size()); ++g) {
        setFirstColumnSpanned(g, {}, true);
        setExpanded(FModel->index(g, 0), states.Expanded(groups[size_t(g)].DisplayName));
    }
    scrollToTop();
    // The header lays out its new sections first, which would undo the divider.
    executeDelayedItemsLayout();
    PlaceDivider();
    setUpdatesEnabled(true);
}

void TObjInspector::CommitEdit() {
    // The editor of the current value, whatever the view's state: rows
    // removed meanwhile (a group of the program's own changed) end the
    // view's editing state but not the editor, whose text must not be lost.
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The commit runs through setModelData to the model before the editor goes. A refused text
        // closes the editor all the same, and its message box appears only once control is back in
        // the event loop.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Keeps expansion by group name, the key Fill and PutGroup look it up by. Clearing first leaves
// only the groups now in the model.
void TObjInspector::StoreGroupStates(TGroupStates& states) const {
    states.Clear();
    const auto& groups = FModel->Groups();
    for (int g = 0; g < int(groups.size()); ++g)
        states.Add(groups[size_t(g)].DisplayName, isExpanded(FModel->index(g, 0)));
}

void TObjInspector::PutGroup(TInspGroup group, const TGroupStates& states) {
    const std::string name = group.DisplayName;
    // Has to be found out before the model takes the group, since afterwards the name is there in
    // either case.
    const bool known = std::any_of(FModel->Groups().begin(), FModel->Groups().end(),
                                   [&](const TInspGroup& g) { return g.DisplayName == name; });
    const int row = FModel->PutGroup(std::move(group));
    setFirstColumnSpanned(row, {}, true);
    // A group already shown keeps the expansion the user gave it; only a new one takes the stored
    // state.
    if (!known) setExpanded(FModel->index(row, 0), states.Expanded(name));
    PlaceDivider();
}

void TObjInspector::ScrollLines(int lines) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

void TObjInspector::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // The captions' limit is half the viewport, so it changes with the width.
    PlaceDivider();
}

void TObjInspector::PlaceDivider() {
    // The captions' column as wide as the longest caption of the object, up
    // to half the view; longer captions are elided, their tool tip is whole.
    const QFontMetrics fm(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    int longest = 0;
    for (const TInspGroup& group : FModel->Groups())
        for (const auto& item : group.Items)
            longest = std::max(longest, fm.horizontalAdvance(ToQ(item->DisplayName())));
    // With an indentation of 12, a longest caption of 100 and a margin of 10, the column gets 122
    // pixels, but only 100 in a viewport 200 wide.
    header()->resizeSection(0, std::min(indentation() + longest + margin, viewport()->width() / 2));
}

// Setting the current index calls this method again with column 1, where the condition fails, so
// it recurses just once. Group rows have no item and stay current themselves.
void TObjInspector::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // A click on a caption edits the value beside it.
    if (current.isValid() && current.column() == 0 && FModel->Item(current))
        setCurrentIndex(current.siblingAtColumn(1));
}
