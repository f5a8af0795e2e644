// The tape's rows as the list shows them, and how each cell is painted.
#pragma once

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <cstddef>
#include <string>

#include "tape_file.h"

namespace Gui {

// Two columns: keystroke text (right-aligned) and display text
// (left-aligned). Rows are only appended, replaced whole or cleared. The
// tape stops growing at its limits, the ones its file is read with, so
// whatever it holds can be saved and read back.
class TapeModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;

    const TapeFile::Rows& rows() const { return rows_; }
    // The rows' size as their file holds them.
    const TapeFile::Size& size() const { return size_; }

    // Tab, CR and LF in either text become blanks. False, and nothing
    // added, when the row would take the tape past its limits.
    bool Append(const std::string& keys, const std::string& display);
    void SetRows(TapeFile::Rows rows);
    // The rows become `first` followed by those held now, of which each
    // that would take the tape past its limits is left out, as Append
    // leaves it out; how many were. Ends any reservation.
    std::size_t PutBefore(TapeFile::Rows first);
    // Bytes kept free for rows still to come (a tape file being read):
    // Append stops that much short of the byte limit.
    void setReserved(std::size_t bytes) { reserved_ = bytes; }
    void Clear();
    void setLimits(const TapeFile::Limits& limits) { limits_ = limits; }
    const TapeFile::Limits& limits() const { return limits_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    TapeFile::Rows rows_;
    TapeFile::Size size_;
    TapeFile::Limits limits_;
    std::size_t reserved_ = 0;
};

// What a cell `room` pixels wide shows of `text`: the whole text when it
// fits, else its start cut with an ellipsis, so that a long keystroke text
// keeps its first key readable.
struct ShownCell {
    QString text;
    int width = 0; // of the shown text
    bool cut = false;
};
ShownCell CellShown(const QFontMetrics& metrics, const QString& text, int room);

// Every cell: pale yellow, black text in its column's alignment, a dotted
// line at its right edge; a selected row keeps a highlight over the yellow.
// A cell too narrow for its text shows the whole text as its tooltip.
// A printed row scrolls the whole list, so each cell's laid-out text is kept
// while it is on screen; a cell's text never changes once printed, so only
// a reset of the rows (Forget) makes the kept texts wrong.
class TapeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void Forget();

  private:
    struct LaidText {
        QStaticText text;
        int room = 0; // the width it was elided for
        int width = 0;
    };
    mutable QHash<quint64, LaidText> laid_;
};

inline const QColor kTapePaper(255, 255, 200);

} // namespace Gui
