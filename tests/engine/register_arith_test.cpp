/*
 * Tests the register-arithmetic key functions. Each of the 60 forms (STO or RCL, by ÷, ×, yˣ, − or
 * +, on a numbered register or on n, i, PV, PMT or FV) combines X with one register. STO writes
 * "register op X" back to the register and leaves X alone. RCL writes "X op register" into X and
 * leaves the register alone. The numbered register comes from the parVal text. Each row checks the
 * result, that no other register changed, the stack, the tape row, the error title and that the
 * entry state is closed. Further tests cover refusals that change nothing, worked numbers, an
 * error already pending, and program lines run through ExecuteCommand.
 */
#include <cmath>
#include <limits>

#include "engine/executor.h"
#include "engine/register_arith.h"
#include "engine/tvm_brain.h"
#include "support/engine_fixture.h"
#include "support/key_helpers.h"

using namespace Calculator;
using Global_Methods::Display;
using KeyHelpers::Type;

namespace {

using Key = void (*)();

// One row per key function: its key codes and its tape text.
struct Form {
    Key key;
    // Key prefix code: 44 for the STO forms, 45 for the RCL forms.
    int dir;    // 44 STO, 45 RCL
    // Operation code, which Apply below also uses.
    int op;     // 10 ÷, 20 ×, 21 yˣ, 30 −, 40 +
    // Which register the form works on, as decoded by TargetOf.
    int target; // 0 = register (digit 6 here), 11..15 = n, i, PV, PMT, FV
    const char* tape;
    // Title each form leaves in errTitle even when it succeeds. For the forms marked "", the test
    // expects errTitle to stay at its sentinel.
    const char* title; // "" where the form sets no title
};

// Only STO ÷ on a numbered register prints the digit with two places ("06"). The RCL forms end
// their tape text with " =".
const Form kAllForms[] = {
    {Key4410, 44, 10, 0, "[ STO ][ ÷ ] 06", "ERROR: 'STO÷' operation"},
    {Key441011, 44, 10, 11, "[ STO ][ ÷ ] [ n ]", "ERROR: 'STO÷n' operation"},
    {Key441012, 44, 10, 12, "[ STO ][ ÷ ] [ i ]", "ERROR: 'STO÷i' operation"},
    {Key441013, 44, 10, 13, "[ STO ][ ÷ ] [ PV ]", "ERROR: 'STO÷PV' operation"},
    {Key441014, 44, 10, 14, "[ STO ][ ÷ ] [ PMT ]", "ERROR: 'STO÷PMT' operation"},
    {Key441015, 44, 10, 15, "[ STO ][ ÷ ] [ FV ]", "ERROR: 'STO÷FV' operation"},
    {Key4420, 44, 20, 0, "[ STO ][ x ] 6", "ERROR: 'STOx' operation"},
    {Key442011, 44, 20, 11, "[ STO ][ x ] [ n ]", ""},
    {Key442012, 44, 20, 12, "[ STO ][ x ] [ i ]", ""},
    {Key442013, 44, 20, 13, "[ STO ][ x ] [ PV ]", ""},
    {Key442014, 44, 20, 14, "[ STO ][ x ] [ PMT ]", ""},
    {Key442015, 44, 20, 15, "[ STO ][ x ] [ FV ]", ""},
    {Key4421, 44, 21, 0, "[ STO ][ ^ ] 6", "ERROR: 'STO^' operation"},
    {Key442111, 44, 21, 11, "[ STO ][ ^ ] [ n ]", "ERROR: 'STO^n' operation"},
    {Key442112, 44, 21, 12, "[ STO ][ ^ ] [ i ]", "ERROR: 'STO^i' operation"},
    {Key442113, 44, 21, 13, "[ STO ][ ^ ] [ PV ]", "ERROR: 'STO^PV' operation"},
    {Key442114, 44, 21, 14, "[ STO ][ ^ ] [ PMT ]", "ERROR: 'STO^PMT' operation"},
    {Key442115, 44, 21, 15, "[ STO ][ ^ ] [ FV ]", "ERROR: 'STO^FV' operation"},
    {Key4430, 44, 30, 0, "[ STO ][ - ] 6", "ERROR: 'STO-' operation"},
    {Key443011, 44, 30, 11, "[ STO ][ - ] [ n ]", ""},
    {Key443012, 44, 30, 12, "[ STO ][ - ] [ i ]", ""},
    {Key443013, 44, 30, 13, "[ STO ][ - ] [ PV ]", ""},
    {Key443014, 44, 30, 14, "[ STO ][ - ] [ PMT ]", ""},
    {Key443015, 44, 30, 15, "[ STO ][ - ] [ FV ]", ""},
    {Key4440, 44, 40, 0, "[ STO ][ + ] 6", "ERROR: 'STO+' operation"},
    {Key444011, 44, 40, 11, "[ STO ][ + ] [ n ]", ""},
    {Key444012, 44, 40, 12, "[ STO ][ + ] [ i ]", ""},
    {Key444013, 44, 40, 13, "[ STO ][ + ] [ PV ]", ""},
    {Key444014, 44, 40, 14, "[ STO ][ + ] [ PMT ]", ""},
    {Key444015, 44, 40, 15, "[ STO ][ + ] [ FV ]", ""},
    {Key4510, 45, 10, 0, "[ RCL ][ ÷ ] 6 =", "ERROR: 'RCL÷' operation"},
    {Key451011, 45, 10, 11, "[ RCL ][ ÷ ] [ n ] =", "ERROR: 'RCL÷n' operation"},
    {Key451012, 45, 10, 12, "[ RCL ][ ÷ ] [ i ] =", "ERROR: 'RCL÷i' operation"},
    {Key451013, 45, 10, 13, "[ RCL ][ ÷ ] [ PV ] =", "ERROR: 'RCL÷PV' operation"},
    {Key451014, 45, 10, 14, "[ RCL ][ ÷ ] [ PMT ] =", "ERROR: 'RCL÷PMT' operation"},
    {Key451015, 45, 10, 15, "[ RCL ][ ÷ ] [ FV ] =", "ERROR: 'RCL÷FV' operation"},
    {Key4520, 45, 20, 0, "[ RCL ][ x ] 6 =", "ERROR: 'RCLx' operation"},
    {Key452011, 45, 20, 11, "[ RCL ][ x ] [ n ] =", ""},
    {Key452012, 45, 20, 12, "[ RCL ][ x ] [ i ] =", ""},
    {Key452013, 45, 20, 13, "[ RCL ][ x ] [ PV ] =", ""},
    {Key452014, 45, 20, 14, "[ RCL ][ x ] [ PMT ] =", ""},
    {Key452015, 45, 20, 15, "[ RCL ][ x ] [ FV ] =", ""},
    {Key4521, 45, 21, 0, "[ RCL ][ ^ ] 6 =", "ERROR: 'RCL^' operation"},
    {Key452111, 45, 21, 11, "[ RCL ][ ^ ] [ n ] =", "ERROR: 'RCL^n' operation"},
    {Key452112, 45, 21, 12, "[ RCL ][ ^ ] [ i ] =", "ERROR: 'RCL^i' operation"},
    {Key452113, 45, 21, 13, "[ RCL ][ ^ ] [ PV ] =", "ERROR: 'RCL^PV' operation"},
    {Key452114, 45, 21, 14, "[ RCL ][ ^ ] [ PMT ] =", "ERROR: 'RCL^PMT' operation"},
    {Key452115, 45, 21, 15, "[ RCL ][ ^ ] [ FV ] =", "ERROR: 'RCL^FV' operation"},
    {Key4530, 45, 30, 0, "[ RCL ][ - ] 6 =", "ERROR: 'RCL-' operation"},
    {Key453011, 45, 30, 11, "[ RCL ][ - ] [ n ] =", ""},
    {Key453012, 45, 30, 12, "[ RCL ][ - ] [ i ] =", ""},
    {Key453013, 45, 30, 13, "[ RCL ][ - ] [ PV ] =", ""},
    {Key453014, 45, 30, 14, "[ RCL ][ - ] [ PMT ] =", ""},
    {Key453015, 45, 30, 15, "[ RCL ][ - ] [ FV ] =", ""},
    {Key4540, 45, 40, 0, "[ RCL ][ + ] 6 =", "ERROR: 'RCL+' operation"},
    {Key454011, 45, 40, 11, "[ RCL ][ + ] [ n ] =", ""},
    {Key454012, 45, 40, 12, "[ RCL ][ + ] [ i ] =", ""},
    {Key454013, 45, 40, 13, "[ RCL ][ + ] [ PV ] =", ""},
    {Key454014, 45, 40, 14, "[ RCL ][ + ] [ PMT ] =", ""},
    {Key454015, 45, 40, 15, "[ RCL ][ + ] [ FV ] =", ""},
};

// Distinct starting values, so a form that reaches the wrong register shows.
constexpr double kR6 = 3, kN = 5, kI = 7, kPV = 11, kPMT = 13, kFV = 17;

// Returns a reference so the tests can both seed and read the target. Codes 11 to 15 map to the
// financial fields; any other code gives StoReg[6], the register that parVal "6" selects.
double& TargetOf(int target) {
    switch (target) {
    case 11:
        return Fin->N;
    case 12:
        return Fin->xI;
    case 13:
        return Fin->PV;
    case 14:
        return Fin->PMT;
    case 15:
        return Fin->FV;
    default:
        return StoReg[6];
    }
}

// Reference arithmetic by operation code; any code not listed falls through to addition.
double Apply(int op, double a, double b) {
    switch (op) {
    case 10:
        return a / b;
    case 20:
        return a * b;
    case 21:
        return std::pow(a, b);
    case 30:
        return a - b;
    default:
        return a + b;
    }
}

} // namespace

