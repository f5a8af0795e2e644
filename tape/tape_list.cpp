#include "tape_list.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "tape_list_accessible.h"
#include "tape_model.h"
#include "toolkit/focus_frame.h"
#include "toolkit/reader_listens.h"

namespace Gui {

namespace {

// A row this far from the top lies out of view whatever the viewport; its
// rectangle is kept there rather than computed into an overflowing height.
constexpr qint64 kFarRows = 1 << 20;

} // namespace

TapeList::TapeList(QWidget* parent) : QAbstractItemView(parent) {
    static const bool accessible = (QAccessible::installFactory(&TapeListAccessible::Factory), true);
    Q_UNUSED(accessible);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cells and the paper below them cover the viewport.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    FocusFrame::FollowFocus(this);
}

int TapeList::RowCount() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int TapeList::TopRow() const {
    return top_;
}

int TapeList::RowsShown() const {
    return std::max(1, viewport()->height() / kRowHeight);
}

int TapeList::RowAtY(int y) const {
    return TopRow() + (y < 0 ? -1 - (-1 - y) / kRowHeight : y / kRowHeight);
}

QRect TapeList::CellRect(int row, int column) const {
    const qint64 fromTop = std::clamp<qint64>(qint64{row} - TopRow(), -kFarRows, kFarRows);
    const int y = static_cast<int>(fromTop) * kRowHeight;
    if (column == 0)
        return QRect(0, y, kKeysWidth, kRowHeight);
    return QRect(kKeysWidth, y, std::max(0, viewport()->width() - kKeysWidth), kRowHeight);
}

QRect TapeList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    return CellRect(index.row(), index.column());
}

QModelIndex TapeList::indexAt(const QPoint& point) const {
    const int row = RowAtY(point.y());
    if (point.y() < 0 || point.x() < 0 || row >= RowCount())
        return {};
    return model()->index(row, point.x() < kKeysWidth ? 0 : 1, rootIndex());
}

void TapeList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int shown = RowsShown();
    int top = top_;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    }
    if (top == top_)
        return;
    // Through the scroll bar, which keeps the top row within the rows.
    top_ = top;
    updateGeometries();
    viewport()->update();
}

void TapeList::selectRow(int row) {
    if (row >= 0 && row < RowCount())
        setCurrentIndex(model()->index(row, 0, rootIndex()));
}

QModelIndex TapeList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = RowCount();
    if (rows == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - RowsShown();
        break;
    case MovePageDown:
        row = current + RowsShown();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int TapeList::verticalOffset() const {
    return static_cast<int>(std::min<qint64>(qint64{TopRow()} * kRowHeight, kFarRows * kRowHeight));
}

void TapeList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = RowCount();
    const QRect area = rect.normalized();
    const int first = std::max(0, RowAtY(area.top()));
    const int last = std::min(rows - 1, RowAtY(area.bottom()));
    if (rows == 0 || first > last) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    const QItemSelection selection(model()->index(first, 0, rootIndex()),
                                   model()->index(last, 1, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion TapeList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopRow();
    const int bottom = top + RowsShown();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last)
            continue;
        const QRect left = CellRect(first, range.left());
        const QRect right = CellRect(last, range.right());
        region += QRect(left.topLeft(), right.bottomRight());
    }
    return region;
}

void TapeList::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int rows = RowCount();
    const int first = std::max(0, RowAtY(area.top()));
    const int last = std::min(rows - 1, RowAtY(area.bottom()));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State plain = option.state;
    QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            option.rect = CellRect(row, column);
            option.state = plain;
            if (selection != nullptr && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            itemDelegate()->paint(&painter, option, index);
        }
    }
    // Paper under whatever the rows leave free.
    const int below = std::max(area.top(), CellRect(rows, 0).top());
    if (below <= area.bottom())
        painter.fillRect(QRect(area.left(), below, area.width(), area.bottom() + 1 - below), kTapePaper);
    if (hasFocus()) {
        const QModelIndex current = currentIndex();
        const QRect row =
            current.isValid() ? CellRect(current.row(), 0).united(CellRect(current.row(), 1)) : QRect();
        FocusFrame::Draw(painter, viewport()->rect(), row, kTapePaper, palette());
    }
}

