// The model behind each list of the memory panel: a grid of texts that the
// panel rewrites whole at every refresh, with the colours chosen when a cell
// is painted (the highlighted row, and otherwise the display colour of that
// moment).
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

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

    // Drops every row and makes `rows` empty ones.
    void ResetRows(int rows);
    // Writes a cell without telling the views; CellsChanged tells them once.
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    // One signal for the whole grid, however many cells were written.
    void CellsChanged();

    void SetAlignment(int column, Qt::Alignment alignment);
    void SetBoldRow(int row);
    void SetColumnFont(int column, const QFont& font);

  private:
    int columns_;
    int rows_ = 0;
    std::vector<QString> cells_;
    std::function<int()> highlightedRow_;
    std::array<Qt::Alignment, 3> alignment_{};
    int boldRow_ = -1;
    std::array<std::optional<QFont>, 3> columnFont_{};
};

} // namespace Gui
