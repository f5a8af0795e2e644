// The financial register keys: store or solve, the stack effect of a solve,
// the rounding of a solved n, timing, 12x / 12÷ and CLEAR FIN.
#include <string>
#include <vector>

#include "engine/numtext.h"
#include "engine/tvm_brain.h"
#include "finance/tvm_keys.h"
#include "support/engine_fixture.h"

namespace {

using Calculator::Stk;

// Printing is switched on after the base SetUp so that every key under test writes tape rows that
// the tests can compare.
class TvmKeysTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::bPrint = true;
    }

    // What the entry keys leave after a number is typed: X holds it, lift
    // applied once, markers gone.
    static void Type(double value) {
        // The stack lifts only when no entry is in progress and lift is enabled. A second Type
        // that continues an entry therefore does not push again. From 1,2,3,4 with lift on,
        // Type(360) gives 360,1,2,3.
        if (!Calculator::bEdit && Calculator::bLift) {
            Calculator::LiftStack();
        }
        Stk[1] = value;
        Calculator::bEdit = true;
        Calculator::bLift = true;
        // Clearing LastFn mirrors a typed number ending the run of TVM keys, so the next register
        // key stores X rather than solving.
        Calculator::LastFn.clear();
    }

    // The expected value text goes through the engine's own Display, so a row matches whatever the
    // display precision is.
    static TapeRow Row(const std::string& keys, double value) {
        return {keys, Global_Methods::Display(value)};
    }
};

TEST_F(TvmKeysTest, RegisterKeysStoreXAndLeaveTheMarker) {
    struct Case {
        const char* rule;
        void (*key)();
        // This pointer to a member picks the TvmBrain register that the case's key should have
        // written.
        double TvmBrain::*reg;
        const char* row;
    };
    const Case cases[] = {
        {"n stores X", Calculator::Key11, &TvmBrain::N, "[ n ] ="},
        {"i stores X", Calculator::Key12, &TvmBrain::xI, "[ i ] ="},
        {"PV stores X", Calculator::Key13, &TvmBrain::PV, "[ PV ] ="},
        {"PMT stores X", Calculator::Key14, &TvmBrain::PMT, "[ PMT ] ="},
        {"FV stores X", Calculator::Key15, &TvmBrain::FV, "[ FV ] ="},
    };
    for (const Case& c : cases) {
        tape.rows.clear();
        SetStack(1, 2, 3, 4);
        Type(360);
        // LastFn was cleared by Type, so this press stores X. It does not solve.
        c.key();
        EXPECT_EQ(Calculator::Fin->*c.reg, 360) << c.rule;
        // The lift came from Type, not from the store: 1,2,3,4 became 360,1,2,3 when 360 was
        // typed, and the key left that stack alone.
        EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::vector<double>{360, 1, 2, 3}))
            << c.rule << ": storing moves nothing";
        // The store row shows the typed number; no separate typed-number row.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{Row(c.row, 360)})) << c.rule;
        // "TVM" is the marker that makes the next register key solve instead of store.
        EXPECT_EQ(Calculator::LastFn, "TVM") << c.rule;
        // bEdit is cleared, so the next digit starts a new number instead of extending 360.
        EXPECT_FALSE(Calculator::bEdit) << c.rule;
    }
}

TEST_F(TvmKeysTest, ASecondRegisterKeySolvesAndLiftsTheResultIntoX) {
    Type(360);
    Calculator::Key11();
    Type(0.5);
    // Each Type before a register key clears the marker, so n, i and PV are all stored. Only the
    // PMT press straight after PV finds "TVM" and solves.
    Calculator::Key12();
    Type(100000);
    Calculator::Key13();
    // The stack is reset to known values so the solve's lift can be traced: X takes PMT, 100000
    // moves to Y, 7 and 8 move to Z and T, and 9 drops off.
    SetStack(100000, 7, 8, 9);
    tape.rows.clear();
    Calculator::Key14(); // right after PV: solves
    EXPECT_NEAR(Calculator::Fin->PMT, -599.5505251527524, 1e-9);
    EXPECT_EQ(Stk[1], Calculator::Fin->PMT);
    EXPECT_EQ(Stk[2], 100000);
    EXPECT_EQ(Stk[3], 7);
    EXPECT_EQ(Stk[4], 8);
    // The asterisk in the row marks a solved value, unlike the plain store rows in the test above.
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{Row("[ PMT ]* =", Calculator::Fin->PMT)}));
    EXPECT_EQ(Calculator::LastFn, "TVM");

    // And the next one solves too: n from the other four, rounded to 360.
    Calculator::Key11();
    // PMT was solved from n = 360, so solving n back gives 360 up to float error, and the key's
    // rounding makes it exactly 360.
    EXPECT_EQ(Calculator::Fin->N, 360);
    EXPECT_EQ(Stk[1], 360);
}

