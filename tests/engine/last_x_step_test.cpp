// LST X has no key of its own (g ENTER is ENTER), so a user reaches it only
// through a program line loaded from a file. These tests work it the way such
// a user would: keys pressed and released, the LST X step run by SST or R/S.
#include "support/engine_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/headless_run.h"
#include "engine/keyboard.h"

using namespace Calculator;

namespace {

class LastXStepTest : public EngineTest {
  protected:
    Headless::Panel panel;

    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::objCalc = &panel;
    }

    void Press(std::initializer_list<const char*> seqs) {
        for (const char* seq : seqs) {
            PressSequence(seq);
            ReleaseKey();
        }
    }
    // Drives a run to its stop, as the fast run timer does.
    void RunToStop() {
        Settings_Vars::bFast = true;
        Headless::DriveRun(panel, 100);
    }
};

TEST_F(LastXStepTest, SingleStepBringsBackTheLastXToMendAWrongOperator) {
    Global_Variables::bPrint = true;
    PrgLst[1] = "43|36";
    Press({"1", "2", "36", "3", "20"}); // 12 x 3 where 12 / 3 was meant
    ASSERT_DOUBLE_EQ(Stk[1], 36);
    Press({"43|33|001"});
    tape.rows.clear();
    Press({"32"}); // SST runs the LST X line: 3 is lifted onto the 36
    EXPECT_EQ(Stk[1], 3);
    EXPECT_EQ(Stk[2], 36);
    EXPECT_EQ(Stk[0], 3);
    EXPECT_EQ(prgLine, 2);
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ g ] [ LSTX ]", "+001,  43 36"}, {"[ LSTX ] ", " 3.00"}}));
    Press({"10", "3", "10"}); // undo the product, then the division meant
    EXPECT_EQ(Stk[1], 4);
    EXPECT_EQ(dspLine, " 4.00      ");
}

TEST_F(LastXStepTest, AfterEnterASingleStepReplacesXInsteadOfLifting) {
    PrgLst[1] = "43|36";
    Press({"43|33|001", "7", "36", "2", "30", "36"}); // 7 - 2 = 5, then ENTER
    ASSERT_EQ(Stk[0], 2);
    Press({"32"});
    EXPECT_EQ(Stk[1], 2);
    EXPECT_EQ(Stk[2], 5);
    EXPECT_EQ(Stk[3], 0);
}

TEST_F(LastXStepTest, RunWithRSTheStepLiftsSinceRSEndsTheEntry) {
    PrgLst[1] = "43|36";
    Press({"7", "36", "2", "30", "36", "31"});
    RunToStop();
    EXPECT_EQ(Stk[1], 2);
    EXPECT_EQ(Stk[2], 5);
    EXPECT_EQ(Stk[3], 5);
    EXPECT_EQ(prgLine, 0);
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(dspLine, " 2.00      ");
}

} // namespace
