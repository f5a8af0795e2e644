#include "tape_model.h"

#include <QPaintEvent>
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

TapeList::TapeList(QWidget* parent) : QTableView(parent) {
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TapeList::paintEvent(QPaintEvent* event) {
    {
        // Only what the rows leave free: below the last one, or everything.
        QPainter painter(viewport());
        const int rows = model() != nullptr ? model()->rowCount() : 0;
        const int bottom = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
        const QRect below(0, bottom, viewport()->width(), viewport()->height() - bottom);
        if (below.height() > 0)
            painter.fillRect(below.intersected(event->rect()), kTapePaper);
    }
    QTableView::paintEvent(event);
}

void TapeCellDelegate::Forget() {
    laid_.clear();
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

    // A few screens' worth of cells is plenty to keep.
    constexpr qsizetype kKeptCells = 4096;
    const quint64 key = (static_cast<quint64>(index.row()) << 1) | static_cast<quint64>(index.column());
    auto found = laid_.find(key);
    if (found == laid_.end() || found->room != room.width()) {
        if (laid_.size() >= kKeptCells)
            laid_.clear();
        QString text = index.data(Qt::DisplayRole).toString();
        int width = metrics.horizontalAdvance(text);
        if (width > room.width()) {
            // A long keystroke text keeps its end, where the last key stands.
            text = metrics.elidedText(text, right ? Qt::ElideLeft : Qt::ElideRight, room.width());
            width = metrics.horizontalAdvance(text);
        }
        LaidText laid{QStaticText(text), room.width(), width};
        laid.text.setTextFormat(Qt::PlainText);
        laid.text.prepare(QTransform(), option.font);
        found = laid_.insert(key, laid);
    }
    const int x = right ? room.right() + 1 - found->width : room.left();
    const int top = cell.top() + (cell.height() - metrics.height()) / 2;
    painter->setFont(option.font);
    painter->setPen(Qt::black);
    painter->drawStaticText(QPoint(x, top), found->text);
    painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    painter->drawLine(cell.topRight(), cell.bottomRight());
}

} // namespace Gui
