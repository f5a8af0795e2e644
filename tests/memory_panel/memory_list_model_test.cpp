// What a memory list tells its views after a refresh: only the cells that
// look different, since a view repaints every cell it is told of.
#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/keyboard.h"
#include "engine/tvm_brain.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "support/engine_fixture.h"

using MemoryEdits::List;

namespace MemoryEdits {
// Lets gtest print a List by name in failure messages. The names are indexed by the enum's integer
// value, so their order must follow the enum's order.
void PrintTo(List list, std::ostream* out) {
    constexpr const char* kNames[] = {"stack", "financial", "registers", "program"};
    *out << kNames[static_cast<int>(list)];
}
} // namespace MemoryEdits

namespace {

// The cells of one dataChanged signal: rows top..bottom, columns
// left..right.
struct Told {
    // One dataChanged range, with both corners inclusive.
    int top, left, bottom, right;
    friend bool operator==(const Told&, const Told&) = default;
};

// Lets EXPECT_EQ on vectors of Told print readable ranges.
void PrintTo(const Told& t, std::ostream* out) {
    *out << "rows " << t.top << ".." << t.bottom << ", columns " << t.left << ".." << t.right;
}

struct Case {
    const char* rule;
    // Receives the model and the highlight row that the model reads back through its lambda.
    std::function<void(Gui::MemoryListModel&, int& highlight)> change;
    std::vector<Told> told;
};

// Each case builds a 6-row by 3-column model filled with "a", with the highlight on row 1. Traced
// example: moving the highlight from 1 to 2 and giving row 2 a new text merges the two whole rows
// into one block, {1, 0, 2, 2}.
TEST(MemoryListModel, TellsTheViewsOnlyOfTheCellsThatLookDifferent) {
    const Rgb before = Global_Variables::colorDsp;
    const Rgb colour{210, 230, 180};
    const Case cases[] = {
        {"the same texts written again: nothing", [](auto& m, int&) { m.SetText(1, 1, "a"); }, {}},
        {"one new text: that cell", [](auto& m, int&) { m.SetText(2, 1, "b"); }, {{2, 1, 2, 1}}},
        {"new texts in two columns of a row: both",
         [](auto& m, int&) {
             m.SetText(2, 1, "b");
             m.SetText(2, 2, "b");
         },
         {{2, 1, 2, 2}}},
        {"an unchanged cell between two new texts: each new text alone",
         [](auto& m, int&) {
             m.SetText(0, 0, "b");
             m.SetText(0, 2, "b");
         },
         {{0, 0, 0, 0}, {0, 2, 0, 2}}},
        {"the same column in adjacent rows: one block, rows apart: one each, top first",
         [](auto& m, int&) {
             m.SetText(5, 1, "b");
             m.SetText(2, 1, "b");
             m.SetText(1, 1, "b");
         },
         {{1, 1, 2, 1}, {5, 1, 5, 1}}},
        {"adjacent rows with different columns: one each",
         [](auto& m, int&) {
             m.SetText(1, 1, "b");
             m.SetText(2, 2, "b");
         },
         {{1, 1, 1, 1}, {2, 2, 2, 2}}},
        {"the highlight moved: the row it left and the row it reached, whole",
         [](auto&, int& highlight) { highlight = 4; },
         {{1, 0, 1, 2}, {4, 0, 4, 2}}},
        {"the highlight taken away: the row it left",
         [](auto&, int& highlight) { highlight = -1; },
         {{1, 0, 1, 2}}},
        {"the highlight moved to the next row that also has a new text: one block",
         [](auto& m, int& highlight) {
             highlight = 2;
             m.SetText(2, 1, "b");
         },
         {{1, 0, 2, 2}}},
        {"the display colour changed: every cell, once",
         [](auto& m, int&) {
             Global_Variables::colorDsp = {105, 115, 90};
             m.SetText(3, 1, "b");
         },
         {{0, 0, 5, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The colour is set before each case, so the colour case has a known value to differ from.
        Global_Variables::colorDsp = colour;
        int highlight = 1;
        // The lambda reads highlight by reference, so a case that changes it is seen at the next
        // CellsChanged.
        Gui::MemoryListModel model(
            3, [&highlight] { return highlight; }, nullptr);
        model.ResetRows(6);
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 3; ++column) {
                model.SetText(row, column, "a");
            }
        }
        // The first flush reports the fill before the listener is connected, so only the case's
        // own change is recorded.
        model.CellsChanged();
        std::vector<Told> told;
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&told](const QModelIndex& from, const QModelIndex& to) {
                             told.push_back({from.row(), from.column(), to.row(), to.column()});
                         });
        c.change(model, highlight);
        model.CellsChanged();
        EXPECT_EQ(told, c.told);
        told.clear();
        // A second flush with no new change must report nothing.
        model.CellsChanged();
        EXPECT_TRUE(told.empty()) << "told once";
    }
    // colorDsp is global, so the value from before the test is put back.
    Global_Variables::colorDsp = before;
}

