/*
 * Tests the summation statistics keys against six running sums kept in storage cells 1 to 6, in
 * the order n, Σx, Σx², Σy, Σy², Σxy. Helpers type numbers and press keys the way the keyboard
 * does. The tests then read the sums, the stack with LAST X in cell 0, LastFn, the lift and entry
 * flags, the error globals and the tape. The "49" that Σ+ leaves in LastFn acts as a marker, and
 * several cases fix when a later Σ+ or Σ− touches the y sums because of it. The table-driven tests
 * call SetUp again for each case, and a program run is compared with the same keys pressed by
 * hand.
 */
#include <cmath>
#include <functional>

#include "engine/executor.h"
#include "engine/statistics.h"
#include "support/engine_fixture.h"
#include "support/key_helpers.h"

using namespace Calculator;
using Global_Methods::Display;
using KeyHelpers::Enter;
using KeyHelpers::PressG;
using KeyHelpers::Type;

namespace {

using Sums = std::array<double, 6>; // n, Σx, Σx², Σy, Σy², Σxy

// Reads cells 1..6 in the order of the Sums alias; cell 0 is never part of the result.
Sums CurrentSums() {
    return {StoReg[1], StoReg[2], StoReg[3], StoReg[4], StoReg[5], StoReg[6]};
}

// Writes s[k] into cell k + 1, so s[0], the count n, lands in cell 1.
void SetSums(const Sums& s) {
    for (size_t k = 0; k < s.size(); ++k) {
        StoReg[k + 1] = s[k];
    }
}

// y ENTER x Σ+
void AddPair(double x, double y) {
    Type(y);
    Enter();
    Type(x);
    // With y already pushed to Y by ENTER and x typed into X, this one key takes both values of
    // the pair.
    Key49();
}

// Σ− as the keyboard sends it: g, then the key with "43" in LastFn. A
// program step calls Key4349 with LastFn as the previous steps left it.
void KeyboardSigmaMinus() {
    PressG();
    Key4349();
}

// The three points (1, 2), (2, 4), (3, 7).
const Sums kThreePoints{3, 6, 14, 13, 69, 31};

} // namespace

using Statistics = EngineTest;

// Three pairs leave n = 3 in X. The sums are Σx = 1+2+3 = 6, Σx² = 1+4+9 = 14, Σy = 2+4+7 = 13,
// Σy² = 4+16+49 = 69 and Σxy = 2+8+21 = 31.
TEST_F(Statistics, PairsAccumulateIntoCellsOneToSix) {
    Global_Variables::bPrint = true;
    AddPair(1, 2);
    AddPair(2, 4);
    AddPair(3, 7);
    EXPECT_EQ(CurrentSums(), kThreePoints);
    EXPECT_EQ(Stk[1], 3);
    EXPECT_EQ(Stk[0], 3); // LAST X is the last x
    // Σ+ leaves lift disabled, so the next typed number overwrites n in X instead of pushing it
    // up.
    EXPECT_FALSE(bLift);
    EXPECT_EQ(LastFn, "49");
    // Rows 6 to 8 belong to the third pair. They are ENTER showing y = 7, the typed x = 3 with an
    // empty key label, and Σ+ showing the new n.
    ASSERT_EQ(tape.rows.size(), 9u); // per pair: ENTER, the typed x, then n
    EXPECT_EQ(tape.rows[6], (TapeRow{"[ ENTER ]", " 7.00"}));
    EXPECT_EQ(tape.rows[7], (TapeRow{"", " 3.00"}));
    EXPECT_EQ(tape.rows[8], (TapeRow{"[ ∑+ ]", " 3.00"}));
}

namespace {

// One row of the result table: a rule text for SCOPED_TRACE, the keys to press, and the expected X
// and Y afterwards.
struct ResultCase {
    const char* rule;
    std::function<void()> keys;
    double x;
    double y;
    std::vector<TapeRow> rows; // the key's own rows, after the typed number
};

} // namespace

