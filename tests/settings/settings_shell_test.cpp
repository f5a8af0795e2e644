// The settings window inside the running shell: Defaults leaves the main
// window's panels and menu marks in step with the reset flags.
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "engine/arithmetic_keys.h"
#include "engine/calculator.h"
#include "engine/entry.h"
#include "engine/keyboard.h"
#include "engine/stack_keys.h"
#include "settings/settings_window.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace {

TEST_F(ShellTest, DefaultsHideThePanelsAndClearTheirMenuMarksAtOnce) {
    Start();
    Item("mViewTape")->trigger();
    Item("mViewMem")->trigger();
    ASSERT_TRUE(hosted->TapePanel()->isVisible());
    ASSERT_TRUE(Item("mViewMem")->isChecked());

    QPointer<Gui::SettingsWindow> window = Gui::ShowSettingsWindow(events->mainWindow());
    window->buDefault()->click();

    EXPECT_FALSE(Global_Variables::bWinTape || Global_Variables::bWinMem);
    EXPECT_FALSE(hosted->TapePanel()->isVisible());
    EXPECT_FALSE(hosted->MemoryPanel()->isVisible());
    EXPECT_FALSE(Item("mViewTape")->isChecked());
    EXPECT_FALSE(Item("mViewMem")->isChecked());
    delete window.data();
}

// 2 ENTER 7 ENTER, the window opened and closed, 3 + +: 12 as without the
// window. Opening it ends number entry but leaves the lift flag alone.
TEST_F(ShellTest, OpeningTheSettingsWindowLeavesTheStackLiftAsItWas) {
    const struct {
        const char* rule;
        bool typing; // the second ENTER not pressed: 7 is still being typed
        bool throughMenu;
        double result;
    } cases[] = {
        {"after ENTER, File > Settings...", false, true, 12},
        {"after ENTER, g ON", false, false, 12},
        {"while typing, File > Settings...: the typed 7 is ended and the 3 lifts it", true, true, 12},
        {"while typing, g ON", true, false, 12},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Calculator::InitMemory();
        Calculator::EndOfEditing();
        Calculator::Key0_9(2);
        Calculator::Key36();
        Calculator::Key0_9(7);
        if (!c.typing) {
            Calculator::Key36();
        }
        const bool liftBefore = Calculator::bLift;
        if (c.throughMenu) {
            // Opened from the event loop, once the trigger has returned.
            const qsizetype opened = calls.size();
            Item("mFileSettings")->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() > opened; }));
        } else {
            Calculator::PressSequence("43|41");
        }
        // The stand-in front end only records the opening: the window itself.
        QPointer<Gui::SettingsWindow> window = Gui::ShowSettingsWindow(events->mainWindow());
        window->close();
        EXPECT_FALSE(Calculator::bEdit);
        EXPECT_EQ(Calculator::bLift, liftBefore);
        Calculator::Key0_9(3);
        Calculator::Key40();
        Calculator::Key40();
        EXPECT_EQ(Calculator::Stk[1], c.result);
        delete window.data();
    }
}

} // namespace
