// The memory panel inside the application's main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>

#include "engine/calculator.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell/shell_fixture.h"

using MemoryEdits::List;

namespace {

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

    Item("mViewLarge")->trigger();
    Item("mViewMem")->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 700, 1200, 300));
    // 1200 x 290 / 850 = 409.4: side panes 409 wide, the middle one 382.
    EXPECT_EQ(panel->lbStk()->geometry(), QRect(419, 20, 362, 125));
    EXPECT_EQ(panel->lbReg()->geometry(), QRect(801, 20, 389, 270));
}

TEST_F(ShellTest, EveryRedrawOfTheCalculatorRefreshesTheShownMemoryPanel) {
    Start();
    Gui::MemoryContainer* panel = Panel(hosted);
    ASSERT_NE(panel, nullptr);
    Calculator::Stk[1] = 5;
    Global_Variables::objCalc->UpdateDisplay();
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 0.00") << "hidden: not refreshed";

    Item("mViewMem")->trigger();
    Global_Variables::objCalc->UpdateDisplay();
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 5.00");

    Global_Variables::bOFF = true;
    Calculator::Stk[1] = 6;
    Global_Variables::objCalc->UpdateDisplay();
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), " 5.00") << "off: not refreshed";
    Global_Variables::bOFF = false;
}

} // namespace
