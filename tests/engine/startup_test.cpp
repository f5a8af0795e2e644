// The start-up state: everything a run of the program, a key script or a test
// begins from, whatever an earlier run left behind.
#include "support/engine_fixture.h"

#include "engine/keyboard.h"
#include "engine/run.h"
#include "engine/startup.h"
#include "engine/tvm_brain.h"

using namespace Calculator;

namespace {

using StartUpTest = EngineTest;

// A single StartUp call must undo every global set in the block below, including the stack,
// storage cells, program, financial registers, entry flags and undo history. The expected values
// are the start-up defaults, such as ten digits, FIX mode, brightness 9 and screen scale 0.3.
TEST_F(StartUpTest, PutsBackEveryGlobalALeftoverRunChanged) {
    // A machine left in the middle of everything.
    Settings_Vars::bTrace = true;
    Settings_Vars::nDigits = 16;
    Settings_Vars::fixMode = "SCI";
    Settings_Vars::iDspBrth = 2;
    Global_Variables::bError = true;
    Global_Variables::errTitle = "ERROR: '÷' operation";
    Global_Variables::errMsg = "Division by 0.0";
    Global_Variables::bPrint = true;
    Global_Variables::bOFF = true;
    Global_Variables::buUpEvent = true;
    Global_Variables::bWinTape = true;
    Global_Variables::bWinMem = true;
    Global_Variables::scrScale = 0.75;
    Global_Variables::colorDsp = {1, 2, 3};
    SetStack(1, 2, 3, 4);
    Stk[0] = 5;
    StoReg[7] = 8;
    Nj[7] = 9;
    PrgLst[1] = "40";
    prgLine = 12;
    Fin->PV = 100;
    Fin->Begin = true;
    Fin->xInterest = 3;
    Fin->AmrtTable = {"row"};
    LastFn = "44|10";
    lblSeq = "STO÷_";
    editNum = "12";
    bEdit = true;
    bPrgMode = true;
    bPrgRun = true;
    bPause = true;
    UndoStack = {"STK|1|4"};

    // StartUp runs with all of that state dirty, so each check below shows it assigns the value
    // rather than relying on a freshly started process.
    StartUp();

    EXPECT_FALSE(Settings_Vars::bTrace);
    EXPECT_EQ(Settings_Vars::nDigits, 10);
    EXPECT_EQ(Settings_Vars::fixMode, "FIX");
    EXPECT_EQ(Settings_Vars::iDspBrth, 9);
    EXPECT_EQ(Settings_Vars::iEffVol, 50);
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "");
    EXPECT_EQ(Global_Variables::errMsg, "");
    EXPECT_FALSE(Global_Variables::bPrint);
    EXPECT_FALSE(Global_Variables::bOFF);
    EXPECT_FALSE(Global_Variables::buUpEvent);
    EXPECT_FALSE(Global_Variables::bWinTape);
    EXPECT_FALSE(Global_Variables::bWinMem);
    EXPECT_EQ(Global_Variables::scrScale, 0.3);
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{210, 230, 180}));
    EXPECT_EQ(Global_Variables::colorBkgnd, (Rgb{70, 70, 70}));
    EXPECT_EQ(Global_Variables::colorFrm, (Rgb{130, 127, 83}));
    EXPECT_EQ(Stk, (std::array<double, kStackSize>{}));
    EXPECT_EQ(StoReg[7], 0);
    EXPECT_EQ(Nj[7], 1);
    EXPECT_EQ(PrgLst[1], "");
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(Fin->PV, 0);
    EXPECT_FALSE(Fin->Begin);
    EXPECT_EQ(Fin->xInterest, 0);
    EXPECT_TRUE(Fin->AmrtTable.empty());
    EXPECT_EQ(LastFn, "");
    EXPECT_EQ(lblSeq, "");
    EXPECT_EQ(editNum, "");
    EXPECT_FALSE(bEdit);
    // bLift is never set above, yet it must come back true: stack lift starts enabled.
    EXPECT_TRUE(bLift);
    EXPECT_FALSE(bPrgMode);
    EXPECT_FALSE(bPrgRun);
    EXPECT_FALSE(bPause);
    EXPECT_TRUE(UndoStack.empty());
    // The first display text is zero in two decimals, padded with spaces to a fixed width.
    EXPECT_EQ(dspLine, " 0.00      ");
    // It draws, prints and plays nothing: the caller draws the first display.
    EXPECT_TRUE(calc.events.empty());
    EXPECT_TRUE(tape.rows.empty());
    EXPECT_TRUE(sys.sounds.empty());
}

// DisplayColour multiplies each part of 210, 230, 180 by 0.5 + 0.5 b / 9 after clamping b to 0..9.
// At 0 the factor is 0.5, which halves each part exactly; at 9 it is 1, which gives the base
// colour.
TEST_F(StartUpTest, TheDisplayColourFollowsTheBrightnessTruncated) {
    // 210, 230, 180 times 0.5 + 0.5 b / 9, each truncated as the double
    // product falls: at 6, 210 × 0.8333… gives 174.99… and so 174.
    EXPECT_EQ(DisplayColour(0), (Rgb{105, 115, 90}));
    EXPECT_EQ(DisplayColour(6), (Rgb{174, 191, 150}));
    EXPECT_EQ(DisplayColour(9), (Rgb{210, 230, 180}));
    // Brightness outside 0..9 is clamped, so −4 acts as 0 and 40 acts as 9.
    EXPECT_EQ(DisplayColour(-4), DisplayColour(0));
    EXPECT_EQ(DisplayColour(40), DisplayColour(9));
}

} // namespace