using RegisterArithmetic = EngineTest;

TEST_F(RegisterArithmetic, EveryFormCombinesItsOwnRegisterWithX) {
    for (const auto& f : kAllForms) {
        SCOPED_TRACE(f.tape);
        // Resets the fixture for each row, so one form's changes cannot leak into the next.
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        // Sentinel that shows whether the form wrote a title.
        Global_Variables::errTitle = "untouched";
        StoReg[6] = kR6;
        Fin->N = kN;
        Fin->xI = kI;
        Fin->PV = kPV;
        Fin->PMT = kPMT;
        Fin->FV = kFV;
        // The stack lays out as Stk[1] = X and Stk[2..4] = Y, Z, T. Stk[0] is seeded to 20 and
        // must come back unchanged.
        SetStack(0, 21, 22, 23);
        Stk[0] = 20;
        bLift = false; // so the typed number overwrites X
        // With lift off, typing 2 replaces X, so X = 2 and Y, Z, T stay 21, 22, 23.
        Type(2);
        // Both must be cleared by the key. parVal "6" selects register 6 for the numbered-register
        // forms.
        LastFn = "49";
        parVal = "6";
        const double a = TargetOf(f.target);
        // Example: for STO ÷ 6, the register becomes 3 / 2 = 1.5 and X stays 2. For RCL ÷ 6, X
        // becomes 2 / 3 and the register stays 3.
        const double expectA = f.dir == 44 ? Apply(f.op, a, 2) : a;
        const double expectX = f.dir == 44 ? 2 : Apply(f.op, 2, a);

        f.key();

        EXPECT_FALSE(Global_Variables::bError);
        EXPECT_EQ(TargetOf(f.target), expectA);
        EXPECT_EQ((std::array<double, 5>{Stk[0], Stk[1], Stk[2], Stk[3], Stk[4]}),
                  (std::array<double, 5>{20, expectX, 21, 22, 23}));
        // Sums the five untouched registers and compares them with their starting sum, so a form
        // that also wrote another register shows up here.
        const double others =
            StoReg[6] + Fin->N + Fin->xI + Fin->PV + Fin->PMT + Fin->FV - TargetOf(f.target);
        EXPECT_EQ(others, kR6 + kN + kI + kPV + kPMT + kFV - a);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{f.tape, Display(expectX)}}));
        EXPECT_EQ(Global_Variables::errTitle, *f.title ? f.title : "untouched");
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(bLift);
        EXPECT_TRUE(LastFn.empty());
        EXPECT_TRUE(parVal.empty());
        EXPECT_TRUE(UndoStack.empty());
    }
}

