// What a screen reader learns of the tape's list: a table of the printed
// rows, two cells each (keystroke text, display text), with the row the
// user selected.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace Gui {

class TapeList;

// Children are the cells, row by row: child 2r is row r's keystroke text,
// child 2r + 1 its display text. A cell's interface is made when first asked
// for and kept until its row goes (the tape cleared or loaded anew), so a
// tape of any length costs only the cells a reader has looked at.
class TapeListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TapeListAccessible(TapeList* list);
    ~TapeListAccessible() override;

    // A cell's text as a listener hears it: the keys without the brackets
    // drawn round them, the blanks that align the texts dropped, and nothing
    // for the "L" that marks a row of the Print button (its keystroke text,
    // "X = " and the number, says it all).
    static QString SpokenCell(const QString& shown, int column);

    // Makes the interface of every TapeList; installed once by the first
    // list made.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    // Rows are selected whole: a column alone cannot be.
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    TapeList* list() const;

  private:
    // Forgets the cells of rows first to last (inclusive) and moves those
    // below by `shift` rows.
    void DropCells(int first, int last, int shift);
    void DropAllCells();

    mutable QHash<qint64, QAccessible::Id> cells_; // by row * 2 + column
};

} // namespace Gui
