/*
 * Exercises the three clear keys, CLX, CLEAR Σ and CLEAR REG, and then reads the shared engine
 * state: Stk, StoReg and Nj, Fin, bLift, bEdit, LastFn and the tape. The keys are pressed through
 * EntryKeys::Press, PressSequence or program lines run by ExecuteCommand. Each clear pushes undo
 * records such as "STK|level|value", "REG|index|value|count" or "FIN|name|value" and leaves its
 * marker in LastFn. A press that directly follows its own marker is a repeat: it empties the whole
 * undo list and clears the marker, so the press after that counts as a first press again.
 */
#include "support/engine_fixture.h"
#include "support/entry_keys.h"

#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/keyboard.h"
#include "engine/tvm_brain.h"

using namespace Calculator;

using ClearKeys = EngineTest;

namespace {

using Records = std::vector<std::string>;

// Registers j = 0..99 hold 10 + j with repeat count j + 2.
void FillRegisters() {
    for (size_t j = 0; j < StoReg.size(); ++j) {
        StoReg[j] = 10.0 + static_cast<double>(j);
        Nj[j] = static_cast<int64_t>(j) + 2;
    }
}

// A first CLX saves the old X (7) as "STK|1|7", zeroes Stk[1] and turns lift off. The digit typed
// next then overwrites the 0 instead of pushing it up, and the other levels keep their values.
TEST_F(ClearKeys, ClxSavesXAndDisablesLift) {
    Stk = {2, 7, 3, 4, 5};
    bLift = true;
    EntryKeys::Press("CLX");
    EXPECT_EQ(Stk, (std::array<double, 5>{2, 0, 3, 4, 5}));
    EXPECT_EQ(UndoStack, (Records{"STK|1|7"}));
    EXPECT_EQ(LastFn, "35");
    EXPECT_TRUE(bUndo);
    EXPECT_FALSE(bLift);
    EntryKeys::Press("5");
    EXPECT_EQ(Stk, (std::array<double, 5>{2, 5, 3, 4, 5})) << "the next number replaces the 0";
}

// CLX appends to the records already there, but a second CLX in a row drops every record,
// including the two older ones, and clears bUndo and the marker. X stays 0 and lift stays off.
TEST_F(ClearKeys, ClxRepeatEmptiesTheWholeUndoList) {
    SetStack(7);
    UndoStack = {"DEL|+12", "STK|1|4"};
    EntryKeys::Press("CLX");
    EXPECT_EQ(UndoStack, (Records{"DEL|+12", "STK|1|4", "STK|1|7"}));

    EntryKeys::Press("CLX");
    EXPECT_TRUE(UndoStack.empty());
    EXPECT_FALSE(bUndo);
    EXPECT_EQ(LastFn, "");
    EXPECT_FALSE(bLift);
    EXPECT_EQ(Stk[1], 0);

    EntryKeys::Press("CLX");
    EXPECT_EQ(UndoStack, (Records{"STK|1|0"})) << "a third press is a first press again";
    EXPECT_EQ(LastFn, "35");
}

// Typing is ended by CLX, and the saved record holds the typed 123.
TEST_F(ClearKeys, ClxWhileTypingSavesTheTypedValue) {
    EntryKeys::Press("123 CLX");
    EXPECT_EQ(UndoStack, (Records{"STK|1|123"}));
    EXPECT_FALSE(bEdit);
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(Stk[2], 0);
}

// ENTER between the presses replaces the CLX marker, so the second CLX records the 0 left by the
// first instead of emptying the list.
TEST_F(ClearKeys, ClxAfterAnotherKeyIsAFirstPress) {
    SetStack(7, 3);
    EntryKeys::Press("CLX ENTER CLX");
    EXPECT_EQ(UndoStack, (Records{"STK|1|7", "STK|1|0"}));
}

// Unlike CLX, CLEAR Σ starts a fresh undo list, so the earlier "STK|1|8" is gone. It saves
// registers 1 to 6 by index as value and count, for example register 1 as 11 with count 3 from
// FillRegisters, and then stack levels 1 to 4. Only those registers become 0 with count 1.
// Registers 0, 7 and 99 and Stk[0] are kept, and lift ends up on although it was off.
TEST_F(ClearKeys, ClearSigmaClearsSumsAndStack) {
    FillRegisters();
    Stk = {9, 1.5, -2, 3, 4};
    bLift = false;
    UndoStack = {"STK|1|8"};
    EntryKeys::Press("f CLSIGMA");
    EXPECT_EQ(UndoStack, (Records{"REG|1|11|3", "REG|2|12|4", "REG|3|13|5", "REG|4|14|6", "REG|5|15|7",
                                  "REG|6|16|8", "STK|1|1.5", "STK|2|-2", "STK|3|3", "STK|4|4"}));
    for (size_t j = 1; j <= 6; ++j) {
        EXPECT_EQ(StoReg[j], 0) << j;
        EXPECT_EQ(Nj[j], 1) << j;
    }
    EXPECT_EQ(StoReg[0], 10);
    EXPECT_EQ(Nj[0], 2);
    EXPECT_EQ(StoReg[7], 17);
    EXPECT_EQ(Nj[7], 9);
    EXPECT_EQ(StoReg[99], 109);
    EXPECT_EQ(Stk, (std::array<double, 5>{9, 0, 0, 0, 0}));
    EXPECT_EQ(LastFn, "42|32");
    EXPECT_TRUE(bUndo);
    EXPECT_TRUE(bLift);
    EntryKeys::Press("5");
    EXPECT_EQ(Stk[2], 0) << "the cleared 0 is lifted";
    EXPECT_EQ(Stk[1], 5);
}

// After the f prefix the second CLEAR Σ is not a repeat. It builds a new list from the already
// cleared registers (value 0, count 1) and the zeroed stack.
TEST_F(ClearKeys, ClearSigmaFromKeyboardAlwaysClears) {
    FillRegisters();
    SetStack(1, 2, 3, 4);
    EntryKeys::Press("f CLSIGMA f CLSIGMA");
    EXPECT_EQ(UndoStack, (Records{"REG|1|0|1", "REG|2|0|1", "REG|3|0|1", "REG|4|0|1", "REG|5|0|1",
                                  "REG|6|0|1", "STK|1|0", "STK|2|0", "STK|3|0", "STK|4|0"}));
    EXPECT_EQ(LastFn, "42|32");
}

// Without the prefix, pressing the key twice in a row clears and then empties the list. A third
// and fourth press do the same again, and a fifth, single press records once more and restores the
// marker.
TEST_F(ClearKeys, RepeatedClearOnlyEmptiesTheUndoList) {
    struct RepeatCase {
        const char* rule;
        const char* keys;
        const char* marker;
    };
    constexpr RepeatCase kCases[] = {
        {"ClearSigmaTwice", "CLSIGMA CLSIGMA", "42|32"},
        {"ClearRegTwice", "CLREG CLREG", "42|35"},
    };
    for (const RepeatCase& c : kCases) {
        SCOPED_TRACE(c.rule);
        InitMemory();
        EndOfEditing();
        FillRegisters();
        EntryKeys::Press(c.keys);
        EXPECT_TRUE(UndoStack.empty());
        EXPECT_FALSE(bUndo);
        EXPECT_EQ(LastFn, "");
        EXPECT_TRUE(bLift);
        EXPECT_EQ(StoReg[1], 0);
        EntryKeys::Press(c.keys);
        EXPECT_TRUE(UndoStack.empty()) << "a third press clears again, the fourth empties";
        // Keeps only the text before the first blank, so this presses the key once.
        EntryKeys::Press(std::string(c.keys).substr(0, std::string(c.keys).find(' ')));
        EXPECT_FALSE(UndoStack.empty());
        EXPECT_EQ(LastFn, c.marker);
    }
}

// CLEAR REG writes 110 records in this order: all 100 registers by index, stack levels 0 to 4,
// then N, I, PV, PMT and FV. Everything recorded becomes 0 and Group returns to 1, while Begin and
// Odd keep their true values.
TEST_F(ClearKeys, ClearRegClearsEverythingInRecordOrder) {
    FillRegisters();
    Stk = {9, 1, 2, 3, 4};
    Fin->N = 360;
    Fin->xI = 0.5;
    Fin->PV = 1000;
    Fin->PMT = -599.55;
    Fin->FV = 0;
    Fin->Group = 4;
    Fin->Begin = true;
    Fin->Odd = true;
    Global_Variables::bError = true;
    UndoStack = {"STK|1|8"};

    EntryKeys::Press("f CLREG");

    ASSERT_EQ(UndoStack.size(), 110U);
    for (size_t j = 0; j < 100; ++j) {
        EXPECT_EQ(UndoStack[j],
                  "REG|" + std::to_string(j) + "|" + std::to_string(10 + j) + "|" + std::to_string(j + 2));
    }
    EXPECT_EQ(Records(UndoStack.begin() + 100, UndoStack.end()),
              (Records{"STK|0|9", "STK|1|1", "STK|2|2", "STK|3|3", "STK|4|4", "FIN|N|360", "FIN|I|0.5",
                       "FIN|PV|1000", "FIN|PMT|-599.55", "FIN|FV|0"}));
    for (size_t j = 0; j < 100; ++j) {
        EXPECT_EQ(StoReg[j], 0) << j;
        EXPECT_EQ(Nj[j], 1) << j;
    }
    EXPECT_EQ(Stk, (std::array<double, 5>{}));
    EXPECT_EQ(Fin->N, 0);
    EXPECT_EQ(Fin->xI, 0);
    EXPECT_EQ(Fin->PV, 0);
    EXPECT_EQ(Fin->PMT, 0);
    EXPECT_EQ(Fin->Group, 1);
    EXPECT_TRUE(Fin->Begin);
    EXPECT_TRUE(Fin->Odd);
    EXPECT_FALSE(Global_Variables::bError) << "a pending error is dropped";
    EXPECT_EQ(LastFn, "42|35");
    EXPECT_TRUE(bUndo);
    EXPECT_TRUE(bLift);

    // The CLEAR REG marker is not CLX's, so this CLX appends one record instead of emptying the
    // 110.
    EntryKeys::Press("CLX");
    ASSERT_EQ(UndoStack.size(), 111U);
    EXPECT_EQ(UndoStack.back(), "STK|1|0");
}

TEST_F(ClearKeys, ClearKeysEndTyping) {
    for (const char* key : {"CLX", "CLSIGMA", "CLREG"}) {
        SCOPED_TRACE(key);
        EndOfEditing();
        EntryKeys::Press("4 2");
        parVal = "3";
        EntryKeys::Press(key);
        EXPECT_FALSE(bEdit);
        EXPECT_TRUE(parVal.empty());
        EXPECT_EQ(Stk[1], 0);
    }
}

// With printing on, each clear prints one row with the cleared X, repeats included. CLX during
// typing prints no row for the typed number.
TEST_F(ClearKeys, TapeRows) {
    struct TapeCase {
        const char* rule;
        const char* keys;
        std::vector<TapeRow> rows;
    };
    const std::vector<TapeCase> cases{
        {"ClxPrintsNoTypedNumberRow", "123 CLX", {{"[ CLX ] ", " 0.00"}}},
        {"ClxRepeatPrintsToo", "CLX CLX", {{"[ CLX ] ", " 0.00"}, {"[ CLX ] ", " 0.00"}}},
        {"ClearSigmaRow", "5 CLSIGMA CLSIGMA", {{"Clear [ ∑ ]", " 0.00"}, {"Clear [ ∑ ]", " 0.00"}}},
        {"ClearRegRow", "5 CLREG CLREG", {{"Clear [ REG ]", " 0.00"}, {"Clear [ REG ]", " 0.00"}}},
    };
    for (const TapeCase& c : cases) {
        SCOPED_TRACE(c.rule);
        Global_Variables::bPrint = true;
        tape.rows.clear();
        EndOfEditing();
        SetStack(7, 3);
        EntryKeys::Press(c.keys);
        EXPECT_EQ(tape.rows, c.rows);
    }
}

} // namespace

