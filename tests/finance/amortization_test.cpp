// f AMORT, f INT, the amortization table and the factor operations.
// Expected amounts are worked by hand or walked in exact decimal arithmetic
// with each period's interest rounded to cents.
#include <string>
#include <vector>

#include "engine/numtext.h"
#include "engine/tvm_brain.h"
#include "finance/amortization.h"
#include "support/engine_fixture.h"

namespace {

using Calculator::Stk;

// Loan writes PV, PMT, the rate xI and N straight into the shared financial registers. N defaults
// to 0, so the loan starts at its first period.
class AmortizationTest : public EngineTest {
  protected:
    static void Loan(double pv, double pmt, double rate, double n = 0) {
        Calculator::Fin->PV = pv;
        Calculator::Fin->PMT = pmt;
        Calculator::Fin->xI = rate;
        Calculator::Fin->N = n;
    }
};

struct AmortCase {
    const char* rule;
    bool begin;
    // The decimal setting in force; each period's interest is rounded to this many places.
    int64_t decimals;
    double pv;
    double pmt;
    double rate;
    double n;
    // Each count is placed in X before one Key4211 call; the checks apply after the last call.
    std::vector<double> presses;
    double interest;  // X after the last press
    double principal; // Y after the last press
    double balance;   // PV after the last press
    double nAfter;
};

// Worked examples: at END, 1000 at 1 % charges 10 of interest, so principal is 90 and the balance
// 910. At BEGIN with N = 0 no interest is charged, leaving 900; the next press charges 9, so
// principal is 91 and the balance 809. A rate of −1 % gives interest +10 and principal −110. With
// no decimals, 1000 × 1.234 % = 12.34 is rounded to 12.
const std::vector<AmortCase> kAmortCases = {
    {"END: a payment is interest on the balance plus principal",
     false,
     2,
     1000,
     -100,
     1,
     0,
     {1},
     -10,
     -90,
     910,
     1},
    {"BEGIN: the loan's first payment carries no interest", true, 2, 1000, -100, 1, 0, {1}, 0, -100, 900, 1},
    {"BEGIN: a later press charges interest", true, 2, 1000, -100, 1, 0, {1, 1}, -9, -91, 809, 2},
    {"BEGIN: one press of 2 equals two presses of 1", true, 2, 1000, -100, 1, 0, {2}, -9, -191, 809, 2},
    {"BEGIN: a loan already under way charges interest at once",
     true,
     2,
     900,
     -100,
     1,
     1,
     {1},
     -9,
     -91,
     809,
     2},
    {"END: 24 payments in one press", false, 2, 10000, -300, 1.5, 0, {24}, -2905, -4295, 5705, 24},
    {"END: two presses of 12 equal one of 24",
     false,
     2,
     10000,
     -300,
     1.5,
     0,
     {12, 12},
     -1261.17,
     -2338.83,
     5705,
     24},
    {"Lender's side: parts carry the payment's sign", false, 2, -1000, 100, 1, 0, {1}, 10, 90, -910, 1},
    {"Negative rate: interest is -balance x rate", false, 2, 1000, -100, -1, 0, {1}, 10, -110, 890, 1},
    {"No decimals: every interest is a whole amount", false, 0, 1000, -100, 1.234, 0, {1}, -12, -88, 912, 1},
    {"Zero payments: only PV is rounded", false, 2, 1000.456, -100, 1, 5, {0}, 0, 0, 1000.46, 5},
};

// The loop never calls SetUp, so nDecs, Begin and the loan are set afresh for every case. N
// advances by the total count across all presses.
TEST_F(AmortizationTest, AmortWalksThePaymentsFromTheBalance) {
    for (const AmortCase& c : kAmortCases) {
        Settings_Vars::nDecs = c.decimals;
        Calculator::Fin->Begin = c.begin;
        Loan(c.pv, c.pmt, c.rate, c.n);
        for (double count : c.presses) {
            Stk[1] = count;
            Calculator::Key4211();
            ASSERT_FALSE(Global_Variables::bError) << c.rule << ": " << Global_Variables::errMsg;
        }
        EXPECT_NEAR(Stk[1], c.interest, 1e-9) << c.rule;
        EXPECT_NEAR(Stk[2], c.principal, 1e-9) << c.rule;
        // Z holds the count of the last press.
        EXPECT_EQ(Stk[3], c.presses.back()) << c.rule;
        EXPECT_NEAR(Calculator::Fin->PV, c.balance, 1e-9) << c.rule;
        EXPECT_EQ(Calculator::Fin->N, c.nAfter) << c.rule;
        EXPECT_EQ(Calculator::Fin->PMT, c.pmt) << c.rule;
    }
}

// Expected after the key: LAST X stays 42, X is interest −10, Y is principal −90, Z is the count 1
// and T the old Y 7. The tape shows the typed count, the key row, then N, PV, Principal and
// Interest.
TEST_F(AmortizationTest, AmortStackEffectAndTape) {
    Global_Variables::bPrint = true;
    Loan(1000, -100, 1);
    SetStack(1, 7, 8, 9);
    Stk[0] = 42;
    Calculator::bEdit = true; // the count was just typed
    Calculator::Key4211();
    EXPECT_EQ((std::vector<double>{Stk[0], Stk[1], Stk[2], Stk[3], Stk[4]}),
              (std::vector<double>{42, -10, -90, 1, 7}));
    EXPECT_TRUE(Calculator::bLift);
    const auto row = [](const char* keys, double v) { return TapeRow{keys, Global_Methods::Display(v)}; };
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{row("", 1),
                                               {"[ AMORT ]", ""},
                                               row("N =", 1),
                                               row("PV =", 910),
                                               row("Principal =", -90),
                                               row("Interest =", -10)}));
}

