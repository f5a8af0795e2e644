// The view of each of the memory panel's four lists.
#pragma once

#include <QPoint>
#include <QTableView>

namespace Gui {

// A list of the panel. Qt's table view repaints a block of cells through a
// rectangle one pixel wider and taller than the block, which reaches into
// the first pixels of the next row and column. Where that strip meets
// another repaint in the same paint, the view draws the grid line across
// it with no length, which draws nothing: the background shows through the
// grid there until the whole list is painted again. Each cell of a block is
// repainted alone, through its own rectangle, as a single cell always is.
class MemoryListView final : public QTableView {
  public:
    explicit MemoryListView(QWidget* parent);

    // Keeps `row` (-1: none) at the bottom of the view, or as low as the
    // view lets it stand, whenever the view is resized.
    void KeepInView(int row);

    // From now on the rows show only whole (`whole`): the view ends at the
    // last row that fits, the rest of the list's height left empty under
    // it, and it scrolls a row at a time. Else the view takes the list's
    // whole height.
    void ShowWholeRows(bool whole = true);

    // Where on the screen the mouse was last pressed in the list: a press
    // on a cell opens its menu there.
    QPoint PressedAt() const { return pressedAt_; }

    // Where on the screen a menu of `row` opened from the keyboard stands:
    // under the row, else (the row scrolled out of view) at `elsewhere`.
    QPoint UnderRow(int row, const QPoint& elsewhere) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // The table view gives the viewport the room its headers need, which
    // would take back the room left empty under the last whole row.
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;

    // The focus, which only the keyboard gives a list, shows as a frame and
    // an outline round the current row.
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

  private:
    void ScrollToKept();
    void FitWholeRows();

    int kept_ = -1;
    bool wholeRows_ = false;
    QPoint pressedAt_;
};

} // namespace Gui
