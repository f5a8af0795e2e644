/*
 * Tests for the engine's keyboard. They check which key sequences may be recorded or stored in a
 * program line, and that each recorded sequence run as a program step leaves the same state as
 * pressing it live. They also cover program mode, SST, CLX, OFF, brightness, error reporting and
 * pauses. The fixture loads a fixed state before each comparison run and snapshots everything a
 * key can change, so the two runs can be compared field by field.
 */
#include "support/engine_fixture.h"

#include <set>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/keyboard.h"
#include "engine/run.h"
#include "engine/tvm_brain.h"
#include "support/keyboard_sequences.h"

using namespace Calculator;

namespace {

// Every one-, two- and three-field sequence built from 66 field values is compared with the
// keyboard's own list: 66 + 66² + 66³ = 291918 sequences, minus the 66 that start with 43|33|, so
// 291852 are checked, above the 250000 floor.
TEST(KeyboardForms, RecordableSequencesAreExactlyTheKeyboardsOwn) {
    std::set<std::string> expected;
    for (const auto& r : KeyboardSequences()) {
        expected.insert(r.seq);
    }
    std::vector<std::string> fields;
    for (int v = 0; v <= 60; ++v) {
        fields.push_back(std::to_string(v));
    }
    // Leading zeros, an empty field and a non-numeric field test that only the exact spellings on
    // the keyboard's list are accepted.
    fields.insert(fields.end(), {"00", "05", "010", "", "x"});
    int checked = 0;
    std::vector<std::string> wrong;
    auto check = [&](const std::string& seq) {
        if (seq.starts_with("43|33|")) {
            return; // GTO lines are checked below
        }
        if (IsRecordable(seq) != expected.contains(seq)) {
            wrong.push_back(seq);
        }
        ++checked;
    };
    for (const auto& a : fields) {
        check(a);
        for (const auto& b : fields) {
            check(a + "|" + b);
            for (const auto& c : fields) {
                check(a + "|" + b + "|" + c);
            }
        }
    }
    EXPECT_GT(checked, 250000);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    for (int line = 0; line <= 999; ++line) {
        std::string digits = std::to_string(line);
        // Pads the line number to three digits, e.g. 7 becomes 007 and 42 becomes 042, the only
        // form accepted after 43|33|.
        digits.insert(0, 3 - digits.size(), '0');
        EXPECT_TRUE(IsRecordable("43|33|" + digits)) << digits;
    }
    // Too few digits, a padded two-digit form, four digits, an extra field and a four-field
    // sequence must all be rejected.
    for (const char* seq : {"43|33|5", "43|33|05", "43|33|1000", "43|33|48|123", "1|2|3|4"}) {
        EXPECT_FALSE(IsRecordable(seq)) << seq;
    }
}

TEST(KeyboardForms, WhatAFileMayPutInAProgramLine) {
    const struct {
        const char* rule;
        int64_t line;
        const char* text;
        bool storable;
    } cases[] = {
        {"an empty line, anywhere", 0, "", true},          {"an empty line", 999, "", true},
        {"a recorded step in line 0", 0, "44|10|5", true}, {"a recorded step", 7, "43|33|005", true},
        {"the ALG mark in line 0", 0, "42|26", true},      {"the ALG mark elsewhere", 1, "42|26", false},
        {"the ALG mark with a blank", 0, "42|26 ", false}, {"no key sequence in line 0", 0, "ALG", false},
        {"a key that acts at once", 0, "42|31", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStorableLine(c.line, c.text), c.storable) << c.rule;
    }
}

// The state a key can change, for comparing a key run live with the same
// sequence run as a program step.
struct Snapshot {
    std::array<double, kStackSize> stk;
    std::array<double, 20> regs;
    std::array<double, 5> fin;
    bool begin;
    bool odd;
    int64_t decs;
    std::string fix;
    std::string date;
    bool error;
    std::string title;
    std::string message;
    std::vector<TapeRow> tape;
    bool run;
    // The defaulted equality compares every field, so any difference between the live and program
    // runs fails the test.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class KeyboardTest : public EngineTest {
  protected:
    // A state every key acts on: numbers on the stack, in registers, in the
    // financial registers and statistics sums.
    void Prepare() {
        // Calls SetUp again so the second run of a pair starts from the same fresh state as the
        // first.
        SetUp();
        tape.rows.clear();
        // Printing is on, so the tape rows a key produces are part of the comparison.
        Global_Variables::bPrint = true;
        Stk = {1.5, 2.5, 4, 8, 16};
        for (std::size_t r = 0; r < 20; ++r) {
            StoReg[r] = static_cast<double>(r) + 3;
        }
        Fin->N = 12;
        Fin->xI = 1;
        Fin->PV = -1000;
        Fin->PMT = 50;
        Fin->FV = 100;
        prgLine = 1;
        DisplayX();
    }

