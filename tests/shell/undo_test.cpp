/*
 * Tests undo in the shell against the engine fixture's start-up state. Each test runs a key, calls
 * UndoRecords::Undo, and checks that the stack, the registers, the financial values or the open
 * number come back. CanUndo and Undo report false once the record has been used, once a later key
 * has run, or when UndoStack.back() holds text that cannot be read back.
 */
#include <gtest/gtest.h>

#include "engine/clear_keys.h"
#include "engine/entry.h"
#include "engine/tvm_brain.h"
#include "finance/tvm_keys.h"
#include "key_helpers.h"
#include "shell/undo.h"
#include "support/engine_fixture.h"

using namespace Calculator;
using KeyHelpers::Type;

namespace {
class UndoTest : public EngineTest {};
} // namespace

TEST_F(UndoTest, ClxIsUndoneUntilTheNextKey) {
    SetStack(12.5, 3);
    Key35();
    ASSERT_TRUE(UndoRecords::CanUndo());
    ASSERT_TRUE(UndoRecords::Undo());
    EXPECT_EQ(Stk[1], 12.5);
    EXPECT_EQ(Stk[2], 3);
    // One record allows one undo, so a second call finds nothing.
    EXPECT_FALSE(UndoRecords::CanUndo());
    EXPECT_FALSE(UndoRecords::Undo());

    Key35();
    Type("7"); // a new number: the record no longer belongs to the latest key
    EXPECT_FALSE(UndoRecords::CanUndo());
    EXPECT_FALSE(UndoRecords::Undo());
    // 7 stands as the new X; 12.5 is not brought back.
    EXPECT_EQ(Stk[1], 7);
}

TEST_F(UndoTest, ClearKeysAreUndoneWhole) {
    // Register j holds j + 0.5 and each Nj entry holds 3, so register 42 reads 42.5 and a 0 there
    // proves the clear ran.
    for (size_t j = 0; j < StoReg.size(); ++j) {
        StoReg[j] = double(j) + 0.5;
        Nj[j] = 3;
    }
    SetStack(1, 2, 3, 4);
    // Stk[0] lies outside SetStack's four slots, so the five-slot check below shows the undo
    // restores it too.
    Stk[0] = 9;
    Fin->N = 30;
    Fin->PV = -1000;
    Key4235(); // CLEAR REG
    ASSERT_EQ(StoReg[42], 0);
    ASSERT_TRUE(UndoRecords::Undo());
    EXPECT_EQ(StoReg[42], 42.5);
    EXPECT_EQ(Nj[99], 3);
    EXPECT_EQ(Stk, (std::array<double, 5>{9, 1, 2, 3, 4}));
    EXPECT_EQ(Fin->N, 30);
    EXPECT_EQ(Fin->PV, -1000);

    // Undoing CLEAR FIN restores PV and leaves the registers as the first undo left them.
    Key4234(); // CLEAR FIN
    ASSERT_TRUE(UndoRecords::Undo());
    EXPECT_EQ(Fin->PV, -1000);
    EXPECT_EQ(StoReg[42], 42.5);
}

TEST_F(UndoTest, BackspaceIsUndoneInTheOpenNumber) {
    Type("123");
    DelDigit();
    ASSERT_EQ(Stk[1], 12);
    ASSERT_TRUE(UndoRecords::Undo());
    EXPECT_EQ(Stk[1], 123);
    // Undo reopens the number, so the next digit makes 1234 instead of starting a new number.
    EXPECT_TRUE(bEdit);
    Type("4");
    EXPECT_EQ(Stk[1], 1234);
}

TEST_F(UndoTest, RecordsThatDoNotReadBackOfferNothing) {
    SetStack(5);
    Key35();
    // Records are overwritten with texts the reader rejects.
    UndoStack.back() = "STK|7|1";
    EXPECT_FALSE(UndoRecords::CanUndo());
    UndoStack.back() = "STK|1|x";
    EXPECT_FALSE(UndoRecords::Undo());
    // The failed undo leaves X at the 0 that Key35 left, not at 5.
    EXPECT_EQ(Stk[1], 0);
}
