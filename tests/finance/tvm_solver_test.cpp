// Solvers of the TVM equation. Expected values are independent: a
// spreadsheet's PMT, FV, PV, RATE and NPER equations evaluated in 50-digit
// decimal arithmetic, and the worked odd-period and zero-rate cases.
#include <cmath>
#include <string>

#include "engine/tvm_brain.h"
#include "finance/tvm_solver.h"
#include "support/engine_fixture.h"

namespace {

// Names the register a case solves for. Target maps it to that register and RunSolver maps it to
// that register's solver.
enum class Solve { N, I, PV, PMT, FV };

// The five inputs in key order. Load copies them into the shared TvmBrain before each solve.
struct Registers {
    double n;
    double i;
    double pv;
    double pmt;
    double fv;
};

// Begin, odd-period mode and decimal periods travel with each case because each of them changes
// which form of the equation the solver uses.
struct SolveCase {
    const char* rule;
    bool begin;
    bool odd;
    bool decimalPeriods;
    Registers in;
    Solve solve;
    double expected;
};

void Load(const Registers& r) {
    Calculator::Fin->N = r.n;
    Calculator::Fin->xI = r.i;
    Calculator::Fin->PV = r.pv;
    Calculator::Fin->PMT = r.pmt;
    Calculator::Fin->FV = r.fv;
}

// Returning a reference lets the tests read the solved register and compare it with its value
// before the solve. The FV case breaks out so that every path reaches a return.
double& Target(Solve solve) {
    TvmBrain& tvm = *Calculator::Fin;
    switch (solve) {
    case Solve::N:
        return tvm.N;
    case Solve::I:
        return tvm.xI;
    case Solve::PV:
        return tvm.PV;
    case Solve::PMT:
        return tvm.PMT;
    case Solve::FV:
        break;
    }
    return tvm.FV;
}

void RunSolver(Solve solve) {
    TvmBrain& tvm = *Calculator::Fin;
    switch (solve) {
    case Solve::N:
        return TvmSolver::CalcN(tvm);
    case Solve::I:
        return TvmSolver::CalcI(tvm);
    case Solve::PV:
        return TvmSolver::CalcPV(tvm);
    case Solve::PMT:
        return TvmSolver::CalcPMT(tvm);
    case Solve::FV:
        return TvmSolver::CalcFV(tvm);
    }
}

// Ten significant digits at least.
void ExpectClose(double actual, double expected, const char* rule) {
    // The relative 1e-10 gives at least ten significant digits. The absolute 1e-12 keeps a nonzero
    // tolerance when the expected value is 0.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-10 + 1e-12) << rule;
}

// For example, the annuity PV is 200 × (1 - 1.01^-60) / 0.01 = 8991.0077. The 30-year i comes out
// just under 0.5 because its PMT of -599.55 is the 0.5% payment rounded to cents.
constexpr SolveCase kSolveCases[] = {
    {"END: PMT of a 30-year loan",
     false,
     false,
     false,
     {360, 0.5, 100000, 0, 0},
     Solve::PMT,
     -599.5505251527524},
    {"BEGIN: PMT", true, false, false, {360, 0.5, 100000, 0, 0}, Solve::PMT, -596.5676867191566},
    {"END: FV of deposits", false, false, false, {10, 5, -1000, -100, 0}, Solve::FV, 2886.683880332324},
    {"BEGIN: FV of deposits", true, false, false, {10, 5, -1000, -100, 0}, Solve::FV, 2949.573343010068},
    {"END: PV of an annuity", false, false, false, {60, 1, 0, -200, 0}, Solve::PV, 8991.007681244800},
    {"END: PV with a balloon", false, false, false, {48, 0.75, 0, -250, -3000}, Solve::PV, 12142.03787887838},
    {"END: i of a 30-year loan",
     false,
     false,
     false,
     {360, 0, 100000, -599.55, 0},
     Solve::I,
     0.4999993193119217},
    {"END: i with a balloon", false, false, false, {48, 0, 8000, -250, -3000}, Solve::I, 2.422336464970475},
    {"BEGIN: i", true, false, false, {36, 0, 10000, -300, 0}, Solve::I, 0.4469023830062512},
    {"END: n unrounded", false, false, false, {0, 0.5, 100000, -599.55, 0}, Solve::N, 360.0008820660762},
    {"BEGIN: n uses (1 + i) PMT / i", true, false, false, {0, 1, 5000, -100, 0}, Solve::N, 68.67056927050618},
    {"i = 0: n = -(PV + FV) / PMT", false, false, false, {0, 0, 1000, -100, -200}, Solve::N, 8},
    {"Odd period, simple: PV divides by 1 + i nF",
     false,
     false,
     false,
     {2.5, 10, 0, 0, 1000},
     Solve::PV,
     -787.0916961826053},
    {"Odd period, compound: PV divides by (1 + i)^nF",
     false,
     true,
     false,
     {2.5, 10, 0, 0, 1000},
     Solve::PV,
     -787.9856109467705},
    {"Decimal periods: exponent 2.5, no odd factor",
     false,
     false,
     true,
     {2.5, 10, 0, 0, 1000},
     Solve::PV,
     -787.9856109467705},
    {"Decimal periods ignore the odd mode",
     false,
     true,
     true,
     {2.5, 10, 0, 0, 1000},
     Solve::PV,
     -787.9856109467705},
    {"Odd period, simple: FV multiplies PV by 1 + i nF",
     false,
     false,
     false,
     {2.5, 10, -787.0916961826053, 0, 0},
     Solve::FV,
     1000},
    {"i = 0, whole periods: PV uses the whole periods",
     false,
     false,
     false,
     {2.5, 0, 0, -100, -50},
     Solve::PV,
     250},
    {"i = 0, whole periods: FV uses the whole periods",
     false,
     false,
     false,
     {2.5, 0, 250, -100, 0},
     Solve::FV,
     -50},
    {"i = 0, whole periods: PMT over the whole periods",
     false,
     false,
     false,
     {2.5, 0, 250, 0, -50},
     Solve::PMT,
     -100},
    {"i = 0, decimal periods: PV uses n itself", false, false, true, {2.5, 0, 0, -100, -50}, Solve::PV, 300},
    {"Rate guess above 999 % brackets with 999",
     false,
     false,
     false,
     {1, 5000, 100, 0, -4100},
     Solve::I,
     4000},
    {"Two roots, same sign at the fixed points: scan finds the lower",
     false,
     false,
     false,
     {2, 0, -100, 230, -362},
     Solve::I,
     10},
};

class TvmSolveTest : public EngineTest {};

TEST_F(TvmSolveTest, SolvesEachRegisterFromTheOtherFour) {
    for (const SolveCase& c : kSolveCases) {
        Calculator::Fin->Begin = c.begin;
        Calculator::Fin->Odd = c.odd;
        Settings_Vars::bDecPer = c.decimalPeriods;
        Load(c.in);
        // bError is cleared before each solve because a flag left from an earlier case would fail
        // the check below on its own.
        Global_Variables::bError = false;
        RunSolver(c.solve);
        EXPECT_FALSE(Global_Variables::bError) << c.rule << ": " << Global_Variables::errMsg;
        ExpectClose(Target(c.solve), c.expected, c.rule);
    }
}

// Solving PV and then solving FV and PMT back must return the entered values. This ties the
// odd-period and zero-rate handling of three solvers together.
TEST_F(TvmSolveTest, SolvingPvThenFvOrPmtGivesBackTheValuesEntered) {
    struct Case {
        const char* rule;
        bool decimalPeriods;
        bool odd;
        Registers in;
    };
    constexpr Case cases[] = {
        {"i = 0 with an odd period", false, false, {2.5, 0, 0, -100, -50}},
        {"i = 0 with an odd period, compound", false, true, {7.25, 0, 0, -30, 500}},
        {"odd period, simple", false, false, {12.5, 1.5, 0, -100, -500}},
        {"decimal periods", true, false, {12.5, 1.5, 0, -100, -500}},
    };
    for (const Case& c : cases) {
        Settings_Vars::bDecPer = c.decimalPeriods;
        Calculator::Fin->Odd = c.odd;
        Load(c.in);
        TvmSolver::CalcPV(*Calculator::Fin);
        // FV is zeroed before its solve, so a match cannot come from the leftover input.
        Calculator::Fin->FV = 0;
        TvmSolver::CalcFV(*Calculator::Fin);
        ExpectClose(Calculator::Fin->FV, c.in.fv, c.rule);
        Calculator::Fin->PMT = 0;
        TvmSolver::CalcPMT(*Calculator::Fin);
        ExpectClose(Calculator::Fin->PMT, c.in.pmt, c.rule);
        EXPECT_FALSE(Global_Variables::bError) << c.rule;
    }
}

struct ErrorCase {
    const char* rule;
    bool decimalPeriods;
    Registers in;
    Solve solve;
    const char* title;
    const char* message;
};

// A case that expects this title shows that the solver did not set a title itself. The PV refusal
// leaves the title to its caller; the key test shows the PV key supplying it.
constexpr const char* kKeyTitle = "(title before the solve)";

// For example, with i = 1%, PMT / i = -1 / 0.01 = -100, and adding PV = 100 gives 0. A payment of
// 100 against 1% interest on 100000, which is 1000 per period, never covers the interest, so the
// logarithm's argument is not positive.
constexpr ErrorCase kErrorCases[] = {
    {"FV at i = -100 %",
     false,
     {10, -100, 100, -10, 0},
     Solve::FV,
     "ERROR: 'FV' calculation",
     "Can't calculate 'FV' with 'i' ≤ -100%."},
    {"PMT with n = 0",
     false,
     {0, 1, 100, 0, 0},
     Solve::PMT,
     "ERROR: 'PMT' calculation",
     "Can't calculate 'PMT' with 'N' = 0"},
    {"PMT with n = 0 and i = -100 %: the rate message is last",
     false,
     {0, -100, 100, 0, 0},
     Solve::PMT,
     "ERROR: 'PMT' calculation",
     "Can't calculate 'PMT' with 'i' ≤ -100%"},
    {"PMT with 0 < n < 1 has no whole period",
     false,
     {0.5, 1, 100, 0, 0},
     Solve::PMT,
     "ERROR: 'PMT' calculation",
     "Can't calculate 'PMT' with 'N' = 0"},
    {"PMT with -1 < n < 0 has no whole period",
     false,
     {-0.5, 0, 100, 0, 0},
     Solve::PMT,
     "ERROR: 'PMT' calculation",
     "Can't calculate 'PMT' with 'N' = 0"},
    {"PV at i = -100 % has a message of its own",
     false,
     {10, -100, 0, -10, 0},
     Solve::PV,
     kKeyTitle,
     "Can't calculate 'PV' with 'i' ≤ -100%."},
    {"n with i = 0 and PMT = 0",
     false,
     {5, 0, 100, 0, -200},
     Solve::N,
     "ERROR: 'N' calculation",
     "Can't calculate 'N' with 'i' = 0% & 'PMT' = 0.0"},
    {"n with i = -100 %",
     false,
     {5, -100, 100, -1, 0},
     Solve::N,
     "ERROR: 'N' calculation",
     "Can't calculate 'N' with 'i' ≤ -100%"},
    {"n with PMT / i + PV = 0",
     false,
     {5, 1, 100, -1, 0},
     Solve::N,
     "ERROR: 'N' calculation",
     "Division by 0.0"},
    {"n when the payment never covers the interest",
     false,
     {5, 1, 100000, -100, 0},
     Solve::N,
     "ERROR: Illegal argument",
     "'LN' of a x ≤ 0"},
    {"i with everything zero: the last check's message",
     false,
     {0, 0, 0, 0, 0},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'FV' = 0 and 'PV' or 'PMT' equal 0"},
    {"i with PV, PMT, FV all positive",
     false,
     {10, 0, 1, 2, 3},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'PV', 'PMT' & 'FV' of same sign"},
    {"i with PMT = 0 and PV, FV of one sign",
     false,
     {10, 0, 100, 0, 50},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'PMT' = 0 and 'PV','FV' of same sign"},
    {"i with PV = 0 and PMT, FV of one sign",
     false,
     {10, 0, 0, -10, -10},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'PV' = 0 and 'PMT', 'FV' of same sign"},
    {"i with FV = 0 and PV, PMT of one sign",
     false,
     {10, 0, 10, 10, 0},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'FV' = 0 and 'PV', 'PMT' of same sign"},
    {"i with n = 0 alone",
     false,
     {0, 0, 100, -10, -10},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "Can't calculate. 'N' = 0"},
    {"i with no root in -99 %..999 %",
     false,
     {1, 0, 100, 0, -1e10},
     Solve::I,
     "ERROR: 'I%YR' calculation",
     "No Solution in the range -99% to 999%. Review the values."},
};

TEST_F(TvmSolveTest, RefusalsReportAndLeaveTheRegister) {
    for (const ErrorCase& c : kErrorCases) {
        Settings_Vars::bDecPer = c.decimalPeriods;
        Load(c.in);
        Global_Variables::bError = false;
        // Title and message are set to known sentinels, so each expected text must have been
        // written by this solve, or for kKeyTitle left alone.
        Global_Variables::errTitle = kKeyTitle;
        Global_Variables::errMsg = "(stale message)";
        const double before = Target(c.solve);
        RunSolver(c.solve);
        EXPECT_TRUE(Global_Variables::bError) << c.rule;
        EXPECT_EQ(Global_Variables::errTitle, c.title) << c.rule;
        EXPECT_EQ(Global_Variables::errMsg, c.message) << c.rule;
        // A refused solve leaves its target register at its previous value.
        EXPECT_EQ(Target(c.solve), before) << c.rule;
    }
}

TEST_F(TvmSolveTest, RateAtOrBelowMinus100IsMovedToMinus99BeforeTheSearch) {
    // The -150% is raised to -99 before the search, the search then finds no root, and xI keeps
    // the -99 that was written.
    Load({1, -150, 100, 0, -1e10});
    TvmSolver::CalcI(*Calculator::Fin);
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Calculator::Fin->xI, -99);
}

TEST_F(TvmSolveTest, ZeroRateNSolveHitsTheLogarithmDivisionByZero) {
    // 1 + i rounds to 1, so ln(1 + i) = 0.
    Load({5, 1e-17, 100, -1, 0});
    TvmSolver::CalcN(*Calculator::Fin);
    EXPECT_TRUE(Global_Variables::bError);
    // The logarithms replaced the solver's title before the division failed.
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: Illegal argument");
    EXPECT_EQ(Global_Variables::errMsg, "Division by 0.0");
    EXPECT_EQ(Calculator::Fin->N, 5);
}

} // namespace
