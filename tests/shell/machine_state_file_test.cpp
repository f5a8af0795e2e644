/*
 * Tests MachineStateFile's Write and Read, which turn the calculator's global memory into one
 * compact JSON object and back. That memory is the stack, lift flag, financial registers, storage
 * registers, Nj counts and program lines. Each test starts from InitMemory, sets the globals or
 * hands Read a text, then checks the globals and the Outcome's parsed flag and refused list. Read
 * works member by member: a member of the wrong type goes into refused while the rest still apply,
 * and a name it does not know is passed over. One test saves what Read accepted into a memory file
 * and loads it back.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/calculator.h"
#include "engine/tvm_brain.h"
#include "memory_files/memory_load.h"
#include "shell/machine_state_file.h"

namespace {

using Calculator::Fin;

// Compares the stored bytes, not the values: -0.0 == 0.0 is true, but SameBits(-0.0, 0.0) is
// false, so the sign of a zero is checked too.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MachineStateFileTest : public ::testing::Test {
  protected:
    // The calculator's memory is global, so it is reset before each test and again after it;
    // without TearDown one test's registers would leak into the next.
    void SetUp() override { Calculator::InitMemory(); }
    void TearDown() override { Calculator::InitMemory(); }
};

} // namespace

// The 215 members add up as TYPE, 5 stack entries, Stk-LIFT, 8 Fin members, 100 REG and 100 Nj.
// Empty program lines are left out, so the three lines set below make 218.
TEST_F(MachineStateFileTest, AFreshMachineWrites215Members) {
    const QByteArray text = MachineStateFile::Write();
    // TYPE comes first, and a zero is written with a point, as 0.0.
    EXPECT_TRUE(text.startsWith(R"({"TYPE":"MEMORY","Stk-LX":0.0,"Stk-X":0.0,)"));
    EXPECT_FALSE(text.contains(' '));
    EXPECT_FALSE(text.endsWith('\n'));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(object.size(), 215);
    for (const char* name :
         {"Fin-N", "Fin-I", "Fin-PV", "Fin-PMT", "Fin-FV", "REG-00", "Nj-00", "REG-99", "Nj-99"}) {
        EXPECT_TRUE(object.contains(name)) << name;
    }
    EXPECT_EQ(object["Stk-LIFT"], true);
    EXPECT_EQ(object["Fin-BEG"], false);
    EXPECT_EQ(object["Fin-GRP"], 1);
    // A fresh machine holds a repeat count of 1 in every Nj.
    EXPECT_EQ(object["Nj-42"], 1);

    Calculator::PrgLst[0] = "1";
    Calculator::PrgLst[12] = "45|43|31";
    Calculator::PrgLst[999] = "40";
    const QJsonObject withProgram = QJsonDocument::fromJson(MachineStateFile::Write()).object();
    EXPECT_EQ(withProgram.size(), 218);
    EXPECT_EQ(withProgram["PRG-012"], "45|43|31");
    EXPECT_EQ(withProgram["PRG-000"], "1");
    EXPECT_EQ(withProgram["PRG-999"], "40");
}

// Each value is one that a text round trip could bend: 0.1 + 0.2 needs 17 digits, -0.0 keeps only
// its sign, and the largest double and the infinities sit at the range's ends.
TEST_F(MachineStateFileTest, EveryValueReadsBackExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    Calculator::Stk = {1e-300, 0.1 + 0.2, -0.0, inf, -inf};
    Fin->N = 360;
    Fin->xI = 0.375;
    Fin->PV = 1.7976931348623157e308;
    Fin->PMT = -4e-16;
    Fin->FV = -12.5;
    Fin->Begin = true;
    Fin->Odd = true;
    Fin->Group = 12;
    for (size_t j = 0; j < Calculator::kRegisters; ++j) {
        Calculator::StoReg[j] = 1.0 / double(j + 3);
        Calculator::Nj[j] = static_cast<int64_t>(j); // 0..99, every count g Nj stores
    }
    Calculator::PrgLst[1] = "44|10|5";
    Calculator::PrgLst[500] = "43|33|001";
    const QByteArray text = MachineStateFile::Write();

    // The state is reset between Write and Read, so every checked value can only come from the
    // text.
    Calculator::InitMemory();
    const MachineStateFile::Outcome outcome = MachineStateFile::Read(text);
    EXPECT_TRUE(outcome.parsed);
    EXPECT_TRUE(outcome.refused.isEmpty());
    EXPECT_TRUE(SameBits(Calculator::Stk[0], 1e-300));
    EXPECT_TRUE(SameBits(Calculator::Stk[1], 0.1 + 0.2));
    EXPECT_TRUE(SameBits(Calculator::Stk[2], -0.0));
    EXPECT_EQ(Calculator::Stk[3], inf);
    EXPECT_EQ(Calculator::Stk[4], -inf);
    EXPECT_EQ(Fin->N, 360);
    EXPECT_EQ(Fin->xI, 0.375);
    EXPECT_EQ(Fin->PV, 1.7976931348623157e308);
    EXPECT_EQ(Fin->PMT, -4e-16);
    EXPECT_EQ(Fin->FV, -12.5);
    EXPECT_TRUE(Fin->Begin);
    EXPECT_TRUE(Fin->Odd);
    EXPECT_EQ(Fin->Group, 12);
    for (size_t j = 0; j < Calculator::kRegisters; ++j) {
        EXPECT_EQ(Calculator::StoReg[j], 1.0 / double(j + 3)) << j;
        EXPECT_EQ(Calculator::Nj[j], static_cast<int64_t>(j)) << j;
    }
    EXPECT_EQ(Calculator::PrgLst[1], "44|10|5");
    EXPECT_EQ(Calculator::PrgLst[500], "43|33|001");
    EXPECT_EQ(Calculator::PrgLst[2], "");
}

// InitMemory leaves the lift on. A missing member keeps that, a member of another type keeps it
// and is refused, and a name in another case keeps it without being refused.
TEST_F(MachineStateFileTest, TheLiftFlagIsReadWhenPresentAndLeftAsResetOtherwise) {
    const struct {
        const char* rule;
        const char* text;
        bool lift;
        bool refused;
    } cases[] = {
        {"lift off after ENTER", R"({"Stk-LIFT":false})", false, false},
        {"lift on", R"({"Stk-LIFT":true})", true, false},
        {"a file of an older writer reads as reset", R"({"Stk-X":3})", true, false},
        {"a value of another type is passed over", R"({"Stk-LIFT":"no"})", true, true},
        {"the element matches case", R"({"Stk-lift":false})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Calculator::InitMemory();
        const MachineStateFile::Outcome outcome = MachineStateFile::Read(c.text);
        EXPECT_TRUE(outcome.parsed);
        EXPECT_EQ(Calculator::bLift, c.lift);
        EXPECT_EQ(outcome.refused.isEmpty(), !c.refused);
    }
}

TEST_F(MachineStateFileTest, NamesAreReadStrictly) {
    const struct {
        const char* name;
        const char* text;
        double reg0, reg7;
        int64_t nj7;
        const char* line0;
    } cases[] = {
        {"two digits", R"({"REG-07":3})", 0, 3, 1, ""},
        {"one digit", R"({"REG-7":3})", 0, 3, 1, ""},
        {"no index is never register 0", R"({"REG-x":3,"REG-":4,"REG":5,"REG--1":6,"REG-+0":7,"REG- 0":8})",
         0, 0, 1, ""},
        {"outside the arrays", R"({"REG-100":3,"Nj-100":4,"PRG-1000":"1","REG-99999":5})", 0, 0, 1, ""},
        {"group and element match case", R"({"reg-07":3,"Stk-x":4,"stk-X":5})", 0, 0, 1, ""},
        {"a second dash ends the element", R"({"REG-07-note":3})", 0, 3, 1, ""},
        {"a repeat count of 0 stays, as g Nj stores it", R"({"Nj-07":0})", 0, 0, 0, ""},
        {"a negative repeat count is held at 0", R"({"Nj-07":-3})", 0, 0, 0, ""},
        {"a huge repeat count", R"({"Nj-07":1e300})", 0, 0, 99, ""},
        {"line 0 from a file", R"({"PRG-000":"1","TYPE":"OTHER"})", 0, 0, 1, "1"},
        {"line 0 keeps the ALG mark a memory file put there", R"({"PRG-000":"42|26"})", 0, 0, 1, "42|26"},
        {"line 0 takes no other text", R"({"PRG-000":"42|26 "})", 0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        Calculator::InitMemory();
        EXPECT_TRUE(MachineStateFile::Read(c.text).parsed) << c.name;
        EXPECT_EQ(Calculator::StoReg[0], c.reg0) << c.name;
        EXPECT_EQ(Calculator::StoReg[7], c.reg7) << c.name;
        EXPECT_EQ(Calculator::Nj[7], c.nj7) << c.name;
        EXPECT_EQ(Calculator::PrgLst[0], c.line0) << c.name;
        // Stays 0 only if neither "Stk-x" nor "stk-X" was taken as X.
        EXPECT_EQ(Calculator::Stk[1], 0.0) << c.name;
    }
}

// Fin-GRP is cut to a whole number and held within 1..99: 12.9 reads as 12 and 150 as 99. A file
// without it leaves the reset value 1.
TEST_F(MachineStateFileTest, GroupSizeHeldWithin1To99) {
    const struct {
        const char* text;
        int64_t group;
    } cases[] = {{R"({"Fin-GRP":0})", 1},
                 {R"({"Fin-GRP":-5})", 1},
                 {R"({"Fin-GRP":150})", 99},
                 {R"({"Fin-GRP":12.9})", 12},
                 {R"({"Fin-N":3})", 1}};
    for (const auto& c : cases) {
        Calculator::InitMemory();
        MachineStateFile::Read(c.text);
        EXPECT_EQ(Fin->Group, c.group) << c.text;
    }
}

// refused is expected in name order (Fin-BEG, Nj-03, PRG-001, Stk-Y), not in the text's order. A
// string in place of a number, the number 1 in place of a bool and a number in place of a program
// line are all refused. Stk-Y keeps its reset 0 while its neighbours X and Z are set.
TEST_F(MachineStateFileTest, ABadMemberNeverUndoesTheOthers) {
    const MachineStateFile::Outcome outcome = MachineStateFile::Read(
        R"({"Stk-X":5,"Stk-Y":"7","Stk-Z":7,"Fin-BEG":1,"Fin-ODD":true,"Nj-03":"4","Nj-04":4,"PRG-001":12,"PRG-002":"36"})");
    EXPECT_TRUE(outcome.parsed);
    EXPECT_EQ(outcome.refused, (QStringList{"Fin-BEG", "Nj-03", "PRG-001", "Stk-Y"}));
    EXPECT_EQ(Calculator::Stk[1], 5);
    EXPECT_EQ(Calculator::Stk[2], 0);
    EXPECT_EQ(Calculator::Stk[3], 7);
    EXPECT_FALSE(Fin->Begin);
    EXPECT_TRUE(Fin->Odd);
    EXPECT_EQ(Calculator::Nj[3], 1);
    EXPECT_EQ(Calculator::Nj[4], 4);
    EXPECT_EQ(Calculator::PrgLst[1], "");
    EXPECT_EQ(Calculator::PrgLst[2], "36");
}

TEST_F(MachineStateFileTest, AProgramLineThatIsNoKeySequenceIsPassedOver) {
    // Such a line would later be saved into a memory file that no load
    // accepts, taking the rest of that file with it.
    const MachineStateFile::Outcome outcome = MachineStateFile::Read(
        R"({"PRG-001":"36","PRG-002":"hello","PRG-003":"44|99","PRG-004":"44|10|5","PRG-005":"40|","PRG-006":""})");
    EXPECT_TRUE(outcome.parsed);
    // "hello", "44|99" and the trailing bar of "40|" are refused, while the empty string is
    // accepted and leaves the line empty.
    EXPECT_EQ(outcome.refused, (QStringList{"PRG-002", "PRG-003", "PRG-005"}));
    EXPECT_EQ(Calculator::PrgLst[1], "36");
    EXPECT_EQ(Calculator::PrgLst[2], "");
    EXPECT_EQ(Calculator::PrgLst[3], "");
    EXPECT_EQ(Calculator::PrgLst[4], "44|10|5");
    EXPECT_EQ(Calculator::PrgLst[5], "");

    // The accepted lines go through a full memory-file save and load; Loaded shows that nothing
    // Read let in spoils that file.
    const std::string saved = MemoryFile::WriteMemory(MemoryFile::Capture(), MemoryFile::Groups::All());
    Calculator::InitMemory();
    const MemoryFile::LoadOutcome load = MemoryFile::MemoryLoad(
        QByteArrayView(saved.data(), static_cast<qsizetype>(saved.size())), MemoryFile::Capture());
    EXPECT_EQ(load.status, MemoryFile::LoadStatus::Loaded) << load.message;
    EXPECT_EQ(load.next.program[4], "44|10|5");
}

// One rule for the sign of a zero in "Memory.txt" and in a memory file: it
// is taken from the number as written, which the JSON reader drops; the last
// of a member written twice counts.
TEST_F(MachineStateFileTest, AZerosSignIsReadFromItsTextAsAMemoryFileReadsIt) {
    const struct {
        const char* rule;
        const char* written; // X's value, or values
        bool negative;
    } cases[] = {
        {"minus zero as the writer writes it", "-0.0", true},
        {"minus zero without a point", "-0", true},
        {"minus zero with an exponent", "-0.00E+5", true},
        {"plus zero", "0.0", false},
        {"a later plus zero counts", "-0.0,\"X\":0", false},
        {"a later minus zero counts", "0,\"X\":-0.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Calculator::InitMemory();
        // The case text is put after "Stk-X":, and a second "X" becomes a second "Stk-X" member.
        // So "0,\"X\":-0.0" gives {"Stk-X":0,"Stk-X":-0.0}.
        const QByteArray state =
            QByteArray(R"({"Stk-X":)") + QByteArray(c.written).replace("\"X\"", "\"Stk-X\"") + "}";
        ASSERT_TRUE(MachineStateFile::Read(state).parsed);
        // Passes for either sign of zero; signbit on the next line tells them apart.
        EXPECT_EQ(Calculator::Stk[1], 0);
        EXPECT_EQ(std::signbit(Calculator::Stk[1]), c.negative) << "Memory.txt";

        // The same number as the X of a memory file's STK group, so both readers see the same
        // text.
        const QByteArray memoryFile = QByteArray(R"({"ID":"Q7N","STK":{"X":)") + c.written + "}}";
        const MemoryFile::LoadOutcome load = MemoryFile::MemoryLoad(memoryFile, MemoryFile::Capture());
        ASSERT_EQ(load.status, MemoryFile::LoadStatus::Loaded) << load.message;
        EXPECT_EQ(std::signbit(load.next.stk[1]), c.negative) << "memory file";
    }
    // What earlier versions wrote for it.
    ASSERT_TRUE(MachineStateFile::Read(R"({"Stk-X":"-0.0"})").parsed);
    EXPECT_TRUE(SameBits(Calculator::Stk[1], -0.0));
    // Written as the memory files write it.
    Calculator::Stk[2] = -0.0;
    EXPECT_TRUE(MachineStateFile::Write().contains(R"("Stk-Y":-0.0,)"));
}