TEST_F(TvmKeysTest, ASolveAfterEnterOverwritesX) {
    Calculator::Fin->N = 10;
    Calculator::Fin->xI = 5;
    Calculator::Fin->PV = -1000;
    SetStack(3, 2, 1, 0);
    // With lift off, the solved FV overwrites X: 3 is replaced and 2, 1, 0 stay in Y, Z and T.
    Calculator::bLift = false; // as ENTER leaves it
    Calculator::LastFn = "TVM";
    Calculator::Key15();
    // 1000 × 1.05^10 = 1628.8946…; it comes out positive because PV is the negative outlay.
    EXPECT_NEAR(Stk[1], 1628.894626777442, 1e-9);
    EXPECT_EQ(Stk[2], 2);
    EXPECT_EQ(Stk[3], 1);
    EXPECT_EQ(Stk[4], 0);
}

TEST_F(TvmKeysTest, SolvedNIsMadeWholeUnlessDecimalPeriods) {
    struct Case {
        const char* rule;
        bool decimalPeriods;
        double pv;
        double expected;
    };
    // i = 0: n = -(PV + FV) / PMT with PMT = -100.
    constexpr Case cases[] = {
        {"0.004 over a whole number drops to it", false, 1200.4, 12},
        {"0.006 over goes up to the next whole number", false, 1200.6, 13},
        {"decimal periods keep the solved n", true, 1200.6, 12.006},
    };
    for (const Case& c : cases) {
        // The fixture is not reset inside the loop, so each case sets the decimal-periods mode and
        // every register it relies on.
        Settings_Vars::bDecPer = c.decimalPeriods;
        Calculator::Fin->xI = 0;
        Calculator::Fin->PV = c.pv;
        Calculator::Fin->PMT = -100;
        Calculator::Fin->FV = 0;
        Calculator::LastFn = "TVM";
        Calculator::Key11();
        EXPECT_NEAR(Calculator::Fin->N, c.expected, 1e-12) << c.rule;
        EXPECT_EQ(Stk[1], Calculator::Fin->N) << c.rule;
    }
}

TEST_F(TvmKeysTest, AFailedSolveChangesNothingAndKeepsTheMarker) {
    // n = 0 makes PMT impossible. The checks below show that a refusal leaves the stack, the tape
    // and the marker alone.
    Calculator::Fin->N = 0;
    Calculator::Fin->xI = 1;
    Calculator::Fin->PV = 100;
    SetStack(5, 6, 7, 8);
    Calculator::LastFn = "TVM";
    Calculator::Key14();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'PMT' calculation");
    EXPECT_EQ(Global_Variables::errMsg, "Can't calculate 'PMT' with 'N' = 0");
    EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_TRUE(tape.rows.empty());
    // The marker survives the refusal, so after n is corrected the same key solves again instead
    // of storing X.
    EXPECT_EQ(Calculator::LastFn, "TVM");

    // Pressing it again solves again rather than storing X.
    Global_Variables::bError = false;
    Calculator::Fin->N = 1;
    Calculator::Key14();
    EXPECT_FALSE(Global_Variables::bError);
    // One period at 1% on 100 must repay 100 × 1.01, so PMT = -101.
    EXPECT_NEAR(Calculator::Fin->PMT, -101, 1e-12);
}

TEST_F(TvmKeysTest, AFailingPvSolveShowsThePvTitleWithItsOwnMessage) {
    Calculator::Fin->N = 10;
    Calculator::Fin->xI = -100;
    Calculator::Fin->PMT = -10;
    // A stale message is planted so the expectation below proves the PV refusal writes its own
    // text instead of keeping the previous one.
    Global_Variables::errMsg = "Division by 0.0"; // left by an earlier error
    Calculator::LastFn = "TVM";
    Calculator::Key13();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'PV' calculation");
    EXPECT_EQ(Global_Variables::errMsg, "Can't calculate 'PV' with 'i' ≤ -100%.");
}

TEST_F(TvmKeysTest, TimingAndTwelveKeys) {
    struct Case {
        const char* rule;
        void (*key)();
        double typed;
        std::vector<TapeRow> rows;
        double x;
        const char* lastFn;
    };
    const Case cases[] = {
        {"BEG prints the typed number, then its mode row",
         Calculator::Key437,
         4,
         {Row("", 4), {"[ BEG ] Mode", ""}},
         4,
         "TVM"},
        {"END likewise", Calculator::Key438, 4, {Row("", 4), {"[ END ] Mode", ""}}, 4, "TVM"},
        {"12x: X = 12 X into n",
         Calculator::Key4311,
         30,
         {Row("", 30), Row("[12x] -> [ n ] =", 360)},
         360,
         "TVM"},
        {"12÷: X = X / 12 into i",
         Calculator::Key4312,
         6,
         {Row("", 6), Row("[12÷] -> [ i ] =", 0.5)},
         0.5,
         "TVM"},
    };
    for (const Case& c : cases) {
        tape.rows.clear();
        SetStack(0, 2, 3, 4);
        Calculator::bLift = false;
        Type(c.typed);
        c.key();
        EXPECT_EQ(tape.rows, c.rows) << c.rule;
        EXPECT_EQ(Stk[1], c.x) << c.rule;
        EXPECT_EQ(Stk[2], 2) << c.rule << ": no lift";
        EXPECT_EQ(Calculator::LastFn, c.lastFn) << c.rule;
        EXPECT_FALSE(Calculator::bEdit) << c.rule;
    }
    // The cases run in order on one register set: 12x stored 30 × 12 = 360 into n, 12÷ stored 6 /
    // 12 = 0.5 into i, and END came after BEG, so Begin ends false.
    EXPECT_EQ(Calculator::Fin->N, 360);
    EXPECT_EQ(Calculator::Fin->xI, 0.5);
    EXPECT_FALSE(Calculator::Fin->Begin);
}

