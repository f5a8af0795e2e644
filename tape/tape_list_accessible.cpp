/*
 * Gives screen readers a table of the tape list's rows, two cells per row, with child number row *
 * 2 + column, the same number TapeList sends in its focus and selection events. Cell interfaces
 * are made only when asked for, in cellAt, and registered with QAccessible. Their ids are kept in
 * cells_, keyed by Key(row, column). When rows come or go, modelChange renumbers the kept cells
 * past the change and deletes those in removed rows, so each cell goes on naming its own row.
 * Selection, focus and header questions are answered from the list's selection model, current
 * index and model.
 */
#include "tape_list_accessible.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <utility>

#include "tape_list.h"

namespace Gui {

namespace {

// Every key and child number below depends on this count: Key multiplies by it and DropCells
// divides by it.
constexpr int kColumns = 2;

// Computed in 64 bits so that a large row times two cannot overflow int. For example, row 3,
// column 1 gives 7, and DropCells turns 7 back into 3 and 1 with / and %.
qint64 Key(int row, int column) {
    return qint64{row} * kColumns + column;
}

// One cell of the list, by its row and column.
class TapeCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    // Holds a row and column, not a QModelIndex. Index() is rebuilt on each call, so the text and
    // state follow the model as it stands now. The QPointer reads null once the list is destroyed.
    TapeCellAccessible(TapeList* list, int row, int column) : list_(list), row_(row), column_(column) {}

    // Called by DropCells when rows above this one are inserted or removed, so the same interface
    // keeps following its row.
    void MoveTo(int row) { row_ = row; }

