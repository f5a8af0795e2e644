/*
 * Tests the engine's global machine state: stack drop and lift, the InitMemory reset,
 * EndOfEditing, and the state before any reset. Most tests run on the EngineTest fixture under the
 * alias MachineState. One plain TEST reads a snapshot taken during static initialisation, before
 * any fixture has run. The reset tests first set each cell to a non-default value, so a field that
 * InitMemory skipped would show up as a mismatch.
 */
#include "support/engine_fixture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/tvm_brain.h"

using namespace Calculator;

using MachineState = EngineTest;

// Drop takes 1,2,3,4 to 2,3,4,4, copying the top level down. Lift with bLift set takes 1,2,3,4 to
// 1,1,2,3, losing the fourth level, and clears bLift.
TEST_F(MachineState, DropAndLiftMoveTheStackOneLevel) {
    SetStack(1, 2, 3, 4);
    DropStack();
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{2, 3, 4, 4}));

    SetStack(1, 2, 3, 4);
    bLift = true;
    LiftStack();
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{1, 1, 2, 3}));
    EXPECT_FALSE(bLift);
}

// InitMemory keeps program mode and LastFn. The repeat counts Nj and Fin->Group come back as 1,
// not 0, and a pending error flag is dropped.
TEST_F(MachineState, ResetClearsStateButKeepsModesAndDropsPendingError) {
    bPrgMode = true;
    LastFn = "42";
    Stk = {9, 8, 7, 6, 5};
    StoReg[42] = 3;
    Nj[42] = 7;
    PrgLst[5] = "40";
    UndoStack.push_back("STK|1|3");
    Fin->N = 12;
    Fin->Begin = true;
    Fin->Group = 4;
    Global_Variables::bError = true;

    InitMemory();

    EXPECT_TRUE(bPrgMode);
    EXPECT_EQ(LastFn, "42");
    EXPECT_EQ(dspLine, "+0.00");
    EXPECT_EQ(prgLine, 0);
    EXPECT_TRUE(bLift);
    EXPECT_EQ(Stk, (std::array<double, 5>{}));
    EXPECT_EQ(StoReg[42], 0);
    EXPECT_EQ(Nj[42], 1);
    EXPECT_EQ(Nj[0], 1);
    EXPECT_TRUE(PrgLst[5].empty());
    EXPECT_TRUE(UndoStack.empty());
    EXPECT_EQ(Fin->N, 0);
    EXPECT_FALSE(Fin->Begin);
    EXPECT_EQ(Fin->Group, 1);
    EXPECT_FALSE(Global_Variables::bError);
}

// Unlike InitMemory, EndOfEditing clears LastFn along with the entry flags and parVal, and turns
// lift back on.
TEST_F(MachineState, EndOfEditingClosesEntryAndPrefix) {
    bEdit = true;
    bUndo = true;
    bLift = false;
    parVal = "5";
    LastFn = "44";
    EndOfEditing();
    EXPECT_FALSE(bEdit);
    EXPECT_FALSE(bUndo);
    EXPECT_TRUE(bLift);
    EXPECT_TRUE(parVal.empty());
    EXPECT_TRUE(LastFn.empty());
}

namespace {

// The machine state before anything runs (taken during static initialisation).
struct MachineAtLoad {
    std::array<double, 5> stk = Stk;
    bool regsZero = std::all_of(StoReg.begin(), StoReg.end(), [](double v) { return v == 0; });
    bool countsZero = std::all_of(Nj.begin(), Nj.end(), [](int64_t n) { return n == 0; });
    bool programEmpty =
        std::all_of(PrgLst.begin(), PrgLst.end(), [](const std::string& l) { return l.empty(); });
    bool undoEmpty = UndoStack.empty();
    std::string editNum = Calculator::editNum, dspLine = Calculator::dspLine, lastFn = LastFn,
                parVal = Calculator::parVal, lblSeq = Calculator::lblSeq;
    int64_t prgLine = Calculator::prgLine;
    std::array<bool, 6> flags{bEdit, bLift, bUndo, bPause, bPrgMode, bPrgRun};
};
const MachineAtLoad kMachineAtLoad;

} // namespace

