/*
 * Checks the executor's key table and its program stepper. The first tests look up sequences with
 * Executor::FindRow in the installed Executor::Table and check that rows have live functions,
 * never overlap, and miss for sequences no key records. The rest run one line at a time with
 * Executor::ExecuteLine over a table of spy functions that append to the shared calls vector. They
 * check which row runs, which argument and parVal it gets, how prgLine moves and which error is
 * raised.
 */
#include "support/engine_fixture.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/keyboard.h"
#include "support/keyboard_sequences.h"

using namespace Calculator;
using Executor::Pointer;
using Executor::Row;

namespace {

TEST(ExecutorTable, EveryRecordableSequenceDispatchesToItsLiveKeyFunction) {
    const auto sequences = KeyboardSequences();
    // The sum must equal the number of pairs KeyboardSequences returns, so adding or dropping a
    // recordable key means changing it.
    ASSERT_EQ(sequences.size(), 10u + 23 + 10 + 14 + 26 + 5 + 2 * (10 * 7 + 5 * 7) + 1 + 10 + 5 + 1 + 1);
    for (const auto& [seq, key] : sequences) {
        int64_t last = -1;
        const Row* row = Executor::FindRow(Executor::Table(), seq, last);
        ASSERT_NE(row, nullptr) << seq;
        EXPECT_EQ(row->name, key) << seq;
        EXPECT_NE(row->run, nullptr) << seq;
    }
}

TEST(ExecutorTable, SequencesNoKeyRecordsHaveNoRow) {
    // Keys that act at once, labels without a function, arguments out of range.
    for (const char* seq : {"32",    "41",         "42|31",        "42|33",    "42|36",    "42|30", "42|40",
                            "43|32", "43|9",       "43|33|48|123", "42|16",    "42|26",    "43|20", "43|40",
                            "43|44", "43|45",      "45|10",        "44|20|16", "45|43|16", "46|1",  "17",
                            "50",    "43|33|1000", "44|5|5|5",     "4a",       "44|",      "|5",    ""}) {
        int64_t last = 0;
        EXPECT_EQ(Executor::FindRow(Executor::Table(), seq, last), nullptr) << seq;
    }
}

// Compares every pair of rows: two rows with the same lead and intersecting first..last ranges
// would both claim one sequence. No row's range may be reversed.
TEST(ExecutorTable, RowsNeverOverlap) {
    const auto table = Executor::Table();
    for (std::size_t a = 0; a < table.size(); ++a) {
        EXPECT_LE(table[a].first, table[a].last) << table[a].name;
        for (std::size_t b = a + 1; b < table.size(); ++b) {
            const bool overlap = table[a].lead == table[b].lead && table[a].first <= table[b].last &&
                                 table[b].first <= table[a].last;
            EXPECT_FALSE(overlap) << table[a].name << " and " << table[b].name;
        }
    }
}

// A program that forgot to install the key table is told so at its first
// key, not left with keys that do nothing.
TEST(ExecutorTable, AKeyWithoutAnInstalledTableSaysSo) {
    const auto installed = Executor::Table();
    Executor::InstallTable({});
    // In debug builds the key must abort with a message naming KeyTable::Install; other builds run
    // the call without the death check. The real table is put back afterwards for the tests that
    // follow.
    EXPECT_DEBUG_DEATH(Calculator::PressSequence("36"), "KeyTable::Install");
    Executor::InstallTable(installed);
}

// A table of spies: each call records its id, the number it was given and
// parVal as the executor left it.
std::vector<std::string> calls;

// For example, the line "44|10" yields "44:10:10": the argument arrives both as last and in
// parVal.
template <int Id> void Spy(int64_t last) {
    calls.push_back(std::to_string(Id) + ":" + std::to_string(last) + ":" + parVal);
}

// Records the call and then raises an engine error, so the test can check that a failing key still
// advances the pointer.
void Failing(int64_t) {
    calls.push_back("fail");
    Global_Methods::RaiseError("ERROR: '÷' operation", "Division by 0.0");
}

void Throwing(int64_t) {
    prgLine = 77; // a half-done step must not leave the pointer moved
    throw std::runtime_error("bad date");
}

void GoTo(int64_t last) {
    calls.push_back("gto:" + parVal);
    prgLine = last;
}

// An empty lead matches one-field lines by range, and "44|20" or "43|33" match three-field lines.
// The row for 41 has no function. Rows not marked Pointer::ByKey get the pointer moved one line on
// after the call.
constexpr Row kSpyRows[] = {
    {"", 0, 9, "Key0_9", Spy<1>},
    {"", 10, 10, "Key10", Failing},
    {"", 17, 17, "Throwing", Throwing},
    {"", 31, 31, "Key31", Spy<31>},
    {"", 40, 40, "Key40", Spy<40>},
    {"", 41, 41, "Unbuilt", nullptr},
    {"42", 0, 9, "Key4209", Spy<4209>},
    {"43", 34, 34, "Key4334", Spy<4334>, Pointer::ByKey},
    {"44", 0, 10, "Key44", Spy<44>},
    {"45", 0, 9, "Key45", Spy<45>},
    {"44|20", 13, 13, "Key442013", Spy<442013>},
    {"43|33", 0, 999, "Key4333", GoTo, Pointer::ByKey},
};

class ExecuteCommandTest : public EngineTest {
  protected:
    // Every test starts with no calls and a running program, since an empty or out-of-range line
    // stops the run and clears bPrgRun.
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        bPrgRun = true;
    }
    static void Step() { Executor::ExecuteLine(kSpyRows); }
};

