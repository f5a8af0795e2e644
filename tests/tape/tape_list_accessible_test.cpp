// The tape as a screen reader reaches it: through QAccessible alone, the way
// an assistive-technology bridge asks.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tool_button.h"

namespace {

class TapeReaderTest : public EngineTest {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<Gui::TapeContainer> panel;

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        panel = std::make_unique<Gui::TapeContainer>();
        panel->setDataFolder(dir.path());
        panel->setGeometry(0, 0, 250, 350);
        panel->show();
    }

    void TearDown() override {
        panel.reset();
        EngineTest::TearDown();
    }

    QAccessibleInterface* List() const { return QAccessible::queryAccessibleInterface(panel->lbList()); }

    QAccessibleTableInterface* Table() const {
        QAccessibleInterface* list = List();
        return list != nullptr ? list->tableInterface() : nullptr;
    }

    void ClickRow(int row) {
        Gui::TapeList* list = panel->lbList();
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// Each printed row is a row of the table, its keystroke text in column 0 and
// its display text in column 1, as a listener hears them; the children are
// the cells, row by row.
TEST_F(TapeReaderTest, PrintedRowsReadAsATable) {
    const std::vector<std::pair<std::string, std::string>> printed = {
        {"[ 1 ] [ ENTER ]", " 1.00"},
        {"", " 12.00"}, // a number printed while typed: no keystroke text
        {"X =  3.50", "L"},
    };
    for (const auto& [keys, display] : printed)
        panel->PrintKey(keys, display);
    // As a listener hears them: no brackets, no aligning blanks, and the
    // Print button's "L" left out, its keystroke text saying it all.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"1 ENTER", "1.00"},
        {"", "12.00"},
        {"X = 3.50", ""},
    };

    QAccessibleInterface* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Table);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(list->childCount(), 6);

    for (int row = 0; row < 3; ++row) {
        const std::string* texts[] = {&rows[row].first, &rows[row].second};
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), *texts[column]);
            EXPECT_EQ(list->child(2 * row + column), cell);
            EXPECT_EQ(list->indexOfChild(cell), 2 * row + column);
            EXPECT_EQ(cell->parent(), list);
            ASSERT_NE(cell->tableCellInterface(), nullptr);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
        }
    }
    EXPECT_EQ(table->cellAt(3, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 2), nullptr);
    EXPECT_EQ(list->child(6), nullptr);

    // Where the reader points: the cell under the point, on the screen.
    Gui::TapeList* view = panel->lbList();
    const QRect shown = view->visualRect(view->model()->index(1, 1));
    const QPoint centre = view->viewport()->mapToGlobal(shown.center());
    EXPECT_EQ(list->childAt(centre.x(), centre.y()), table->cellAt(1, 1));
    EXPECT_TRUE(table->cellAt(1, 1)->rect().contains(centre));
}

// A click selects a whole row; a reader can select and unselect a row
// itself, one at a time as a click does.
TEST_F(TapeReaderTest, SelectionIsTheClickedRow) {
    for (int i = 0; i < 3; ++i)
        panel->PrintKey("[ " + std::to_string(i) + " ]", " 0.00");
    QAccessibleTableInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedRowCount(), 0);

    ClickRow(1);
    EXPECT_EQ(table->selectedRows(), QList<int>{1});
    EXPECT_TRUE(table->isRowSelected(1));
    EXPECT_EQ(table->selectedCellCount(), 2);
    EXPECT_EQ(table->selectedCells(),
              (QList<QAccessibleInterface*>{table->cellAt(1, 0), table->cellAt(1, 1)}));
    EXPECT_TRUE(table->cellAt(1, 0)->state().selected);
    EXPECT_TRUE(table->cellAt(1, 1)->tableCellInterface()->isSelected());
    EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
    EXPECT_TRUE(table->cellAt(0, 0)->state().selectable);
    EXPECT_EQ(table->selectedColumnCount(), 0);

    EXPECT_TRUE(table->selectRow(2));
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    const QModelIndexList selected = panel->lbList()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 2);

    EXPECT_TRUE(table->unselectRow(2));
    EXPECT_EQ(table->selectedRowCount(), 0);
    EXPECT_FALSE(table->selectRow(3));
    EXPECT_FALSE(table->selectColumn(0));
}

// A printed row adds a row and leaves the cells read so far as they are;
// once the tape is cleared no cell of the old rows reads as there, and a
// reader running, which the view tells of the reset, lets go of every cell.
TEST_F(TapeReaderTest, RowsFollowPrintingAndClearing) {
    panel->PrintKey("[ 1 ]", " 1.00");
    QAccessibleTableInterface* table = Table();
    ASSERT_NE(table, nullptr);
    QAccessibleInterface* first = table->cellAt(0, 0);
    ASSERT_NE(first, nullptr);
    const QAccessible::Id firstId = QAccessible::uniqueId(first);

    panel->PrintKey("[ 2 ]", " 2.00");
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->cellAt(0, 0), first);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("1"));
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("2"));

    QTest::mouseClick(panel->buClear(), Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(List()->childCount(), 0);
    EXPECT_EQ(table->cellAt(0, 0), nullptr);
    const QAccessibleInterface* old = QAccessible::accessibleInterface(firstId);
    EXPECT_TRUE(old == nullptr || !old->isValid());

    // What QAbstractItemView sends through QAccessible while a reader runs.
    QAccessibleTableModelChangeEvent reset(panel->lbList(), QAccessibleTableModelChangeEvent::ModelReset);
    table->modelChange(&reset);
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), nullptr);

    panel->PrintKey("[ 3 ]", " 3.00");
    ASSERT_NE(table->cellAt(0, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("3"));
}

// A tape far longer than the list shows: every row is there to read, and
// the rows out of view say so.
TEST_F(TapeReaderTest, LongTapeReadsWhole) {
    for (int i = 0; i < 2000; ++i)
        panel->PrintKey("[ " + std::to_string(i) + " ]", " " + std::to_string(i) + ".00");
    QAccessibleInterface* list = List();
    QAccessibleTableInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2000);
    EXPECT_EQ(list->childCount(), 4000);
    EXPECT_EQ(list->child(2 * 1234 + 1)->text(QAccessible::Name), QStringLiteral("1234.00"));
    EXPECT_TRUE(table->cellAt(0, 0)->state().offscreen);
    EXPECT_FALSE(table->cellAt(1999, 0)->state().offscreen);
}

} // namespace
