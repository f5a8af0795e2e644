// Cash-flow entry and recall, NPV and IRR. Expected NPVs and roots come
// from 50-digit decimal sums and bisection of the discounted flows.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/tvm_brain.h"
#include "finance/cash_flows.h"
#include "support/engine_fixture.h"

namespace {

using Calculator::Stk;

// Amount and repeat count of each flow, CF0 first.
using Flows = std::vector<std::pair<double, int64_t>>;

class CashFlowsTest : public EngineTest {
  protected:
    static void Enter(const Flows& flows) {
        for (size_t j = 0; j < flows.size(); ++j) {
            Calculator::StoReg[j] = flows[j].first;
            Calculator::Nj[j] = flows[j].second;
        }
        Calculator::Fin->N = static_cast<double>(flows.size() - 1);
    }
    static std::vector<double> Stack() { return {Stk[1], Stk[2], Stk[3], Stk[4]}; }
};

constexpr const char* kNoRate = "No rate was found: X and i are unchanged.\n"
                                "Review the Cash Flow Data, or key in a guess and press RCL g R/S.";

const Flows kLoan{{-1000, 1}, {500, 3}};
const Flows kProject{{-50000, 1}, {8000, 5}, {12000, 3}, {-2000, 1}, {15000, 2}};
const Flows kTwoRoots{{-100, 1}, {230, 1}, {-132, 1}};
// One real root, at -33.9234190519 % (bisection of the exact sum); from the
// guess 0 the secant steps run away from it.
const Flows kRunaway{{-9765000, 1}, {-24338874, 1}, {-3354506, 1}, {814300, 1},
                     {1595562, 1},  {1975118, 1},   {1688159, 1},  {391944, 1}};

// CF0 = -2,000,000, then CF1..CF99 each repeated 99 times (9,802 periods).
// The sum overflows at trial rates below about -7 %; the root is
// 0.01394956885 %.
Flows LongList() {
    Flows flows{{-2000000, 1}};
    for (int64_t j = 1; j <= 99; ++j) {
        flows.emplace_back(300.0 + static_cast<double>(j % 7) * 25, 99);
    }
    return flows;
}

TEST_F(CashFlowsTest, NpvDiscountsEveryOccurrenceIntoXAndPv) {
    struct Case {
        const char* rule;
        Flows flows;
        double rate;
        double expected;
    };
    const Case cases[] = {
        {"CF1 repeated three times", kLoan, 10, 243.4259954921112},
        {"mixed flows and counts", kProject, 8, 15369.47445346367},
        {"a count of 0 counts once", {{-1000, 1}, {10, 0}}, 1, -990.0990099009901},
        {"a negative count from a file counts once", {{-1000, 1}, {10, -5}}, 1, -990.0990099009901},
        // 1 + rate / 100 would keep only a few digits of the rate there.
        {"a rate a hair above -100 %", kLoan, -99.99999999, 5.0000094175472961e+32},
        {"the lowest rate of 10 decimals", kLoan, -99.9999999999, 4.9997323149279627e+38},
        {"a count beyond 99 from a file counts 99 times", {{-1000, 1}, {10, 1000000}}, 1, -373.4083244524105},
        {"a huge count from a file counts 99 times", {{-1000, 1}, {10, INT64_MAX}}, 1, -373.4083244524105},
    };
    for (const Case& c : cases) {
        Enter(c.flows);
        Calculator::Fin->xI = c.rate;
        SetStack(1, 2, 3, 4);
        Calculator::Key4213();
        ASSERT_FALSE(Global_Variables::bError) << c.rule;
        EXPECT_NEAR(Stk[1], c.expected, std::fabs(c.expected) * 1e-11) << c.rule;
        EXPECT_EQ(Calculator::Fin->PV, Stk[1]) << c.rule;
        EXPECT_EQ(Stk[2], 1) << c.rule << ": lifted";
        EXPECT_EQ(Stk[4], 3) << c.rule;
    }
}

TEST_F(CashFlowsTest, IrrFindsTheRootToTenDecimals) {
    struct Case {
        const char* rule;
        Flows flows;
        bool seeded;
        double guess;
        double expected;
    };
    const Case cases[] = {
        {"IRR of a repeated flow", kLoan, false, 0, 23.3751928528},
        {"IRR of mixed flows", kProject, false, 0, 13.5119647963},
        {"two roots: from 0 the lower", kTwoRoots, false, 0, 10},
        {"two roots: from a guess of 15 the upper", kTwoRoots, true, 15, 20},
        {"an overflowing sum at a trial rate still orders the points", LongList(), true, 0.02, 0.0139495689},
        {"an overflowing sum on a long search", LongList(), true, 0.05, 0.0139495689},
        {"a list that runs away from 0, seeded near its root", kRunaway, true, -30, -33.9234190519},
        {"a list that runs away from 0: the scan finds its root", kRunaway, false, 0, -33.9234190519},
        {"the secant steps lose their bracket until the limit: the scan finds the root", LongList(), false, 0,
         0.0139495689},
        // The first secant step from 0 would reach -100 %; it goes halfway.
        {"a root at -50 %", {{-100, 1}, {50, 1}}, false, 0, -50},
        {"a root at -62.98 %", {{-1000, 1}, {100, 1}, {100, 1}}, false, 0, -62.9843788128},
        {"a root at -55.35 % under five flows", {{-1000, 1}, {10, 5}}, false, 0, -55.3500302131},
        {"a root at -90 %", {{-1000, 1}, {100, 1}}, false, 0, -90},
        {"a root a hair above -100 %, from a guess near it", {{-1, 1}, {1e-6, 1}}, true, -99.999, -99.9999},
        {"a root at 999,900 %", {{-1, 1}, {10000, 1}}, false, 0, 999900},
        {"a root just below 1e100 %", {{-1, 1}, {9.999999999e97, 1}}, false, 0, 9.999999999e99},
    };
    for (const Case& c : cases) {
        Enter(c.flows);
        Global_Variables::bError = false;
        SetStack(c.guess, 2, 3, 4);
        c.seeded ? Calculator::Key454331() : Calculator::Key4215();
        ASSERT_FALSE(Global_Variables::bError) << c.rule << ": " << Global_Variables::errMsg;
        // Ten decimals; where the sum is flat (a root near 1e6 %) a value
        // that rounds to 0 lies within 1.5e-10 of the root relatively.
        EXPECT_NEAR(Stk[1], c.expected, 1.5e-10 * std::max(1.0, std::fabs(c.expected))) << c.rule;
        EXPECT_EQ(Calculator::Fin->xI, Stk[1]) << c.rule;
        EXPECT_EQ(Stk[2], c.guess) << c.rule << ": lifted";
    }
}

// The rate stored is the root rounded to 10 decimals, not a neighbour a
// unit away within whose rounding the root also lies: the rounding of a
// root from a bracket is told by the sign of the sum halfway between two
// neighbouring rates. Roots from 50-digit sums.
TEST_F(CashFlowsTest, IrrStoresTheRootRoundedToTenDecimals) {
    struct Case {
        const char* rule;
        Flows flows;
        bool seeded;
        double guess;
        double rounded;
    };
    const Case cases[] = {
        {"two roots: from 0 the lower", kTwoRoots, false, 0, 10},
        {"two roots: from a guess of 15 the upper", kTwoRoots, true, 15, 20},
        {"a root at 1000 %", {{-1, 1}, {11, 1}}, false, 0, 1000},
        {"a root at 90.7316 %", {{-1000000, 1}, {1907316, 1}}, false, 0, 90.7316},
        {"a root at -37.5 %", {{-8, 1}, {5, 1}}, false, 0, -37.5},
        {"a root 0.0014 units above halfway: 10972.32637141165014",
         {{-6537, 1}, {723392.12, 1}, {44937.57, 1}, {1, 1}},
         false,
         0,
         10972.3263714117},
        {"a triple root at 0 %", {{-1, 1}, {3, 1}, {-3, 1}, {1, 1}}, false, 0, 0},
        {"a fourfold root at 0 %", {{-1, 1}, {4, 1}, {-6, 1}, {4, 1}, {-1, 1}}, false, 0, 0},
        {"a triple root at 0 %, seeded", {{-1, 1}, {3, 1}, {-3, 1}, {1, 1}}, true, 5, 0},
        {"a double root at -15.58441558441558 %, seeded",
         {{-11478544, 1}, {-6447364, 1}, {35423960, 1}, {-18404100, 1}},
         true,
         45.31,
         -15.5844155844},
        // Roots nearer -100 % than any double: 1 + rate = 1e-18 and 1e-198.
        {"a root below the least rate", {{1e9, 1}, {-1e-9, 1}}, false, 0, -99.9999999999},
        {"a root far below the least rate", {{-9.99e99, 1}, {1e-99, 1}}, false, 0, -99.9999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Enter(c.flows);
        SetStack(c.guess, 2, 3, 4);
        PressKey(c.seeded ? Calculator::Key454331 : Calculator::Key4215);
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_EQ(Stk[1], c.rounded);
        EXPECT_EQ(std::signbit(Stk[1]), c.rounded < 0) << "0, not -0";
        EXPECT_EQ(Calculator::Fin->xI, c.rounded);
    }
}

// Two roots 4.7e-6 % apart, 62.431007761584693 % and 62.431012480925272 %,
// with the turn of the sum between them: from a guess above them, the upper
// root is stored, not the turn. Between the two the sum changes by about
// 5e-21 of its terms per unit of the rate, below what a long double tells
// apart, so the root is stored to some 40 units.
TEST_F(CashFlowsTest, IrrKeepsTwoCloseRootsApart) {
    Enter({{-2192013953222400, 1}, {7121020812435996, 1}, {-5783373018292292, 1}});
    SetStack(71.39, 2, 3, 4);
    PressKey(Calculator::Key454331);
    ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
    EXPECT_NEAR(Stk[1], 62.431012480925272, 5e-9);
}

// Where the sum touches zero without crossing it (a double root), no sign
// change shows the root, and the sum vanishes within its rounding over
// about 1e-8 of 1 + rate: the rate stored is the touch itself, to 10
// decimals, from a guess of 0 or a seed. Roots from the factored sums:
// -4 + 12v - 9v^2 = -(2 - 3v)^2 with v = 1 / (1 + rate), and so on; the
// amounts 21.3 and 22.6845 are not binary fractions, and held as doubles
// they touch zero at 113 % within their rounding.
TEST_F(CashFlowsTest, IrrStoresARootWhereTheSumTouchesZero) {
    // -(2 - 3v^100)^2: a touch after 100 periods, at 100 (1.5^(1/100) - 1).
    const Flows late{{-4, 1}, {0, 99}, {12, 1}, {0, 99}, {-9, 1}};
    struct Case {
        const char* rule;
        Flows flows;
        bool seeded;
        double guess;
        double root;
    };
    const Case cases[] = {
        {"-(2 - 3v)^2", {{-4, 1}, {12, 1}, {-9, 1}}, false, 0, 50},
        {"-40 (5 - 6v)^2", {{-1000, 1}, {2400, 1}, {-1440, 1}}, false, 0, 20},
        {"-(2 - v)^2, below 0 %", {{-4, 1}, {4, 1}, {-1, 1}}, false, 0, -50},
        {"a touch whose amounts are not exact binary fractions",
         {{-5, 1}, {21.3, 1}, {-22.6845, 1}},
         false,
         0,
         113},
        {"-(10 - 11.5v)^2", {{-100, 1}, {230, 1}, {-132.25, 1}}, false, 0, 15},
        {"the same, seeded", {{-100, 1}, {230, 1}, {-132.25, 1}}, true, 14, 15},
        {"a touch beside a crossing at 0 %", {{4, 1}, {-16, 1}, {21, 1}, {-9, 1}}, true, 40, 50},
        {"a touch after 100 periods", late, false, 0, 0.4062882299923110},
        {"the same, seeded", late, true, 1, 0.4062882299923110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Enter(c.flows);
        SetStack(c.guess, 2, 3, 4);
        PressKey(c.seeded ? Calculator::Key454331 : Calculator::Key4215);
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_NEAR(Stk[1], c.root, 1.5e-10 * std::max(1.0, std::fabs(c.root)));
        EXPECT_EQ(Calculator::Fin->xI, Stk[1]);
        EXPECT_EQ(Stk[2], c.guess) << "lifted";
    }
}

// A root below the lowest rate of 10 decimals, -99.9999999999 %, where
// 1 + rate = 1e-12, rounds to that rate: one rounding step below it lies
// -100 %, where no sum exists, and the sum is judged on the side that does.
TEST_F(CashFlowsTest, IrrStoresTheLowestRate) {
    struct Case {
        const char* rule;
        Flows flows;
        bool seeded;
        double guess;
    };
    const Case cases[] = {
        {"-1e9, 0.001 from 0", {{-1e9, 1}, {0.001, 1}}, false, 0},
        {"-1e9, 0.001 seeded near it", {{-1e9, 1}, {0.001, 1}}, true, -99.9999999},
        {"-1e8, 1e-4 from 0", {{-1e8, 1}, {1e-4, 1}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Enter(c.flows);
        SetStack(c.guess, 2, 3, 4);
        PressKey(c.seeded ? Calculator::Key454331 : Calculator::Key4215);
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_EQ(Stk[1], -99.9999999999);
        EXPECT_EQ(Calculator::Fin->xI, -99.9999999999);
    }
}

TEST_F(CashFlowsTest, IrrTapeRows) {
    Global_Variables::bPrint = true;
    Enter(kLoan);
    Calculator::Key4215();
    Stk[1] = 20;
    Calculator::bEdit = true;
    Calculator::Key454331();
    ASSERT_EQ(tape.rows.size(), 3U);
    EXPECT_EQ(tape.rows[0].keys, "[ IRR ] =");
    EXPECT_EQ(tape.rows[1], (TapeRow{"", Global_Methods::Display(20)}));
    EXPECT_EQ(tape.rows[2], (TapeRow{"[ IRR seed ]", ""}));
}

TEST_F(CashFlowsTest, NpvAndIrrRefusalsEndEntryAndChangeNothing) {
    struct Case {
        const char* rule;
        Flows flows;
        double rate;
        void (*key)();
        const char* message;
    };
    const Case cases[] = {
        {"NPV of CF0 alone",
         {{-1000, 1}},
         10,
         Calculator::Key4213,
         "Illegal 'n'. Must be an integer in range 1...99"},
        {"IRR of CF0 alone",
         {{-1000, 1}},
         10,
         Calculator::Key4215,
         "Illegal 'n'. Must be an integer in range 1...99"},
        {"NPV at -100 %", kLoan, -100, Calculator::Key4213, "Interest rate ≤ -100%"},
        {"IRR from a guess of -100 %", kLoan, 0, Calculator::Key454331, "Interest rate ≤ -100%"},
    };
    for (const Case& c : cases) {
        Enter(c.flows);
        Calculator::Fin->xI = c.rate;
        Global_Variables::bError = false;
        SetStack(-100, 2, 3, 4);
        Calculator::bEdit = true;
        PressKey(c.key);
        EXPECT_TRUE(Global_Variables::bError) << c.rule;
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'NPV' calculation") << c.rule;
        EXPECT_EQ(Global_Variables::errMsg, c.message) << c.rule;
        EXPECT_EQ(Stack(), (std::vector<double>{-100, 2, 3, 4})) << c.rule;
        EXPECT_EQ(Calculator::Fin->xI, c.rate) << c.rule;
        EXPECT_FALSE(Calculator::bEdit) << c.rule << ": number entry ends";
    }
}

TEST_F(CashFlowsTest, NpvNeverStoresANonFiniteSum) {
    // At -99.9999 % the discount factor of period 60 and later underflows.
    Enter({{1, 1}, {1, 99}});
    Calculator::Fin->xI = -99.9999;
    Calculator::Fin->PV = 5;
    SetStack(1, 2, 3, 4);
    Calculator::Key4213();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'NPV' calculation");
    EXPECT_EQ(Global_Variables::errMsg, "Overflow. Review the rate and the Cash Flow Data.");
    EXPECT_EQ(Stack(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Calculator::Fin->PV, 5);
}

// A search that finds no rate (flows of one sign, no real root, a sum that
// comes near zero but stays clear of it, a root at 1e100 % or beyond, flows
// that are all zero) says so and leaves X, the stack and i as they were;
// number entry ends.
TEST_F(CashFlowsTest, IrrThatFindsNoRateChangesNothing) {
    struct Case {
        const char* rule;
        Flows flows;
    };
    const Case cases[] = {
        {"all flows positive", {{100, 1}, {100, 1}}},
        {"all flows negative", {{-1, 1}, {-2, 1}, {-3, 1}}},
        {"all flows negative, repeated", {{-5, 1}, {-7, 99}, {-1, 3}}},
        {"no real root: -100, 50, -50", {{-100, 1}, {50, 1}, {-50, 1}}},
        {"no real root: 902, -1, 898", {{902, 1}, {-1, 1}, {898, 1}}},
        {"a root at 1e100 %", {{-1, 1}, {1e98, 1}}},
        {"all flows zero: every rate is a root", {{0, 1}, {0, 1}, {0, 4}}},
        {"all flows so large that the sum is undefined", {{1e300, 1}, {1e300, 1}}},
        {"a near miss: -4, 12, -9.0001", {{-4, 1}, {12, 1}, {-9.0001, 1}}},
        {"a near miss closer than the double sum tells", {{-4, 1}, {12, 1}, {-9 - 1e-13, 1}}},
        {"a near miss after 100 periods", {{-4, 1}, {0, 99}, {12, 1}, {0, 99}, {-9.0001, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        Enter(c.flows);
        Calculator::Fin->xI = 4;
        SetStack(0, 2, 3, 4);
        Calculator::bEdit = true;
        PressKey(Calculator::Key4215);
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'NPV' calculation");
        EXPECT_EQ(Global_Variables::errMsg, kNoRate);
        EXPECT_FALSE(Calculator::bEdit) << "number entry ends";
        EXPECT_EQ(Stack(), (std::vector<double>{0, 2, 3, 4}));
        EXPECT_EQ(Calculator::Fin->xI, 4);
        // Only the typed number, no result row.
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Global_Methods::Display(0)}}));
    }
}

// The sum of the flows at `rate` percent in long double, a fresh power for
// every period.
long double PlainNpv(const Flows& flows, long double rate) {
    const long double base = 1 + rate / 100;
    long double sum = 0;
    long double period = 0;
    for (const auto& [amount, count] : flows) {
        for (int64_t m = 0; m < std::max<int64_t>(1, count); ++m) {
            sum += amount / std::pow(base, period);
            period += 1;
        }
    }
    return sum;
}

bool SignsDiffer(long double f, long double g) {
    return (f < 0 && g > 0) || (f > 0 && g < 0);
}

// Every rate between -99.99999999 % and 1,000,000 % where the sum changes
// sign: a grid of steps of 0.001 in ln(1 + rate/100), each change halved
// to the precision of long double.
std::vector<long double> PlainRoots(const Flows& flows) {
    std::vector<long double> roots;
    auto npvAt = [&](long double l) { return PlainNpv(flows, std::expm1(l) * 100); };
    long double previous = std::log(1e-10L);
    long double fPrevious = npvAt(previous);
    for (long double l = previous + 0.001L; l < std::log(1e4L); l += 0.001L) {
        const long double f = npvAt(l);
        if (SignsDiffer(f, fPrevious) || f == 0) {
            long double low = previous;
            long double high = l;
            for (int k = 0; k < 100; ++k) {
                const long double mid = (low + high) / 2;
                (SignsDiffer(npvAt(mid), fPrevious) ? high : low) = mid;
            }
            roots.push_back(std::expm1(low) * 100);
        }
        previous = l;
        fPrevious = f;
    }
    return roots;
}

// f IRR stores a rate only where the sum changes sign within the rate's
// rounding, and refuses only lists whose sum changes sign nowhere. Where the
// secant steps from 0 overshoot, stall or run away, the rate comes from a
// scan of all rates; which of several roots it takes is not pinned here.
TEST_F(CashFlowsTest, IrrStoresOnlyARateWhereTheSumChangesSign) {
    struct Case {
        const char* rule;
        Flows flows;
        double aRoot; // one root of the sum, to 4 decimals, or NaN for none
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"the secant steps overshoot the root", {{-924527, 1}, {53887, 5}}, -30.7378},
        {"the first step rounds to -100 %", {{27270, 1}, {-2925, 1}}, -89.2739},
        {"a later step rounds to -100 %", {{419, 1}, {1279, 1}, {-982, 1}}, -36.4512},
        {"a root below -50 % under 20 repeats", {{92958, 20}, {-71783, 1}}, -56.4268},
        {"a root at -90 %", {{-1000, 1}, {100, 1}}, -90},
        {"the steps run away from 0", kRunaway, -33.9234},
        {"two roots 2.2 % apart around the guess", {{-100, 1}, {201, 1}, {-100.99, 1}}, -0.6181},
        {"two roots 1 % apart above the guess", {{-100, 1}, {241, 1}, {-145.2, 1}}, 20},
        {"no root: the secant stalls at 106.86 %",
         {{99518, 1}, {-67172, 1}, {-5132, 1}, {-70898, 1}, {-60007, 1}, {66339, 1}, {88423, 1}},
         none},
        {"no root: the steps run to 1.9e16 %",
         {{0, 1}, {405, 1}, {977, 1}, {184, 1}, {42, 1}, {508, 1}, {255, 1}},
         none},
        {"no root: the steps end at the limit near 9,087 %",
         {{-894526, 1}, {-552442, 1}, {747273, 3}, {527244, 3}, {-636107, 10}},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<long double> roots = PlainRoots(c.flows);
        if (std::isnan(c.aRoot)) {
            ASSERT_TRUE(roots.empty()) << "the table's list has a root at " << static_cast<double>(roots[0]);
        } else {
            ASSERT_TRUE(std::any_of(roots.begin(), roots.end(),
                                    [&](long double root) { return std::fabs(root - c.aRoot) < 1e-4; }))
                << "no root near " << c.aRoot;
        }
        SetUp();
        Enter(c.flows);
        Calculator::Fin->xI = 4;
        SetStack(0, 2, 3, 4);
        Calculator::Key4215();
        if (roots.empty()) {
            EXPECT_TRUE(Global_Variables::bError);
            EXPECT_EQ(Global_Variables::errMsg, kNoRate);
            EXPECT_EQ(Stack(), (std::vector<double>{0, 2, 3, 4}));
            EXPECT_EQ(Calculator::Fin->xI, 4);
            continue;
        }
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        const long double rate = Stk[1];
        EXPECT_EQ(Calculator::Fin->xI, Stk[1]);
        // Zero within rounding: the sum changes sign a rounding step either
        // side of the rate, or it rounds to 0 at 10 decimals there, as a flat
        // sum does a few steps from its root.
        const long double below = PlainNpv(c.flows, rate - 1e-10L);
        const long double above = PlainNpv(c.flows, rate + 1e-10L);
        const long double at = PlainNpv(c.flows, rate);
        EXPECT_TRUE(SignsDiffer(below, above) || std::fabs(at) < 5e-11L)
            << "rate " << Stk[1] << ": NPV " << static_cast<double>(at);
        EXPECT_TRUE(std::any_of(roots.begin(), roots.end(),
                                [&](long double root) { return std::fabs(root - rate) <= 1e-8L; }))
            << "rate " << Stk[1];
    }
}

// Lists discounted over a hundred periods and more: their sum rounds to 0
// at 10 decimals far from any root, and two roots may lie closer together
// than the scan's steps, on a slope of the sum. Only a rate within whose
// rounding the sum changes sign is stored, as the root rounded to 10
// decimals; a list with no root is refused. Roots from 50-digit sums.
TEST_F(CashFlowsTest, IrrOverManyPeriodsStoresOnlyItsRoots) {
    const Flows late{{0, 1}, {0, 99}, {-1000, 1}, {1500, 1}}; // one root, 50 %
    const Flows oneSign{{0, 1}, {0, 6}, {-100, 99}};
    const Flows closePair{{-1, 1}, {-40, 99}, {-2, 99}, {2, 88}, {3, 96}, {400, 99}, {800, 99}, {-1200, 99}};
    const double none = std::nan("");
    struct Case {
        const char* rule;
        const Flows& flows;
        bool seeded;
        double guess;
        double expected; // NaN: refused
    };
    const Case cases[] = {
        {"one root after 100 periods of nothing", late, false, 0, 50},
        {"the same from a guess of 40", late, true, 40, 50},
        {"one sign after 7 periods of nothing", oneSign, false, 0, none},
        {"the same from a guess of -99.84", oneSign, true, -99.84, none},
        {"a close pair from 0: the lower", closePair, false, 0, 0.0272260335},
        {"a close pair from 1 %: the upper", closePair, true, 1, 0.6575183451},
        {"a close pair from 0.01 %: the lower", closePair, true, 0.01, 0.0272260335},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Enter(c.flows);
        Calculator::Fin->xI = 4;
        SetStack(c.guess, 2, 3, 4);
        PressKey(c.seeded ? Calculator::Key454331 : Calculator::Key4215);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(Global_Variables::bError);
            EXPECT_EQ(Global_Variables::errMsg, kNoRate);
            EXPECT_EQ(Stack(), (std::vector<double>{c.guess, 2, 3, 4}));
            EXPECT_EQ(Calculator::Fin->xI, 4);
            continue;
        }
        ASSERT_FALSE(Global_Variables::bError) << Global_Variables::errMsg;
        EXPECT_EQ(Stk[1], c.expected);
        EXPECT_EQ(Calculator::Fin->xI, c.expected);
    }
}

TEST_F(CashFlowsTest, EnteringFlows) {
    Global_Variables::bPrint = true;
    SetStack(-1000, 2, 3, 4);
    Calculator::Key4313();
    Stk[1] = 500;
    Calculator::Key4314();
    Stk[1] = 3;
    Calculator::Key4315();
    EXPECT_EQ(Calculator::StoReg[0], -1000);
    EXPECT_EQ(Calculator::StoReg[1], 500);
    EXPECT_EQ(Calculator::Nj[0], 1);
    EXPECT_EQ(Calculator::Nj[1], 3);
    EXPECT_EQ(Calculator::Fin->N, 1);
    EXPECT_EQ(Stack(), (std::vector<double>{3, 2, 3, 4}));
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ CFo ] =", Global_Methods::Display(-1000)},
                                               {"CF[1 ] =", Global_Methods::Display(500)},
                                               {"Nj[1 ] =", "3"}}));
}

