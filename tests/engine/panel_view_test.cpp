// The one value the panel draws from: every field read from its engine global.
#include "support/engine_fixture.h"

#include "engine/panel_view.h"
#include "engine/tvm_brain.h"

namespace {

// Empty fixture: each test starts from EngineTest's start-up machine.
class PanelViewTest : public EngineTest {};

TEST_F(PanelViewTest, StartUpState) {
    // dspLine is compared with its global rather than with a literal, so this test only checks
    // that the field is copied.
    const PanelView view = ReadPanelView();
    EXPECT_FALSE(view.off);
    EXPECT_EQ(view.dspLine, Calculator::dspLine);
    EXPECT_EQ(view.lastFn, "");
    EXPECT_EQ(view.lblSeq, "");
    EXPECT_FALSE(view.prgMode || view.prgRun || view.begin || view.odd || view.undo || view.winMem);
    EXPECT_EQ(view.fDate, "M.DY");
    EXPECT_EQ(view.brightness, 9);
    EXPECT_TRUE(view.hilight);
}

// Every global is moved away from its start-up value, so a field read from the wrong global, or
// left at its default, fails the single struct comparison.
TEST_F(PanelViewTest, EachFieldFollowsItsGlobal) {
    Global_Variables::bOFF = true;
    Calculator::dspLine = " 7.00";
    Calculator::LastFn = "45|43";
    Calculator::lblSeq = "RCL g";
    Calculator::bPrgMode = true;
    Calculator::bPrgRun = true;
    Calculator::Fin->Begin = true;
    Calculator::Fin->Odd = true;
    Calculator::bUndo = true;
    Settings_Vars::fDate = "D.MY";
    Settings_Vars::iDspBrth = 3;
    Settings_Vars::bHilight = false;
    Global_Variables::bWinMem = true;
    // Values follow PanelView's member order: off, dspLine, lastFn, lblSeq, prgMode, prgRun,
    // begin, odd, undo, fDate, brightness, hilight and winMem.
    const PanelView expected{true, " 7.00", "45|43", "RCL g", true,  true, true,
                             true, true,    "D.MY",  3,       false, true};
    EXPECT_EQ(ReadPanelView(), expected);
}

} // namespace