namespace {

// The first seven lines type the number checked below, and after the eighth it stands in Stk[2].
// Then two equal CLEAR Σ lines and two equal CLX lines follow each other, and the second of each
// takes the repeat path, unlike f-prefixed keyboard presses.
TEST_F(ClearKeys, ConsecutiveProgramLinesTakeTheRepeatPath) {
    const std::vector<std::string> program{"1",  "2",  "48",    "5",     "26", "3",
                                           "16", "36", "42|32", "42|32", "35", "35"};
    for (size_t i = 0; i < program.size(); ++i) {
        PrgLst[i + 1] = program[i];
    }
    StoReg[1] = 4;
    prgLine = 1;
    ExecuteCommand();
    ExecuteCommand();
    ExecuteCommand();
    ExecuteCommand();
    ExecuteCommand();
    ExecuteCommand();
    ExecuteCommand();
    EXPECT_EQ(editNum, "+12.5E-03");
    EXPECT_EQ(Stk[1], 0.0125);
    ExecuteCommand();
    EXPECT_EQ(Stk[2], 0.0125);
    ExecuteCommand();
    // Register 1 was set to 4 and is recorded with count 1, first among the ten records.
    EXPECT_EQ(UndoStack.size(), 10U);
    EXPECT_EQ(UndoStack.front(), "REG|1|4|1");
    ExecuteCommand();
    EXPECT_TRUE(UndoStack.empty());
    EXPECT_EQ(LastFn, "");
    ExecuteCommand();
    EXPECT_EQ(UndoStack, (Records{"STK|1|0"}));
    ExecuteCommand();
    EXPECT_TRUE(UndoStack.empty());
    EXPECT_EQ(prgLine, 13);
    EXPECT_FALSE(Global_Variables::bError);
}

} // namespace