namespace {

// A refused call: field is the parVal text, a is the seeded target value, x is the value typed
// into X, and title and message are the expected error texts.
struct FailCase {
    const char* rule;
    Key key;
    const char* field;
    int target;
    double a;
    double x;
    const char* title;
    const char* message;
};

// The message prints the index as parsed, so "1e20" shows as "1e+20". The first row has both an
// invalid index and X = 0 and expects the zero message.
const FailCase kFailures[] = {
    {"STO ÷ r tests X = 0 before the index", Key4410, "12", 0, 10, 0, "ERROR: 'STO÷' operation",
     "'STO÷' with stack-X = 0.0"},
    {"STO ÷ r counts -0 as 0", Key4410, "6", 0, 10, -0.0, "ERROR: 'STO÷' operation",
     "'STO÷' with stack-X = 0.0"},
    {"STO ÷ r refuses an index past 9", Key4410, "12", 0, 10, 2, "ERROR: 'STO÷' operation",
     "Invalid register index 12"},
    {"STO + r cannot reach the dot registers", Key4440, "10", 0, 1, 2, "ERROR: 'STO+' operation",
     "Invalid register index 10"},
    {"STO − r refuses a negative index", Key4430, "-1", 0, 1, 2, "ERROR: 'STO-' operation",
     "Invalid register index -1"},
    {"STO × r refuses a field too large for an integer", Key4420, "1e20", 0, 1, 2, "ERROR: 'STOx' operation",
     "Invalid register index 1e+20"},
    {"STO yˣ r refuses 0 to the 0", Key4421, "6", 0, 0, 0, "ERROR: 'STO^' operation", "0.0 Raised to 0.0"},
    {"STO ÷ n divides through the guarded routine", Key441011, "", 11, 12, 0, "ERROR: 'STO÷n' operation",
     "Division by 0.0"},
    {"STO yˣ PV refuses a negative base with a fraction", Key442113, "", 13, -8, 0.5,
     "ERROR: 'STO^PV' operation", "Negative Number Raised to a Non-integer Exponent"},
    {"RCL ÷ r refuses a zero register", Key4510, "6", 0, 0, 5, "ERROR: 'RCL÷' operation", "Division by 0.0"},
    {"RCL yˣ r refuses 0 to the 0", Key4521, "6", 0, 0, 0, "ERROR: 'RCL^' operation", "0.0 Raised to 0.0"},
    {"RCL yˣ r refuses 0 to a negative power", Key4521, "6", 0, -1, 0, "ERROR: 'RCL^' operation",
     "0.0 Raised to a Negative Exponent"},
    {"RCL + r refuses an index past 9", Key4540, "15", 0, 1, 2, "ERROR: 'RCL+' operation",
     "Invalid register index 15"},
    {"RCL ÷ PMT refuses a zero register", Key451014, "", 14, 0, 3, "ERROR: 'RCL÷PMT' operation",
     "Division by 0.0"},
    {"RCL yˣ i refuses a negative X with a fractional rate", Key452112, "", 12, 0.5, -8,
     "ERROR: 'RCL^i' operation", "Negative Number Raised to a Non-integer Exponent"},
};

} // namespace