// The panel's refresh, as each key brings it: the lists are told of the rows
// the key changed, never of the 1,000 program lines it left alone.
class MemoryPanelRefreshTest : public EngineTest {
  protected:
    // The program is filled before the panel opens. Each model's dataChanged is then recorded
    // together with the list it came from.
    void SetUp() override {
        EngineTest::SetUp();
        FillProgram();
        panel = std::make_unique<Gui::MemoryContainer>();
        panel->Event_Open();
        for (const List list : kLists) {
            QObject::connect(panel->Model(list), &QAbstractItemModel::dataChanged,
                             [this, list](const QModelIndex& from, const QModelIndex& to) {
                                 told.push_back({list, {from.row(), from.column(), to.row(), to.column()}});
                             });
        }
    }
    void TearDown() override {
        panel.reset();
        EngineTest::TearDown();
    }

    static void FillProgram() {
        for (size_t line = 1; line < Calculator::kProgramLines; ++line) {
            Calculator::PrgLst[line] = "42|11";
        }
    }

    static constexpr std::array<List, 4> kLists = {List::Stack, List::Financial, List::Registers,
                                                   List::Program};
    std::unique_ptr<Gui::MemoryContainer> panel;
    std::vector<std::pair<List, Told>> told;
};

TEST_F(MemoryPanelRefreshTest, TellsEachListOnlyOfTheRowsTheMachineChanged) {
    struct Row {
        const char* rule;
        std::function<void()> change;
        std::vector<std::pair<List, Told>> told;
    };
    const Row rows[] = {
        {"nothing changed: no list is told anything", [] {}, {}},
        {"a new X: its value", [] { Calculator::Stk[1] = 5; }, {{List::Stack, {3, 1, 3, 1}}}},
        {"stack lift off: the X label", [] { Calculator::bLift = false; }, {{List::Stack, {3, 0, 3, 0}}}},
        {"four new stack values: one block",
         [] {
             Calculator::Stk = {0, 1, 2, 3, 4};
         },
         {{List::Stack, {0, 1, 3, 1}}}},
        {"the rate: its row", [] { Calculator::Fin->xI = 6; }, {{List::Financial, {1, 1, 1, 1}}}},
        {"a register and another's count",
         [] {
             Calculator::StoReg[7] = 2;
             Calculator::Nj[9] = 12;
         },
         {{List::Registers, {7, 1, 7, 1}}, {List::Registers, {9, 2, 9, 2}}}},
        {"a program line: both its cells",
         [] { Calculator::PrgLst[500] = "36"; },
         {{List::Program, {500, 0, 500, 1}}}},
        {"the pointer moved: the row it left and the one it reached",
         [] { Calculator::prgLine = 7; },
         {{List::Program, {0, 0, 0, 1}}, {List::Program, {7, 0, 7, 1}}}},
        {"a step keyed in program mode: the new line with the pointer on it",
         [] {
             Calculator::prgLine = 1;
             Calculator::PrgLst[1] = "2";
         },
         {{List::Program, {0, 0, 1, 1}}}},
        {"the ALG mark in line 0: the logic mode",
         [] { Calculator::PrgLst[0] = std::string(Calculator::kAlgebraicMark); },
         {{List::Program, {0, 1, 0, 1}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // Opening and refreshing before clearing the record makes the baseline match the current
        // state, so only the row's change is reported.
        panel->Event_Open();
        panel->UpdValues();
        told.clear();
        row.change();
        panel->UpdValues();
        EXPECT_EQ(told, row.told);
        // Resets the engine and refills the program, so the next row starts from the same state.
        Calculator::StartUp();
        FillProgram();
    }
}

} // namespace
