#include "support/engine_fixture.h"

#include "finance/tvm_brain.h"

using namespace Calculator;

using MachineState = EngineTest;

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
