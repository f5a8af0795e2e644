// A key whose result is not a number (∞ − ∞, 0 × ∞, ∞ / ∞, a solver whose
// formula overflows halfway) is refused: the error is raised with the key's
// own title, the machine is left exactly as before the key, and a program
// stops there. Overflow to ±∞ is a result like any other and stands.
#include "support/engine_fixture.h"

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/headless_run.h"
#include "engine/keyboard.h"
#include "engine/tvm_brain.h"

using namespace Calculator;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kMessage = "The result is not a number";
const std::string kGeneral = "ERROR: Calculation";

struct Case {
    const char* rule;
    std::function<void()> prepare; // operands no key can type, set straight in
    const char* keys;              // the last sequence is the one refused
    const char* title;
};

std::vector<std::string> Split(const std::string& keys) {
    std::istringstream words(keys);
    std::vector<std::string> seqs;
    for (std::string seq; words >> seq;) {
        seqs.push_back(seq);
    }
    return seqs;
}

void XY(double x, double y) {
    Stk[1] = x;
    Stk[2] = y;
}

// clang-format off
const Case kCases[] = {
    // Arithmetic and percentages
    {"∞ − ∞", [] { XY(kInf, kInf); }, "30", kGeneral.c_str()},
    {"∞ + −∞", [] { XY(-kInf, kInf); }, "40", kGeneral.c_str()},
    {"∞ × a typed 0", [] { Stk[1] = kInf; }, "0 20", kGeneral.c_str()}, // typing lifts ∞ into Y
    {"∞ ÷ −∞", [] { XY(-kInf, kInf); }, "10", "ERROR: '÷' operation"},
    {"% of ∞ on 0", [] { XY(kInf, 0); }, "25", kGeneral.c_str()},
    {"%T of ∞ in ∞", [] { XY(kInf, kInf); }, "23", "ERROR: '%T' calculation"},
    {"∆% from ∞ to ∞", [] { XY(kInf, kInf); }, "24", "ERROR: '∆%' calculation"},
    // Statistics: n, Σx, Σx², Σy, Σy², Σxy in R1..R6
    {"Σ+ of ∞ onto Σx = −∞", [] { Stk[1] = kInf; StoReg[2] = -kInf; }, "49", kGeneral.c_str()},
    {"x̄ of ∞ over ∞ points", [] { StoReg[1] = kInf; StoReg[2] = kInf; }, "43|0", "ERROR: Mean calculation"},
    {"s with n Σx² − (Σx)² = ∞ − ∞", [] { StoReg[1] = 2; StoReg[2] = kInf; StoReg[3] = kInf; },
     "43|48", "ERROR: 's' calculation"},
    {"ŷ,r with Σx = ∞", [] { StoReg[1] = 2; StoReg[2] = kInf; StoReg[3] = kInf; StoReg[5] = 1; },
     "43|2", "ERROR: 'Y,r' calculation"},
    {"x̄w of ∞ by ∞", [] { StoReg[2] = kInf; StoReg[6] = kInf; }, "43|6", "ERROR: 'X,w' calculation"},
    // Register arithmetic
    {"STO − 1: ∞ − ∞", [] { Stk[1] = kInf; StoReg[1] = kInf; }, "44|30|1", "ERROR: 'STO-' operation"},
    {"RCL × 1: 0 × ∞", [] { StoReg[1] = kInf; }, "45|20|1", "ERROR: 'RCLx' operation"},
    {"STO + n: ∞ + −∞", [] { Stk[1] = -kInf; Fin->N = kInf; }, "44|40|11", kGeneral.c_str()},
    {"STO × PMT: 0 × ∞", [] { Stk[1] = kInf; }, "44|20|14", kGeneral.c_str()},
    {"RCL × PV: 0 × ∞", [] { Fin->PV = kInf; }, "45|20|13", kGeneral.c_str()},
    // Financial keys
    {"INT with n = ∞ and PV = 0", [] { Fin->N = kInf; Fin->xI = 5; }, "42|12", kGeneral.c_str()},
    // The solvers' closed forms overflowing halfway
    {"PMT at n 200, i −99.5, FV 100", nullptr,
     "42|35 43|8 2 0 0 11 9 9 48 5 16 12 0 13 1 0 0 15 14", "ERROR: 'PMT' calculation"},
    {"FV at n 200, i −99.5, PMT 1", nullptr,
     "42|35 43|8 2 0 0 11 9 9 48 5 16 12 0 13 1 14 15", "ERROR: 'FV' calculation"},
    {"PV at n 1000, i −60", nullptr,
     "42|35 43|8 1 0 0 0 11 6 0 16 12 0 14 0 15 13", "ERROR: 'PV' calculation"},
    {"FV at n 1E55", nullptr, "1 26 5 5 11 1 12 1 0 0 13 1 16 14 15", "ERROR: 'FV' calculation"},
    {"− of the overflow ∞ and its copy", nullptr, "9 26 9 9 36 20 36 20 36 30", kGeneral.c_str()},
};
// clang-format on

