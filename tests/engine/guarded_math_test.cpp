/*
 * Checks the guarded math helpers in Global_Methods: division, power, whole and fractional parts,
 * logarithms and exponentials by name, rounding and factorial. A refused argument sets
 * Global_Variables::bError and errMsg and returns a fallback, usually the first argument. divideBy
 * and raiseTo leave errTitle as the caller set it, while logFn and factorial write their own
 * title. Each case clears the flag and texts before its call so one row's refusal cannot reach the
 * next, and ExpectOutcome checks flag, title and message together.
 */
#include <cmath>
#include <string>

#include "engine/guarded_math.h"
#include "support/engine_fixture.h"
#include "support/key_case.h"

using KeyCase::ExpectClose;
using KeyCase::ExpectOutcome;
using KeyCase::kInf;
using KeyCase::Outcome;

using GuardedMath = EngineTest;

// Only a zero divisor, of either sign, is refused, and the dividend comes back unchanged. An
// overflowing quotient such as 1e300 / 1e-300 is returned as infinity with no error.
TEST_F(GuardedMath, DivisionRefusesOnlyAZeroDivisorAndKeepsTheTitle) {
    struct Case {
        const char* rule;
        double a, b, result;
        bool error;
    };
    constexpr Case cases[] = {
        {"plain quotient", 7, 2, 3.5, false},
        {"zero dividend is fine", 0, 5, 0, false},
        {"zero divisor returns the dividend", 5, 0, 5, true},
        {"negative zero divisor counts as zero", 5, -0.0, 5, true},
        {"overflow is left infinite", 1e300, 1e-300, kInf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Global_Variables::bError = false;
        // The title is preset to a marker text so the check can show that divideBy writes only the
        // message.
        Global_Variables::errTitle = "caller's title";
        Global_Variables::errMsg = "";
        EXPECT_EQ(Global_Methods::divideBy(c.a, c.b), c.result);
        // With no refusal the message must still be empty, so divideBy writes no text on success.
        ExpectOutcome({c.error, "caller's title", c.error ? "Division by 0.0" : ""});
    }
}

// Three domains are refused, each with its own message: a negative base with a non-whole exponent,
// zero to a negative power, and zero to the zero. Each returns the base, so -8 to the 1/3 gives
// -8. 10 to the 400 overflows to infinity without an error.
TEST_F(GuardedMath, PowerRefusesItsThreeDomainsWithTheirMessages) {
    struct Case {
        const char* rule;
        double a, b, result;
        const char* message; // empty: no refusal
    };
    const Case cases[] = {
        {"plain power", 2, 10, 1024, ""},
        {"negative base, whole exponent", -2, 3, -8, ""},
        {"zero to a positive power", 0, 2, 0, ""},
        {"negative base, fractional exponent", -8, 1.0 / 3.0, -8,
         "Negative Number Raised to a Non-integer Exponent"},
        {"zero to a negative power", 0, -1, 0, "0.0 Raised to a Negative Exponent"},
        {"zero to the zero", 0, 0, 0, "0.0 Raised to 0.0"},
        {"overflow is left infinite", 10, 400, kInf, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Global_Variables::bError = false;
        Global_Variables::errTitle = "caller's title";
        Global_Variables::errMsg = "";
        EXPECT_EQ(Global_Methods::raiseTo(c.a, c.b), c.result);
        // An empty message in the row means no refusal, so the expected flag is just whether the
        // message has text.
        ExpectOutcome({*c.message != '\0', "caller's title", c.message});
    }
}

// With the flag already set, raiseTo computes nothing: 2 to the 3 returns the base 2, and the
// earlier title and message stand.
TEST_F(GuardedMath, PowerWithAFlagAlreadySetReturnsTheBase) {
    Global_Methods::RaiseError("earlier", "earlier message");
    EXPECT_EQ(Global_Methods::raiseTo(2, 3), 2);
    ExpectOutcome({true, "earlier", "earlier message"});
}

// Both helpers round x to eleven significant digits first and then split it, so the fraction is x
// minus the rounded whole and can be negative. 12345678902.5 has a 5 as its twelfth digit and
// rounds away from zero to 12345678903, leaving -0.5. 123456789012345 rounds to 123456789010000
// and leaves 2345. The double just below 3 gives 3 and leaves its distance from 3, about
// -4.44e-16.
TEST_F(GuardedMath, WholeAndFractionalPartsRoundToElevenDigitsFirst) {
    struct Case {
        const char* rule;
        double x, whole, fraction;
    };
    const Case cases[] = {
        {"just below a whole number rounds up", std::nextafter(3.0, 0.0), 3, -4.440892098500626e-16},
        {"negative truncates toward zero", -2.5, -2, -0.5},
        {"zero", 0, 0, 0},
        {"fifteen digits keep eleven", 123456789012345.0, 123456789010000.0, 2345},
        {"twelfth digit 5 rounds away from zero", 12345678902.5, 12345678903.0, -0.5},
        {"rounding carries into a new digit", 99999999999.5, 100000000000.0, -0.5},
        {"just below ten at eleven digits", 9.999999999951, 10, -4.900080341485591e-11},
        {"small value has no whole part", 1e-5, 0, 1e-5},
        {"negative just above minus one", -0.999999999996, -1, 4.0000225354219765e-12},
        {"huge values are whole", 1e300, 1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Global_Methods::intPart(c.x), c.whole);
        EXPECT_EQ(Global_Methods::fracPart(c.x), c.fraction);
    }
    // No row sets the error flag, not even 1e300.
    EXPECT_FALSE(Global_Variables::bError);
}

// Infinity keeps its sign as the whole part and has a fractional part of 0.
TEST_F(GuardedMath, WholeAndFractionalPartsOfInfinity) {
    EXPECT_EQ(Global_Methods::intPart(-kInf), -kInf);
    EXPECT_EQ(Global_Methods::fracPart(kInf), 0);
}

// logFn picks the function by exact, case-sensitive name and writes errTitle and errMsg naming it
// on every call, failing or not. Only the flag tells a refusal: x ≤ 0 under LN, LOG and LOG2, and
// x = -1 under LNP1. An unknown name gets a different title and returns x. LNP1 and EXPM1 of 1e-20
// must return 1e-20, which log(1 + x) or exp(x) − 1 in doubles cannot give, since 1 + 1e-20 rounds
// to 1.
TEST_F(GuardedMath, LogarithmsAndExponentialsByName) {
    struct Case {
        const char* rule;
        double x;
        const char* name;
        double result;
        Outcome outcome;
    };
    const Case cases[] = {
        {"LN of e", std::exp(1.0), "LN", 1, {false, "ERROR: Illegal argument", "'LN' of a x ≤ 0"}},
        {"success still writes the texts", 1, "LN", 0, {false, "ERROR: Illegal argument", "'LN' of a x ≤ 0"}},
        {"LN of zero", 0, "LN", 0, {true, "ERROR: Illegal argument", "'LN' of a x ≤ 0"}},
        {"LN of a negative", -3, "LN", 0, {true, "ERROR: Illegal argument", "'LN' of a x ≤ 0"}},
        {"LNP1 of -1", -1, "LNP1", 0, {true, "ERROR: Illegal argument", "'LNP1' of a x ≤ 0"}},
        {"LNP1 keeps a tiny argument",
         1e-20,
         "LNP1",
         1e-20,
         {false, "ERROR: Illegal argument", "'LNP1' of a x ≤ 0"}},
        {"LOG of 100", 100, "LOG", 2, {false, "ERROR: Illegal argument", "'LOG' of a x ≤ 0"}},
        {"LOG of zero", 0, "LOG", 0, {true, "ERROR: Illegal argument", "'LOG' of a x ≤ 0"}},
        {"LOG2 of 8", 8, "LOG2", 3, {false, "ERROR: Illegal argument", "'LOG2' of a x ≤ 0"}},
        {"LOG2 of a negative", -8, "LOG2", 0, {true, "ERROR: Illegal argument", "'LOG2' of a x ≤ 0"}},
        {"EXP of 0", 0, "EXP", 1, {false, "ERROR: Illegal argument", "'EXP' of a x ≤ 0"}},
        {"EXP overflows to infinity",
         1000,
         "EXP",
         kInf,
         {false, "ERROR: Illegal argument", "'EXP' of a x ≤ 0"}},
        {"EXPM1 keeps a tiny argument",
         1e-20,
         "EXPM1",
         1e-20,
         {false, "ERROR: Illegal argument", "'EXPM1' of a x ≤ 0"}},
        {"ALOG of 3", 3, "ALOG", 1000, {false, "ERROR: Illegal argument", "'ALOG' of a x ≤ 0"}},
        {"ALOG2 of -1", -1, "ALOG2", 0.5, {false, "ERROR: Illegal argument", "'ALOG2' of a x ≤ 0"}},
        {"unknown name returns x", 2, "SIN", 2, {true, "ERROR: Illegal function", "'SIN' doesn't exist"}},
        {"names are case sensitive", 2, "ln", 2, {true, "ERROR: Illegal function", "'ln' doesn't exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Only the flag is cleared, because every call rewrites both texts, so each row's expected
        // texts come from that call alone.
        Global_Variables::bError = false;
        // The 1e-15 tolerance allows last-bit differences in results such as LN of e.
        ExpectClose(Global_Methods::logFn(c.x, c.name), c.result, 1e-15);
        ExpectOutcome(c.outcome);
    }
}

// roundTo rounds the stored double, so 2.675, stored just below, gives 2.67 and 1.005 gives 1.
// Exact binary halves such as 0.125 and 2.5 round away from zero. The decimal count is held to 0
// through 12, and 1e20 and infinity come back unchanged.
TEST_F(GuardedMath, RoundingWorksOnTheStoredDouble) {
    struct Case {
        const char* rule;
        double x;
        int64_t decimals;
        double result;
    };
    const Case cases[] = {
        {"stored above the half rounds up", 2.345, 2, 2.35},
        {"negative mirrors positive", -2.345, 2, -2.35},
        {"stored below the half rounds down", 2.675, 2, 2.67},
        {"1.005 is stored below the half", 1.005, 2, 1},
        {"ordinary rounding", 1234.5678, 2, 1234.57},
        {"exact half rounds away from zero", 0.125, 2, 0.13},
        {"exact half with no decimals", 2.5, 0, 3},
        {"exact negative half", -2.5, 0, -3},
        {"just above a half", std::nextafter(2.5, 3.0), 0, 3},
        {"more than twelve decimals means twelve", 1.0 / 3.0, 15, 0.333333333333},
        {"negative count means none", 2.4, -3, 2},
        {"nine decimals", 123456.789, 9, 123456.789},
        {"huge values are left alone", 1e20, 2, 1e20},
        {"infinity is left alone", -kInf, 2, -kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Global_Methods::roundTo(c.x, c.decimals), c.result);
    }
    // Rounding -0.004 to two places gives negative zero. EXPECT_EQ treats -0 and 0 as equal, so
    // the sign bit is checked separately.
    const double negativeZero = Global_Methods::roundTo(-0.004, 2);
    EXPECT_EQ(negativeZero, 0);
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_FALSE(Global_Variables::bError);
}

// EXPECT_EQ demands the exact factorial rounded once to a double. 22! is the largest one a double
// holds exactly, and 141! is the last finite row.
TEST_F(GuardedMath, FactorialIsTheExactProductRoundedOnce) {
    struct Case {
        const char* rule;
        double x;
        double result;
    };
    // python3 float(math.factorial(n)): the product rounded once.
    const Case cases[] = {
        {"zero is exactly one", 0, 1},
        {"one", 1, 1},
        {"five is 120", 5, 120},
        {"ten is 3628800", 10, 3628800},
        {"18 is exact", 18, 6402373705728000},
        {"22, the last one a double holds exactly", 22, 1124000727777607680000.0},
        {"69", 69, 1.711224524281413e+98},
        {"140", 140, 1.3462012475717526e+241},
        {"141 stays finite", 141, 1.898143759076171e+243},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(Global_Methods::factorial(c.x), c.result);
        EXPECT_FALSE(Global_Variables::bError);
    }
}

// Each refusal returns x unchanged and writes its own title, which is why both texts are cleared
// before the call. Non-whole, negative and minus-infinity arguments share one message, while 142,
// above 141, gets the overflow title.
TEST_F(GuardedMath, FactorialRefusalsWriteTheirOwnTitle) {
    struct Case {
        const char* rule;
        double x;
        Outcome outcome;
    };
    const Outcome illegal{true, "ERROR: Illegal argument", "Argument should be an integer > 0"};
    const Case cases[] = {
        {"non-whole", 2.5, illegal},
        {"negative", -1, illegal},
        {"negative infinity", -kInf, illegal},
        {"above 141", 142, {true, "ERROR: Overflow", "Factorial with X ≤ 141"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Global_Variables::bError = false;
        Global_Variables::errTitle.clear();
        Global_Variables::errMsg.clear();
        EXPECT_EQ(Global_Methods::factorial(c.x), c.x);
        ExpectOutcome(c.outcome);
    }
}