    Snapshot Take() const {
        // regs starts empty and is filled just below from the first 20 entries of StoReg.
        Snapshot s{Stk,
                   {},
                   {Fin->N, Fin->xI, Fin->PV, Fin->PMT, Fin->FV},
                   Fin->Begin,
                   Fin->Odd,
                   Settings_Vars::nDecs,
                   Settings_Vars::fixMode,
                   Settings_Vars::fDate,
                   Global_Variables::bError,
                   Global_Variables::errTitle,
                   Global_Variables::errMsg,
                   tape.rows,
                   bPrgRun};
        std::copy_n(StoReg.begin(), 20, s.regs.begin());
        return s;
    }
};

TEST_F(KeyboardTest, EveryRecordedSequenceRunsFromAProgramAsItDoesLive) {
    int compared = 0;
    for (const auto& [seq, key] : KeyboardSequences()) {
        int64_t last = 0;
        // The executor row's pointer field tells whether running the step advances the program
        // pointer; last is only an out-parameter here.
        const Executor::Row* row = Executor::FindRow(Executor::Table(), seq, last);
        ASSERT_NE(row, nullptr) << seq;
        SCOPED_TRACE(seq);
        Prepare();
        PressSequence(seq);
        const Snapshot live = Take();
        const int64_t livePointer = prgLine;

        Prepare();
        PrgLst[1] = seq;
        ExecuteCommand();
        EXPECT_EQ(Take(), live);
        // A step whose row says Next leaves the pointer one line further than the live press did,
        // e.g. 1 live becomes 2 from the program.
        EXPECT_EQ(prgLine, livePointer + (row->pointer == Executor::Pointer::Next ? 1 : 0));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(KeyboardTest, ProgramModeRecordsStepsAndActsOnTheImmediateKeys) {
    PressSequence("42|31"); // P/R
    ASSERT_TRUE(bPrgMode);
    for (const char* seq : {"1", "43|9", "40", "42|36", "42|40", "43|33|48|001", "44|48|11", "43|32", "35"}) {
        PressSequence(seq);
        // Each press is followed by its release, as a user would key it.
        ReleaseKey();
    }
    // 1 and 40 went to lines 1 and 2; GTO . 001 moved to line 1, so STO . n
    // replaced line 2; BST went back to line 1 and CLX replaced line 2.
    // MEM, PREFIX, f +, GTO . and BST stored nothing.
    EXPECT_EQ(PrgLst[1], "1");
    EXPECT_EQ(PrgLst[2], "35");
    EXPECT_EQ(PrgLst[3], "");
    EXPECT_EQ(prgLine, 2);
    PressSequence("42|31");
    EXPECT_FALSE(bPrgMode);
    EXPECT_EQ(prgLine, 0);
}

TEST_F(KeyboardTest, SstExecutesTheShownLineOnTheRelease) {
    PrgLst[1] = "7";
    PrgLst[2] = "36";
    prgLine = 1;
    PressSequence("32");
    EXPECT_EQ(LastFn, "SST");
    EXPECT_EQ(Stk[1], 0); // nothing done on the press
    ASSERT_FALSE(calc.drawn.empty());
    // The press only redraws the display with the current line.
    EXPECT_EQ(calc.drawn.back(), dspLine);
    ReleaseKey();
    EXPECT_EQ(Stk[1], 7);
    EXPECT_EQ(prgLine, 2);
    EXPECT_FALSE(Global_Variables::buUpEvent);
    EXPECT_EQ(sys.sounds.back().first, "ClickUp.wav");
}

TEST_F(KeyboardTest, ClxDeletesADigitLiveButIsStoredAsClx) {
    Settings_Vars::bDelDigit = true;
    PressSequence("1");
    PressSequence("2");
    PressSequence("35");
    // With bDelDigit set, CLX during entry removes the last digit: 12 becomes 1.
    EXPECT_EQ(Stk[1], 1);
    PressSequence("42|31");
    PressSequence("35");
    EXPECT_EQ(PrgLst[1], "35");
}

TEST_F(KeyboardTest, WhileOffOnlyOnActsAndAPressDuringARunOnlyStopsIt) {
    PressSequence("41");
    EXPECT_TRUE(Global_Variables::bOFF);
    // While off, the digit key is ignored.
    PressSequence("5");
    EXPECT_EQ(Stk[1], 0);
    PressSequence("41");
    EXPECT_FALSE(Global_Variables::bOFF);

    bPrgRun = true;
    // A press during a run stops the run without entering the digit.
    PressSequence("5");
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(Stk[1], 0);

    Settings_Vars::bOnKeyQuit = true;
    // With bOnKeyQuit set, ON asks to quit instead of switching off.
    EXPECT_EQ(PressSequence("41"), KeyOutcome::Quit);
    EXPECT_FALSE(Global_Variables::bOFF);
    // A sequence that is not on the keyboard reports Unknown.
    EXPECT_EQ(PressSequence("46|1"), KeyOutcome::Unknown);
}

TEST_F(KeyboardTest, BrightnessStepsWithinItsRangeAndSetsTheDisplayColour) {
    for (int i = 0; i < 10; ++i) {
        // Ten steps down are enough to reach 0, and the value stays there.
        PressSequence("42|30");
    }
    EXPECT_EQ(Settings_Vars::iDspBrth, 0);
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{105, 115, 90}));
    for (int i = 0; i < 9; ++i) {
        // Nine steps up from 0 reach 9, whose colour is also checked.
        PressSequence("42|40");
    }
    EXPECT_EQ(Settings_Vars::iDspBrth, 9);
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{210, 230, 180}));
}