// The numbers a refused key must leave alone, with the entry around them.
struct Machine {
    std::array<double, kStackSize> stk = Stk;
    std::array<double, kRegisters> regs = StoReg;
    std::array<int64_t, kRegisters> counts = Nj;
    std::array<double, 5> fin{Fin->N, Fin->xI, Fin->PV, Fin->PMT, Fin->FV};
    std::string entry = editNum;
    bool edit = bEdit;
    bool lift = bLift;
    std::string display = dspLine;
    std::string prefix = LastFn;
    std::size_t undo = UndoStack.size();
};

void ExpectSameNumbers(const Machine& before, const Machine& after) {
    EXPECT_EQ(before.stk, after.stk) << "stack with LAST X";
    EXPECT_EQ(before.regs, after.regs);
    EXPECT_EQ(before.counts, after.counts);
    EXPECT_EQ(before.fin, after.fin) << "n, i, PV, PMT, FV";
}

class NotANumberTest : public EngineTest {
  protected:
    Headless::Panel panel;

    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::objCalc = &panel;
        Global_Variables::bPrint = true;
    }

    void Press(const std::string& seq) {
        PressSequence(seq);
        ReleaseKey();
    }

    void ExpectRefused(const Case& c) {
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_EQ(Global_Variables::errTitle, c.title);
        EXPECT_EQ(Global_Variables::errMsg, kMessage);
        ReleaseKey(); // the report
        ASSERT_FALSE(sys.alerts.empty());
        EXPECT_EQ(sys.alerts.back(), std::string(c.title) + "\n" + kMessage);
    }
};

TEST_F(NotANumberTest, FromTheKeyboardTheKeyIsRefusedAndChangesNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        if (c.prepare) {
            c.prepare();
        }
        const auto seqs = Split(c.keys);
        for (std::size_t k = 0; k + 1 < seqs.size(); ++k) {
            Press(seqs[k]);
        }
        ASSERT_FALSE(Global_Variables::bError) << "a preparing key failed";
        const Machine before;
        const std::size_t rows = tape.rows.size();
        PressSequence(seqs.back());
        const Machine after;
        ExpectSameNumbers(before, after);
        EXPECT_EQ(before.entry, after.entry);
        EXPECT_FALSE(after.edit) << "a refusal ends number entry, as ÷ by 0 does";
        EXPECT_EQ(before.lift || before.edit, after.lift);
        if (!before.edit) {
            EXPECT_EQ(before.display, after.display);
        }
        EXPECT_EQ(before.prefix, after.prefix);
        EXPECT_EQ(before.undo, after.undo);
        EXPECT_EQ(tape.rows.size(), rows) << "the refused key printed";
        ExpectRefused(c);
    }
}

// Errors of other keys before the refused one, each reported at its release
// as on the keyboard; the last alert is the one the earlier keys end with.
struct EarlierError {
    const char* rule;
    std::function<void()> prepare;
    const char* keys;
    const char* alert; // "" when the keys succeed
};

// clang-format off
const EarlierError kEarlier[] = {
    {"÷ by 0", nullptr, "1 36 0 10", "ERROR: '÷' operation\nDivision by 0.0"},
    {"÷ by 0, then 1/x of 0", nullptr, "1 36 0 10 0 22",
     "ERROR: '1/X' calculation\nDivision by 0. X-stack = 0.0"},
    {"√x of −1", nullptr, "1 16 43|21", "ERROR: '√x' calculation\nstack-X < 0.0"},
    {"a bond without its settlement date", nullptr, "42|22",
     "ERROR: Bond Settlement date\nDate number 0 names no date"},
    {"a line past the full program memory",
     [] { for (auto& line : PrgLst) { line = "36"; } prgLine = kProgramLines - 1; },
     "42|31 1 42|31", "ERROR: Program Memory Overflow\nProgram Memory Full"},
    {"÷ by 0, then a yˣ that writes its title and succeeds", nullptr, "1 36 0 10 2 36 3 21", ""},
};
// clang-format on

