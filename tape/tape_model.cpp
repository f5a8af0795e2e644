#include "tape_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <limits>
#include <utility>

namespace Gui {

namespace {

// The room a cell leaves its text.
QRect TextRoom(const QRect& cell) {
    return cell.adjusted(3, 0, -3, 0);
}

// Whether a tape of `size` may take `row`. The view counts rows in an int,
// whatever the limits say.
bool Fits(const TapeFile::Size& size, const TapeFile::Row& row, const TapeFile::Limits& limits) {
    return size.With(row).Within(limits) &&
           size.rows < static_cast<std::size_t>(std::numeric_limits<int>::max());
}

} // namespace

bool TapeModel::Append(const std::string& keys, const std::string& display) {
    // Kept as cell texts, which are as long as the texts given.
    const TapeFile::Row row{keys, display};
    if (!Fits({size_.rows, size_.bytes + reserved_}, row, limits_))
        return false;
    const TapeFile::Size size = size_.With(row);
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(row);
    size_ = size;
    endInsertRows();
    return true;
}

void TapeModel::SetRows(TapeFile::Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    size_ = TapeFile::SizeOf(rows_);
    endResetModel();
}

std::size_t TapeModel::PutBefore(TapeFile::Rows first) {
    TapeFile::Size size = TapeFile::SizeOf(first);
    std::size_t leftOut = 0;
    for (const TapeFile::Row row : rows_) {
        if (!Fits(size, row, limits_)) {
            ++leftOut;
            continue;
        }
        size = size.With(row);
        first.push_back(row);
    }
    beginResetModel();
    rows_ = std::move(first);
    size_ = size;
    reserved_ = 0;
    endResetModel();
    return leftOut;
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
    switch (role) {
    case Qt::DisplayRole: {
        const TapeFile::Row row = rows_[static_cast<std::size_t>(index.row())];
        const std::string_view text = index.column() == 0 ? row.keys : row.display;
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

Qt::ItemFlags TapeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ShownCell CellShown(const QFontMetrics& metrics, const QString& text, int room) {
    ShownCell shown{text, metrics.horizontalAdvance(text), false};
    if (shown.width > room) {
        shown.text = metrics.elidedText(text, Qt::ElideRight, room);
        shown.width = metrics.horizontalAdvance(shown.text);
        shown.cut = true;
    }
    return shown;
}

bool TapeCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!CellShown(option.fontMetrics, text, TextRoom(option.rect).width()).cut) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Escaped and with its blanks kept: a tooltip takes a text that looks
    // like markup as markup, and a read file's cell may look like anything.
    QToolTip::showText(event->globalPos(),
                       QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()),
                       view->viewport(), option.rect);
    return true;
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
    const QRect room = TextRoom(cell);
    const bool right = index.column() == 0;
    const QFontMetrics& metrics = option.fontMetrics;

    // A few screens' worth of cells is plenty to keep.
    constexpr qsizetype kKeptCells = 4096;
    const quint64 key = (static_cast<quint64>(index.row()) << 1) | static_cast<quint64>(index.column());
    auto found = laid_.find(key);
    if (found == laid_.end() || found->room != room.width()) {
        if (laid_.size() >= kKeptCells)
            laid_.clear();
        const ShownCell shown = CellShown(metrics, index.data(Qt::DisplayRole).toString(), room.width());
        LaidText laid{QStaticText(shown.text), room.width(), shown.width};
        laid.text.setTextFormat(Qt::PlainText);
        laid.text.prepare(QTransform(), option.font);
        found = laid_.insert(key, laid);
    }
    const int x = right ? room.right() + 1 - found->width : room.left();
    const int top = cell.top() + (cell.height() - metrics.height()) / 2;
    painter->setFont(option.font);
    painter->setPen(Qt::black);
    painter->drawStaticText(QPoint(x, top), found->text);
    // A dotted rule between the two columns; the display column runs to the
    // scroll bar with none.
    if (right) {
        painter->setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        painter->drawLine(cell.topRight(), cell.bottomRight());
    }
}

} // namespace Gui