// Count checks use one title and loan-data checks another. For −1.5 both count tests fail and the
// whole-number message, checked last, is the one kept.
TEST_F(AmortizationTest, AmortRefusalsChangeNothing) {
    struct Case {
        const char* rule;
        double count;
        double pv;
        double pmt;
        int64_t group;
        const char* title;
        const char* message;
    };
    constexpr const char* kKeyTitle = "ERROR: 'AMORT' invalid argument";
    constexpr const char* kDataTitle = "ERROR: Amortization calculation";
    constexpr Case cases[] = {
        {"negative count", -1, 1000, -100, 1, kKeyTitle, "Amortization Period < 0"},
        {"negative fraction: the whole-number message is last", -1.5, 1000, -100, 1, kKeyTitle,
         "Non integer amortization period"},
        {"fraction", 2.5, 1000, -100, 1, kKeyTitle, "Non integer amortization period"},
        {"a hair above a whole number is no whole number", 1.0000000000001, 1000, -100, 1, kKeyTitle,
         "Non integer amortization period"},
        {"a count that would freeze the walk", 100000, 1000, -100, 1, kKeyTitle,
         "Amortization Period > 99999"},
        {"a count beyond any integer", 1e300, 1000, -100, 1, kKeyTitle, "Amortization Period > 99999"},
        {"PV and PMT of one sign", 1, 1000, 100, 1, kDataTitle, "'PV' and 'PMT' equal sign"},
        {"PV = 0", 1, 0, -100, 1, kDataTitle, "'PV' is equal 0"},
        {"PMT = 0", 1, 1000, 0, 1, kDataTitle, "'PMT' is equal 0"},
        {"Group out of 1..99", 1, 1000, -100, 0, kDataTitle, "'Group' out range (1...99)"},
        {"Group above 99", 1, 1000, -100, 100, kDataTitle, "'Group' out range (1...99)"},
    };
    Global_Variables::bPrint = true;
    for (const Case& c : cases) {
        tape.rows.clear();
        Global_Variables::bError = false;
        // N = 3 lets the N check show that no period was walked.
        Loan(c.pv, c.pmt, 1, 3);
        Calculator::Fin->Group = c.group;
        SetStack(c.count, 7, 8, 9);
        Calculator::bEdit = true;
        Calculator::Key4211();
        EXPECT_TRUE(Global_Variables::bError) << c.rule;
        EXPECT_EQ(Global_Variables::errTitle, c.title) << c.rule;
        EXPECT_EQ(Global_Variables::errMsg, c.message) << c.rule;
        EXPECT_EQ((std::vector<double>{Stk[1], Stk[2], Stk[3], Stk[4]}),
                  (std::vector<double>{c.count, 7, 8, 9}))
            << c.rule;
        EXPECT_EQ(Calculator::Fin->PV, c.pv) << c.rule;
        EXPECT_EQ(Calculator::Fin->N, 3) << c.rule;
        // Even a refusal ends number entry, which the test opened by setting bEdit.
        EXPECT_FALSE(Calculator::bEdit) << c.rule << ": number entry ends";
        ASSERT_EQ(tape.rows.size(), 2U) << c.rule;
        EXPECT_EQ(tape.rows[1], (TapeRow{"[ AMORT ]", ""})) << c.rule;
    }
}