TEST_F(TvmKeysTest, BeginSetsTheModeAndAPmtRightAfterSolves) {
    Calculator::Fin->N = 360;
    Calculator::Fin->xI = 0.5;
    Calculator::Fin->PV = 100000;
    Calculator::Key437();
    EXPECT_TRUE(Calculator::Fin->Begin);
    Calculator::Key14();
    // A payment at the start of each period earns one period less interest: -599.5505 / 1.005 =
    // -596.5677.
    EXPECT_NEAR(Calculator::Fin->PMT, -596.5676867191566, 1e-9);
}

TEST_F(TvmKeysTest, RecallTwelveFormsLiftAndConvertBack) {
    Calculator::Fin->N = 360;
    Calculator::Fin->xI = 0.5;
    SetStack(9, 8, 7, 6);
    // RCL 12x recalls n / 12 = 360 / 12 = 30 and lifts it in. RCL 12÷ then recalls i × 12 = 6.
    // Neither changes n or i.
    Calculator::Key454311();
    EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::vector<double>{30, 9, 8, 7}));
    Calculator::Key454312();
    EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::vector<double>{6, 30, 9, 8}));
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{Row("[ RCL ] [ 12x ] =", 30), Row("[ RCL ] [ 12÷ ] =", 6)}));
    EXPECT_EQ(Calculator::Fin->N, 360);
    EXPECT_EQ(Calculator::Fin->xI, 0.5);
    // Recalls clear the marker, so a register key pressed next stores X.
    EXPECT_EQ(Calculator::LastFn, "");
}

TEST_F(TvmKeysTest, ClearFinLeavesUndoRecordsAndARepeatOnlyEmptiesThem) {
    TvmBrain& tvm = *Calculator::Fin;
    tvm.N = 360;
    tvm.xI = 0.5;
    tvm.PV = 100000;
    tvm.PMT = -599.55;
    tvm.FV = 0;
    tvm.Begin = true;
    tvm.Odd = true;
    SetStack(1, 2, 3, 4);
    // The first CLEAR FIN pushes one undo record per register with its old value and zeroes the
    // registers. It keeps Begin and Odd and does not touch the stack.
    Calculator::Key4234();
    // The value text is whatever reads back as the same double.
    const std::vector<std::string> names{"FIN|N|", "FIN|I|", "FIN|PV|", "FIN|PMT|", "FIN|FV|"};
    const std::vector<double> values{360, 0.5, 100000, -599.55, 0};
    ASSERT_EQ(Calculator::UndoStack.size(), 5U);
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& record = Calculator::UndoStack[k];
        EXPECT_EQ(record.substr(0, names[k].size()), names[k]);
        // Only the numeric value is compared, so any text that reads back as the same double, such
        // as -599.55, passes.
        EXPECT_EQ(NumText::TextToNumber(record.substr(names[k].size())), values[k]) << record;
    }
    EXPECT_EQ(tvm.N, 0);
    EXPECT_EQ(tvm.xI, 0);
    EXPECT_EQ(tvm.PV, 0);
    EXPECT_EQ(tvm.PMT, 0);
    EXPECT_TRUE(tvm.Begin);
    EXPECT_TRUE(tvm.Odd);
    EXPECT_TRUE(Calculator::bUndo);
    EXPECT_EQ(Calculator::LastFn, "42|34");
    EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::vector<double>{1, 2, 3, 4}));

    // A press straight after CLEAR FIN (LastFn "42|34") only empties the undo records and clears
    // bUndo and the marker. The registers are not cleared a second time.
    Calculator::Key4234();
    EXPECT_TRUE(Calculator::UndoStack.empty());
    EXPECT_FALSE(Calculator::bUndo);
    EXPECT_EQ(Calculator::LastFn, "");

    // The third press is a fresh clear again. The registers were already zero, so each record now
    // holds 0.
    Calculator::Key4234();
    EXPECT_EQ(Calculator::UndoStack,
              (std::vector<std::string>{"FIN|N|0", "FIN|I|0", "FIN|PV|0", "FIN|PMT|0", "FIN|FV|0"}));
    // Each of the three presses prints the same row, including the one that only emptied the undo
    // records.
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>(3, TapeRow{"Clear [ FIN ]", ""})));
}

} // namespace
