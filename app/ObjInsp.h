// The parameter inspector: an object's defined parameters under group headers,
// the editable ones with an editor per value type.
#pragma once

#include "InspValues.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <vector>

class TGeoObject;

// Groups at the top level, their items below; column 0 the caption, column 1
// the value.
class TInspectorModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    void SetGroups(std::vector<TInspGroup> groups);
    // Puts a group in place of the items of the group of its name, or after
    // the others; rows are changed in place, inserted and removed rather than
    // the model reset, so that an edit going on in another group goes on.
    // Returns the group's row.
    int PutGroup(TInspGroup group);
    const std::vector<TInspGroup>& Groups() const { return FGroups; }
    // The item of a row below a group; null for a group row.
    TInspItem* Item(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // An item stored a new value.
    void ValueWritten();
    // An item refused typed text; the message says why.
    void InputRefused(const QString& message);

private:
    std::vector<TInspGroup> FGroups;
};

// Editors by value type: a line for text, integers and numbers (text that does
// not read is refused with a message), hours and minutes, and a date editor
// in the shown date form (with the time for date-times).
class TInspectorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TObjInspector : public QTreeView {
    Q_OBJECT
public:
    explicit TObjInspector(QWidget* parent = nullptr);

    // Shows the object's parameters, groups expanded as `states` remembers
    // them; null shows nothing.
    void Fill(TGeoObject* obj, const TGroupStates& states);
    void Clear() { Fill(nullptr, {}); }
    TGeoObject* Object() const { return FObj; }
    // Ends the edit of the selected item, keeping the edited text.
    void CommitEdit();
    // The expansion of the top-level groups, in order.
    void StoreGroupStates(TGroupStates& states) const;
    // A group of the program's own, put after the object's groups (or in
    // place of the one of its name), expanded as `states` remembers it.
    void PutGroup(TInspGroup group, const TGroupStates& states);
    // Scrolls by whole lines (positive: down).
    void ScrollLines(int lines);
    TInspectorModel* Model() const { return FModel; }
    // Shows why typed text was refused (a warning box named "InputRefusedBox").
    void ShowRefusal(const QString& message);

signals:
    // A value of the shown object was written through the inspector.
    void ValueWritten(TGeoObject* obj);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void PlaceDivider();

    TInspectorModel* FModel;
    TGeoObject* FObj = nullptr;
};