TEST_F(Statistics, ResultsFromThreePoints) {
    // r = (nΣxy − ΣxΣy) / sqrt((nΣx² − (Σx)²)(nΣy² − (Σy)²)) = (93 − 78) / sqrt(6 × 38) = 15 /
    // sqrt(228). The means are 6/3 = 2 and 13/3, and the deviations are sqrt(6/(3·2)) = 1 and
    // sqrt(38/6).
    const double r = 15 / std::sqrt(228.0);
    const ResultCase cases[] = {
        {"means of x and y", [] { Key430(); }, 2, 13.0 / 3, {}},
        {"sample standard deviations", [] { Key4348(); }, 1, std::sqrt(38.0 / 6), {}},
        {"estimate of y at x = 4, with r",
         [] {
             // The slope is 15/6 = 2.5 and the intercept is 13/3 − 2.5 × 2 = −2/3, so ŷ(4) = 10 −
             // 2/3 = 28/3.
             Type(4);
             Key432();
         },
         28.0 / 3,
         r,
         {}},
        {"estimate of x at y = 12, with the same r",
         [] {
             // x̂(12) = (12 + 2/3) / 2.5 = 76/15, written here as 228/45.
             Type(12);
             Key431();
         },
         228.0 / 45,
         r,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // SetUp is called again so that no stack, sums or flags from the previous case leak into
        // this one; SetSums then loads the three points.
        SetUp();
        SetSums(kThreePoints);
        SetStack(0);
        c.keys();
        EXPECT_FALSE(Global_Variables::bError);
        EXPECT_DOUBLE_EQ(Stk[1], c.x);
        EXPECT_DOUBLE_EQ(Stk[2], c.y);
        EXPECT_EQ(CurrentSums(), kThreePoints);
        // Every result key here enables lift, closes number entry and empties LastFn, so no Σ+
        // marker survives it.
        EXPECT_TRUE(bLift);
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(LastFn.empty());
    }

    // The weighted mean is Σxy / Σx = 31/6; it is checked outside the table because only X is
    // compared.
    SetUp();
    SetSums(kThreePoints);
    Key436();
    EXPECT_DOUBLE_EQ(Stk[1], 31.0 / 6);
}

// For each key the tape holds the typed 4 with no label, then a Y row if the key prints one, then
// the X row. Each row shows the value that key left on the stack.
TEST_F(Statistics, TapeRowsOfTheResultKeys) {
    const struct {
        void (*key)();
        const char* yText;
        const char* xText;
    } cases[] = {
        {Key430, "[ Y-mean ] =", "[ X-mean ] ="},
        {Key4348, "[ Y-std ] =", "[ X-std ] ="},
        {Key431, "[ R² ] =", "[ X-estimation ] ="},
        {Key432, "[ R² ] =", "[ Y-estimation ] ="},
        {Key4549, nullptr, "[ RCL ] [ ∑ ]"},
        {Key436, nullptr, "[ X,w ] ="},
        {Key49, nullptr, "[ ∑+ ]"},
        {Key4349, nullptr, "[ ∑- ] ="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xText);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetSums(kThreePoints);
        Type(4);
        c.key();
        std::vector<TapeRow> expected{{"", Display(4)}};
        // A null yText means the key prints only its X row.
        if (c.yText) {
            expected.push_back({c.yText, Display(Stk[2])});
        }
        expected.push_back({c.xText, Display(Stk[1])});
        EXPECT_EQ(tape.rows, expected);
    }
}

namespace {

struct MarkerCase {
    const char* rule;
    std::function<void()> keys;
    // The expected cells 1..6 after the keys, in the Sums order.
    Sums sums;
};

} // namespace

// Whether a Σ+ or Σ− adds or removes only x depends on the "49" marker in LastFn and on what the
// previous Σ+ did. Each case states one such rule in its text. For example, in the first case 5
// with y = 3 is added as a pair, then the typed 7 is added as x only: n = 2, Σx = 12 and Σx² = 25
// + 49 = 74.
TEST_F(Statistics, MarkerRulesForTheYSums) {
    const MarkerCase cases[] = {
        {"a number typed after Σ+ keeps the marker: the second Σ+ adds x only",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Type(7);
             Key49();
         },
         {2, 12, 74, 3, 9, 15}},
        {"Σ+ twice in a row adds n as the second x",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Key49();
         },
         {2, 6, 26, 3, 9, 15}},
        {"keyboard Σ− after a Σ+ that skipped the y sums removes x only",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Type(7);
             Key49();
             Type(7);
             KeyboardSigmaMinus();
         },
         {1, 5, 25, 3, 9, 15}},
        {"program Σ− after a Σ+ that skipped the y sums removes x only",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Type(7);
             Key49();
             Type(7);
             Key4349();
         },
         {1, 5, 25, 3, 9, 15}},
        {"keyboard Σ− right after a Σ+ that added the pair removes the pair",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Type(5);
             KeyboardSigmaMinus();
         },
         {0, 0, 0, 0, 0, 0}},
        {"program Σ− right after a Σ+ that added the pair removes the pair",
         [] {
             Type(3);
             Enter();
             Type(5);
             Key49();
             Type(5);
             Key4349();
         },
         {0, 0, 0, 0, 0, 0}},
        {"Σ− with no marker removes the pair",
         [] {
             // The two pairs give n = 2, Σx = 12, Σx² = 74, Σy = 5, Σy² = 13 and Σxy = 29.
             // Removing the pair (5, 3) leaves 1, 7, 49, 2, 4, 14.
             AddPair(5, 3);
             AddPair(7, 2);
             Type(3);
             Enter();
             Type(5);
             KeyboardSigmaMinus();
         },
         {1, 7, 49, 2, 4, 14}},
        {"a key between Σ+ and g Σ− drops the marker under the g prefix",
         [] {
             AddPair(5, 3);
             Type(7);
             Key49();              // x only
             Enter();              // X = Y = n = 2
             KeyboardSigmaMinus(); // removes the pair (2, 2)
         },
         {1, 10, 70, 1, 5, 11}},
        {"Σ− after RCL Σ+ leaves the y sums",
         [] {
             AddPair(5, 3);
             Key4549(); // X = 5, Y = 3
             KeyboardSigmaMinus();
         },
         {0, 0, 0, 3, 9, 15}},
        {"RCL Σ+ then Σ+ adds Σx as x only",
         [] {
             AddPair(5, 3);
             Enter();
             Key4549();
             // X holds Σx = 5 from the recall, and the marker that Key4549 left makes Σ+ add it as
             // x only.
             Key49();
         },
         {2, 10, 50, 3, 9, 15}},
        {"Σ− from n = 0 makes n = -1 without an error",
         [] {
             // From empty sums, Σ− of x = 4 and y = 2 just subtracts each term: −1, −4, −16, −2,
             // −4, −8.
             Type(2);
             Enter();
             Type(4);
             KeyboardSigmaMinus();
         },
         {-1, -4, -16, -2, -4, -8}},
    };
    // Each case restarts from SetUp, and none of them may raise an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        c.keys();
        EXPECT_EQ(CurrentSums(), c.sums);
        EXPECT_FALSE(Global_Variables::bError);
    }
}

