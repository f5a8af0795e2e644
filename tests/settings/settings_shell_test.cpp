// The settings window inside the running shell: Defaults leaves the main
// window's panels and menu marks in step with the reset flags.
#include <QPointer>
#include <QPushButton>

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

} // namespace
