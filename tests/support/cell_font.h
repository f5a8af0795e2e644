// The font a list's cell is drawn in: its own font resolved against the
// list's, as the view does when it paints.
#pragma once

#include <QAbstractItemView>
#include <QFont>
#include <QModelIndex>
#include <QStyledItemDelegate>

namespace CellFonts {

inline QFont CellFont(const QAbstractItemView* view, const QModelIndex& index) {
    struct Delegate : QStyledItemDelegate {
        QFont FontOf(const QModelIndex& at, const QFont& base) const {
            QStyleOptionViewItem option;
            option.font = base;
            initStyleOption(&option, at);
            return option.font;
        }
    };
    return Delegate().FontOf(index, view->font());
}

inline QFont CellFont(const QAbstractItemView* view, int row, int column) {
    return CellFont(view, view->model()->index(row, column));
}

} // namespace CellFonts
