/*
 * These tests drive MemoryEdits against the engine's global state in Calculator: registers StoReg
 * with counts Nj, program lines PrgLst with the pointer prgLine, the financial values in Fin, and
 * the stack Stk, whose cell 0 is LAST X. MenuItems gives each list's menu, ActionOf turns a chosen
 * item into an Action, and RunAction applies it to the clicked row with the clipboard text.
 * RunAction's outcome carries clipboard text for Copy and a refused flag for a bad paste. Each
 * test sets the globals, runs an action, then checks the globals, the fixture's recorded sounds
 * and calc.events. ParsePastedNumber and CopyText are checked on their own and as a round trip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/calculator.h"
#include "engine/numtext.h"
#include "engine/stack_keys.h"
#include "engine/tvm_brain.h"
#include "memory_panel/memory_edits.h"
#include "support/engine_fixture.h"

using MemoryEdits::Action;
using MemoryEdits::List;

namespace {

// Helpers that fill and read the engine's global arrays by int index, casting to size_t for the
// array subscript.
class MemoryEditsTest : public EngineTest {
  protected:
    // Register j holds 100 + j with count j + 2, so every cell and count is
    // told apart from its neighbours and from the reset values.
    static void FillRegisters() {
        // The cases below treat index 99 as the last register (for example, insert at 0 leaves
        // 198, the old register 98, in 99), so they assume kRegisters is 100.
        for (int j = 0; j < Calculator::kRegisters; ++j) {
            Calculator::StoReg[static_cast<size_t>(j)] = 100 + j;
            Calculator::Nj[static_cast<size_t>(j)] = j + 2;
        }
    }
    // Line j holds "L<j>", line 0 included.
    static void FillProgram() {
        for (int j = 0; j < Calculator::kProgramLines; ++j) {
            Calculator::PrgLst[static_cast<size_t>(j)] = "L" + std::to_string(j);
        }
    }
    static std::string Line(int j) { return Calculator::PrgLst[static_cast<size_t>(j)]; }
    static double Reg(int j) { return Calculator::StoReg[static_cast<size_t>(j)]; }
    static int64_t Count(int j) { return Calculator::Nj[static_cast<size_t>(j)]; }
    // Scans every sound the fixture recorded during the test, so an Error.wav played anywhere in
    // the test counts, not only one from the last action.
    bool ErrorSoundPlayed() const {
        for (const auto& sound : sys.sounds) {
            if (sound.first == "Error.wav") {
                return true;
            }
        }
        return false;
    }
};

// ---- Registers ----

struct RegisterCase {
    // Shown in the trace output for a failing case.
    const char* name;
    // True runs Action::Insert, false runs Action::Delete.
    bool insert;
    int at;
    // Register index -> {value, count} expected afterwards, for the cells
    // that show the rule (first, around the edit, last).
    std::vector<std::tuple<int, double, int64_t>> expected;
};

// Worked trace for insert at 50: register 50 takes X = 7.25 with count 1, the old 150/52 moves to
// 51, and 99 ends with the old 98's 198/100, so the old 99 is dropped. For delete at 50, 51's
// 151/53 moves up to 50, and 99 is refilled with 0 and count 1.
TEST_F(MemoryEditsTest, RegisterInsertAndDeleteShiftValuesWithTheirCounts) {
    // SetStack fills Stk[1] to Stk[4] in X, Y, Z, T order, so x is the X value that an insert
    // stores.
    const double x = 7.25;
    const RegisterCase cases[] = {
        {"insert at 0: all move down, X with count 1 at 0, old 99 lost",
         true,
         0,
         {{0, x, 1}, {1, 100, 2}, {50, 149, 51}, {99, 198, 100}}},
        {"insert at 50: 0..49 stay, X at 50, 50..98 move down",
         true,
         50,
         {{0, 100, 2}, {49, 149, 51}, {50, x, 1}, {51, 150, 52}, {99, 198, 100}}},
        {"insert at 99: only register 99 becomes X", true, 99, {{0, 100, 2}, {98, 198, 100}, {99, x, 1}}},
        {"delete at 0: all move up, 99 becomes 0 with count 1",
         false,
         0,
         {{0, 101, 3}, {49, 150, 52}, {98, 199, 101}, {99, 0, 1}}},
        {"delete at 50: 0..49 stay, 51..99 move up",
         false,
         50,
         {{49, 149, 51}, {50, 151, 53}, {98, 199, 101}, {99, 0, 1}}},
        {"delete at 99: only register 99 cleared", false, 99, {{0, 100, 2}, {98, 198, 100}, {99, 0, 1}}},
    };
    // Each case refills the registers and the stack, so no case sees the shifts made by the one
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillRegisters();
        SetStack(x, 2, 3, 4);
        // Insert and Delete do not read the clipboard text, so it is empty.
        MemoryEdits::RunAction(List::Registers, c.insert ? Action::Insert : Action::Delete, c.at, "");
        for (const auto& [index, value, count] : c.expected) {
            EXPECT_EQ(Reg(index), value) << "register " << index;
            EXPECT_EQ(Count(index), count) << "count " << index;
        }
        // An insert reads X without popping or shifting the stack.
        EXPECT_EQ(Calculator::Stk[1], x) << "the stack is not changed";
        EXPECT_EQ(Calculator::Stk[2], 2);
    }
}

// Copy returns its text in the outcome's clipboard field. Paste, Clear and Reset each act on one
// list only: the financial PV and stack T set here must survive a register reset.
TEST_F(MemoryEditsTest, RegisterCopyPasteClearAndResetKeepCountsAndOtherState) {
    FillRegisters();
    Calculator::Fin->PV = 5;
    SetStack(1, 2, 3, 4);

    const auto copied = MemoryEdits::RunAction(List::Registers, Action::Copy, 3, "").clipboard;
    ASSERT_TRUE(copied.has_value());
    // A whole value is copied with no trailing decimals.
    EXPECT_EQ(*copied, "103");

    MemoryEdits::RunAction(List::Registers, Action::Paste, 8, *copied);
    EXPECT_EQ(Reg(8), 103);
    // Register 8's count keeps its fill value, 8 + 2 = 10.
    EXPECT_EQ(Count(8), 10) << "only the value is pasted, the count stays";

    MemoryEdits::RunAction(List::Registers, Action::Clear, 9, "");
    EXPECT_EQ(Reg(9), 0);
    EXPECT_EQ(Count(9), 11);

    // The clicked row, 4, does not matter: Reset zeroes every register and sets every count back
    // to 1.
    MemoryEdits::RunAction(List::Registers, Action::Reset, 4, "");
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        ASSERT_EQ(Reg(j), 0);
        ASSERT_EQ(Count(j), 1);
    }
    EXPECT_EQ(Calculator::Fin->PV, 5);
    EXPECT_EQ(Calculator::Stk[4], 4);
}

// ---- Program ----

TEST_F(MemoryEditsTest, ProgramLineEditsAtFirstAndLastLineNeverTouchLineZero) {
    struct Case {
        const char* name;
        Action action;
        int at;
        std::vector<std::pair<int, std::string>> expected;
    };
    const Case cases[] = {
        {"insert at 1: all move down, 999 lost, 1 empty",
         Action::Insert,
         1,
         {{0, "L0"}, {1, ""}, {2, "L1"}, {500, "L499"}, {999, "L998"}}},
        {"insert at 999: only 999 emptied", Action::Insert, 999, {{0, "L0"}, {998, "L998"}, {999, ""}}},
        {"delete at 1: 2..999 move up, 999 empty",
         Action::Delete,
         1,
         {{0, "L0"}, {1, "L2"}, {500, "L501"}, {998, "L999"}, {999, ""}}},
        {"delete at 999: only 999 emptied", Action::Delete, 999, {{0, "L0"}, {998, "L998"}, {999, ""}}},
        {"clear at 1: nothing moves", Action::Clear, 1, {{0, "L0"}, {1, ""}, {2, "L2"}, {999, "L999"}}},
        {"clear at 999: nothing moves", Action::Clear, 999, {{0, "L0"}, {998, "L998"}, {999, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillProgram();
        Calculator::prgLine = c.at;
        MemoryEdits::RunAction(List::Program, c.action, c.at, "");
        for (const auto& [line, text] : c.expected) {
            EXPECT_EQ(Line(line), text) << "line " << line;
        }
        EXPECT_EQ(Calculator::prgLine, c.at) << "the pointer stays on the line";
    }
}

TEST_F(MemoryEditsTest, ResetProgramEmptiesLineZeroAndPutsThePointerThere) {
    FillProgram();
    Calculator::PrgLst[0] = "42|26";
    Calculator::prgLine = 17;
    MemoryEdits::RunAction(List::Program, Action::Reset, 17, "");
    for (int j = 0; j < Calculator::kProgramLines; ++j) {
        ASSERT_EQ(Line(j), "") << "line " << j;
    }
    EXPECT_EQ(Calculator::prgLine, 0);
}

// ---- Financial ----

TEST_F(MemoryEditsTest, TimesAndDivideTwelveWorkOnNAndIWhicheverRowWasClicked) {
    // Every row from 0 to 4 gives the same result. Worked numbers: N 30 × 12 = 360 and xI 6 ÷ 12 =
    // 0.5, then Divide12 gives back 30 and 6. These values are exact in binary, so EXPECT_EQ can
    // compare them. PV, PMT, FV and X must not change.
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        Calculator::Fin->N = 30;
        Calculator::Fin->xI = 6;
        Calculator::Fin->PV = -1000;
        Calculator::Fin->PMT = 20;
        Calculator::Fin->FV = 50;
        SetStack(1, 2, 3, 4);
        MemoryEdits::RunAction(List::Financial, Action::Times12, row, "");
        EXPECT_EQ(Calculator::Fin->N, 360);
        EXPECT_EQ(Calculator::Fin->xI, 0.5);
        MemoryEdits::RunAction(List::Financial, Action::Divide12, row, "");
        EXPECT_EQ(Calculator::Fin->N, 30);
        EXPECT_EQ(Calculator::Fin->xI, 6);
        EXPECT_EQ(Calculator::Fin->PV, -1000);
        EXPECT_EQ(Calculator::Fin->PMT, 20);
        EXPECT_EQ(Calculator::Fin->FV, 50);
        EXPECT_EQ(Calculator::Stk[1], 1);
    }
}

// The rows used are 1 for xI and 3 for PMT. Reset zeroes N, xI, PV and FV and sets Group back to
// 1. It keeps the Begin and Odd flags and leaves the registers alone.
TEST_F(MemoryEditsTest, FinancialClearPasteCopyAndReset) {
    Calculator::Fin->N = 30;
    Calculator::Fin->xI = 6;
    Calculator::Fin->PV = -1000;
    Calculator::Fin->PMT = 20;
    Calculator::Fin->FV = 50;
    Calculator::Fin->Begin = true;
    Calculator::Fin->Odd = true;
    Calculator::Fin->Group = 12;
    // A register value set here shows that a financial reset does not reach the registers.
    Calculator::StoReg[3] = 9;

    MemoryEdits::RunAction(List::Financial, Action::Clear, 3, "");
    EXPECT_EQ(Calculator::Fin->PMT, 0) << "Clear on the PMT row";
    EXPECT_EQ(Calculator::Fin->PV, -1000);
    EXPECT_EQ(Calculator::Fin->FV, 50);

    EXPECT_EQ(MemoryEdits::RunAction(List::Financial, Action::Copy, 1, "").clipboard, "6")
        << "the bare rate, no percent sign";
    // The pasted text is stored as typed, 7.5 and not 0.075.
    MemoryEdits::RunAction(List::Financial, Action::Paste, 1, "7.5");
    EXPECT_EQ(Calculator::Fin->xI, 7.5) << "taken as percent, unchanged";

    MemoryEdits::RunAction(List::Financial, Action::Reset, 0, "");
    EXPECT_EQ(Calculator::Fin->N, 0);
    EXPECT_EQ(Calculator::Fin->xI, 0);
    EXPECT_EQ(Calculator::Fin->PV, 0);
    EXPECT_EQ(Calculator::Fin->FV, 0);
    EXPECT_EQ(Calculator::Fin->Group, 1);
    EXPECT_TRUE(Calculator::Fin->Begin);
    EXPECT_TRUE(Calculator::Fin->Odd);
    EXPECT_EQ(Calculator::StoReg[3], 9);
}

// ---- Stack ----

TEST_F(MemoryEditsTest, RollsMoveTheFourLevelsAndKeepLastX) {
    // The fields are the expected T, Z, Y and X after one roll from SetStack(1, 2, 3, 4), which
    // puts X = 1 and T = 4. RollUp moves X to Y and wraps T round to X. RollDown moves T to Z and
    // wraps X round to T.
    struct Case {
        Action action;
        double t, z, y, x;
    };
    const Case cases[] = {
        {Action::RollUp, 3, 2, 1, 4},
        {Action::RollDown, 1, 4, 3, 2},
    };
    for (const auto& c : cases) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            SetStack(1, 2, 3, 4);
            // Any non-zero LAST X shows that rolls leave Stk[0] alone.
            Calculator::Stk[0] = 9;
            MemoryEdits::RunAction(List::Stack, c.action, row, "");
            EXPECT_EQ(Calculator::Stk[4], c.t);
            EXPECT_EQ(Calculator::Stk[3], c.z);
            EXPECT_EQ(Calculator::Stk[2], c.y);
            EXPECT_EQ(Calculator::Stk[1], c.x);
            EXPECT_EQ(Calculator::Stk[0], 9);
        }
        // With four levels, four rolls in the same direction must give back the starting order,
        // with LAST X still 9.
        SetStack(1, 2, 3, 4);
        for (int i = 0; i < 4; ++i) {
            MemoryEdits::RunAction(List::Stack, c.action, 0, "");
        }
        EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{9, 1, 2, 3, 4}))
            << "four rolls give the stack back";
    }
}

TEST_F(MemoryEditsTest, StackCellsFollowTheRowsFromTopToLastX) {
    // Rows T, Z, Y, X, Lst; paste touches only the clicked cell.
    const int kCell[] = {4, 3, 2, 1, 0};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        Calculator::Stk = {10, 11, 12, 13, 14};
        MemoryEdits::RunAction(List::Stack, Action::Paste, row, "-2.5");
        for (int cell = 0; cell < 5; ++cell) {
            EXPECT_EQ(Calculator::Stk[static_cast<size_t>(cell)], cell == kCell[row] ? -2.5 : 10 + cell);
        }
    }
    Calculator::Stk = {10, 11, 12, 13, 14};
    // Row 3 is X, which is Stk[1].
    MemoryEdits::RunAction(List::Stack, Action::Clear, 3, "");
    EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{10, 0, 12, 13, 14}));
    MemoryEdits::RunAction(List::Stack, Action::Reset, 0, "");
    EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{0, 0, 0, 0, 0})) << "LAST X too";
}

// ---- Menus ----

TEST_F(MemoryEditsTest, MenusOfferedForEachList) {
    using Items = std::vector<std::string>;
    // "-" entries are separators and sit in the lists exactly as the menu shows them.
    const Items stack = {"Copy", "Paste",        "Clear",        "-", "\u2191Roll Up", "\u2193Roll Down",
                         "-",    "Load File...", "Save File...", "-", "Reset Stack"};
    const Items financial = {
        "Copy",         "Paste", "Clear",          "-", "x12", "\u00f712", "-", "Load File...",
        "Save File...", "-",     "Reset Financial"};
    const Items registers = {"Insert",       "Delete",       "-", "Copy",           "Paste", "Clear", "-",
                             "Load File...", "Save File...", "-", "Reset Registers"};
    const Items lineMenu = {"Load File...", "Save File...", "-", "Insert Line",
                            "Delete Line",  "Clear Line",   "-", "Reset Program"};
    const Items topMenu = {"Load File...", "Save File...", "-", "Reset Program"};

    EXPECT_EQ(MemoryEdits::MenuItems(List::Stack, 0), stack);
    EXPECT_EQ(MemoryEdits::MenuItems(List::Financial, 0), financial);
    EXPECT_EQ(MemoryEdits::MenuItems(List::Registers, 0), registers);
    // Only rows 1..999 are editable lines. Row 0 and row 1000, which is past the last line, get
    // the short menu without line items.
    EXPECT_EQ(MemoryEdits::MenuItems(List::Program, 0), topMenu) << "row 0 has no line items";
    EXPECT_EQ(MemoryEdits::MenuItems(List::Program, 1), lineMenu);
    EXPECT_EQ(MemoryEdits::MenuItems(List::Program, 999), lineMenu);
    EXPECT_EQ(MemoryEdits::MenuItems(List::Program, 1000), topMenu);
}

// Text from another list's menu gives None, as do a separator, an empty string and the bare arrow,
// which only begins the Roll Up item.
TEST_F(MemoryEditsTest, ChosenItemsMapToActionsByTheirFirstTwoCharacters) {
    struct Case {
        List list;
        const char* text;
        Action action;
    };
    const Case cases[] = {
        {List::Stack, "\u2191Roll Up", Action::RollUp},
        {List::Stack, "\u2193Roll Down", Action::RollDown},
        {List::Stack, "Reset Stack", Action::Reset},
        {List::Stack, "Insert", Action::None},
        {List::Financial, "x12", Action::Times12},
        {List::Financial, "\u00f712", Action::Divide12},
        {List::Financial, "Clear", Action::Clear},
        {List::Registers, "Insert", Action::Insert},
        {List::Registers, "Delete", Action::Delete},
        {List::Registers, "Load File...", Action::LoadFile},
        {List::Registers, "Save File...", Action::SaveFile},
        {List::Program, "Insert Line", Action::Insert},
        {List::Program, "Delete Line", Action::Delete},
        {List::Program, "Clear Line", Action::Clear},
        {List::Program, "Reset Program", Action::Reset},
        {List::Program, "Copy", Action::None},
        {List::Registers, "-", Action::None},
        {List::Registers, "", Action::None},
        {List::Stack, "\u2191", Action::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryEdits::ActionOf(c.list, c.text), c.action) << c.text;
    }
}

// ---- Paste ----

TEST_F(MemoryEditsTest, PasteAcceptsOnlyOneFiniteNumberForTheWholeText) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Leading and trailing whitespace, including a non-breaking space, is accepted around a single
    // signed decimal. Thousands or decimal commas, a second sign or point, a bare exponent, hex,
    // infinities, NaN and an overflow such as 1e999 all give nullopt.
    const Case cases[] = {
        {"6", 6},
        {"  -1.5\t", -1.5},
        {"\n+2\r\n", 2},
        {"3e-4", 3e-4},
        {"1E3", 1000},
        {".5", 0.5},
        {"-0", -0.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1,000", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"++1", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
        {"\u00a05", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryEdits::ParsePastedNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// A refused paste sets outcome.refused, plays Error.wav and leaves register 5 at 105. It also
// keeps the typing state (bEdit, LastFn and bLift) and posts no event.
TEST_F(MemoryEditsTest, RefusedPastePlaysTheErrorSoundAndChangesNothing) {
    FillRegisters();
    Calculator::bEdit = true;
    Calculator::editNum = "12";
    Calculator::LastFn = "44";
    Calculator::bLift = false;
    const auto outcome = MemoryEdits::RunAction(List::Registers, Action::Paste, 5, "12 apples");
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(ErrorSoundPlayed());
    EXPECT_EQ(Reg(5), 105);
    EXPECT_TRUE(Calculator::bEdit) << "number entry goes on";
    EXPECT_EQ(Calculator::LastFn, "44") << "the pending STO stays";
    EXPECT_FALSE(Calculator::bLift);
    EXPECT_TRUE(calc.events.empty()) << "no redraw";
}

// EXPECT_EQ needs an exact round trip, so the copied text must carry enough digits. It must also
// have no comma, since a paste refuses commas, as "1,000" showed.
TEST_F(MemoryEditsTest, CopiedTextReadsBackAsTheSameNumber) {
    for (double value : {0.0, -2.5, 1.0 / 3.0, 1e-300, 6.02214076e23, -123456789012.5}) {
        const std::string text = MemoryEdits::CopyText(value);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(MemoryEdits::ParsePastedNumber(text), value) << text;
    }
}

// ---- Common ending and running programs ----

TEST_F(MemoryEditsTest, EveryActionEndsNumberEntryAndRedraws) {
    // Any action that changes a value ends number entry, clears the pending LastFn and posts
    // exactly one "update" event.
    Calculator::bEdit = true;
    Calculator::editNum = "12";
    Calculator::LastFn = "44";
    Calculator::bLift = false;
    MemoryEdits::RunAction(List::Stack, Action::Clear, 3, "");
    EXPECT_FALSE(Calculator::bEdit);
    EXPECT_EQ(Calculator::LastFn, "");
    EXPECT_EQ(calc.events, std::vector<std::string>{"update"});
}

// A copy leaves the machine as it was: a number being typed goes on, and
// after ENTER the next number still writes over X. An action that changes
// a value ends as a key does.
TEST_F(MemoryEditsTest, CopyLeavesEntryAndTheStackLiftAsTheyWere) {
    Calculator::bEdit = true;
    Calculator::editNum = "12";
    MemoryEdits::RunAction(List::Stack, Action::Copy, 3, "");
    EXPECT_TRUE(Calculator::bEdit) << "copy while typing";
    EXPECT_EQ(Calculator::editNum, "12");
    EXPECT_TRUE(calc.events.empty()) << "nothing to redraw";
    Calculator::Stk[1] = 7;
    // After ENTER the lift is off, so the next number typed writes over X.
    Calculator::Key36(); // ENTER: the lift is off
    ASSERT_FALSE(Calculator::bLift);
    MemoryEdits::RunAction(List::Stack, Action::Copy, 3, "");
    EXPECT_FALSE(Calculator::bLift) << "copy";
    // A paste changes a value, so it ends as a key does and turns the lift back on.
    MemoryEdits::RunAction(List::Stack, Action::Paste, 3, "5");
    EXPECT_TRUE(Calculator::bLift) << "paste";
}

// RunAction does nothing for LoadFile or SaveFile: entry stays open and no event is posted.
TEST_F(MemoryEditsTest, FileActionsAreLeftToTheCaller) {
    Calculator::bEdit = true;
    MemoryEdits::RunAction(List::Stack, Action::LoadFile, 3, "");
    MemoryEdits::RunAction(List::Stack, Action::SaveFile, 3, "");
    EXPECT_TRUE(Calculator::bEdit);
    EXPECT_TRUE(calc.events.empty());
}

TEST_F(MemoryEditsTest, EditsStopARunningProgramAndReadingsDoNot) {
    struct Case {
        List list;
        Action action;
        bool stops;
    };
    // The clicked row is 5 and the clipboard is "1", so the paste and the line clear have valid
    // input. Only the two copies leave the run going.
    const Case cases[] = {
        {List::Registers, Action::Insert, true}, {List::Registers, Action::Paste, true},
        {List::Program, Action::Clear, true},    {List::Program, Action::Reset, true},
        {List::Stack, Action::RollUp, true},     {List::Financial, Action::Times12, true},
        {List::Registers, Action::Copy, false},  {List::Stack, Action::Copy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        Calculator::bPrgRun = true;
        Calculator::prgLine = 5;
        MemoryEdits::RunAction(c.list, c.action, 5, "1");
        EXPECT_EQ(Calculator::bPrgRun, !c.stops);
    }
}

// A paused run has both flags cleared, and both "pause-stop" and "run-stop" events are recorded.
// Their order is not checked.
TEST_F(MemoryEditsTest, AnEditStopsAPausedRunAtOnce) {
    Calculator::bPrgRun = true;
    Calculator::bPause = true;
    MemoryEdits::RunAction(List::Registers, Action::Clear, 2, "");
    EXPECT_FALSE(Calculator::bPrgRun);
    EXPECT_FALSE(Calculator::bPause);
    EXPECT_NE(std::find(calc.events.begin(), calc.events.end(), "pause-stop"), calc.events.end());
    EXPECT_NE(std::find(calc.events.begin(), calc.events.end(), "run-stop"), calc.events.end());
}

TEST_F(MemoryEditsTest, ALineActionWorksOnTheClickedLineEvenIfARunMovedThePointer) {
    FillProgram();
    Calculator::bPrgRun = true;
    Calculator::prgLine = 9; // where the run went while the menu was open
    MemoryEdits::RunAction(List::Program, Action::Delete, 5, "");
    EXPECT_FALSE(Calculator::bPrgRun);
    EXPECT_EQ(Line(4), "L4");
    EXPECT_EQ(Line(5), "L6");
    EXPECT_EQ(Line(9), "L10");
    EXPECT_EQ(Calculator::prgLine, 5);
}

} // namespace
