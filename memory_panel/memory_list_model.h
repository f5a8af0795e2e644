// The model behind each list of the memory panel: a grid of texts that the
// panel brings up to date at every refresh, with the colours chosen when a
// cell is painted (the highlighted row, and otherwise the display colour of
// that moment). The views are told only of the cells that look different,
// since a list repaints every cell it is told of.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/global_variables.h"

namespace Gui {

class MemoryListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // highlightedRow is asked at paint time; -1 highlights nothing.
    MemoryListModel(int columns, std::function<int()> highlightedRow, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The column names a screen reader gives the cells; the lists show no
    // heading row.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetHeaders(QStringList headers);

    // Drops every row and makes `rows` empty ones.
    void ResetRows(int rows);
    // Writes a cell without telling the views; CellsChanged tells them.
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    // Tells the views of what looks different since the last call (or the
    // last ResetRows): the cells given a new text, the rows that the
    // highlight left and reached, and the whole grid when the display colour
    // changed. One signal for each block of rows whose changed cells are the
    // same columns, top first.
    void CellsChanged();

    void SetAlignment(int column, Qt::Alignment alignment);
    // How a screen reader says the cells of a column (Qt::AccessibleTextRole);
    // null, the default, says them as shown.
    void SetSpokenForm(int column, QString (*spoken)(const QString&));
    void SetBoldRow(int row);
    void SetColumnFont(int column, const QFont& font);
    // The font a column's cells draw in, when it has one of its own.
    std::optional<QFont> ColumnFont(int column) const;

  private:
    void MarkRow(int row, uint8_t columns);

    int columns_;
    int rows_ = 0;
    std::vector<QString> cells_;
    // Per row, a bit for each column whose look changed since the views
    // were last told.
    std::vector<uint8_t> changed_;
    bool anyChanged_ = false;
    std::function<int()> highlightedRow_;
    // What the views were last told of.
    int shownHighlight_ = -1;
    Rgb shownColour_;
    std::array<Qt::Alignment, 3> alignment_{};
    std::array<QString (*)(const QString&), 3> spoken_{};
    int boldRow_ = -1;
    QStringList headers_;
    std::array<std::optional<QFont>, 3> columnFont_{};
};

} // namespace Gui