TEST_F(CashFlowsTest, FlowIndexAndCountRefusals) {
    struct Case {
        const char* rule;
        void (*key)();
        double n;
        double x;
        const char* title;
        const char* message;
    };
    constexpr const char* kCfj = "ERROR:'CFj' invalid argument";
    constexpr const char* kNj = "ERROR:'Nj' invalid argument";
    const Case cases[] = {
        {"CFj after CF99", Calculator::Key4314, 99, 1, kCfj, "Cash Flow Index Overflow. 'n' > 99."},
        {"CFj with n = 99.5: the bound's message is last", Calculator::Key4314, 99.5, 1, kCfj,
         "Cash Flow Index Overflow. 'n' > 99."},
        {"CFj with a negative n", Calculator::Key4314, -1, 1, kCfj, "Negative Cash Flow Index. 'n' < 0"},
        {"CFj with a fractional n", Calculator::Key4314, 2.5, 1, kCfj, "Non-integer Cash Flow Index 'n'"},
        {"CFj with a huge n", Calculator::Key4314, 1e300, 1, kCfj, "Cash Flow Index Overflow. 'n' > 99."},
        {"RCL CFj with n = 100", Calculator::Key454314, 100, 1, kCfj, "Cash Flow Index Overflow. 'n' > 99."},
        {"RCL CFj with n = -1", Calculator::Key454314, -1, 1, kCfj, "Negative Cash Flow Index. 'n' < 0"},
        {"Nj with n = 100", Calculator::Key4315, 100, 1, kNj, "Cash Flow Index Overflow. 'n' > 99."},
        {"Nj with a count above 99", Calculator::Key4315, 1, 100, kNj, "Cash Flow Index: stack-X > 99"},
        {"Nj with a negative count", Calculator::Key4315, 1, -1, kNj, "Cash Flow Index: stack-X < 0"},
        {"Nj with a fractional count", Calculator::Key4315, 1, 2.5, kNj,
         "Cash Flow Index: stack-X Non-integer"},
        {"Nj with a count a hair above whole", Calculator::Key4315, 1, 3.0000000000001, kNj,
         "Cash Flow Index: stack-X Non-integer"},
        {"RCL Nj with a fractional n", Calculator::Key454315, 0.5, 1, kNj, "Non-integer Cash Flow Index 'n'"},
    };
    for (const Case& c : cases) {
        Global_Variables::bError = false;
        Calculator::Fin->N = c.n;
        SetStack(c.x, 2, 3, 4);
        Calculator::bEdit = true;
        PressKey(c.key);
        EXPECT_TRUE(Global_Variables::bError) << c.rule;
        EXPECT_EQ(Global_Variables::errTitle, c.title) << c.rule;
        EXPECT_EQ(Global_Variables::errMsg, c.message) << c.rule;
        EXPECT_EQ(Calculator::Fin->N, c.n) << c.rule;
        EXPECT_EQ(Stack(), (std::vector<double>{c.x, 2, 3, 4})) << c.rule;
        EXPECT_FALSE(Calculator::bEdit) << c.rule << ": number entry ends";
        EXPECT_EQ(Calculator::Nj[1], 1) << c.rule;
    }
}

