/*
 * Tests the program memory: how a stored line is laid out on the display and in the memory column,
 * how the pointer and display handle empty or out-of-range lines, and how steps entered in program
 * mode are stored after the pointer. Each test sets the shared engine state from the EngineTest
 * fixture (PrgLst, prgLine, bPrgMode and the flags), then calls DisplayPrg, PrgmDisplay or
 * PrgCodeEntry. It then checks dspLine, the pointer, the stored lines and the tape rows. The
 * table-driven tests wrap each row in SCOPED_TRACE so that a failing row names its rule.
 */
#include <string>
#include <vector>

#include "engine/keystroke_texts.h"
#include "engine/program.h"
#include "support/engine_fixture.h"

using namespace Calculator;

using ProgramMemory = EngineTest;

namespace {

struct LineTextCase {
    const char* rule;
    const char* line;
    const char* display;      // dspLine with the line stored at line 12
    const char* memoryColumn; // PrgmDisplay of line 12
};

// The memory column is nine characters wide when it has a layout, as in "   44   5" for "44|5".
// Four fields, a field too long for the column, or an empty last field leave the column empty
// while the display still shows a text.
const LineTextCase kLineTexts[] = {
    {"plain two-digit key: five blanks", "20", "+012,     20", "       20"},
    {"digit key: six blanks", "5", "+012,      5", "        5"},
    {"prefixed two-digit key", "42|11", "+012,  42 11", "   42  11"},
    {"prefixed digit: two blanks before it", "44|5", "+012,  44  5", "   44   5"},
    {"register arithmetic with a digit", "44|10|3", "+012,44 10 3", "44,10   3"},
    {"register arithmetic with a financial register", "44|10|11", "+012,44,10, 11", "44,10, 11"},
    {"GTO with its three digits", "43|33|005", "+012,43,33,005", "43,33,005"},
    {"four fields from a file: whole text, no column", "1|2|3|4", "+012,      1|2|3|4", ""},
    {"three fields with a one-character first field", "4|10|3", "+012,  10  3", "        3"},
    {"first field too long for the column", "444|10|3", "+012,  10  3", ""},
    {"last field too long for the column", "43|33|0005", "+012,43 33 0005", ""},
    {"empty last field", "44|", "+012,  44  ", ""},
    {"non-ASCII field counts characters", "4∆|10|3", "+012,4∆ 10 3", "4∆,10   3"},
};

} // namespace

TEST_F(ProgramMemory, LineTextsOnDisplayAndInMemoryColumn) {
    for (const auto& row : kLineTexts) {
        SCOPED_TRACE(row.rule);
        PrgLst[12] = row.line;
        prgLine = 12;
        DisplayPrg();
        EXPECT_EQ(dspLine, row.display);
        EXPECT_EQ(Global_Methods::PrgmDisplay(12), row.memoryColumn);
    }
}

TEST_F(ProgramMemory, DisplayOfLinesWithoutCodes) {
    struct Case {
        const char* rule;
        int64_t pointer;
        const char* line;
        const char* display;
        int64_t pointerAfter;
    };
    const Case cases[] = {
        {"line 0 shows +000 even with a loaded text", 0, "40", "+000", 0},
        {"empty line shows its number and the comma", 7, "", "+007,", 7},
        {"pointer past the memory returns to line 0", 1000, "", "+000", 0},
        {"pointer below 0 returns to line 0", -1, "", "+000", 0},
        {"last line", 999, "49", "+999,     49", 999},
    };
    // Printing is on so the test can check which lines add a tape row.
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        const int64_t index = row.pointer >= 0 && row.pointer < kProgramLines ? row.pointer : 0;
        PrgLst[static_cast<std::size_t>(index)] = row.line;
        prgLine = row.pointer;
        tape.rows.clear();
        DisplayPrg();
        EXPECT_EQ(dspLine, row.display);
        EXPECT_EQ(prgLine, row.pointerAfter);
        const bool printed = row.pointerAfter != 0 && std::string(row.line) != "";
        EXPECT_EQ(tape.rows.size(), printed ? 1U : 0U);
        // Empties the line again so the next row starts from blank memory.
        PrgLst[static_cast<std::size_t>(index)].clear();
    }
}

TEST_F(ProgramMemory, MemoryColumnReadsLineZeroForAnIndexOutsideTheMemory) {
    PrgLst[999] = "40";
    EXPECT_EQ(Global_Methods::PrgmDisplay(-5), "");
    EXPECT_EQ(Global_Methods::PrgmDisplay(1000), "");
    PrgLst[0] = "20";
    EXPECT_EQ(Global_Methods::PrgmDisplay(-5), "       20");
    EXPECT_EQ(Global_Methods::PrgmDisplay(999), "       40");
}