TEST_F(NotANumberTest, ARefusalNamesItsOwnKeyWhateverErrorCameBefore) {
    for (const EarlierError& e : kEarlier) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(e.rule) + " / " + c.rule);
            SetUp();
            if (e.prepare) {
                e.prepare();
            }
            sys.alerts.clear();
            for (const std::string& seq : Split(e.keys)) {
                Press(seq);
            }
            if (*e.alert != '\0') {
                ASSERT_FALSE(sys.alerts.empty());
                ASSERT_EQ(sys.alerts.back(), e.alert);
            }
            // The case's operands on a machine as it starts; the error texts
            // stay as the earlier keys left them.
            const std::string title = Global_Variables::errTitle;
            const std::string message = Global_Variables::errMsg;
            SetUp();
            Global_Variables::errTitle = title;
            Global_Variables::errMsg = message;
            if (c.prepare) {
                c.prepare();
            }
            const auto seqs = Split(c.keys);
            for (std::size_t k = 0; k + 1 < seqs.size(); ++k) {
                Press(seqs[k]);
            }
            PressSequence(seqs.back());
            ExpectRefused(c);
            ASSERT_FALSE(tape.rows.empty());
            EXPECT_EQ(tape.rows.back(), (TapeRow{"*" + std::string(c.title) + "*", ""}));
        }
    }
}

TEST_F(NotANumberTest, InAProgramTheRunStopsAtTheRefusedLine) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Settings_Vars::bFast = false; // one line a tick, so the state before the line can be seen
        if (c.prepare) {
            c.prepare();
        }
        const auto seqs = Split(c.keys);
        for (std::size_t k = 0; k < seqs.size(); ++k) {
            PrgLst[k + 1] = seqs[k];
        }
        const auto refused = static_cast<long>(seqs.size());
        PrgLst[seqs.size() + 1] = "36"; // never reached
        Machine before;
        Press("31");
        Headless::RunHooks hooks;
        hooks.afterTick = [&](long ticks) {
            if (ticks == refused - 1) {
                before = Machine();
            }
        };
        Headless::DriveRun(panel, 100, hooks);
        ExpectSameNumbers(before, Machine());
        EXPECT_FALSE(bPrgRun);
        // As after any failing step, the pointer waits on the next line.
        EXPECT_EQ(prgLine, refused + 1);
        ExpectRefused(c);
    }
}

TEST_F(NotANumberTest, AnOverflowToInfinityStands) {
    Press("9");
    for (const char* seq : {"26", "9", "9", "36", "20", "36", "20"}) { // (9E99)⁴
        Press(seq);
    }
    EXPECT_EQ(Stk[1], kInf);
    EXPECT_FALSE(Global_Variables::bError);
    Press("16");
    Press("36");
    Press("20"); // −∞ × −∞
    EXPECT_EQ(Stk[1], kInf);
    EXPECT_FALSE(Global_Variables::bError);
}

TEST_F(NotANumberTest, ANaNAlreadyThereBlocksOnlyTheKeysThatMoveIt) {
    // As a loaded file could leave it: the calculator must stay usable.
    StoReg[9] = std::numeric_limits<double>::quiet_NaN();
    XY(3, 2);
    Press("40");
    EXPECT_EQ(Stk[1], 5);
    EXPECT_FALSE(Global_Variables::bError);
    Press("45|9"); // RCL 9 would bring it into X
    EXPECT_EQ(Stk[1], 5);
    EXPECT_EQ(sys.alerts.back(), "ERROR: 'RCL' operation\n" + kMessage);
    Press("42|35"); // CLEAR REG clears it
    EXPECT_EQ(StoReg[9], 0);
}

TEST_F(NotANumberTest, ATitleLeftByAnEarlierErrorIsKeptByAKeyThatWritesNone) {
    Global_Variables::errTitle = "ERROR: '÷' operation";
    Global_Variables::errMsg = "Division by 0.0";
    XY(2, 3);
    Press("40");
    EXPECT_EQ(Stk[1], 5);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: '÷' operation");
    EXPECT_FALSE(Global_Variables::bError);
}

} // namespace
