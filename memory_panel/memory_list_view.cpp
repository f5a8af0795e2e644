/*
 * A table view for one memory-panel list. It keeps a chosen row at the bottom across resizes and
 * can trim the viewport so that only whole rows show. It records where the mouse was pressed and
 * finds the screen point under a row for a keyboard-opened menu. With focus it adds a frame and a
 * current-row outline, and it splits every multi-cell change notice into one repaint per cell.
 * FitWholeRows runs on ShowWholeRows, on each resize and on each geometry update, so the bottom
 * margin follows every height change.
 */
#include "memory_list_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "engine/global_variables.h"
#include "toolkit/focus_frame.h"

namespace Gui {

MemoryListView::MemoryListView(QWidget* parent) : QTableView(parent) {
    FocusFrame::FollowFocus(this);
}

void MemoryListView::KeepInView(int row) {
    kept_ = row;
    ScrollToKept();
}

// A row counts as shown when any part of its first cell meets the viewport. The menu point is a
// quarter of the viewport's width in, on the row's bottom edge, mapped to screen coordinates.
QPoint MemoryListView::UnderRow(int row, const QPoint& elsewhere) const {
    const QRect rect = visualRect(model()->index(row, 0));
    if (!viewport()->rect().intersects(rect)) {
        return elsewhere;
    }
    return viewport()->mapToGlobal(QPoint(viewport()->width() / 4, rect.bottom()));
}

void MemoryListView::ShowWholeRows(bool whole) {
    wholeRows_ = whole;
    if (whole) {
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    FitWholeRows();
}

void MemoryListView::resizeEvent(QResizeEvent* event) {
    // Margins are fitted before the base resize, so the base class lays out with the new spare
    // height.
    FitWholeRows();
    QTableView::resizeEvent(event);
    // Scrolling after the base resize uses the new viewport size.
    ScrollToKept();
}

void MemoryListView::updateGeometries() {
    QTableView::updateGeometries();
    FitWholeRows();
}

void MemoryListView::FitWholeRows() {
    const int row = verticalHeader()->defaultSectionSize();
    const int inside = height() - 2 * frameWidth();
    // For example, a row height of 20 and an inside height of 205 give a 5-pixel bottom margin,
    // leaving ten whole rows. The margin is 0 outside whole-rows mode, for a zero row height (no
    // modulo by zero), or when the view is no taller than one row.
    const int spare = wholeRows_ && row > 0 && inside > row ? inside % row : 0;
    // Only a changed margin is set, so repeated calls from resizes and geometry updates leave an
    // unchanged layout alone.
    if (viewportMargins().bottom() != spare) {
        setViewportMargins(0, 0, 0, spare);
    }
}

void MemoryListView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->globalPosition().toPoint();
    QTableView::mousePressEvent(event);
}

void MemoryListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Without focus, only the base painting is drawn.
    if (!hasFocus()) {
        return;
    }
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    QRect row;
    // With no current index, the row rectangle stays empty.
    if (current.isValid()) {
        // The outline spans the current row from its first column to its last.
        row = visualRect(model()->index(current.row(), 0))
                  .united(visualRect(model()->index(current.row(), model()->columnCount() - 1)));
    }
    const Rgb fill = Global_Variables::colorDsp;
    FocusFrame::Draw(painter, viewport()->rect(), row, QColor(fill.r, fill.g, fill.b), palette());
}

void MemoryListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The whole viewport is repainted so the outline leaves the old row and reaches the new one.
    viewport()->update();
}

void MemoryListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // A single cell, an invalid index, or corners under different parents goes to the base class
    // unchanged.
    if (topLeft == bottomRight || !topLeft.isValid() || topLeft.parent() != bottomRight.parent()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QModelIndex parent = topLeft.parent();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = model()->index(row, column, parent);
            QTableView::dataChanged(cell, cell, roles);
        }
    }
}

void MemoryListView::ScrollToKept() {
    // A row of -1, or one past the model's last row, scrolls nothing.
    if (kept_ >= 0 && kept_ < model()->rowCount()) {
        scrollTo(model()->index(kept_, 0), QAbstractItemView::PositionAtBottom);
    }
}

} // namespace Gui