TEST_F(Statistics, SigmaMinusLeavesNoMarkerAndNIsInX) {
    AddPair(5, 3);
    Type(5);
    KeyboardSigmaMinus();
    // After Σ− X holds the new n = 0, and LAST X keeps the removed x = 5.
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(Stk[0], 5);
    EXPECT_TRUE(LastFn.empty());
    EXPECT_FALSE(bLift);
    // Y still holds 3, so this Σ+ adds the pair (0, 3) and Σy becomes 3 again.
    Key49(); // no marker: the y sums are added again
    EXPECT_EQ(StoReg[4], 3);
}

namespace {

// One refusal: the key, the sums that make it fail, the expected title and message, and whether
// number entry survives.
struct FailCase {
    const char* rule;
    void (*key)();
    Sums sums;
    const char* title;
    const char* message;
    // When true, bEdit stays set and LastFn keeps the "49" placed before the key; when false, both
    // are cleared.
    bool entryStaysOpen;
};

// Each set of sums fails the test its rule names. In "s shows the last failing test", n = 1 and
// both spreads (1 − 100) fail, and only the y message remains. In "x̂,r refuses n = 0 alone", both
// spreads are −1, so their product is +1 and passes, leaving only n = 0 to fail.
const FailCase kFailures[] = {
    {"x̄ needs n ≠ 0",
     Key430,
     {0, 5, 25, 1, 1, 5},
     "ERROR: Mean calculation",
     "Division by 0. 'R₁' = 0.0",
     true},
    {"s needs two samples",
     Key4348,
     {1, 5, 25, 3, 9, 15},
     "ERROR: 's' calculation",
     "Insufficient number of data samples. 'R₁' < 2",
     true},
    {"s refuses a negative x spread",
     Key4348,
     {2, 10, 1, 0, 0, 0},
     "ERROR: 's' calculation",
     "n•∑x^2 - (∑x)^2 < 0",
     true},
    {"s shows the last failing test",
     Key4348,
     {1, 10, 1, 10, 1, 0},
     "ERROR: 's' calculation",
     "n•∑y^2 - (∑y)^2 < 0",
     true},
    {"x̂,r on empty sums fails all three tests, the last one shown",
     Key431,
     {0, 0, 0, 0, 0, 0},
     "ERROR: 'X,r' calculation",
     "[R₁•∑x^2-(∑x)^2]•[R₁•∑y^2-(∑y)^2] ≤ 0",
     true},
    {"ŷ,r refuses r = 0",
     Key432,
     {3, 6, 14, 2, 2, 4},
     "ERROR: 'Y,r' calculation",
     "R₁•∑x•y - ∑x•∑y = 0",
     true},
    {"x̂,r refuses n = 0 alone",
     Key431,
     {0, 1, 1, 1, 2, 0},
     "ERROR: 'X,r' calculation",
     "Insufficient number of data samples. 'R₁' = 0",
     true},
    {"x̄w needs Σx ≠ 0 and closes entry",
     Key436,
     {2, 0, 2, 1, 1, 1},
     "ERROR: 'X,w' calculation",
     "∑x in R₂ = 0.0",
     false},
};

} // namespace