namespace {

// From the keyboard CLEAR Σ and CLEAR REG follow the f prefix, which
// displaces their marker, so every press clears; CLX has no prefix and
// repeats.
TEST_F(ClearKeys, KeyboardPressesOfPrefixedClearsNeverRepeat) {
    // Presses the same sequence twice through PressSequence, releasing the key in between, and
    // checks the record count and marker after the second press; bUndo must be set exactly when
    // records remain.
    struct KeyboardCase {
        const char* rule;
        const char* seq;
        size_t records; // after the second press
        const char* marker;
    };
    constexpr KeyboardCase kCases[] = {
        {"ClearSigmaTwiceClearsTwice", "42|32", 10, "42|32"},
        {"ClearRegTwiceClearsTwice", "42|35", 110, "42|35"},
        {"ClxTwiceRepeats", "35", 0, ""},
    };
    for (const KeyboardCase& c : kCases) {
        SCOPED_TRACE(c.rule);
        InitMemory();
        EndOfEditing();
        FillRegisters();
        SetStack(1, 2, 3, 4);
        EXPECT_EQ(PressSequence(c.seq), KeyOutcome::Done);
        ReleaseKey();
        EXPECT_EQ(PressSequence(c.seq), KeyOutcome::Done);
        ReleaseKey();
        EXPECT_EQ(UndoStack.size(), c.records);
        EXPECT_EQ(LastFn, c.marker);
        EXPECT_EQ(bUndo, c.records > 0);
    }
}

} // namespace
