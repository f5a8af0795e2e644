// Bond price, accrued interest and yield to maturity through the f PRICE and
// f YTM keys. Expected values come from an independent Python model of a
// semiannual bond on actual days (coupon dates maturity - 6k months, the
// month's last day where the day is missing), the convention a spreadsheet's
// PRICE and YIELD follow for a plain bond; yields by bisection to full
// precision.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/tvm_brain.h"
#include "finance/bond_brain.h"
#include "finance/date_bond_keys.h"
#include "support/engine_fixture.h"

namespace {

class BondTest : public EngineTest {
  protected:
    // Reruns the fixture's SetUp so each table row starts from fresh engine state, then empties
    // the tape so the tape checks see only that row's output.
    void Reset() {
        SetUp();
        tape.rows.clear();
    }
    // Settlement in Y, maturity in X, with Z and T and LAST X marked.
    static void SetBond(double settlement, double maturity, double coupon, double yield, double price = 0) {
        Calculator::Stk[0] = 5;
        // X is maturity and Y is settlement, with 30 and 40 above them. PRICE lifts the stack
        // twice, so both markers fall off. YTM lifts it once, so 30 ends in T and 40 is lost.
        SetStack(maturity, settlement, 30, 40);
        Calculator::Fin->PMT = coupon;
        Calculator::Fin->xI = yield;
        Calculator::Fin->PV = price;
        // N and FV hold the placeholders 7 and 8 so the tests can see that both keys overwrite
        // them. N becomes the fraction of the current coupon period still to run, and FV becomes
        // 100 plus one half-year coupon.
        Calculator::Fin->N = 7;
        Calculator::Fin->FV = 8;
    }
};

// One expected bond, with dates in M.DY form. For example, 4.282004 is 28 April 2004, the form the
// refusals call "M.DY".
struct BondCase {
    const char* rule;
    double settlement;
    double maturity;
    double coupon;
    double yield;
    // The next three fields are compared exactly with xN, xA and xDSC, because they are whole
    // counts of coupons and days.
    double coupons;
    double daysSinceCoupon;
    double daysToCoupon;
    double price;
    double accrued;
    double quotedPrice; // price rounded to 4 decimals
    double quotedYield; // the yield that gives quotedPrice
};

// Worked check of the first row: maturity 4 June 2018 gives coupons each 4 June and 4 December.
// From 28 April 2004 that leaves 29 coupons (2004 to 2018). It is 146 days since 4 December 2003
// and 37 days to 4 June. Accrued interest is 3.375 × 146 / 183 = 2.6926.
constexpr BondCase kBonds[] = {
    {"settlement between coupons", 4.282004, 6.042018, 6.75, 4.75, 29, 146, 37, 120.37956484002271,
     2.692622950819672, 120.3796, 4.749996941147193},
    {"a maturity on the 31st keeps its day", 3.15202, 8.312025, 5.0, 6.0, 11, 15, 169, 95.39998125751124,
     0.20380434782608695, 95.4, 5.999995808184687},
    {"a maturity on the 30th keeps its day", 11.102021, 8.30203, 3.5, 2.25, 18, 72, 110, 109.92894588541795,
     0.6923076923076923, 109.9289, 2.2500054699062355},
    {"settlement in the last coupon period", 2.152021, 6.302021, 8.0, 7.0, 1, 47, 135, 100.33535536628321,
     1.032967032967033, 100.3354, 6.99987819663167},
    {"settlement on a coupon date of a thirty-year bond", 1.02202, 1.02205, 4.0, 4.5, 60, 0, 182,
     91.81276178734568, 0.0, 91.8128, 4.499997520744413},
    {"zero coupon", 7.01202, 1.01203, 0.0, 3.0, 19, 0, 184, 75.3607474497129, 0.0, 75.3607,
     3.0000067271478192},
    {"high yield", 3.012022, 9.152027, 2.0, 25.0, 12, 167, 14, 32.95049552881571, 0.9226519337016574, 32.9505,
     24.99999694163877},
    {"negative yield", 5.052021, 5.052026, 0.5, -0.75, 10, 0, 184, 106.38086365920323, 0.0, 106.3809,
     -0.7500068803566351},
    {"settlement on 29 February, a coupon date of a maturity on the 31st", 2.292024, 8.312034, 4.125, 3.875,
     21, 0, 184, 102.13985115102844, 0.0, 102.1399, 3.874994364119977},
};

// Snapshot of the five registers in a fixed order, so a refused key can be checked for leaving
// every one unchanged.
std::vector<double> FinancialRegisters() {
    const TvmBrain& fin = *Calculator::Fin;
    return {fin.N, fin.xI, fin.PV, fin.PMT, fin.FV};
}

// Ten significant digits at least.
void ExpectClose(double actual, double expected) {
    // The max with 1 turns the bound into an absolute 1e-10 near zero. An accrued of 0 or a
    // fraction such as 0.2038 is then held to ten decimals, not to ten significant digits of a
    // tiny number.
    EXPECT_NEAR(actual, expected, 1e-10 * std::max(1.0, std::fabs(expected)));
}

TEST_F(BondTest, CouponWalkCountsBackFromMaturity) {
    for (const BondCase& c : kBonds) {
        SCOPED_TRACE(c.rule);
        // Building the object runs the coupon walk at once, so xN, xA and xDSC are read without
        // any pricing call. The two flags are passed in the opposite order by the annual 30/360
        // test.
        const BondBrain bond(c.yield, 0, c.settlement, c.maturity, c.coupon, 100, true, false);
        EXPECT_FALSE(Global_Variables::bError);
        EXPECT_EQ(bond.xN, c.coupons);
        EXPECT_EQ(bond.xA, c.daysSinceCoupon);
        EXPECT_EQ(bond.xDSC, c.daysToCoupon);
    }
}

TEST_F(BondTest, PriceKeyGivesPriceAndAccruedInterest) {
    for (const BondCase& c : kBonds) {
        SCOPED_TRACE(c.rule);
        Reset();
        Global_Variables::bPrint = true;
        SetBond(c.settlement, c.maturity, c.coupon, c.yield);
        // After the key, X holds the price, Y the accrued interest, and the two dates sit in Z and
        // T.
        Calculator::Key4221();
        EXPECT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        ExpectClose(Calculator::Stk[1], c.price);
        ExpectClose(Calculator::Stk[2], c.accrued);
        EXPECT_EQ(Calculator::Stk[3], c.maturity);
        EXPECT_EQ(Calculator::Stk[4], c.settlement);
        EXPECT_EQ(Calculator::Stk[0], 5);
        EXPECT_EQ(Calculator::Fin->PV, Calculator::Stk[1]);
        // For the first row this is 37 / (146 + 37) = 0.2022 of a period.
        ExpectClose(Calculator::Fin->N, c.daysToCoupon / (c.daysSinceCoupon + c.daysToCoupon));
        EXPECT_EQ(Calculator::Fin->FV, 100 + c.coupon / 2);
        EXPECT_EQ(Calculator::Fin->xI, c.yield);
        EXPECT_EQ(Calculator::Fin->PMT, c.coupon);
        // Only three rows are printed: the key's header, then the accrued interest, then the
        // price, each formatted as displayed.
        EXPECT_EQ(tape.rows,
                  (std::vector<TapeRow>{{"Bond [ PRICE ]", ""},
                                        {"Accrued =", Global_Methods::Display(Calculator::Stk[2])},
                                        {"[ PRICE ] =", Global_Methods::Display(Calculator::Stk[1])}}));
    }
}

TEST_F(BondTest, YieldKeySolvesTheQuotedPrice) {
    for (const BondCase& c : kBonds) {
        // The stored yield serves only as a starting point. The same root must be reached from 0,
        // from the true yield and from 10.
        for (const double start : {0.0, c.yield, 10.0}) {
            SCOPED_TRACE(std::string(c.rule) + ", starting from " + std::to_string(start));
            Reset();
            Global_Variables::bPrint = true;
            // The price given is quoted to 4 decimals, so the solved yield is quotedYield rather
            // than the table's yield. For the first row, 120.3796 gives 4.749996941 instead of
            // 4.75.
            SetBond(c.settlement, c.maturity, c.coupon, start, c.quotedPrice);
            Calculator::Key4222();
            EXPECT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
            ExpectClose(Calculator::Stk[1], c.quotedYield);
            EXPECT_EQ(Calculator::Fin->xI, Calculator::Stk[1]);
            EXPECT_EQ(Calculator::Stk[2], c.maturity);
            EXPECT_EQ(Calculator::Stk[3], c.settlement);
            // YTM lifts the stack once: the yield goes to X, the dates move to Y and Z, 30 rises
            // to T, and 40 is lost.
            EXPECT_EQ(Calculator::Stk[4], 30);
            EXPECT_EQ(Calculator::Stk[0], 5);
            // The price in PV is left unchanged by the yield search.
            EXPECT_EQ(Calculator::Fin->PV, c.quotedPrice);
            ExpectClose(Calculator::Fin->N, c.daysToCoupon / (c.daysSinceCoupon + c.daysToCoupon));
            EXPECT_EQ(Calculator::Fin->FV, 100 + c.coupon / 2);
            EXPECT_EQ(tape.rows,
                      (std::vector<TapeRow>{{"Bond [ YTM ]", ""},
                                            {"[ YTM ] =", Global_Methods::Display(Calculator::Stk[1])}}));
        }
    }
}

TEST_F(BondTest, YieldOfTheExactPriceIsTheYieldItCameFrom) {
    const BondCase& c = kBonds[0];
    SetBond(c.settlement, c.maturity, c.coupon, c.yield);
    Calculator::Key4221();
    // PRICE pushed the dates up the stack, so they are put back into X and Y. N, FV and the
    // unrounded price in PV are kept from the PRICE key.
    SetStack(c.maturity, c.settlement);
    Calculator::Key4222();
    // Exact equality: solving the unrounded price must give back 4.75 itself, not a neighbouring
    // double.
    EXPECT_EQ(Calculator::Stk[1], 4.75);
}

TEST_F(BondTest, YieldSearchBacksOffBelowMinus200Percent) {
    // From 300 % the secant steps overshoot below -200 % on their way down.
    const BondCase& c = kBonds[0];
    // The search starts at 300, far above the root.
    SetBond(c.settlement, c.maturity, c.coupon, 300, c.quotedPrice);
    Calculator::Key4222();
    EXPECT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
    ExpectClose(Calculator::Stk[1], c.quotedYield);
}

TEST_F(BondTest, OneCouponLeftOnACouponDate) {
    // (PMT / 2 + 100) / (1 + i / 200)
    SetBond(12.012019, 6.01202, 6, 5);
    Calculator::Key4221();
    // Here this is (3 + 100) / 1.025 = 100.4878.
    ExpectClose(Calculator::Stk[1], 103 / 1.025);
    EXPECT_EQ(Calculator::Stk[2], 0);
    // No days have passed since the coupon on 1 December, so the whole period remains and N is
    // exactly 1.
    EXPECT_EQ(Calculator::Fin->N, 1);
}

TEST_F(BondTest, AnnualCouponsOn30360Days) {
    // 15 January 2020 to 31 July 2025, coupons each 31 July: day numbers
    // 360 Y + 30 M + D, so the period is 360 days, 164 of them gone.
    BondBrain bond(5, 0, 1.15202, 7.312025, 4, 100, false, true);
    ASSERT_FALSE(Global_Variables::bError);
    EXPECT_EQ(bond.xN, 6);
    EXPECT_EQ(bond.xA, 164);
    EXPECT_EQ(bond.xDSC, 196);
    ExpectClose(bond.Price(5), 95.23555530234631);
    // xAccr and xFpfr are read only after this call fills them.
    bond.Acrrued();
    // The coupon is annual, so a whole year's 4 accrues: 4 × 164 / 360 = 1.8222.
    ExpectClose(bond.xAccr, 4.0 * 164 / 360);
    ExpectClose(bond.xFpfr, 196.0 / 360);
    // In the last period the redemption is discounted by simple interest.
    BondBrain last(5, 0, 1.152025, 7.312025, 4, 100, false, true);
    EXPECT_EQ(last.xN, 1);
    // 104 is the 100 redemption plus the single annual coupon of 4.
    ExpectClose(last.Price(5), 104 / (1 + 196 * 0.05 / 360) - 164 * 4.0 / 360);
}

// yieldKey picks YTM over PRICE; price matters only to YTM. title and message are the exact error
// texts expected.
struct RefusedBond {
    const char* rule;
    bool yieldKey;
    double settlement;
    double maturity;
    double coupon;
    double yield;
    double price;
    const char* title;
    const char* message;
};

constexpr const char* kBadOrder = "Maturity Date can't be before of Settlement Date";
constexpr const char* kNotMDY = "Not a calendar date in the M.DY format";

// Row order fixes a precedence: with both dates bad, the settlement is reported. On 15 January of
// year 1, the coupon before settlement falls in year 0. Yields are halved per period, as (1 +
// i/200) shows, so -200 % a year is already -100 % a period. -199.99999 passes that check but
// prices beyond the doubles.
constexpr RefusedBond kRefusedBonds[] = {
    {"settlement on maturity", false, 6.042018, 6.042018, 6.75, 4.75, 0, "ERROR: Bond incompatible dates",
     kBadOrder},
    {"settlement after maturity", true, 6.052018, 6.042018, 6.75, 4.75, 100, "ERROR: Bond incompatible dates",
     kBadOrder},
    {"a settlement of 0", false, 0, 6.042018, 6.75, 4.75, 0, "ERROR: Bond Settlement date",
     "Date number 0 names no date"},
    {"a maturity of 0", true, 4.282004, 0, 6.75, 4.75, 100, "ERROR: Bond Maturity date",
     "Date number 0 names no date"},
    {"a settlement on 30 February", false, 2.30202, 6.042028, 6.75, 4.75, 0, "ERROR: Bond Settlement date",
     kNotMDY},
    {"a maturity in month 13", true, 4.282004, 13.042018, 6.75, 4.75, 100, "ERROR: Bond Maturity date",
     kNotMDY},
    {"both dates bad: the settlement is named", false, 13.01202, 2.30203, 6.75, 4.75, 0,
     "ERROR: Bond Settlement date", kNotMDY},
    {"a coupon date before year 1", false, 1.150001, 3.012001, 6.75, 4.75, 0, "ERROR: Bond Settlement date",
     "Date out of range (years 1 to 9999)"},
    {"price: a yield of -250 %", false, 4.282004, 6.042018, 6.75, -250, 0, "ERROR: 'PRICE' invalid argument",
     "Yield can't be ≤ -100%"},
    {"price: a yield of exactly -200 %", false, 4.282004, 6.042018, 6.75, -200, 0,
     "ERROR: 'PRICE' invalid argument", "Yield can't be ≤ -100%"},
    {"price: a value beyond the doubles", false, 1.01202, 1.01209, 6.75, -199.99999, 0,
     "ERROR: 'PRICE' invalid argument", "Price out of range. Review data"},
    {"yield: a starting yield of -250 %", true, 4.282004, 6.042018, 6.75, -250, 120.3796,
     "ERROR: 'YTM' invalid argument", "Yield can't be ≤ -100%"},
    {"yield: a price below minus the accrued interest has none", true, 4.282004, 6.042018, 6.75, 4.75, -50,
     "ERROR: 'YTM' invalid argument", "Yield not found. Review data"},
    {"yield: a negative zero-coupon price has none", true, 7.01202, 1.01203, 0, 3, -1,
     "ERROR: 'YTM' invalid argument", "Yield not found. Review data"},
    {"yield: a start too large to move from", true, 4.282004, 6.042018, 6.75, 1e300, 120.3796,
     "ERROR: 'YTM' invalid argument", "Yield not found. Review data"},
};

TEST_F(BondTest, RefusedBondsChangeNothingAndLeaveEntryOpen) {
    for (const RefusedBond& c : kRefusedBonds) {
        SCOPED_TRACE(c.rule);
        Reset();
        Global_Variables::bPrint = true;
        SetBond(c.settlement, c.maturity, c.coupon, c.yield, c.price);
        Calculator::bEdit = true;
        // The stack, registers and tape are captured before the key so that nothing can be seen to
        // change.
        const auto stack = Calculator::Stk;
        const std::vector<double> registers = FinancialRegisters();
        c.yieldKey ? Calculator::Key4222() : Calculator::Key4221();
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, c.title);
        EXPECT_EQ(Global_Variables::errMsg, c.message);
        EXPECT_EQ(Calculator::Stk, stack);
        EXPECT_EQ(FinancialRegisters(), registers);
        // A refused bond key leaves number entry open.
        EXPECT_TRUE(Calculator::bEdit);
        // Since entry was open, the tape shows the typed X, then the key's header, and no result
        // row.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(c.maturity)},
                                                   {c.yieldKey ? "Bond [ YTM ]" : "Bond [ PRICE ]", ""}}));
    }
}

} // namespace