// The typed 4 overwrites the 0 in X because lift is disabled, so X = 4 sits over 21, 22, 23 with
// LAST X 20. A refusal must keep all of that, keep the sums, and print only the typed number.
TEST_F(Statistics, RefusalsLeaveStackAndSums) {
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        Global_Variables::bPrint = true;
        SetSums(c.sums);
        SetStack(0, 21, 22, 23);
        Stk[0] = 20;
        LastFn = "49";
        bLift = false;
        Type(4);
        c.key();
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, c.title);
        EXPECT_EQ(Global_Variables::errMsg, c.message);
        EXPECT_EQ(CurrentSums(), c.sums);
        EXPECT_EQ((std::array<double, 5>{Stk[0], Stk[1], Stk[2], Stk[3], Stk[4]}),
                  (std::array<double, 5>{20, 4, 21, 22, 23}));
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"", Display(4)}}));
        EXPECT_EQ(bEdit, c.entryStaysOpen);
        // LastFn was set to "49" before the key, so this also checks which refusals keep the
        // marker.
        EXPECT_EQ(LastFn, c.entryStaysOpen ? "49" : "");
    }
}

TEST_F(Statistics, StackMovesOfTheTwoResultKeys) {
    // Lift disabled (right after Σ+): X is overwritten, Y goes to Z, Z to T.
    SetSums(kThreePoints);
    SetStack(9, 8, 7, 6);
    bLift = false;
    Key430();
    EXPECT_EQ((std::array<double, 2>{Stk[3], Stk[4]}), (std::array<double, 2>{8, 7}));

    // Lift enabled: the old X lands in Z and the old Y in T.
    SetStack(9, 8, 7, 6);
    Stk[0] = 1;
    // With lift enabled, Σx = 6 goes to X and Σy = 13 to Y, the old 9 and 8 move to Z and T, and
    // LAST X stays 1.
    Key4549();
    EXPECT_EQ((std::array<double, 5>{Stk[0], Stk[1], Stk[2], Stk[3], Stk[4]}),
              (std::array<double, 5>{1, 6, 13, 9, 8}));
    EXPECT_FALSE(bLift);
    EXPECT_EQ(LastFn, "49");

    // The estimates lift once whatever the flag, and keep v as LAST X.
    SetStack(4, 8, 7, 6);
    bLift = false;
    Key432();
    EXPECT_EQ((std::array<double, 3>{Stk[0], Stk[3], Stk[4]}), (std::array<double, 3>{4, 8, 7}));

    // x̄w lifts only when lift is enabled.
    SetStack(9, 8, 7, 6);
    bLift = false;
    Key436();
    // With lift disabled only X is overwritten, so Y, Z and T keep 8, 7 and 6.
    EXPECT_EQ((std::array<double, 3>{Stk[2], Stk[3], Stk[4]}), (std::array<double, 3>{8, 7, 6}));
}

