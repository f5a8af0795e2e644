/*
 * Checks the stack keys ENTER, RDN, XY and LSTX and the f and g prefix keys of the Calculator
 * engine, driven through EntryKeys::Press with space-separated key names. Table rows set the stack
 * and the lift flag, press keys, then compare the five stack cells, bLift and the LastFn marker.
 * Other tests check four things: that stack keys end number entry and rebuild the display, that
 * prefixes leave typing untouched, what the tape prints while printing is on, and how EndOfEditing
 * fills the display. State such as Stk, bLift, editNum and dspLine lives in Calculator globals
 * shared by every test.
 */
#include "support/engine_fixture.h"
#include "support/entry_keys.h"

#include <array>
#include <string>
#include <vector>

using namespace Calculator;

using StackKeys = EngineTest;

namespace {

// LAST X, X, Y, Z, T.
using Stack = std::array<double, 5>;

// One row: the stack and lift flag before, the keys, then the stack, lift flag and LastFn expected
// after.
struct StackCase {
    const char* rule;
    Stack before;
    bool lift; // bLift when the keys start
    const char* keys;
    Stack after;
    bool liftAfter;
    // ENTER leaves 36 as the marker; the other stack keys and digits leave it empty.
    const char* lastFn;
};

// Lets gtest print the rule instead of the row's raw bytes when a row fails.
void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.rule;
}

// Worked example: ENTER on X 3, Y 2, Z 1, T 0 copies X into Y and pushes the rest up, giving 3, 3,
// 2, 1 and dropping T, while LAST X in the first cell stays 9. The lift flag before ENTER makes no
// difference, and after ENTER a digit replaces X instead of lifting.
constexpr StackCase kStackCases[] = {
    {"EnterCopiesXAndDisablesLift", {9, 3, 2, 1, 0}, true, "ENTER", {9, 3, 3, 2, 1}, false, "36"},
    {"EnterIgnoresDisabledLift", {9, 3, 2, 1, 0}, false, "ENTER", {9, 3, 3, 2, 1}, false, "36"},
    {"DigitAfterEnterReplacesX", {9, 3, 2, 1, 0}, true, "ENTER 4", {9, 4, 3, 2, 1}, true, ""},
    {"TwoEntersFillTheStack", {9, 3, 2, 1, 0}, true, "ENTER ENTER", {9, 3, 3, 3, 2}, false, "36"},
    {"EnterCompletesTypedNumber", {9, 0, 0, 0, 0}, true, "12 ENTER", {9, 12, 12, 0, 0}, false, "36"},
    {"RollDownSendsXToT", {9, 1, 2, 3, 4}, true, "RDN", {9, 2, 3, 4, 1}, true, ""},
    {"FourRollDownsRestore", {9, 1, 2, 3, 4}, false, "RDN RDN RDN RDN", {9, 1, 2, 3, 4}, true, ""},
    {"RollDownCompletesTypedNumber", {9, 1, 2, 3, 4}, true, "5 RDN", {9, 1, 2, 3, 5}, true, ""},
    {"SwapExchangesXAndY", {9, 1, 2, 3, 4}, true, "XY", {9, 2, 1, 3, 4}, true, ""},
    {"TwoSwapsRestore", {9, 1, 2, 3, 4}, false, "XY XY", {9, 1, 2, 3, 4}, true, ""},
    {"SwapAfterEnterEnablesLift", {9, 3, 2, 1, 0}, true, "ENTER XY", {9, 3, 3, 2, 1}, true, ""},
    {"LastXAfterEnterReplacesX", {9, 3, 2, 1, 0}, true, "ENTER LSTX", {9, 9, 3, 2, 1}, true, ""},
    {"LastXWithLiftLiftsFirst", {9, 5, 1, 0, 0}, true, "LSTX", {9, 9, 5, 1, 0}, true, ""},
    {"LastXAfterTypingLiftsTypedNumber", {9, 0, 0, 0, 0}, false, "7 LSTX", {9, 9, 7, 0, 0}, true, ""},
};

class StackTable : public EngineTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackTable, StackLiftAndMarker) {
    const StackCase& c = GetParam();
    Stk = c.before;
    bLift = c.lift;
    EntryKeys::Press(c.keys);
    EXPECT_EQ(Stk, c.after);
    EXPECT_EQ(bLift, c.liftAfter);
    EXPECT_EQ(LastFn, c.lastFn);
}

// The rule becomes the test name, so each rule must be a unique name made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(StackKeys, StackTable, ::testing::ValuesIn(kStackCases),
                         [](const auto& row) { return std::string(row.param.rule); });

TEST_F(StackKeys, StackKeysEndEntryAndRebuildTheDisplay) {
    for (const char* key : {"ENTER", "RDN", "XY", "LSTX"}) {
        SCOPED_TRACE(key);
        // Each key starts from a finished entry rather than from the previous round's.
        EndOfEditing();
        EntryKeys::Press("1 . 5");
        // parVal, bUndo and dspLine get values that the stack key must clear or rebuild.
        parVal = "7";
        bUndo = true;
        dspLine = "stale";
        EntryKeys::Press(key);
        EXPECT_FALSE(bEdit);
        EXPECT_FALSE(bUndo);
        EXPECT_TRUE(parVal.empty());
        EXPECT_NE(dspLine, "stale");
        EXPECT_EQ(editNum, "+1.5") << "the buffer is left for the next number to overwrite";
    }
}