    // False once the list is gone, the model is unset, or the row lies past the last row.
    bool isValid() const override { return Index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ != nullptr ? list_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return {};
        return TapeListAccessible::SpokenCell(Index().data(Qt::DisplayRole).toString(), column_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QModelIndex index = Index();
        if (!index.isValid())
            return {};
        // visualRect is in viewport coordinates and is mapped to global screen coordinates. For a
        // row far out of view, the rectangle is the one CellRect clamps at kFarRows from the top.
        const QRect cell = list_->visualRect(index);
        return QRect(list_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex index = Index();
        if (!index.isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = isSelected();
        // The current row's first cell has the focus while the list does.
        state.focusable = column_ == 0;
        // Only the first cell can hold focus, which matches TellCurrentRow sending child row * 2.
        state.focused = column_ == 0 && list_->hasFocus() && list_->currentIndex().row() == row_;
        // A cell whose rectangle misses the viewport is reported both invisible and offscreen.
        if (!list_->viewport()->rect().intersects(list_->visualRect(index))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override {
        const QModelIndex index = Index();
        return index.isValid() && list_->selectionModel() != nullptr &&
               list_->selectionModel()->isSelected(index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override {
        return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }

  private:
    // Returns an empty index when the list or its model is gone, and every method above treats
    // that empty index as invalid.
    QModelIndex Index() const {
        if (list_ == nullptr || list_->model() == nullptr)
            return {};
        return list_->model()->index(row_, column_, list_->rootIndex());
    }

    QPointer<TapeList> list_;
    int row_;
    int column_;
};

} // namespace

// Square brackets are removed from the first column, then simplified() trims the text and
// collapses runs of whitespace. For example, "[2]  [ENTER]" becomes "2 ENTER". In the second
// column, a lone "L" is spoken as empty.
QString TapeListAccessible::SpokenCell(const QString& shown, int column) {
    QString spoken = shown;
    if (column == 0) {
        spoken.remove(QLatin1Char('['));
        spoken.remove(QLatin1Char(']'));
    }
    spoken = spoken.simplified();
    return column == 1 && spoken == QLatin1String("L") ? QString() : spoken;
}

TapeListAccessible::TapeListAccessible(TapeList* list) : QAccessibleWidget(list, QAccessible::Table) {}

// Deletes every cell interface this table registered and still holds an id for.
TapeListAccessible::~TapeListAccessible() {
    DropAllCells();
}

QAccessibleInterface* TapeListAccessible::Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(TapeList::staticMetaObject.className())) {
        if (auto* list = qobject_cast<TapeList*>(object))
            return new TapeListAccessible(list);
    }
    return nullptr;
}

TapeList* TapeListAccessible::list() const {
    return static_cast<TapeList*>(widget());
}

QAccessible::Role TapeListAccessible::role() const {
    return QAccessible::Table;
}

int TapeListAccessible::rowCount() const {
    const QAbstractItemModel* model = list()->model();
    return model != nullptr ? model->rowCount(list()->rootIndex()) : 0;
}

int TapeListAccessible::columnCount() const {
    return list()->model() != nullptr ? kColumns : 0;
}

int TapeListAccessible::childCount() const {
    // The product is taken in 64 bits and clamped, so a tape with more than INT_MAX / 2 rows
    // reports INT_MAX children rather than a negative count.
    return static_cast<int>(std::min<qint64>(qint64{rowCount()} * columnCount(), INT_MAX));
}

QAccessibleInterface* TapeListAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const qint64 key = Key(row, column);
    // Only the id is kept, not the pointer. If the registry no longer has an interface for that
    // id, a new cell is made and its id overwrites the old one under the same key.
    if (const auto found = cells_.constFind(key); found != cells_.constEnd()) {
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found))
            return cell;
    }
    auto* cell = new TapeCellAccessible(list(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* TapeListAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // Reverses Key: child 7 is row 3, column 1.
    return cellAt(index / kColumns, index % kColumns);
}

int TapeListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr || child->role() != QAccessible::Cell)
        return -1;
    // tableCellInterface is not const. Only cells whose table is this interface are counted as
    // children.
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (cell == nullptr || cell->table() != this)
        return -1;
    const qint64 index = Key(cell->rowIndex(), cell->columnIndex());
    // A cell may name a row past the current end, for example after rows were removed; such a cell
    // is not a child.
    return index < childCount() ? static_cast<int>(index) : -1;
}

QAccessibleInterface* TapeListAccessible::childAt(int x, int y) const {
    // Global coordinates go to viewport ones. indexAt gives an invalid index above, left of, or
    // past the last row, and that becomes nullptr here.
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* TapeListAccessible::focusChild() const {
    const QModelIndex current = list()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

void* TapeListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TapeListAccessible::selectedCellCount() const {
    const QItemSelectionModel* selection = list()->selectionModel();
    // Counts cells, not rows: one selected row across both columns counts 2.
    return selection != nullptr ? static_cast<int>(selection->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> TapeListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (const QItemSelectionModel* selection = list()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes()) {
            if (QAccessibleInterface* cell = cellAt(index.row(), index.column()))
                cells.append(cell);
        }
    }
    return cells;
}

QString TapeListAccessible::columnDescription(int column) const {
    const QAbstractItemModel* model = list()->model();
    return model != nullptr ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

QString TapeListAccessible::rowDescription(int row) const {
    const QAbstractItemModel* model = list()->model();
    return model != nullptr ? model->headerData(row, Qt::Vertical).toString() : QString();
}

QList<int> TapeListAccessible::selectedColumns() const {
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column) {
        if (isColumnSelected(column))
            columns.append(column);
    }
    return columns;
}

int TapeListAccessible::selectedColumnCount() const {
    return static_cast<int>(selectedColumns().size());
}

QList<int> TapeListAccessible::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = list()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

int TapeListAccessible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

bool TapeListAccessible::isColumnSelected(int column) const {
    const QItemSelectionModel* selection = list()->selectionModel();
    return selection != nullptr && selection->isColumnSelected(column, list()->rootIndex());
}

bool TapeListAccessible::isRowSelected(int row) const {
    const QItemSelectionModel* selection = list()->selectionModel();
    return selection != nullptr && selection->isRowSelected(row, list()->rootIndex());
}

bool TapeListAccessible::selectRow(int row) {
    // Refuses rows out of range and lists that allow no selection. TapeList::selectRow only sets
    // the current index, so whether the row ends up selected is read back from the selection
    // model.
    if (row < 0 || row >= rowCount() || list()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    list()->selectRow(row);
    return isRowSelected(row);
}

bool TapeListAccessible::unselectRow(int row) {
    QItemSelectionModel* selection = list()->selectionModel();
    if (row < 0 || row >= rowCount() || selection == nullptr)
        return false;
    const QAbstractItemModel* model = list()->model();
    // Deselects both cells of the row together, the span TapeList's setSelection selects.
    selection->select(QItemSelection(model->index(row, 0, list()->rootIndex()),
                                     model->index(row, kColumns - 1, list()->rootIndex())),
                      QItemSelectionModel::Deselect);
    return !isRowSelected(row);
}

void TapeListAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    switch (event->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::RowsInserted:
        // With last set to first - 1, no row is deleted and every cached row from first on moves
        // down by the number inserted. For example, inserting 3 rows at row 5 gives first 5, last
        // 4, shift 3: row 5 becomes 8, and row 4 stays.
        DropCells(event->firstRow(), event->firstRow() - 1, event->lastRow() - event->firstRow() + 1);
        break;
    case QAccessibleTableModelChangeEvent::RowsRemoved:
        // Rows first through last are deleted, and later rows move up. For example, removing rows
        // 2 to 4 gives shift 2 - 4 - 1 = -3, so row 7 becomes 4.
        DropCells(event->firstRow(), event->lastRow(), event->firstRow() - event->lastRow() - 1);
        break;
    case QAccessibleTableModelChangeEvent::DataChanged:
        break;
    // After a reset or a column change no cached row can be trusted, so every cell is dropped.
    default: // a reset, or columns moved
        DropAllCells();
        break;
    }
}

// Builds a new hash rather than editing cells_ in place, so a renumbered key cannot land on an
// entry not yet visited. Rows before first keep their keys.
void TapeListAccessible::DropCells(int first, int last, int shift) {
    QHash<qint64, QAccessible::Id> kept;
    for (auto cell = cells_.cbegin(); cell != cells_.cend(); ++cell) {
        const int row = static_cast<int>(cell.key() / kColumns);
        const int column = static_cast<int>(cell.key() % kColumns);
        if (row >= first && row <= last) {
            QAccessible::deleteAccessibleInterface(cell.value());
        } else if (row > last) {
            // Every id in cells_ comes from cellAt, which registers only TapeCellAccessible
            // objects, so the static_cast holds. An id whose interface is gone is still kept, and
            // cellAt replaces it later.
            if (auto* moved =
                    static_cast<TapeCellAccessible*>(QAccessible::accessibleInterface(cell.value())))
                moved->MoveTo(row + shift);
            kept.insert(Key(row + shift, column), cell.value());
        } else {
            kept.insert(cell.key(), cell.value());
        }
    }
    cells_ = std::move(kept);
}

void TapeListAccessible::DropAllCells() {
    // std::as_const keeps the loop from detaching the shared hash before it is cleared.
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

} // namespace Gui
