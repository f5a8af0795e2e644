/*
 * Drives the calculator's arithmetic keys (÷, ×, −, +, yˣ, 1/x, %, %T, ∆%) and the program lines
 * that reach them, checking the stack, the error outcome, the tape rows and the entry state each
 * leaves. Table cases set the calculator globals (Stk, bEdit, LastFn, the print flag) and the
 * fixture's tape, press one key, and compare. Each case calls SetUp again first, because the
 * globals and the tape would otherwise carry over from the case before. Press turns a
 * blank-separated script into key presses, so the last test can check where the next digit lands
 * after a result or a refusal.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/arithmetic_keys.h"
#include "engine/entry.h"
#include "engine/executor.h"
#include "engine/math_keys.h"
#include "engine/stack_keys.h"
#include "support/engine_fixture.h"
#include "support/key_case.h"

using KeyCase::kInf;
using KeyCase::Outcome;
using KeyCase::Stack;

namespace {

// A LAST X that no case's operands can produce, so an expected Stk[0] still at -99 shows the key
// refused without storing its X there.
constexpr double kOldLastX = -99;

struct ArithmeticCase {
    const char* rule;
    void (*key)();
    double x, y;
    bool typing;
    Stack after;       // LAST X, X, Y, Z, T; Z and T start as 3 and 4
    const char* label; // the result row; null when the key refuses
    Outcome outcome;
};

const Outcome kNoError{};
// yˣ sets its error title even when it computes, with no error raised and an empty message; the
// successful yˣ cases expect exactly that.
const Outcome kPowerTitleOnly{false, "ERROR: 'yˣ' operation", ""};
const Outcome kDivideByZero{true, "ERROR: '÷' operation", "Division by 0.0"};
const Outcome kReciprocalOfZero{true, "ERROR: '1/X' calculation", "Division by 0. X-stack = 0.0"};
const Outcome kTotalOfZero{true, "ERROR: '%T' calculation", "Division by 0. Y-stack = 0.0"};
const Outcome kChangeFromZero{true, "ERROR: '∆%' calculation", "Division by 0. Y-stack = 0.0"};

// A yˣ refusal: an error raised under the key's title, with the given reason as its message.
Outcome PowerRefused(const char* message) {
    return {true, "ERROR: 'yˣ' operation", message};
}

// Traced by hand: ÷ with X 2 and Y 7 gives 3.5, Z and T drop to 3 and 4 and T keeps 4. % with X
// 0.1 and Y 3 multiplies first, 0.30000000000000004 / 100 giving 0.0030000000000000005, and does
// not drop, so Y stays 3. %T with X 3 and Y 0.7 is 300 / 0.7, and ∆% with X 1.1 and Y 3 is (1.1 −
// 3) × 100 / 3. Refusals leave X, Y, Z and T as they were and LAST X at kOldLastX.
const ArithmeticCase kCases[] = {
    {"÷: Y over X, the stack drops and T stays",
     Calculator::Key10,
     2,
     7,
     true,
     {2, 3.5, 3, 4, 4},
     "[ ÷ ] =",
     kNoError},
    {"÷: a zero divisor is refused and closes entry",
     Calculator::Key10,
     0,
     7,
     true,
     {kOldLastX, 0, 7, 3, 4},
     nullptr,
     kDivideByZero},
    {"÷: minus zero counts as zero",
     Calculator::Key10,
     -0.0,
     7,
     false,
     {kOldLastX, -0.0, 7, 3, 4},
     nullptr,
     kDivideByZero},
    {"×: product, the stack drops", Calculator::Key20, 6, 7, true, {6, 42, 3, 4, 4}, "[ x ] =", kNoError},
    {"×: overflow is left infinite",
     Calculator::Key20,
     1e300,
     1e300,
     false,
     {1e300, kInf, 3, 4, 4},
     "[ x ] =",
     kNoError},
    {"−: Y minus X", Calculator::Key30, 4, 10, true, {4, 6, 3, 4, 4}, "[ - ] =", kNoError},
    {"+: Y plus X", Calculator::Key40, 12, 30, true, {12, 42, 3, 4, 4}, "[ + ] =", kNoError},
    {"yˣ: base Y, exponent X",
     Calculator::Key21,
     10,
     2,
     true,
     {10, 1024, 3, 4, 4},
     "[ x^y ] =",
     kPowerTitleOnly},
    {"yˣ: negative base, whole exponent",
     Calculator::Key21,
     3,
     -2,
     false,
     {3, -8, 3, 4, 4},
     "[ x^y ] =",
     kPowerTitleOnly},
    {"yˣ: negative base, fractional exponent refused, entry closed",
     Calculator::Key21,
     0.5,
     -8,
     true,
     {kOldLastX, 0.5, -8, 3, 4},
     nullptr,
     PowerRefused("Negative Number Raised to a Non-integer Exponent")},
    {"yˣ: zero to the zero refused",
     Calculator::Key21,
     0,
     0,
     true,
     {kOldLastX, 0, 0, 3, 4},
     nullptr,
     PowerRefused("0.0 Raised to 0.0")},
    {"yˣ: zero to a negative power refused",
     Calculator::Key21,
     -1,
     0,
     true,
     {kOldLastX, -1, 0, 3, 4},
     nullptr,
     PowerRefused("0.0 Raised to a Negative Exponent")},
    {"1/x: replaces X, keeps Y", Calculator::Key22, 4, 7, true, {4, 0.25, 7, 3, 4}, "[ 1/X ]  =", kNoError},
    {"1/x: zero refused, entry closed",
     Calculator::Key22,
     0,
     7,
     true,
     {kOldLastX, 0, 7, 3, 4},
     nullptr,
     kReciprocalOfZero},
    {"1/x: minus zero counts as zero",
     Calculator::Key22,
     -0.0,
     7,
     true,
     {kOldLastX, -0.0, 7, 3, 4},
     nullptr,
     kReciprocalOfZero},
    {"%: X percent of Y, the base stays",
     Calculator::Key25,
     15,
     200,
     true,
     {15, 30, 200, 3, 4},
     "[ % ]  =",
     kNoError},
    {"%: multiplies before dividing by 100",
     Calculator::Key25,
     0.1,
     3,
     false,
     {0.1, 0.0030000000000000005, 3, 3, 4},
     "[ % ]  =",
     kNoError},
    {"%T: X as a percentage of Y",
     Calculator::Key23,
     50,
     200,
     true,
     {50, 25, 200, 3, 4},
     "[ %T ]  =",
     kNoError},
    {"%T: multiplies by 100 before dividing",
     Calculator::Key23,
     3,
     0.7,
     false,
     {3, 428.5714285714286, 0.7, 3, 4},
     "[ %T ]  =",
     kNoError},
    {"%T: a zero total is refused and closes entry",
     Calculator::Key23,
     50,
     0,
     true,
     {kOldLastX, 50, 0, 3, 4},
     nullptr,
     kTotalOfZero},
    {"%T: minus zero counts as zero",
     Calculator::Key23,
     50,
     -0.0,
     false,
     {kOldLastX, 50, -0.0, 3, 4},
     nullptr,
     kTotalOfZero},
    {"∆%: change from Y to X", Calculator::Key24, 75, 50, true, {75, 50, 50, 3, 4}, "[ ∆% ]  =", kNoError},
    {"∆%: difference times 100, then divided",
     Calculator::Key24,
     1.1,
     3,
     false,
     {1.1, -63.333333333333336, 3, 3, 4},
     "[ ∆% ]  =",
     kNoError},
    {"∆%: a zero base is refused and closes entry",
     Calculator::Key24,
     75,
     0,
     true,
     {kOldLastX, 75, 0, 3, 4},
     nullptr,
     kChangeFromZero},
    {"∆%: minus zero counts as zero",
     Calculator::Key24,
     75,
     -0.0,
     false,
     {kOldLastX, 75, -0.0, 3, 4},
     nullptr,
     kChangeFromZero},
};

} // namespace

using ArithmeticKeys = EngineTest;

TEST_F(ArithmeticKeys, StackEffectsTapeRowsAndRefusals) {
    for (const ArithmeticCase& c : kCases) {
        SCOPED_TRACE(c.rule);
        // Run again for each case, so one case's stack, error and tape rows do not reach the next.
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetStack(c.x, c.y, 3, 4);
        Calculator::Stk[0] = kOldLastX;
        Calculator::bEdit = c.typing;
        // LastFn and dspLine start non-empty, so the checks below show that the key cleared LastFn
        // and rewrote the display.
        Calculator::LastFn = "49";
        Calculator::dspLine = "typed";

        PressKey(c.key);

        // Exact: the order of the operations decides the last digit.
        KeyCase::ExpectStack(c.after, 0);
        KeyCase::ExpectOutcome(c.outcome);
        std::vector<TapeRow> rows;
        // A number being typed is printed first, with an empty label, before the result row; a
        // refusal adds no row of its own, so only the typed number appears.
        if (c.typing) {
            rows.push_back({"", Global_Methods::Display(c.x)});
        }
        if (c.label != nullptr) {
            rows.push_back({c.label, Global_Methods::Display(c.after[1])});
        }
        EXPECT_EQ(tape.rows, rows);
        // Every case, refused or not, ends entry and leaves the stack lifting, so the next digit
        // starts a new number above X.
        EXPECT_FALSE(Calculator::bEdit);
        EXPECT_TRUE(Calculator::bLift);
        EXPECT_EQ(Calculator::LastFn, "");
        KeyCase::ExpectXShown();
    }
}

// Called directly, not through PressKey, the yˣ key finds the earlier error waiting: X 10 and Y 2
// stay, LAST X stays 0, and the earlier message is kept under the key's title.
TEST_F(ArithmeticKeys, PowerWithAPendingErrorStoresNothing) {
    SetStack(10, 2);
    Calculator::bEdit = true;
    Global_Methods::RaiseError("earlier", "earlier message");
    Calculator::Key21();
    KeyCase::ExpectStack({0, 10, 2, 0, 0});
    KeyCase::ExpectOutcome({true, "ERROR: 'yˣ' operation", "earlier message"});
}

// The keyboard and program lines press the key through the guard, which
// keeps a waiting error aside: the key acts as it would without it, and a
// refusal is the key's own, ending the typed number like every refusal.
TEST_F(ArithmeticKeys, AWaitingErrorNeitherStopsAPressedKeyNorHidesItsRefusal) {
    const struct {
        const char* rule;
        double x, y;
        Stack after;
        Outcome outcome;
    } cases[] = {
        {"2 to the 10th computes; the waiting error comes back",
         10,
         2,
         {10, 1024, 0, 0, 0},
         {true, "earlier", "earlier message"}},
        {"0 to the 0 is refused with its own texts",
         0,
         0,
         {0, 0, 0, 0, 0},
         {true, "ERROR: 'yˣ' operation", "0.0 Raised to 0.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        SetStack(c.x, c.y);
        Calculator::bEdit = true;
        Global_Methods::RaiseError("earlier", "earlier message");
        // Through PressKey and its guard, unlike the direct call in the test above.
        PressKey(Calculator::Key21);
        KeyCase::ExpectStack(c.after);
        KeyCase::ExpectOutcome(c.outcome);
        EXPECT_FALSE(Calculator::bEdit);
    }
}

// The print flag is left as the fixture sets it. Traced: 2 + 3 = 5, 1/5 = 0.2, 1/0.2 = 5, so X is
// back at 5 while the tape stays empty.
TEST_F(ArithmeticKeys, NothingIsPrintedWhilePrintingIsOff) {
    SetStack(2, 3);
    Calculator::bEdit = true;
    Calculator::Key40();
    Calculator::Key22();
    Calculator::Key22();
    EXPECT_TRUE(tape.rows.empty());
    EXPECT_EQ(Calculator::Stk[1], 5);
}

using MathProgramLines = EngineTest;

TEST_F(MathProgramLines, RunTheSameKeysAsTheKeyboard) {
    struct Case {
        const char* line;
        double x, y;
        double result; // X afterwards
        int64_t decimals;
        const char* mode;
    };
    // The key lines act on X and Y as their keys do: "10" is 10 / 4 = 2.5, "23" is 5 × 100 / 20 =
    // 25, "24" is (15 − 10) × 100 / 10 = 50, "25" is 5 × 20 / 100 = 1. The "42|…" lines change the
    // decimals and the mode instead, and "42|14" leaves 2.345 as 2.35 under FIX 2.
    const Case cases[] = {
        {"10", 4, 10, 2.5, 2, "FIX"},       {"20", 4, 10, 40, 2, "FIX"},
        {"21", 3, 2, 8, 2, "FIX"},          {"22", 4, 10, 0.25, 2, "FIX"},
        {"23", 5, 20, 25, 2, "FIX"},        {"24", 15, 10, 50, 2, "FIX"},
        {"25", 5, 20, 1, 2, "FIX"},         {"30", 4, 10, 6, 2, "FIX"},
        {"40", 4, 10, 14, 2, "FIX"},        {"42|7", 4, 10, 4, 7, "FIX"},
        {"42|48", 4, 10, 4, 6, "SCI"},      {"42|14", 2.345, 0, 2.35, 2, "FIX"},
        {"43|3", 3, 0, 6, 2, "FIX"},        {"43|21", 9, 0, 3, 2, "FIX"},
        {"43|22", 0, 0, 1, 2, "FIX"},       {"43|23", 1, 0, 0, 2, "FIX"},
        {"43|24", 2.25, 0, 0.25, 2, "FIX"}, {"43|25", 2.25, 0, 2, 2, "FIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        SetStack(c.x, c.y);
        Calculator::PrgLst[1] = c.line;
        Calculator::prgLine = 1;

        // Runs the line at prgLine and moves prgLine on by one, which the check for 2 below
        // confirms.
        Calculator::ExecuteCommand();

        KeyCase::ExpectClose(Calculator::Stk[1], c.result);
        EXPECT_EQ(Settings_Vars::nDecs, c.decimals);
        EXPECT_EQ(Settings_Vars::fixMode, c.mode);
        EXPECT_FALSE(Global_Variables::bError);
        EXPECT_EQ(Calculator::prgLine, 2);
    }
}

TEST_F(MathProgramLines, SetTheDateFormat) {
    Calculator::PrgLst[1] = "43|4";
    Calculator::PrgLst[2] = "43|5";
    Calculator::prgLine = 1;
    // The two lines run in order, each ExecuteCommand taking the line after the one before.
    Calculator::ExecuteCommand();
    EXPECT_EQ(Settings_Vars::fDate, "D.MY");
    Calculator::ExecuteCommand();
    EXPECT_EQ(Settings_Vars::fDate, "M.DY");
}

TEST_F(ArithmeticKeys, TapeRowsShowTheResultInTheCurrentFormat) {
    struct Case {
        const char* rule;
        void (*key)();
        double x, y;
        std::vector<TapeRow> rows; // with a number being typed
    };
    // Results appear under FIX with 2 decimals, a blank where a minus would go and thousands
    // grouped: 2 to the 10th prints as " 1,024.00", and ∆% from 50 to 25 as "-50.00".
    const Case cases[] = {
        {"+ after typing 12", Calculator::Key40, 12, 30, {{"", " 12.00"}, {"[ + ] =", " 42.00"}}},
        {"÷", Calculator::Key10, 2, 7, {{"", " 2.00"}, {"[ ÷ ] =", " 3.50"}}},
        {"yˣ groups thousands", Calculator::Key21, 10, 2, {{"", " 10.00"}, {"[ x^y ] =", " 1,024.00"}}},
        {"−", Calculator::Key30, 4, 10, {{"", " 4.00"}, {"[ - ] =", " 6.00"}}},
        {"1/x", Calculator::Key22, 4, 0, {{"", " 4.00"}, {"[ 1/X ]  =", " 0.25"}}},
        {"%", Calculator::Key25, 15, 200, {{"", " 15.00"}, {"[ % ]  =", " 30.00"}}},
        {"∆% of a fall", Calculator::Key24, 25, 50, {{"", " 25.00"}, {"[ ∆% ]  =", "-50.00"}}},
        {"÷ by zero prints only the typed number", Calculator::Key10, 0, 7, {{"", " 0.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetStack(c.x, c.y);
        Calculator::bEdit = true;

        // Called directly, not through PressKey.
        c.key();

        EXPECT_EQ(tape.rows, c.rows);
    }
}

namespace {

// Runs a key script: digits, "." and the keys named below, blank-separated.
void Press(std::string_view script) {
    struct Named {
        std::string_view name;
        void (*key)();
    };
    static constexpr Named kKeys[] = {
        {".", Calculator::Key48},   {"CHS", Calculator::Key16},  {"ENTER", Calculator::Key36},
        {"÷", Calculator::Key10},   {"×", Calculator::Key20},    {"yˣ", Calculator::Key21},
        {"1/x", Calculator::Key22}, {"%T", Calculator::Key23},   {"∆%", Calculator::Key24},
        {"%", Calculator::Key25},   {"−", Calculator::Key30},    {"+", Calculator::Key40},
        {"n!", Calculator::Key433}, {"√x", Calculator::Key4321}, {"LN", Calculator::Key4323},
    };
    size_t pos = 0;
    while (pos < script.size()) {
        // find gives npos after the last blank, and min clamps it to the script's end; pos = end +
        // 1 then passes the end and stops the loop. Two blanks in a row would give an empty token,
        // which matches no key and fails the assert.
        const size_t end = std::min(script.find(' ', pos), script.size());
        const std::string_view token = script.substr(pos, end - pos);
        pos = end + 1;
        // A single digit goes straight to Key0_9, not through PressKey; a token of several digits
        // matches no entry and fails.
        if (token.size() == 1 && token[0] >= '0' && token[0] <= '9') {
            Calculator::Key0_9(token[0] - '0');
            continue;
        }
        bool found = false;
        // Every entry is compared, with no break, so the names must stay distinct or one token
        // would press two keys.
        for (const Named& named : kKeys) {
            if (named.name == token) {
                PressKey(named.key);
                found = true;
            }
        }
        // An ASSERT in a void helper returns from Press alone; the calling test goes on with the
        // keys pressed so far.
        ASSERT_TRUE(found) << token;
    }
}

} // namespace

TEST_F(ArithmeticKeys, WhatTheNextDigitDoesAfterEachKey) {
    struct Case {
        const char* rule;
        const char* keys;
        double x, y, z;
        bool error; // raised by the last key but one
    };
    // Traced: "3 ENTER 4 + 5 × 1 −" gives 3 + 4 = 7, 7 × 5 = 35, 35 − 1 = 34; "200 ENTER 15 % −"
    // gives 30 above the kept 200, then 200 − 30 = 170. The final digit leaves bError as the key
    // before it set it.
    const Case cases[] = {
        {"a result is lifted by the next number", "7 ENTER 2 ÷ 5", 5, 3.5, 0, false},
        {"÷ by a typed 0 closes entry: the 0 is lifted", "7 ENTER 0 ÷ 5", 5, 0, 7, true},
        {"1/x of a typed 0 closes entry: the 0 is lifted", "7 ENTER 0 1/x 5", 5, 0, 7, true},
        // With no number typed a refused 1/x changes nothing, while ÷ ends
        // as it does after a result.
        {"1/x refused after ENTER: the 5 replaces the 0", "7 ENTER 0 ENTER 1/x 5", 5, 0, 7, true},
        {"÷ refused after ENTER: the 0 is lifted", "7 ENTER 0 ENTER ÷ 5", 5, 0, 0, true},
        {"a refused yˣ closes entry", "8 CHS ENTER . 5 yˣ 2", 2, 0.5, -8, true},
        {"%T refused on a zero base closes entry", "0 ENTER 5 %T 3", 3, 5, 0, true},
        {"a refused √x closes entry", "4 CHS √x 2", 2, -4, 0, true},
        {"a refused n! closes entry", "2 . 5 n! 1", 1, 2.5, 0, true},
        {"a percentage keeps its base for the next key", "200 ENTER 15 % −", 170, 0, 0, false},
        {"chained arithmetic", "3 ENTER 4 + 5 × 1 −", 34, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        // Multi-digit numbers in the table are typed digit by digit.
        std::string keys;
        // A blank goes between two adjacent digits, so "200" becomes "2 0 0"; p[1] at the last
        // character reads the terminating null, which is no digit.
        for (const char* p = c.keys; *p != '\0'; ++p) {
            keys += *p;
            if (*p >= '0' && *p <= '9' && p[1] >= '0' && p[1] <= '9') {
                keys += ' ';
            }
        }
        Press(keys);
        EXPECT_EQ(Calculator::Stk[1], c.x);
        EXPECT_EQ(Calculator::Stk[2], c.y);
        EXPECT_EQ(Calculator::Stk[3], c.z);
        EXPECT_EQ(Global_Variables::bError, c.error);
    }
}