struct PrefixCase {
    const char* rule;
    const char* before;
    const char* keys;
    const char* after;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.rule;
}

// LastFn holds the pending prefix: 42 after f, 43 after g, and empty when a second press cancels
// it; after 45 a g gives 45|43, and a further g leaves only 43.
constexpr PrefixCase kPrefixCases[] = {
    {"FPends", "", "f", "42"},
    {"SecondFCancels", "", "f f", ""},
    {"FReplacesG", "", "g f", "42"},
    {"GReplacesF", "", "f g", "43"},
    {"SecondGCancels", "", "g g", ""},
    {"GAfterRclPendsRclG", "45", "g", "45|43"},
    {"GAfterRclGPendsG", "45", "g g", "43"},
    {"FReplacesMarker", "35", "f", "42"},
    {"GReplacesMarker", "49", "g", "43"},
    {"FReplacesRclG", "45|43", "f", "42"},
};

class PrefixTable : public EngineTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixTable, PendingPrefix) {
    LastFn = GetParam().before;
    EntryKeys::Press(GetParam().keys);
    EXPECT_EQ(LastFn, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(StackKeys, PrefixTable, ::testing::ValuesIn(kPrefixCases),
                         [](const auto& row) { return std::string(row.param.rule); });

TEST_F(StackKeys, PrefixKeysLeaveTypingAlone) {
    Global_Variables::bPrint = true;
    // Types 12.5E+3; the later 4 shows the exponent is still open for digits.
    EntryKeys::Press("1 2 . 5 EEX 3");
    const std::string buffer = editNum;
    const std::string display = dspLine;
    const Stack stack = Stk;
    EntryKeys::Press("f g f");
    EXPECT_TRUE(bEdit);
    EXPECT_TRUE(bLift);
    EXPECT_EQ(editNum, buffer);
    EXPECT_EQ(dspLine, display);
    EXPECT_EQ(Stk, stack);
    // Prefixes print nothing even with printing on.
    EXPECT_TRUE(tape.rows.empty());
    EntryKeys::Press("4");
    EXPECT_EQ(editNum, "+12.5E+34") << "typing goes on after the prefixes";
}

TEST_F(StackKeys, TapeRows) {
    struct TapeCase {
        const char* rule;
        const char* keys;
        std::vector<TapeRow> rows;
    };
    // Rows are label and value; a typed number first gets its own row with an empty label, ENTER
    // adds no such row, and the LSTX label ends with a blank.
    const std::vector<TapeCase> cases{
        {"EnterPrintsNoTypedNumberRow", "12 ENTER", {{"[ ENTER ]", " 12.00"}}},
        {"RollDownPrintsTypedNumberFirst", "5 RDN", {{"", " 5.00"}, {"[ R↓ ]", " 1.00"}}},
        {"SwapPrintsNewX", "XY", {{"[ X⇄Y ]", " 2.00"}}},
        {"LastXRowHasTrailingBlank", "7 LSTX", {{"", " 7.00"}, {"[ LSTX ] ", " 9.00"}}},
        {"IdleKeysPrintNoTypedNumberRow", "ENTER RDN", {{"[ ENTER ]", " 1.00"}, {"[ R↓ ]", " 1.00"}}},
    };
    for (const TapeCase& c : cases) {
        SCOPED_TRACE(c.rule);
        Global_Variables::bPrint = true;
        tape.rows.clear();
        // Ends any entry left from the previous case before the stack is reset.
        EndOfEditing();
        Stk = {9, 1, 2, 3, 4};
        EntryKeys::Press(c.keys);
        EXPECT_EQ(tape.rows, c.rows);
    }
}

TEST_F(StackKeys, NothingPrintedWhilePrintingIsOff) {
    Stk = {9, 1, 2, 3, 4};
    // Mixes typing with every stack key, so a row from any of them would fail the check.
    EntryKeys::Press("5 ENTER RDN XY LSTX 6 RDN");
    EXPECT_TRUE(tape.rows.empty());
}

} // namespace

namespace {

TEST_F(StackKeys, EndOfEditingShowsTheProgramLineInProgramMode) {
    bPrgMode = true;
    prgLine = 7;
    EntryKeys::Press("1 2");
    EndOfEditing();
    // In program mode the display shows the program line, 7 as +007, instead of X.
    EXPECT_EQ(dspLine, "+007,");
    EXPECT_FALSE(bEdit);
}

TEST_F(StackKeys, EndOfEditingShowsXInTheNumberFormat) {
    EntryKeys::Press("1234 . 5");
    EndOfEditing();
    // 1234.5 is shown with a group separator and two decimals, padded with trailing blanks.
    EXPECT_EQ(dspLine, " 1,234.50   ");
}

} // namespace
