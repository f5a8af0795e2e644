#include "memory_list_model.h"

#include <QColor>

#include <utility>

#include "engine/global_variables.h"

namespace Gui {

namespace {

const QColor kHighlight(0, 0, 200);
const QColor kHighlightText(255, 255, 255);
const QColor kText(0, 0, 0);

} // namespace

MemoryListModel::MemoryListModel(int columns, std::function<int()> highlightedRow, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), highlightedRow_(std::move(highlightedRow)) {
    alignment_.fill(Qt::AlignHCenter);
}

int MemoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int MemoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

Qt::ItemFlags MemoryListModel::flags(const QModelIndex& index) const {
    // Enabled, so a click reaches the panel; never selectable, since the
    // panel keeps the highlight itself and paints it.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant MemoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) {
        return {};
    }
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::BackgroundRole: {
        if (index.row() == highlightedRow_()) {
            return kHighlight;
        }
        // The display colour as it is now: a change of brightness shows at
        // the next repaint.
        const Rgb dsp = Global_Variables::colorDsp;
        return QColor(dsp.r, dsp.g, dsp.b);
    }
    case Qt::ForegroundRole:
        return index.row() == highlightedRow_() ? kHighlightText : kText;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment_[column] | Qt::AlignVCenter);
    case Qt::FontRole:
        if (index.row() == boldRow_) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (columnFont_[column]) {
            return *columnFont_[column];
        }
        return {};
    default:
        return {};
    }
}

void MemoryListModel::ResetRows(int rows) {
    beginResetModel();
    rows_ = rows;
    cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns_), QString());
    endResetModel();
}

void MemoryListModel::SetText(int row, int column, const QString& text) {
    if (row >= 0 && row < rows_ && column >= 0 && column < columns_) {
        cells_[static_cast<size_t>(row * columns_ + column)] = text;
    }
}

QString MemoryListModel::Text(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        return {};
    }
    return cells_[static_cast<size_t>(row * columns_ + column)];
}

void MemoryListModel::CellsChanged() {
    if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
    }
}

void MemoryListModel::SetAlignment(int column, Qt::Alignment alignment) {
    alignment_.at(static_cast<size_t>(column)) = alignment;
}

void MemoryListModel::SetBoldRow(int row) {
    boldRow_ = row;
}

void MemoryListModel::SetColumnFont(int column, const QFont& font) {
    columnFont_.at(static_cast<size_t>(column)) = font;
}

} // namespace Gui
