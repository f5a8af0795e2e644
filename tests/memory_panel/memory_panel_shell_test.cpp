// The memory panel inside the application's main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>

#include "engine/calculator.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "panel/calc_container.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell/shell_fixture.h"

using MemoryEdits::List;

namespace {

// Null when the hosted memory panel is not a MemoryContainer; each test asserts against that.
Gui::MemoryContainer* Panel(RecordingHosted* hosted) {
    return dynamic_cast<Gui::MemoryContainer*>(hosted->MemoryPanel());
}

TEST_F(ShellTest, TheMainWindowOpensTheMemoryPanelAndLaysItOutBelowTheCalculator) {
    Start();
    Gui::MemoryContainer* panel = Panel(hosted);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Global_Variables::objMem, panel);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(panel->Model(List::Program)->rowCount(), 1000);
    EXPECT_EQ(panel->Model(List::Registers)->rowCount(), 100);

    // Large view first, then the memory panel, giving a 1200-wide window.
    Item("mViewLarge")->trigger();
    Item("mViewMem")->trigger();
    EXPECT_TRUE(panel->isVisible());
    // The panel takes the full width, 300 pixels high, starting 700 down.
    EXPECT_EQ(panel->geometry(), QRect(0, 700, 1200, 300));
    // 1200 x 290 / 850 = 409.4: side panes 409 wide, the middle one 382.
    EXPECT_EQ(panel->lbStk()->geometry(), QRect(419, 20, 362, 125));
    // The register list starts at 1200 - 409 + 10 = 801 and is 409 - 20 = 389 wide; the stack list
    // at 409 + 10 = 419 is 382 - 20 = 362 wide.
    EXPECT_EQ(panel->lbReg()->geometry(), QRect(801, 20, 389, 270));
}

TEST_F(ShellTest, EveryRedrawOfTheCalculatorRefreshesTheShownMemoryPanel) {
    Start();
    Gui::MemoryContainer* panel = Panel(hosted);
    ASSERT_NE(panel, nullptr);
    Calculator::Stk[1] = 5;
    Global_Variables::objCalc->UpdateDisplay();
    // Still zero: a redraw does not touch the panel while it is hidden.
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 0.00") << "hidden: not refreshed";

    Item("mViewMem")->trigger();
    Global_Variables::objCalc->UpdateDisplay();
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 5.00");

    // While the machine is off a redraw leaves the shown panel as it was.
    Global_Variables::bOFF = true;
    Calculator::Stk[1] = 6;
    Global_Variables::objCalc->UpdateDisplay();
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 5.00") << "off: not refreshed";
    // Reset, because the global outlives this test.
    Global_Variables::bOFF = false;
}

// Showing the panel refreshes it: it never shows values the machine no
// longer holds, not even until the next key.
TEST_F(ShellTest, ShowingTheMemoryPanelShowsTheStateOfThatMoment) {
    Start();
    Gui::MemoryContainer* panel = Panel(hosted);
    ASSERT_NE(panel, nullptr);
    auto* calc = dynamic_cast<Gui::CalcContainer*>(hosted->CalcPanel());
    ASSERT_NE(calc, nullptr);
    // 7 ENTER 5 + while the panel is hidden.
    for (const int index : {7, 30, 5, 31}) {
        calc->kbdDown(index);
        calc->kbdUp(index);
    }
    // 7 + 5 = 12 in X.
    ASSERT_EQ(Calculator::Stk[1], 12);
    Item("mViewMem")->trigger();
    ASSERT_TRUE(panel->isVisible());
    const Gui::MemoryListModel* stack = panel->Model(List::Stack);
    // The arrow marks stack lift on after +.
    EXPECT_EQ(stack->Text(3, 0), QStringLiteral("X\u2191"));
    EXPECT_EQ(stack->Text(3, 1), QStringLiteral(" 12.00"));
    EXPECT_EQ(stack->Text(2, 1), QStringLiteral(" 0.00"));
    EXPECT_EQ(stack->Text(4, 1), QStringLiteral(" 5.00")) << "LAST X";

    // Switched off, the panel keeps what it showed: the machine is not drawn.
    Item("mViewMem")->trigger();
    // Turned off while the panel is hidden, then X is changed before the panel is shown again.
    Global_Variables::bOFF = true;
    Calculator::Stk[1] = 6;
    Item("mViewMem")->trigger();
    EXPECT_EQ(stack->Text(3, 1), QStringLiteral(" 12.00"));
    Global_Variables::bOFF = false;
}

// A panel shown at start-up is filled from the state read at start-up.
TEST_F(ShellTest, AMemoryPanelShownAtStartUpShowsTheRestoredState) {
    // The setting with which the panel is expected to be shown at start-up, plus a memory file
    // with a value in each list.
    Put("Settings.txt", R"({"WStkFin":true})");
    Put("Memory.txt", R"({"TYPE":"MEMORY","Stk-X":42.5,"Fin-N":360,"REG-07":3,"Nj-07":12,"PRG-001":"20"})");
    Start();
    Gui::MemoryContainer* panel = Panel(hosted);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(events->mainWindow()));
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), QStringLiteral(" 42.50"));
    EXPECT_EQ(panel->Model(List::Financial)->Text(0, 1), QStringLiteral(" 360.00"));
    EXPECT_EQ(panel->Model(List::Registers)->Text(7, 1), QStringLiteral(" 3.00"));
    // Column 2 of the register list holds the count, here 12 from Nj-07.
    EXPECT_EQ(panel->Model(List::Registers)->Text(7, 2), QStringLiteral("12"));
    EXPECT_EQ(panel->Model(List::Program)->Text(1, 1).left(4), QStringLiteral("001,"));
    EXPECT_FALSE(panel->Model(List::Program)->Text(1, 0).isEmpty());
}

} // namespace