TEST_F(ExecuteCommandTest, StepsThroughLinesAndEndsAtAnEmptyLine) {
    PrgLst[1] = "1";
    PrgLst[2] = "40";
    PrgLst[3] = "31";
    prgLine = 1;
    parVal = "kept";
    Step();
    EXPECT_EQ(prgLine, 2);
    Step();
    Step();
    EXPECT_EQ(prgLine, 4);
    EXPECT_TRUE(bPrgRun);
    // A one-field line leaves parVal as it was.
    EXPECT_EQ(calls, (std::vector<std::string>{"1:1:kept", "40:40:kept", "31:31:kept"}));
    Step();
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(prgLine, 0);
    EXPECT_FALSE(Global_Variables::bError);
}

struct StepCase {
    const char* rule;
    const char* line;
    int64_t pointerAfter; // from line 5
    std::vector<std::string> calls;
    bool error;
};

TEST_F(ExecuteCommandTest, DispatchesByFieldsAndMovesThePointer) {
    const std::vector<StepCase> cases{
        {"STO takes 0 to 10", "44|10", 6, {"44:10:10"}, false},
        {"RCL stops at 9: flagged and stepped over", "45|10", 6, {}, true},
        {"f digit is FIX with the digit in parVal", "42|3", 6, {"4209:3:3"}, false},
        {"GTO gets its three digits and moves the pointer itself", "43|33|005", 5, {"gto:005"}, false},
        {"a test moves the pointer itself", "43|34", 5, {"4334:34:34"}, false},
        {"register arithmetic on a financial register", "44|20|13", 6, {"442013:13:13"}, false},
        {"an argument no key produces is flagged and stepped over", "44|20|16", 6, {}, true},
        {"an unknown one-field code is flagged and stepped over", "50", 6, {}, true},
        {"a key function not built yet is flagged and stepped over", "41", 6, {}, true},
        {"a failing key still advances", "10", 6, {"fail"}, true},
        {"an unknown prefix keeps the pointer on the line", "46|1", 5, {}, true},
        {"an unknown three-field form keeps the pointer", "44|33|1", 5, {}, true},
        {"four fields keep the pointer", "44|20|1|1", 5, {}, true},
        {"text is not a key code", "abc", 5, {}, true},
        {"a blank inside a field is not a key code", "4 0", 5, {}, true},
        {"an empty field is not a key code", "44|", 5, {}, true},
        {"a leading zero in a prefix is not a prefix", "044|1", 5, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        calls.clear();
        Global_Variables::bError = false;
        PrgLst[5] = c.line;
        prgLine = 5;
        Step();
        EXPECT_EQ(prgLine, c.pointerAfter);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Global_Variables::bError, c.error);
    }
}

TEST_F(ExecuteCommandTest, AnUnknownLineRaisesItsOwnErrorNotAStaleOne) {
    Global_Variables::errTitle = "ERROR: '÷' operation";
    Global_Variables::errMsg = "Division by 0.0";
    PrgLst[12] = "46|1";
    prgLine = 12;
    Step();
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: Program Step");
    EXPECT_EQ(Global_Variables::errMsg, "Unknown key sequence '46|1' in line 012");
}

// Throwing had moved the pointer to 77, yet it is back on 8, and the exception text ends up in the
// message.
TEST_F(ExecuteCommandTest, AnExceptionBecomesAnErrorAndLeavesThePointer) {
    PrgLst[8] = "17";
    prgLine = 8;
    Step();
    EXPECT_EQ(prgLine, 8);
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: Program Step");
    EXPECT_EQ(Global_Variables::errMsg, "Unexpected failure in line 008: bad date");
}

// A pointer out of range, down to INT64_MIN, ends the run with the pointer at 0 and calls no
// function.
TEST_F(ExecuteCommandTest, APointerOutsideTheMemoryEndsTheProgramWithoutReadingALine) {
    for (const int64_t at : {int64_t{-1}, int64_t{1000}, int64_t{5000}, INT64_MIN}) {
        SCOPED_TRACE(at);
        bPrgRun = true;
        prgLine = at;
        Step();
        EXPECT_FALSE(bPrgRun);
        EXPECT_EQ(prgLine, 0);
        EXPECT_TRUE(calls.empty());
    }
    // Line 0 holds no step unless a file put one there.
    bPrgRun = true;
    prgLine = 0;
    Step();
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(prgLine, 0);
}

// The call got 7 and an empty parVal, and afterwards the pointer stands on 1000, one past the last
// line.
TEST_F(ExecuteCommandTest, TheLastLineRunsAndLeavesThePointerPastTheMemory) {
    PrgLst[999] = "7";
    prgLine = 999;
    Step();
    EXPECT_EQ(prgLine, 1000);
    EXPECT_EQ(calls, (std::vector<std::string>{"1:7:"}));
}

} // namespace