namespace {

// One entry run: the starting pointer, the steps typed in order, and the pointer and display
// expected after the last step.
struct EntryCase {
    const char* rule;
    int64_t startLine;
    std::vector<std::string> steps;
    int64_t lineAfter;
    const char* display;
};

const EntryCase kEntries[] = {
    {"from line 0 the first step goes to line 1", 0, {"1"}, 1, "+001,      1"},
    {"from -1 the first step goes to line 1", -1, {"20"}, 1, "+001,     20"},
    {"steps follow one another", 0, {"1", "36", "43|33|005"}, 3, "+003,43,33,005"},
    {"from line 5 the step goes to line 6", 5, {"42|2"}, 6, "+006,  42  2"},
};

} // namespace

TEST_F(ProgramMemory, EntryStoresStepsAfterThePointer) {
    for (const auto& row : kEntries) {
        SCOPED_TRACE(row.rule);
        // Each row starts from cleared memory, so steps from an earlier row cannot satisfy this
        // row's checks.
        InitMemory();
        bPrgMode = true;
        prgLine = row.startLine;
        for (const auto& step : row.steps) {
            PrgCodeEntry(step);
        }
        EXPECT_EQ(prgLine, row.lineAfter);
        EXPECT_EQ(dspLine, row.display);
        const int64_t first = row.lineAfter - static_cast<int64_t>(row.steps.size()) + 1;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            EXPECT_EQ(PrgLst[static_cast<std::size_t>(first) + i], row.steps[i]);
        }
        EXPECT_FALSE(Global_Variables::bError);
    }
}

TEST_F(ProgramMemory, EntryFromLineZeroEmptiesALoadedLineZero) {
    bPrgMode = true;
    PrgLst[0] = "40";
    prgLine = 0;
    PrgCodeEntry("20");
    EXPECT_EQ(PrgLst[0], "");
    EXPECT_EQ(PrgLst[1], "20");
}

TEST_F(ProgramMemory, EntryOverwritesEvenInInsertMode) {
    bPrgMode = true;
    Settings_Vars::bPrgIns = true;
    PrgLst[1] = "40";
    PrgLst[2] = "30";
    prgLine = 0;
    PrgCodeEntry("20");
    EXPECT_EQ(PrgLst[1], "20");
    EXPECT_EQ(PrgLst[2], "30");
    EXPECT_EQ(PrgLst[3], "");
}

// A stored step closes number entry, turns off undo, re-enables stack lift and clears the pending
// prefix and parameter.
TEST_F(ProgramMemory, EntryResetsTheEntryState) {
    bPrgMode = true;
    bEdit = true;
    bUndo = true;
    bLift = false;
    parVal = "12";
    LastFn = "43|33";
    PrgCodeEntry("43|33|123");
    EXPECT_FALSE(bEdit);
    EXPECT_FALSE(bUndo);
    EXPECT_TRUE(bLift);
    EXPECT_EQ(parVal, "");
    EXPECT_EQ(LastFn, "");
}

TEST_F(ProgramMemory, EntryPastTheLastLineRaisesOverflow) {
    bPrgMode = true;
    prgLine = 998;
    PrgLst[999] = "40";
    PrgCodeEntry("20");
    EXPECT_EQ(PrgLst[999], "20");
    EXPECT_EQ(prgLine, 999);
    EXPECT_FALSE(Global_Variables::bError);

    PrgCodeEntry("30");
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: Program Memory Overflow");
    EXPECT_EQ(Global_Variables::errMsg, "Program Memory Full");
    EXPECT_EQ(PrgLst[999], "20");
    EXPECT_EQ(prgLine, 999);
    EXPECT_EQ(dspLine, "+999,     20");
}

TEST_F(ProgramMemory, EachStoredStepPrintsOneTapeRow) {
    bPrgMode = true;
    Global_Variables::bPrint = true;
    prgLine = 2;
    PrgCodeEntry("43|33|005");
    PrgCodeEntry("44|10|11");
    const std::vector<TapeRow> expected = {
        {"[ g ] [ GTO ] 005", "+003,43,33,005"},
        {"[ STO ] [ ÷ ] [ n ]", "+004,44,10, 11"},
    };
    EXPECT_EQ(tape.rows, expected);
}

// Both sound settings are on, yet storing a step must queue no sound.
TEST_F(ProgramMemory, EntryPlaysNoSound) {
    Settings_Vars::bClickSnd = true;
    Settings_Vars::bEffSnd = true;
    bPrgMode = true;
    PrgCodeEntry("20");
    EXPECT_TRUE(sys.sounds.empty());
}
