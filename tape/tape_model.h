// The tape's rows as the list shows them, and how each cell is painted.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <cstdint>
#include <string>

#include "tape_file.h"

namespace Gui {

// Two columns: keystroke text (right-aligned) and display text
// (left-aligned). Rows are only appended, replaced whole or cleared; every
// change moves revision(), which tells whether the tape changed since a
// given moment.
class TapeModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;

    const TapeFile::Rows& rows() const { return rows_; }
    uint64_t revision() const { return revision_; }

    // Tab, CR and LF in either text become blanks.
    void Append(const std::string& keys, const std::string& display);
    void SetRows(TapeFile::Rows rows);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    TapeFile::Rows rows_;
    uint64_t revision_ = 0;
};

// Every cell: pale yellow, black text in its column's alignment, a dotted
// line at its right edge; a selected row keeps a highlight over the yellow.
class TapeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

inline const QColor kTapePaper(255, 255, 200);

} // namespace Gui