void TapeList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    viewport()->update();
    if (hasFocus() && ReaderListens::Now())
        TellCurrentRow();
}

void TapeList::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    // After the reader has been told of the list itself.
    if (ReaderListens::Now())
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                TellCurrentRow();
        });
}

void TapeList::TellCurrentRow() {
    // The row's first cell takes the focus, as a reader sees it: the reader
    // reads the row where the user moved.
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row() * 2);
    ReaderListens::Send(event);
}

void TapeList::FollowNewest() {
    const int newest = std::max(0, RowCount() - RowsShown());
    if (newest != top_) {
        top_ = newest;
        viewport()->update();
    }
    QueueCatchUp();
}

void TapeList::reset() {
    QAbstractItemView::reset();
    top_ = 0;
    viewport()->update();
    QueueCatchUp();
}

void TapeList::QueueCatchUp() {
    if (catchUpQueued_)
        return;
    catchUpQueued_ = true;
    QMetaObject::invokeMethod(this, &TapeList::CatchUp, Qt::QueuedConnection);
}

void TapeList::CatchUp() {
    catchUpQueued_ = false;
    updateGeometries();
    if (std::exchange(rowsToTell_, false) && hasFocus() && ReaderListens::Now())
        FollowNewestRow();
}

void TapeList::FollowNewestRow() {
    // Where the user was on the row before the new ones (or nowhere), the
    // newest row becomes the current one and is read; a user reading an
    // earlier row stays there.
    const int rows = RowCount();
    const QModelIndex current = currentIndex();
    if (rows > 0 && (!current.isValid() || current.row() >= rowsBefore_ - 1))
        selectRow(rows - 1);
}

void TapeList::updateGeometries() {
    const int shown = RowsShown();
    const int top = top_; // a narrower range moves the value, and top_ with it
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(shown);
    bar->setRange(0, std::max(0, RowCount() - shown));
    bar->setValue(top);
    top_ = bar->value();
    QAbstractItemView::updateGeometries();
}

void TapeList::scrollContentsBy(int, int) {
    // The user scrolled, or the scroll bar caught up with top_. Painted
    // whole at the next turn of the event loop however far the rows moved.
    if (top_ != verticalScrollBar()->value()) {
        top_ = verticalScrollBar()->value();
        viewport()->update();
    }
}

void TapeList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!ReaderListens::Now())
        return;
    // Told by the row's first cell, the child a reader moves to.
    const auto tell = [this](const QItemSelection& rows, QAccessible::Event type) {
        if (rows.isEmpty())
            return;
        QAccessibleEvent event(this, type);
        event.setChild(rows.first().top() * 2);
        ReaderListens::Send(event);
    };
    tell(deselected, QAccessible::SelectionRemove);
    tell(selected, QAccessible::SelectionAdd);
}

// The base class's work here (editors, rows fetched later) does not apply:
// the rows are all there and none is edited.
void TapeList::rowsInserted(const QModelIndex&, int start, int) {
    // Rows printed while the user is in the list: the newest is read once
    // the burst of rows has ended (FollowNewestRow).
    if (hasFocus() && ReaderListens::Now() && !std::exchange(rowsToTell_, true))
        rowsBefore_ = start;
    QueueCatchUp();
    // A row added within the rows shown is painted; one below them is not
    // in view until the list scrolls.
    const QRect added = CellRect(start, 0);
    if (added.top() < viewport()->height())
        viewport()->update(QRect(0, added.top(), viewport()->width(), viewport()->height() - added.top()));
}

} // namespace Gui
