// The tape's list: rows of one fixed height in two columns, the keystroke
// text in a column 120 pixels wide and the display text in the rest, on
// paper that also shows below the last row.
#pragma once

#include <QAbstractItemView>

namespace Gui {

// Every row is as high as every other, so where a row lies is arithmetic on
// its number: printing a row, scrolling to it or painting costs the same on
// a tape of ten rows and on one of millions (a table view keeps a position
// per row and recomputes all of them after each row added). The scroll bar
// counts rows; its largest value puts the newest row at the bottom. A
// program run prints many rows between two turns of the event loop: each
// row moves the list's top row at once, and the scroll bar and the paint
// catch up once per turn. Screen readers see a table of the rows
// (TapeListAccessible).
class TapeList : public QAbstractItemView {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 25;
    static constexpr int kKeysWidth = 120;

    explicit TapeList(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void selectRow(int row);
    // Shows the last row at the bottom of the list (or all rows, when they
    // fit) from now on.
    void FollowNewest();
    // New rows (a load, a cleared tape) show from the first.
    void reset() override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The current row's outline comes and goes with the row; a screen
    // reader is told of the row the user moves to.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    int RowCount() const;
    int TopRow() const;
    // Rows that fit whole in the viewport, at least one.
    int RowsShown() const;
    // The row under a viewport height, which may lie past the last row.
    int RowAtY(int y) const;
    QRect CellRect(int row, int column) const;
    void QueueCatchUp();
    // Tells a running screen reader of the current row, which it reads.
    void TellCurrentRow();
    // Makes the newest row the current one, which a reader reads, when the
    // current row was the last before new rows came (or there was none).
    void FollowNewestRow();
    // Brings the scroll bar to the rows and to the top row.
    void CatchUp();

    int top_ = 0; // the row at the top; the scroll bar's value once caught up
    bool catchUpQueued_ = false;
    // Rows were printed while a screen reader listened, not yet told, after
    // rowsBefore_ rows.
    bool rowsToTell_ = false;
    int rowsBefore_ = 0;
};

} // namespace Gui
