/*
 * Calls the program keys directly as KeyNN functions on the EngineTest machine. Each test checks
 * the program pointer prgLine, the run and program-mode flags, dspLine, and the rows printed to
 * the tape while bPrint is on. Most tests are tables: each row resets the globals it depends on,
 * calls the key once and compares the results. StoreSteps fills lines with code 40 so that
 * viewing, stepping and memory counts have stored lines to act on. The last two tests check every
 * key at once: for the typed-number row, and for silence while printing is off.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/program_keys.h"
#include "support/engine_fixture.h"

using namespace Calculator;

using ProgramKeys = EngineTest;

namespace {

// Writes code 40 into each line from first to last inclusive. When last is below first it writes
// nothing, which the memory test uses (first 1, last 0) to keep the memory empty.
void StoreSteps(int64_t first, int64_t last) {
    for (int64_t line = first; line <= last; ++line) {
        PrgLst[static_cast<std::size_t>(line)] = "40";
    }
}

} // namespace

// Tape rows that carry X show it in the default format, FIX 2.
TEST_F(ProgramKeys, RunStartsFromLineOneAtTheEarliest) {
    struct Case {
        const char* rule;
        int64_t pointer;
        int64_t pointerAfter;
    };
    const Case cases[] = {
        {"from line 0 the run starts at line 1", 0, 1},
        {"from line 5 the run starts at line 5", 5, 5},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        // The fixture is shared across rows, so the pointer, the run flag and all three recorders
        // are reset for each row.
        prgLine = row.pointer;
        bPrgRun = false;
        calc.drawn.clear();
        calc.events.clear();
        tape.rows.clear();
        Key31();
        EXPECT_TRUE(bPrgRun);
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_EQ(calc.drawn, std::vector<std::string>{"  RUNNIN9  "});
        EXPECT_EQ(calc.events, std::vector<std::string>{"run-start"});
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ R/S ]->RUN", ""}}));
        EXPECT_NE(dspLine, "  RUNNIN9  ");
    }
}

// With bPrgRun already true, R/S only stops the run. The pointer stays at 4, nothing is drawn and
// no run-start event is recorded; only the STOP row is printed.
TEST_F(ProgramKeys, RunStopsARunningProgramWithoutTouchingTheTimer) {
    Global_Variables::bPrint = true;
    bPrgRun = true;
    prgLine = 4;
    Key31();
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(prgLine, 4);
    EXPECT_TRUE(calc.drawn.empty());
    EXPECT_TRUE(calc.events.empty());
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ R/S ]->STOP", ""}}));
}

TEST_F(ProgramKeys, SingleStepShowsTheLineAndRewindsAtTheEnd) {
    struct Case {
        const char* rule;
        bool programMode;
        int64_t pointer;
        int64_t pointerAfter;
        const char* display;
    };
    const Case cases[] = {
        {"empty line 0 stays at 0", false, 0, 0, "+000"},
        {"a stored line keeps the pointer", false, 3, 3, "+003,     40"},
        {"an empty line returns to line 0", true, 13, 0, "+013,"},
        {"line 999 returns to line 0", true, 999, 0, "+999,     40"},
        {"a pointer past the memory shows line 0", false, 1001, 0, "+000"},
    };
    StoreSteps(1, 12);
    PrgLst[999] = "40";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        bPrgMode = row.programMode;
        prgLine = row.pointer;
        // Number entry and a pending f are set before the call, so the checks show that SST leaves
        // both untouched.
        bEdit = true;
        LastFn = "42";
        Key32();
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_EQ(dspLine, row.display);
        EXPECT_TRUE(bEdit) << "SST leaves number entry open";
        EXPECT_EQ(LastFn, "42");
    }
}

TEST_F(ProgramKeys, BackStepMovesUpAndWrapsToTheLastStep) {
    struct Case {
        const char* rule;
        bool programMode;
        int64_t lastStep; // steps 1..lastStep hold code 40
        int64_t pointer;
        int64_t pointerAfter;
        const char* display;
    };
    const Case cases[] = {
        {"one line back", true, 12, 5, 4, "+004,     40"},
        {"from line 0 to the last stored step", true, 12, 0, 12, "+012,     40"},
        {"from line 0 with an empty memory stays at 0", true, 0, 0, 0, "+000"},
        {"outside program mode the line shows as well", false, 12, 1, 0, "+000"},
        {"outside program mode, wrapping", false, 12, 0, 12, "+012,     40"},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        InitMemory();
        StoreSteps(1, row.lastStep);
        bPrgMode = row.programMode;
        prgLine = row.pointer;
        tape.rows.clear();
        Key4332();
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_EQ(dspLine, row.display);
        ASSERT_FALSE(tape.rows.empty());
        // Only the first tape row is checked here, because BST may also print the line it shows,
        // as the next test pins.
        EXPECT_EQ(tape.rows[0], (TapeRow{"[ BST ] ", ""}));
    }
}

TEST_F(ProgramKeys, BackStepPrintsTheShownLineOnce) {
    Global_Variables::bPrint = true;
    StoreSteps(1, 3);
    bPrgMode = true;
    prgLine = 3;
    Key4332();
    const std::vector<TapeRow> expected = {{"[ BST ] ", ""}, {"[ + ]", "+002,     40"}};
    EXPECT_EQ(tape.rows, expected);
}

TEST_F(ProgramKeys, GotoMovesThePointerAndGotoZeroEndsARun) {
    struct Case {
        const char* rule;
        const char* target;
        bool running;
        int64_t pointerAfter;
        bool runningAfter;
        const char* tapeKeys;
    };
    // Key4333 reads its target from parVal and empties it afterwards. The targets 1000, -5 and
    // 1e300 leave the pointer at 7 and the run going, and the tape echoes 007. Text with no digits
    // reads as 000, so, like GTO 000, it ends a run.
    const Case cases[] = {
        {"GTO 250 only moves the pointer", "250", false, 250, false, "[ GTO ] 250"},
        {"GTO 005 during a run goes on running", "005", true, 5, true, "[ GTO ] 005"},
        {"GTO 000 ends a run at line 0", "000", true, 0, false, "[ GTO ] 000"},
        {"GTO 999 reaches the last line", "999", false, 999, false, "[ GTO ] 999"},
        {"a target past the memory is ignored", "1000", true, 7, true, "[ GTO ] 007"},
        {"a negative target is ignored", "-5", true, 7, true, "[ GTO ] 007"},
        {"a target beyond any integer is ignored", "1e300", true, 7, true, "[ GTO ] 007"},
        {"a target without digits reads as 000", "x", true, 0, false, "[ GTO ] 000"},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        prgLine = 7;
        bPrgRun = row.running;
        parVal = row.target;
        tape.rows.clear();
        Key4333();
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_EQ(bPrgRun, row.runningAfter);
        EXPECT_EQ(parVal, "");
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{row.tapeKeys, ""}}));
        EXPECT_FALSE(Global_Variables::bError);
    }
}

TEST_F(ProgramKeys, GotoDotMovesThePointerInEitherModeAndLeavesARunAlone) {
    struct Case {
        const char* rule;
        bool programMode;
        const char* target;
        int64_t pointerAfter;
        const char* display; // in program mode
        const char* tapeKeys;
    };
    const Case cases[] = {
        {"in program mode the new line shows", true, "007", 7, "+007,     40", "[ GTO ] 007"},
        {"000 in program mode shows line 0", true, "000", 0, "+000", "[ GTO ] 000"},
        {"outside program mode only the pointer moves", false, "012", 12, nullptr, "[ GTO ] 012"},
        {"an unreadable target keeps the pointer", false, "1e300", 3, nullptr, "[ GTO ] 003"},
    };
    Global_Variables::bPrint = true;
    StoreSteps(1, 12);
    SetStack(2.5);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        bPrgMode = row.programMode;
        bPrgRun = true;
        prgLine = 3;
        bEdit = true;
        parVal = row.target;
        tape.rows.clear();
        Key433348();
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_TRUE(bPrgRun);
        EXPECT_FALSE(bEdit);
        if (row.display != nullptr) {
            EXPECT_EQ(dspLine, row.display);
        }
        ASSERT_FALSE(tape.rows.empty());
        EXPECT_EQ(tape.rows.back(), (TapeRow{row.tapeKeys, " 2.50"}));
    }
}

// With entry open, GTO . prints only its own key row with X; no separate row for the typed number
// comes before it.
TEST_F(ProgramKeys, GotoDotPrintsNoTypedNumber) {
    Global_Variables::bPrint = true;
    SetStack(4);
    bEdit = true;
    parVal = "010";
    Key433348();
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ GTO ] 010", " 4.00"}}));
}

TEST_F(ProgramKeys, TestsStepOnceWhenTrueAndSkipWhenFalse) {
    struct Case {
        const char* rule;
        void (*key)();
        double x;
        double y;
        int64_t pointer;
        int64_t pointerAfter;
        const char* tapeKeys;
        const char* answer;
    };
    const Case cases[] = {
        {"x≤y with X = Y holds", Key4334, 3, 3, 10, 11, "[ X ≤ Y? ] =", "YES"},
        {"x≤y with X < Y holds", Key4334, -7, 2, 10, 11, "[ X ≤ Y? ] =", "YES"},
        {"x≤y with X > Y skips a line", Key4334, 2.5, 2, 10, 12, "[ X ≤ Y? ] =", "NO"},
        {"x≤y false at line 998 leaves the memory", Key4334, 1, 0, 998, 1000, "[ X ≤ Y? ] =", "NO"},
        {"x=0 with 0 holds", Key4335, 0, 5, 10, 11, "[ X = 0? ] =", "YES"},
        {"x=0 with -0 holds", Key4335, -0.0, 5, 10, 11, "[ X = 0? ] =", "YES"},
        {"x=0 with a tiny value skips a line", Key4335, 1e-99, 5, 10, 12, "[ X = 0? ] =", "NO"},
        {"x≤y with X not a number skips a line", Key4334, std::nan(""), 1, 10, 12, "[ X ≤ Y? ] =", "NO"},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        SetStack(row.x, row.y);
        prgLine = row.pointer;
        tape.rows.clear();
        row.key();
        EXPECT_EQ(prgLine, row.pointerAfter);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{row.tapeKeys, row.answer}}));
        EXPECT_EQ(Stk[2], row.y) << "the stack is left alone";
    }
}

// Outside a run, PSE only ends number entry and prints nothing. During a run it sets bPause and
// prints X, but records no calc event.
TEST_F(ProgramKeys, PauseHoldsOnlyARunningProgram) {
    Global_Variables::bPrint = true;
    SetStack(8);
    bEdit = true;
    Key4331();
    EXPECT_FALSE(bPause);
    EXPECT_FALSE(bEdit);
    EXPECT_TRUE(tape.rows.empty());

    bPrgRun = true;
    Key4331();
    EXPECT_TRUE(bPause);
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ PSE ] ", " 8.00"}}));
    EXPECT_TRUE(calc.events.empty()) << "the run timer starts the pause";
}

// P/R on keeps the pointer at 7 and shows that line with code 20, drops the pending f and keeps
// the typed number. P/R off ends entry, resets the pointer to 0 and shows X again as 6.00.
TEST_F(ProgramKeys, ProgramModeEntersAtThePointerAndLeavesToLineZero) {
    Global_Variables::bPrint = true;
    PrgLst[7] = "20";
    prgLine = 7;
    SetStack(6);
    bEdit = true;
    LastFn = "42";

    Key4231();
    EXPECT_TRUE(bPrgMode);
    EXPECT_EQ(prgLine, 7);
    EXPECT_EQ(dspLine, "+007,     20");
    EXPECT_EQ(LastFn, "");
    EXPECT_TRUE(bEdit) << "entering keeps the typed number";
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ P/R ] -> PRGM ON", ""}, {"[ x ]", "+007,     20"}}));

    tape.rows.clear();
    Key4231();
    EXPECT_FALSE(bPrgMode);
    EXPECT_FALSE(bEdit);
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(dspLine, " 6.00      ") << "the X display comes back";
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ P/R ] -> PRGM OFF", " 6.00"}}));
}

TEST_F(ProgramKeys, ClearProgramEmptiesMemoryOnlyInProgramMode) {
    Global_Variables::bPrint = true;
    StoreSteps(0, 999);
    prgLine = 40;
    LastFn = "42";
    Key4233();
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(LastFn, "");
    EXPECT_EQ(PrgLst[0], "40");
    EXPECT_EQ(PrgLst[999], "40");
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"Clear [ PRGM ]", ""}}));

    bPrgMode = true;
    prgLine = 40;
    tape.rows.clear();
    Key4233();
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(dspLine, "+000");
    for (const auto& line : PrgLst) {
        EXPECT_EQ(line, "");
    }
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"Clear [ PRGM ]", ""}}));
}

TEST_F(ProgramKeys, MemoryViewCountsFreeLinesOneToNineHundredNinetyNine) {
    struct Case {
        const char* rule;
        int64_t firstUsed;
        int64_t lastUsed;
        const char* display;
        const char* spoken;
    };
    const Case cases[] = {
        {"an empty memory has 999 free lines", 1, 0, " P-999 r-20",
         "999 Free program lines, 20 storage registers"},
        {"a full memory has none", 1, 999, " P-000 r-20", "000 Free program lines, 20 storage registers"},
        {"line 0 is not counted", 0, 0, " P-999 r-20", "999 Free program lines, 20 storage registers"},
        {"twelve steps", 1, 12, " P-987 r-20", "987 Free program lines, 20 storage registers"},
    };
    Global_Variables::bPrint = true;
    Settings_Vars::bSpeak = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        InitMemory();
        StoreSteps(row.firstUsed, row.lastUsed);
        tape.rows.clear();
        sys.spoken.clear();
        Key439();
        EXPECT_EQ(dspLine, row.display);
        EXPECT_EQ(sys.spoken, std::vector<std::string>{row.spoken});
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ MEM ] ", row.display}}));
    }
}

TEST_F(ProgramKeys, PrefixShowsTheRoundedMantissaDigits) {
    struct Case {
        const char* rule;
        int64_t digits;
        double x;
        const char* display;
    };
    // PREFIX shows X's mantissa rounded to nDigits digits, without sign, point or exponent.
    // 9.99999999999 rounds to 10 at ten digits, so a 1 followed by zeros is shown; halfway values
    // round away from zero, and ∞ shows zeros.
    const Case cases[] = {
        {"sign, point and exponent are dropped", 10, -123.456, "1234560000"},
        {"zero shows nDigits zeros", 10, 0.0, "0000000000"},
        {"sixteen digits", 16, 3.141592653589793, "3141592653589793"},
        {"rounded to nDigits digits", 10, 2.0 / 3.0, "6666666667"},
        {"a rounding that carries moves the exponent", 10, 9.99999999999, "1000000000"},
        {"small values", 12, -0.000123456789012345, "123456789012"},
        {"an infinite value shows zeros", 10, HUGE_VAL, "0000000000"},
        {"halfway rounds away from zero", 10, 1234567890.5, "1234567891"},
        {"halfway at sixteen digits", 16, 1234567890123456.5, "1234567890123457"},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        Settings_Vars::nDigits = row.digits;
        SetStack(row.x);
        tape.rows.clear();
        Key4236();
        EXPECT_EQ(dspLine, row.display);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ PREFIX ]", row.display}}));
    }
}

TEST_F(ProgramKeys, TypedNumberRowComesFirstForTheKeysThatPrintIt) {
    struct Case {
        const char* rule;
        void (*key)();
        bool printsTypedNumber;
    };
    // With X at 12 and entry open, the keys marked true print an untitled row holding the typed X
    // before their own rows; GTO ., PSE, P/R, CLEAR PRGM and PREFIX do not.
    const Case cases[] = {
        {"R/S", Key31, true},    {"SST", Key32, true},           {"BST", Key4332, true},
        {"GTO", Key4333, true},  {"x≤y", Key4334, true},         {"x=0", Key4335, true},
        {"MEM", Key439, true},   {"GTO .", Key433348, false},    {"PSE", Key4331, false},
        {"P/R", Key4231, false}, {"CLEAR PRGM", Key4233, false}, {"PREFIX", Key4236, false},
    };
    Global_Variables::bPrint = true;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        // Each row starts outside program mode and any run, at pointer 0, with parVal 005, so GTO
        // has a target in range.
        bPrgMode = false;
        bPrgRun = false;
        prgLine = 0;
        SetStack(12);
        bEdit = true;
        parVal = "005";
        tape.rows.clear();
        row.key();
        const bool typedRowFirst = !tape.rows.empty() && tape.rows[0] == TapeRow{"", " 12.00"};
        EXPECT_EQ(typedRowFirst, row.printsTypedNumber);
    }
}

TEST_F(ProgramKeys, NothingPrintsWhilePrintingIsOff) {
    // R/S and P/R appear twice, so each key is called in both of its states. bPrint is never set
    // here, and no key may raise an error along the way.
    void (*const keys[])() = {Key31,   Key31,   Key32,   Key4331, Key4332, Key4333, Key433348,
                              Key4334, Key4335, Key4231, Key4231, Key4233, Key439,  Key4236};
    PrgLst[1] = "40";
    bEdit = true;
    for (auto* key : keys) {
        key();
    }
    EXPECT_TRUE(tape.rows.empty());
    EXPECT_FALSE(Global_Variables::bError);
}