TEST_F(Statistics, EqualValuesHaveNoSpreadDespiteRounding) {
    // Six entries of 0.3: the sums give n·Σx² − (Σx)² a little below 0
    // in doubles; the deviation of equal values is 0, not an error.
    for (int k = 0; k < 6; ++k) {
        Type("0.3");
        Key49();
    }
    Key4348();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(Stk[2], 0);
}

// A successful key still writes its own error title while bError stays false, so only bError tells
// whether an error happened. Key430 and Key436 leave the previous title in place.
TEST_F(Statistics, TitlesStayAfterSuccess) {
    SetSums(kThreePoints);
    Key4348();
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 's' calculation");
    Key431();
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'X,r' calculation");
    Key432();
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'Y,r' calculation");
    Key430();
    Key436();
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'Y,r' calculation");
    EXPECT_FALSE(Global_Variables::bError);
}

namespace {

// Stores the steps in program cells from 1 and calls ExecuteCommand once per step, starting at
// prgLine 1. Each call must run the current step and move to the next.
Sums RunSteps(const std::vector<std::string>& lines) {
    for (size_t k = 0; k < lines.size(); ++k) {
        PrgLst[k + 1] = lines[k];
    }
    prgLine = 1;
    for (size_t k = 0; k < lines.size(); ++k) {
        ExecuteCommand();
    }
    return CurrentSums();
}

} // namespace

TEST_F(Statistics, ProgramAndKeyboardGiveTheSameSums) {
    // (5, 3) added; then n = 1 added as x only; then Σ− removes x = n = 2
    // only, because the Σ+ before it skipped the y sums.
    const Sums expected{1, 4, 22, 3, 9, 15};

    SetStack(5, 3);
    // The step "43|49" carries the prefix together with the key, matching PressG followed by
    // Key4349 at the keyboard.
    EXPECT_EQ(RunSteps({"49", "49", "43|49"}), expected);

    // SetUp clears the sums and program state that the program run left behind.
    SetUp();
    SetStack(5, 3);
    Key49();
    Key49();
    KeyboardSigmaMinus();
    EXPECT_EQ(CurrentSums(), expected);
}
