#include "tape_model.h"

#include <QPainter>

#include <utility>

namespace Gui {

void TapeModel::Append(const std::string& keys, const std::string& display) {
    const int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back({TapeFile::CellText(keys), TapeFile::CellText(display)});
    ++revision_;
    endInsertRows();
}

void TapeModel::SetRows(TapeFile::Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    ++revision_;
    endResetModel();
}

void TapeModel::Clear() {
    if (!rows_.empty())
        SetRows({});
}

int TapeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TapeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TapeFile::Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(index.column() == 0 ? row.keys : row.display);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

Qt::ItemFlags TapeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TapeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Drawn directly rather than through the style: a tall list repaints
    // every visible cell each time a printed row scrolls it by one.
    const QRect& cell = option.rect;
    painter->fillRect(cell, kTapePaper);
    if (option.state & QStyle::State_Selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlpha(110); // the black text stays readable
        painter->fillRect(cell, highlight);
    }
    const QRect room = cell.adjusted(3, 0, -3, 0);
    const bool right = index.column() == 0;
    const QFontMetrics& metrics = option.fontMetrics;
    QString text = index.data(Qt::DisplayRole).toString();
    int width = metrics.horizontalAdvance(text);
    if (width > room.width()) {
        // A long keystroke text keeps its end, where the last key stands.
        text = metrics.elidedText(text, right ? Qt::ElideLeft : Qt::ElideRight, room.width());
        width = metrics.horizontalAdvance(text);
    }
    const int x = right ? room.right() + 1 - width : room.left();
    const int baseline = cell.top() + (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    painter->setPen(Qt::black);
    painter->drawText(QPoint(x, baseline), text);
    painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    painter->drawLine(cell.topRight(), cell.bottomRight());
}

} // namespace Gui