TEST_F(KeyboardTest, TheReleaseReportsAPendingError) {
    PressSequence("0");
    PressSequence("22"); // 1/x of 0
    EXPECT_TRUE(Global_Variables::bError);
    // The release clears the error flag, raises a single alert and asks for a redraw.
    ReleaseKey();
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(sys.alerts.size(), 1u);
    EXPECT_EQ(calc.events.back(), "update");
}

TEST_F(KeyboardTest, AnErrorReportedDuringARunStillStopsTheRun) {
    PrgLst[1] = "10"; // ÷ by 0 fails
    PrgLst[2] = "1";
    PrgLst[3] = "2";
    SetStack(0, 5);
    PressSequence("31");
    RunTick();
    EXPECT_TRUE(Global_Variables::bError);
    ReleaseKey(); // R/S let go after the first step
    EXPECT_EQ(sys.alerts.size(), 1u);
    RunTick();
    // The next tick sees the reported error and ends the run.
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(calc.events.back(), "visible:1"); // the stop tick shows the display steadily
    EXPECT_EQ(prgLine, 2);                      // line 2 never ran
    // The failed division left both operands where they were.
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(Stk[2], 5);
}

TEST_F(KeyboardTest, AKeyDuringAPauseStopsTheRunAtOnceAndTypingIsKept) {
    PrgLst[1] = "43|31"; // PSE
    PrgLst[2] = "40";
    Global_Variables::bPrint = true;
    PressSequence("31");
    RunTick();
    ASSERT_TRUE(bPause);
    calc.events.clear();
    tape.rows.clear();

    PressSequence("1"); // only stops the run
    EXPECT_FALSE(bPrgRun);
    EXPECT_FALSE(bPause);
    EXPECT_EQ(calc.events, (std::vector<std::string>{"pause-stop", "run-stop", "update", "visible:1"}));
    // The stop shows on the tape as a single R/S row.
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ R/S ]->STOP", ""}}));

    // Typing after the stop makes one number: no late stop closes the entry.
    PressSequence("5");
    PressSequence("6");
    EXPECT_EQ(Stk[1], 56);
    EXPECT_EQ(prgLine, 2);
}

} // namespace