// 450 at 7 % for 60 days gives 450 × 7 × 60 / 36000 = 5.25 on a 360-day year and 189000 / 36500 ≈
// 5.178 on a 365-day year.
TEST_F(AmortizationTest, SimpleInterestOn360And365DayYears) {
    Global_Variables::bPrint = true;
    Loan(450, 0, 7, 60);
    SetStack(3, 4, 5, 6);
    Stk[0] = 42;
    Calculator::Key4212();
    EXPECT_NEAR(Stk[1], -5.25, 1e-12);
    EXPECT_EQ(Stk[2], -450);
    EXPECT_NEAR(Stk[3], -189000.0 / 365 / 100, 1e-12);
    // The old X, the count 3, ends up in T, while LAST X and PV are left untouched.
    EXPECT_EQ(Stk[4], 3);
    EXPECT_EQ(Stk[0], 42);
    EXPECT_EQ(Calculator::Fin->PV, 450);
    ASSERT_EQ(tape.rows.size(), 4U);
    EXPECT_EQ(tape.rows[0], (TapeRow{"[ INT ]", ""}));
    EXPECT_EQ(tape.rows[1].keys, "Interest 365-day =");
    EXPECT_EQ(tape.rows[2], (TapeRow{"Principal =", Global_Methods::Display(-450)}));
    EXPECT_EQ(tape.rows[3].keys, "Interest 360-day =");
}

// Cells of one table row, the amounts read back as numbers.
struct TableRow {
    std::string label;
    std::vector<double> amounts;
};

// The label is the text before the first tab, and each later tab-separated cell is parsed as a
// number. A row with no tab gives only a label.
TableRow Split(const std::string& row) {
    TableRow out;
    size_t start = 0;
    size_t tab = row.find('\t');
    out.label = row.substr(0, tab);
    while (tab != std::string::npos) {
        start = tab + 1;
        tab = row.find('\t', start);
        // On the last cell tab is npos, so tab − start covers the rest of the row.
        out.amounts.push_back(NumText::TextToNumber(row.substr(start, tab - start)));
    }
    return out;
}

// Period 1 charges 10, so principal is 290 and the balance 710. Period 2 charges 7.10, principal
// 292.90, balance 417.10. Period 3 charges 4.17, principal 295.83, balance 121.27. Period 4
// charges 1.2127, rounded to 1.21, and the payment only clears the remaining 121.27.
TEST_F(AmortizationTest, ScheduleGroupsPeriodsUntilTheBalanceIsPaid) {
    // Worked by hand: 1000 at 1 % with 300 a period, interest rounded to cents.
    Loan(1000, -300, 1);
    Calculator::Fin->Group = 2;
    Settings_Vars::nDecs = 4;
    Settings_Vars::fixMode = "SCI";
    Amortization::Schedule(*Calculator::Fin);
    ASSERT_EQ(Calculator::Fin->AmrtTable.size(), 3U);
    EXPECT_EQ(Calculator::Fin->AmrtTable[0], "Period\tInterest\tPrincipal\tBalance");
    const TableRow first = Split(Calculator::Fin->AmrtTable[1]);
    EXPECT_EQ(first.label, "1To2");
    ASSERT_EQ(first.amounts.size(), 3U);
    EXPECT_NEAR(first.amounts[0], -17.10, 1e-9);
    EXPECT_NEAR(first.amounts[1], -582.90, 1e-9);
    EXPECT_NEAR(first.amounts[2], 417.10, 1e-9);
    const TableRow second = Split(Calculator::Fin->AmrtTable[2]);
    EXPECT_EQ(second.label, "3To4");
    ASSERT_EQ(second.amounts.size(), 3U);
    EXPECT_NEAR(second.amounts[0], -5.38, 1e-9);
    EXPECT_NEAR(second.amounts[1], -417.10, 1e-9);
    EXPECT_NEAR(second.amounts[2], 0, 1e-9);
    // Schedule rounds interest to cents while nDecs is 4, and it must still leave the caller's
    // fixMode and nDecs as they were.
    EXPECT_EQ(Settings_Vars::fixMode, "SCI");
    EXPECT_EQ(Settings_Vars::nDecs, 4);
    EXPECT_FALSE(Global_Variables::bError);
}