TEST_F(RegisterArithmetic, RefusalsChangeNothingButCloseEntry) {
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        // Every register starts at 1. The snapshot is taken after the target is seeded, so the
        // comparison also covers the numbered target.
        StoReg.fill(1);
        TargetOf(c.target) = c.a;
        const auto registers = StoReg;
        SetStack(0, 21, 22, 23);
        Stk[0] = 20;
        bLift = false;
        // Typing puts the value in X, but typing cannot keep the sign of -0.0, hence the direct
        // write below.
        Type(c.x);
        Stk[1] = c.x; // keeps the sign of a zero
        parVal = c.field;

        c.key();

        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, c.title);
        EXPECT_EQ(Global_Variables::errMsg, c.message);
        // The whole register array must match, so a refusal writes no register at all.
        EXPECT_EQ(StoReg, registers);
        EXPECT_EQ(TargetOf(c.target), c.a);
        EXPECT_EQ((std::array<double, 5>{Stk[0], Stk[1], Stk[2], Stk[3], Stk[4]}),
                  (std::array<double, 5>{20, c.x, 21, 22, 23}));
        // A refused call prints no tape row, yet still closes entry and re-enables lift.
        EXPECT_TRUE(tape.rows.empty());
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(bLift);
        EXPECT_TRUE(parVal.empty());
    }
}