// The load state differs from the reset state: dspLine is "0.00" not "+0.00", prgLine is -1 not 0,
// Nj is 0 not 1, and bLift is off.
TEST(MachineStateAtLoad, DiffersFromTheResetState) {
    EXPECT_EQ(kMachineAtLoad.stk, (std::array<double, 5>{}));
    EXPECT_TRUE(kMachineAtLoad.regsZero);
    EXPECT_TRUE(kMachineAtLoad.countsZero) << "repeat counts are 0 until the first reset";
    EXPECT_TRUE(kMachineAtLoad.programEmpty);
    EXPECT_TRUE(kMachineAtLoad.undoEmpty);
    EXPECT_EQ(kMachineAtLoad.dspLine, "0.00");
    EXPECT_EQ(kMachineAtLoad.prgLine, -1);
    EXPECT_TRUE(kMachineAtLoad.editNum.empty());
    EXPECT_TRUE(kMachineAtLoad.lastFn.empty());
    EXPECT_TRUE(kMachineAtLoad.parVal.empty());
    EXPECT_TRUE(kMachineAtLoad.lblSeq.empty());
    EXPECT_EQ(kMachineAtLoad.flags, (std::array<bool, 6>{})) << "lift too is off until the first reset";
}

// The second half checks what InitMemory leaves untouched: the label sequence, pause and run
// flags, display settings, the print flag and the tape.
TEST_F(MachineState, ResetEmptiesEveryCellAndLeavesRunStateSettingsAndTapeAlone) {
    bEdit = true;
    bUndo = true;
    bLift = false;
    editNum = "-12.5E-03";
    parVal = "7";
    lblSeq = "STO_";
    bPause = true;
    bPrgRun = true;
    Stk = {1, 2, 3, 4, 5};
    StoReg.fill(6);
    Nj.fill(9);
    PrgLst[0] = "40";
    PrgLst[999] = "31";
    prgLine = 17;
    Fin->xI = 1;
    Fin->PV = 2;
    Fin->PMT = 3;
    Fin->FV = 4;
    Fin->Odd = true;
    Fin->AmrtTable = {"row"};
    Settings_Vars::nDigits = 12;
    Settings_Vars::fixMode = "SCI";
    Global_Variables::bPrint = true;

    InitMemory();

    EXPECT_FALSE(bEdit);
    EXPECT_FALSE(bUndo);
    EXPECT_TRUE(bLift);
    EXPECT_TRUE(editNum.empty());
    EXPECT_TRUE(parVal.empty());
    EXPECT_EQ(dspLine, "+0.00") << "not rebuilt from X";
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(Stk, (std::array<double, 5>{}));
    EXPECT_TRUE(std::all_of(StoReg.begin(), StoReg.end(), [](double v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(Nj.begin(), Nj.end(), [](int64_t n) { return n == 1; }));
    EXPECT_TRUE(PrgLst[0].empty());
    EXPECT_TRUE(PrgLst[999].empty());
    EXPECT_EQ((std::array<double, 4>{Fin->xI, Fin->PV, Fin->PMT, Fin->FV}), (std::array<double, 4>{}));
    EXPECT_FALSE(Fin->Odd);
    EXPECT_TRUE(Fin->AmrtTable.empty());
    // Left alone.
    EXPECT_EQ(lblSeq, "STO_");
    EXPECT_TRUE(bPause);
    EXPECT_TRUE(bPrgRun);
    EXPECT_EQ(Settings_Vars::nDigits, 12);
    EXPECT_EQ(Settings_Vars::fixMode, "SCI");
    EXPECT_TRUE(Global_Variables::bPrint);
    EXPECT_TRUE(tape.rows.empty());
}

// Outside program mode the display is X in the current format with grouping: 1234.5 shows as "
// 1,234.50   ". In program mode it shows the program line instead.
TEST_F(MachineState, EndOfEditingShowsTheProgramLineInProgramModeAndXOtherwise) {
    Stk[1] = 1234.5;
    EndOfEditing();
    EXPECT_EQ(dspLine, " 1,234.50   ");
    editNum = "1234.5";
    bPrgMode = true;
    EndOfEditing();
    EXPECT_EQ(dspLine, "+000");
    EXPECT_EQ(editNum, "1234.5") << "the entry buffer is left for the next number to overwrite";
}