TEST_F(AmortizationTest, ScheduleRefusalsAndTheLengthLimit) {
    Loan(1000, -300, 1);
    Calculator::Fin->Group = 0;
    Amortization::Schedule(*Calculator::Fin);
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errMsg, "'Group' out range (1...99)");
    EXPECT_TRUE(Calculator::Fin->AmrtTable.empty());

    // A payment below the interest never pays the loan off.
    Global_Variables::bError = false;
    // Interest of 10 exceeds the payment of 5, so the balance grows and the walk stops at its
    // length limit.
    Loan(1000, -5, 1);
    Calculator::Fin->Group = 1;
    Amortization::Schedule(*Calculator::Fin);
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'AMRT' calculation");
    EXPECT_EQ(Global_Variables::errMsg, "To long calculation. Review data");
    EXPECT_EQ(Calculator::Fin->AmrtTable.size(), 999U); // header and periods 1..998
}

TEST_F(AmortizationTest, FactorOperations) {
    TvmBrain& tvm = *Calculator::Fin;
    tvm.xI = 10;
    tvm.N = 2;
    // With I = 10 and N = 2: SPPV = 1/1.21, SPFV = 1.21, USPV = (1 − 1/1.21)/0.1 ≈ 1.7355 and USFV
    // = (1.21 − 1)/0.1 = 2.1.
    EXPECT_NEAR(Amortization::Tvm_SPPV(tvm), 1 / 1.21, 1e-15);
    EXPECT_NEAR(Amortization::Tvm_SPFV(tvm), 1.21, 1e-15);
    EXPECT_NEAR(Amortization::Tvm_USPV(tvm), 1.7355371900826446, 1e-14);
    EXPECT_NEAR(Amortization::Tvm_USFV(tvm), 2.1, 1e-14);
    EXPECT_FALSE(Global_Variables::bError);

    struct Refusal {
        const char* rule;
        double (*op)(const TvmBrain&);
        double rate;
        const char* title;
        const char* message;
    };
    // A rate of −100 makes 1 + I÷100 = 0, so the compound factor is 0. A rate of 0 is refused by
    // both uniform-series operations.
    const Refusal refusals[] = {
        {"SPPV of a zero factor", Amortization::Tvm_SPPV, -100, "ERROR: 'SPPV' calculation",
         "(1 + I÷100)^N = 0"},
        {"USPV of a zero factor", Amortization::Tvm_USPV, -100, "ERROR: 'USPV' calculation",
         "(1 + I÷100)^N = 0"},
        {"USPV at i = 0", Amortization::Tvm_USPV, 0, "ERROR: 'USPV' calculation", "Interest = 0"},
        {"USFV at i = 0", Amortization::Tvm_USFV, 0, "ERROR: 'USFV' calculation", "Interest = 0"},
    };
    for (const Refusal& r : refusals) {
        // bError is cleared before each call, so the checks see only that call's error, and a
        // refused operation returns 0.
        Global_Variables::bError = false;
        tvm.xI = r.rate;
        EXPECT_EQ(r.op(tvm), 0) << r.rule;
        EXPECT_TRUE(Global_Variables::bError) << r.rule;
        EXPECT_EQ(Global_Variables::errTitle, r.title) << r.rule;
        EXPECT_EQ(Global_Variables::errMsg, r.message) << r.rule;
    }
}

} // namespace