TEST_F(CashFlowsTest, CfjFillsTheLastCellAndNjAcceptsZero) {
    Calculator::Fin->N = 98;
    Stk[1] = 77;
    Calculator::Key4314();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Calculator::StoReg[99], 77);
    EXPECT_EQ(Calculator::Fin->N, 99);
    Stk[1] = 0;
    Calculator::Key4315();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Calculator::Nj[99], 0);
}

TEST_F(CashFlowsTest, RecallWalksTheListBackwards) {
    Global_Variables::bPrint = true;
    Enter({{-1000, 1}, {300, 4}, {700, 1}});
    SetStack(9, 8, 7, 6);
    Calculator::Key454315(); // count of CF2
    Calculator::Key454314(); // CF2
    Calculator::Key454314(); // CF1
    Calculator::Key454314(); // CF0
    EXPECT_EQ(Calculator::Fin->N, -1);
    EXPECT_EQ(Stack(), (std::vector<double>{-1000, 300, 700, 1}));
    Calculator::Key454314();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errMsg, "Negative Cash Flow Index. 'n' < 0");
    Global_Variables::bError = false;
    Calculator::Key454313();
    EXPECT_EQ(Stk[1], -1000);
    const auto row = [](const char* keys, double v) { return TapeRow{keys, Global_Methods::Display(v)}; };
    EXPECT_EQ(tape.rows,
              (std::vector<TapeRow>{row("[ RCL ] Nj[ 02 ] =", 1), row("[ RCL ] CFj[ 02 ] =", 700),
                                    row("[ RCL ] CFj[ 01 ] =", 300), row("[ RCL ] CFj[ 00 ] =", -1000),
                                    row("[ RCL ] [ CFo ] =", -1000)}));
}

} // namespace