TEST_F(RegisterArithmetic, WorkedExamples) {
    // The steps below share state and the tape, which is checked once at the end.
    Global_Variables::bPrint = true;

    // STO ÷ 5 with R5 = 10 and X = 4; the register digit is printed as two.
    StoReg[5] = 10;
    // With X = 4, STO ÷ 5 gives 10 / 4 = 2.5 in register 5.
    SetStack(4);
    parVal = "5";
    Key4410();
    EXPECT_EQ(StoReg[5], 2.5);

    // Typing 12, RCL + 1 with R1 = 3: X = 15, nothing lifts, entry closed.
    StoReg[1] = 3;
    SetStack(0, 7, 8, 9);
    bLift = false;
    // With lift off, 12 replaces the 0 in X. RCL + 1 then gives 12 + 3 = 15, and Y, Z, T stay 7,
    // 8, 9.
    Type(12);
    parVal = "1";
    Key4540();
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{15, 7, 8, 9}));
    // Lift is back on after the key, so typing 1 pushes 15 up into Y (Stk[2]).
    Type(1); // the next number lifts
    EXPECT_EQ(Stk[2], 15);

    // i is a plain percent figure: 5 + 1.5 = 6.5.
    Fin->xI = 5;
    SetStack(1.5);
    Key444012();
    EXPECT_EQ(Fin->xI, 6.5);

    // A loaded line 44|20|7.9 works on R7 and prints 7.
    StoReg[7] = 3;
    SetStack(2);
    // The index text "7.9" selects register 7, so the result is 3 × 2 = 6 and the tape prints "7".
    parVal = "7.9";
    Key4420();
    EXPECT_EQ(StoReg[7], 6);

    // No range test: an overflow is stored as infinity.
    StoReg[8] = 1e300;
    // 1e300 × 1e300 exceeds the double range, so the product is infinity. It is stored with no
    // range check.
    SetStack(1e300);
    parVal = "8";
    Key4420();
    EXPECT_EQ(StoReg[8], std::numeric_limits<double>::infinity());

    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{
                             {"[ STO ][ ÷ ] 05", " 4.00"},
                             {"[ RCL ][ + ] 1 =", " 15.00"},
                             {"[ STO ][ + ] [ i ]", " 1.50"},
                             {"[ STO ][ x ] 7", " 2.00"},
                             {"[ STO ][ x ] 8", Display(1e300)},
                         }));
    // The last key, STO × on a numbered register, leaves its form's title even though it
    // succeeded.
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'STOx' operation");
}

TEST_F(RegisterArithmetic, PendingErrorKeepsTheGuardedResultsOut) {
    // ÷ and yˣ test the flag after the guarded routine, so an error still
    // waiting to be shown keeps their result out; ×, − and + store.
    Global_Methods::RaiseError("ERROR: earlier", "earlier");
    // X = 2 throughout. STO ÷ PV is kept out (PV stays 8), while STO × PV stores 8 × 2 = 16.
    Fin->PV = 8;
    SetStack(2);
    Key441013();
    EXPECT_EQ(Fin->PV, 8);
    Key442013();
    EXPECT_EQ(Fin->PV, 16);
    // RCL yˣ 2 is kept out (X stays 2), while RCL + 2 with R2 = 3 stores 2 + 3 = 5.
    StoReg[2] = 3;
    parVal = "2";
    Key4521();
    EXPECT_EQ(Stk[1], 2);
    parVal = "2";
    Key4540();
    EXPECT_EQ(Stk[1], 5);
}

TEST_F(RegisterArithmetic, ProgramLinesReachTheForms) {
    // 44|20|7 is STO × 7 and 45|21|13 is RCL yˣ PV.
    Global_Variables::bPrint = true;
    StoReg[7] = 3;
    Fin->PV = 3;
    SetStack(2);
    PrgLst[1] = "44|20|7";
    PrgLst[2] = "45|21|13";
    prgLine = 1;
    ExecuteCommand();
    ExecuteCommand();
    EXPECT_EQ(StoReg[7], 6);
    EXPECT_EQ(Stk[1], 8);
    EXPECT_EQ(tape.rows,
              (std::vector<TapeRow>{{"[ STO ][ x ] 7", " 2.00"}, {"[ RCL ][ ^ ] [ PV ] =", " 8.00"}}));
}
