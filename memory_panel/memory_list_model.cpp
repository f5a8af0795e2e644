/*
 * A table model behind one memory list: it keeps the cell texts in a row-major vector and answers
 * the display, spoken, colour, alignment and font roles. ResetRows sizes the table and must come
 * before any SetText. SetText marks the changed columns of each row in a bitmask, and CellsChanged
 * turns those marks into as few dataChanged signals as it can. The highlighted row comes from a
 * callback, and CellsChanged also repaints when that row or the display colour differs from what
 * was last drawn.
 */
#include "memory_list_model.h"

#include <QColor>

#include <algorithm>
#include <bit>
#include <utility>

namespace Gui {

namespace {

const QColor kHighlight(0, 0, 200);
const QColor kHighlightText(255, 255, 255);
const QColor kText(0, 0, 0);

// The lowest run of set bits of a column mask: adding the lowest set bit
// carries through the run and clears it.
unsigned FirstRun(unsigned columns) {
    // Example: 0b1011 has lowest bit 1. Adding it gives 0b1100, and masking with its complement
    // leaves 0b0011, the lowest run.
    const unsigned lowest = columns & (~columns + 1);
    return columns & ~(columns + lowest);
}

} // namespace

MemoryListModel::MemoryListModel(int columns, std::function<int()> highlightedRow, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), highlightedRow_(std::move(highlightedRow)),
      shownColour_(Global_Variables::colorDsp) {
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

QVariant MemoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Any other section or role falls back to the base class's default header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headers_.size()) {
        return headers_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MemoryListModel::SetHeaders(QStringList headers) {
    headers_ = std::move(headers);
}

QVariant MemoryListModel::data(const QModelIndex& index, int role) const {
    // Rows or columns beyond the table, as after a shrinking ResetRows, answer nothing.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) {
        return {};
    }
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::AccessibleTextRole:
        if (spoken_[column] != nullptr) {
            return spoken_[column](Text(index.row(), index.column()));
        }
        return {};
    case Qt::BackgroundRole: {
        // The callback is asked on every query, so the colour follows the highlight even before
        // CellsChanged repaints the rows.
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
        // The bold row's default font outranks any column font set with SetColumnFont.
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
    // rows × columns texts, all empty, addressed as row * columns_ + column.
    cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns_), QString());
    changed_.assign(static_cast<size_t>(rows), 0);
    anyChanged_ = false;
    // The highlight and colour are taken as this reset draws them, so the next CellsChanged
    // compares against them.
    shownHighlight_ = highlightedRow_();
    shownColour_ = Global_Variables::colorDsp;
    endResetModel(); // the views draw every row anew
}

void MemoryListModel::SetText(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        return;
    }
    QString& cell = cells_[static_cast<size_t>(row * columns_ + column)];
    if (cell != text) {
        cell = text;
        // Bit n of a row's mask stands for column n; an unchanged text marks nothing.
        MarkRow(row, static_cast<uint8_t>(1U << column));
    }
}

void MemoryListModel::MarkRow(int row, uint8_t columns) {
    if (row >= 0 && row < rows_) {
        changed_[static_cast<size_t>(row)] |= columns;
        anyChanged_ = true;
    }
}

QString MemoryListModel::Text(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        return {};
    }
    return cells_[static_cast<size_t>(row * columns_ + column)];
}

void MemoryListModel::CellsChanged() {
    // With three columns the mask is 0b111.
    const auto allColumns = static_cast<uint8_t>((1U << columns_) - 1);
    const int highlight = highlightedRow_();
    if (highlight != shownHighlight_) {
        // MarkRow ignores a row outside the table, so a highlight of -1 on either side is
        // harmless.
        MarkRow(shownHighlight_, allColumns);
        MarkRow(highlight, allColumns);
        shownHighlight_ = highlight;
    }
    if (!(Global_Variables::colorDsp == shownColour_)) {
        // Every row that is not highlighted takes the new colour.
        shownColour_ = Global_Variables::colorDsp;
        // The single signal over the whole table covers every pending mark, so the marks are
        // dropped.
        std::fill(changed_.begin(), changed_.end(), 0);
        anyChanged_ = false;
        if (rows_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        }
        return;
    }
    if (!anyChanged_) {
        return;
    }
    anyChanged_ = false;
    // A block of rows is told at once while each of its rows has the same
    // one run of changed columns.
    int top = -1;
    int bottom = -1;
    unsigned block = 0;
    const auto flush = [&] {
        if (top >= 0) {
            // The block's lowest bit gives its left column and its highest bit its right: block
            // 0b0110 spans columns 1..2.
            emit dataChanged(index(top, std::countr_zero(block)), index(bottom, std::bit_width(block) - 1));
        }
        top = -1;
    };
    for (int row = 0; row < rows_; ++row) {
        unsigned columns = std::exchange(changed_[static_cast<size_t>(row)], uint8_t{0});
        if (columns == 0) {
            continue;
        }
        // A row extends the open block only if it is the next row and its whole mask equals the
        // block.
        if (top >= 0 && columns == block && row == bottom + 1) {
            bottom = row;
            continue;
        }
        // A row whose changed columns have an unchanged one between them is
        // told run by run.
        while (columns != 0) {
            // Mask 0b101 is told as 0b001 and then 0b100. The last run stays open, so a following
            // row marked 0b100 joins it.
            flush();
            block = FirstRun(columns);
            columns &= ~block;
            top = row;
            bottom = row;
        }
    }
    // Tells the block still open after the last row.
    flush();
}

void MemoryListModel::SetAlignment(int column, Qt::Alignment alignment) {
    // at() checks the column against the array's bounds.
    alignment_.at(static_cast<size_t>(column)) = alignment;
}

void MemoryListModel::SetSpokenForm(int column, QString (*spoken)(const QString&)) {
    spoken_.at(static_cast<size_t>(column)) = spoken;
}

void MemoryListModel::SetBoldRow(int row) {
    boldRow_ = row;
}

void MemoryListModel::SetColumnFont(int column, const QFont& font) {
    columnFont_.at(static_cast<size_t>(column)) = font;
}

std::optional<QFont> MemoryListModel::ColumnFont(int column) const {
    // An empty optional until SetColumnFont is called; FitFonts compares fonts against this value.
    return columnFont_.at(static_cast<size_t>(column));
}

} // namespace Gui
