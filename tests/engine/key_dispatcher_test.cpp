/*
 * Checks key handling in two layers. KeyDispatch::Decide is tested as a pure function of a key
 * code and a State. Its Decision kind says whether the key waits as a prefix, runs, is stored as a
 * program line, acts at once, stops a run or is ignored. A Prefix decision carries lastFn and
 * parVal that the caller must copy into the next State, as Walk does. The other tests press keys
 * through the engine with PressCode, ReleaseKey and PressSequence, then read the shared
 * Calculator, Global_Variables and Settings_Vars state and the fixture's recorded sounds, alerts,
 * speech and drawn views; tests with rows call SetUp again for each row.
 */
#include "support/engine_fixture.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/key_dispatcher.h"
#include "engine/keyboard.h"
#include "engine/run.h"
#include "engine/tvm_brain.h"
#include "engine/typed_keys.h"
#include "support/keyboard_sequences.h"

using namespace KeyDispatch;

namespace {

// Key codes by name, for readable key chains.
constexpr int64_t kDiv = 10, kN = 11, kChs = 16, kMul = 20, kPow = 21, kEex = 26, kMinus = 30, kRS = 31,
                  kSst = 32, kRdn = 33, kClx = 35, kEnter = 36, kPlus = 40, kOn = 41, kF = 42, kG = 43,
                  kSto = 44, kRcl = 45, kPoint = 48, kSigma = 49;

// Presses keys through Decide alone, carrying the prefix state of each
// Prefix decision to the next key as the engine would; returns the last
// decision.
Decision Walk(const std::vector<int64_t>& keys, State state) {
    // With no keys, the default Decision is returned.
    Decision d;
    for (int64_t key : keys) {
        d = Decide(key, state);
        // Only a Prefix decision changes what is pending; the other kinds leave the state as it
        // was, so each chain is meant to end with the key that completes it.
        if (d.kind == Kind::Prefix) {
            state.lastFn = d.lastFn;
            state.parVal = d.parVal;
        }
    }
    return d;
}

// Nothing pending, in run mode: the default State.
State RunMode() {
    return State{};
}

// Nothing pending in program mode, where completed keys are stored or act at once instead of
// running.
State ProgramMode() {
    State s;
    s.prgMode = true;
    return s;
}

// Which expected field is checked depends on the kind: seq for a completed key, lastFn for a
// prefix, and the prompt text lblSeq always, which is empty when no prompt is drawn.
struct ChainCase {
    const char* rule;
    std::vector<int64_t> keys;
    State state;
    Kind kind;
    std::string seq;    // complete sequences
    std::string lastFn; // Prefix
    std::string lblSeq;
};

TEST(KeyDispatcher, PrefixChainsCompleteTheSequencesAndPromptsTheyShould) {
    // Program mode with bDelDigit on, used to show that CLX is still stored as a line.
    State delDigit = ProgramMode();
    delDigit.delDigit = true;
    // A new prefix replaces the pending one, so STO f 5 gives "42|5", and a second operator
    // replaces the first, so STO ÷ × prompts STO×. f f and g g cancel to nothing pending, and RCL
    // g g leaves g. GTO gathers digits in the prompt until a third completes it as "43|33|123",
    // and another prefix midway discards them. A key with no prefixed form drops the prefix and
    // acts plain, as STO ÷ EEX gives "26".
    const std::vector<ChainCase> cases = {
        {"f replaces STO: FIX 5", {kSto, kF, 5}, RunMode(), Kind::Run, "42|5", "", ""},
        {"STO operator replaced", {kSto, kDiv, kMul}, RunMode(), Kind::Prefix, "", "44|20", "STOx_"},
        {"STO . then + is STO +", {kSto, kPoint, kPlus}, RunMode(), Kind::Prefix, "", "44|40", "STO+_"},
        {"STO ÷ prompt", {kSto, kDiv}, RunMode(), Kind::Prefix, "", "44|10", "STO÷_"},
        {"RCL y^x prompt", {kRcl, kPow}, RunMode(), Kind::Prefix, "", "45|21", "RCL^_"},
        {"RCL − prompt", {kRcl, kMinus}, RunMode(), Kind::Prefix, "", "45|30", "RCL-_"},
        {"STO . prompt", {kSto, kPoint}, RunMode(), Kind::Prefix, "", "44|48", "STO 1_"},
        {"RCL . prompt", {kRcl, kPoint}, RunMode(), Kind::Prefix, "", "45|48", "RCL 1_"},
        {"STO prompt", {kSto}, RunMode(), Kind::Prefix, "", "44", "STO_"},
        {"RCL after STO starts afresh", {kSto, kDiv, kRcl}, RunMode(), Kind::Prefix, "", "45", "RCL_"},
        {"f prompt", {kF}, RunMode(), Kind::Prefix, "", "42", "FIX _"},
        {"f f cancels", {kF, kF}, RunMode(), Kind::Prefix, "", "", ""},
        {"g g cancels", {kG, kG}, RunMode(), Kind::Prefix, "", "", ""},
        {"RCL g prompt", {kRcl, kG}, RunMode(), Kind::Prefix, "", "45|43", "RCL G _"},
        {"RCL g g is g", {kRcl, kG, kG}, RunMode(), Kind::Prefix, "", "43", ""},
        {"g after f is g", {kF, kG}, RunMode(), Kind::Prefix, "", "43", ""},
        {"RCL g 5 runs RCL 5", {kRcl, kG, 5}, RunMode(), Kind::Run, "45|43|5", "", ""},
        {"RCL g 5 stored whole", {kRcl, kG, 5}, ProgramMode(), Kind::Store, "45|43|5", "", ""},
        {"STO . n", {kSto, kPoint, kN}, ProgramMode(), Kind::Store, "44|48|11", "", ""},
        {"STO ÷ EEX is plain EEX", {kSto, kDiv, kEex}, RunMode(), Kind::Run, "26", "", ""},
        {"STO EEX is the odd-period toggle", {kSto, kEex}, RunMode(), Kind::Run, "44|26", "", ""},
        {"STO R/S runs or stops", {kSto, kRS}, RunMode(), Kind::Run, "31", "", ""},
        {"RCL g R/S is IRR with a seed", {kRcl, kG, kRS}, RunMode(), Kind::Run, "45|43|31", "", ""},
        {"RCL g ÷ is RCL ÷", {kRcl, kG, kDiv}, RunMode(), Kind::Prefix, "", "45|10", "RCL÷_"},
        {"GTO prompt", {kG, kRdn}, RunMode(), Kind::Prefix, "", "43|33", "GTO___"},
        {"GTO one digit", {kG, kRdn, 1}, RunMode(), Kind::Prefix, "", "43|33", "GTO 1__"},
        {"GTO two digits", {kG, kRdn, 1, 2}, RunMode(), Kind::Prefix, "", "43|33", "GTO 12_"},
        {"GTO 123 stored", {kG, kRdn, 1, 2, 3}, ProgramMode(), Kind::Store, "43|33|123", "", ""},
        {"GTO 123 runs", {kG, kRdn, 1, 2, 3}, RunMode(), Kind::Run, "43|33|123", "", ""},
        {"GTO . prompt", {kG, kRdn, kPoint}, RunMode(), Kind::Prefix, "", "43|33|48", "GTO.___"},
        {"GTO . one digit", {kG, kRdn, kPoint, 4}, RunMode(), Kind::Prefix, "", "43|33|48", "GTO .4__"},
        {"GTO 1 . keeps the 1", {kG, kRdn, 1, kPoint}, RunMode(), Kind::Prefix, "", "43|33|48", "GTO.___"},
        {"GTO 1 . 2", {kG, kRdn, 1, kPoint, 2}, RunMode(), Kind::Prefix, "", "43|33|48", "GTO .12_"},
        {"GTO 1 . 2 3 acts at once",
         {kG, kRdn, 1, kPoint, 2, 3},
         ProgramMode(),
         Kind::Immediate,
         "43|33|48|123",
         "",
         ""},
        {"interrupted GTO leaves no digits",
         {kG, kRdn, 1, 2, kF, kG, kRdn, 3},
         RunMode(),
         Kind::Prefix,
         "",
         "43|33",
         "GTO 3__"},
        {"CLX stored whatever bDelDigit", {kClx}, delDigit, Kind::Store, "35", "", ""},
        {"g ENTER stored as ENTER", {kG, kEnter}, ProgramMode(), Kind::Store, "36", "", ""},
        {"f ENTER acts at once", {kF, kEnter}, ProgramMode(), Kind::Immediate, "42|36", "", ""},
        {"f − acts at once", {kF, kMinus}, ProgramMode(), Kind::Immediate, "42|30", "", ""},
        {"g − is minus", {kG, kMinus}, ProgramMode(), Kind::Store, "30", "", ""},
        {"f ÷ is divide", {kF, kDiv}, ProgramMode(), Kind::Store, "10", "", ""},
        {"f CHS is CHS", {kF, kChs}, RunMode(), Kind::Run, "16", "", ""},
        {"f y^x bond price", {kF, kPow}, RunMode(), Kind::Run, "42|21", "", ""},
        {"g 9 is MEM at once", {kG, 9}, ProgramMode(), Kind::Immediate, "43|9", "", ""},
        {"f 9 is FIX 9", {kF, 9}, ProgramMode(), Kind::Store, "42|9", "", ""},
        {"SST at once", {kSst}, ProgramMode(), Kind::Immediate, "32", "", ""},
        {"BST at once", {kG, kSst}, ProgramMode(), Kind::Immediate, "43|32", "", ""},
        {"f SST is CLEAR Σ", {kF, kSst}, ProgramMode(), Kind::Store, "42|32", "", ""},
        {"P/R at once", {kF, kRS}, ProgramMode(), Kind::Immediate, "42|31", "", ""},
        {"CLEAR PRGM at once", {kF, kRdn}, ProgramMode(), Kind::Immediate, "42|33", "", ""},
        {"f ON help", {kF, kOn}, RunMode(), Kind::Immediate, "42|41", "", ""},
        {"g ON settings", {kG, kOn}, RunMode(), Kind::Immediate, "43|41", "", ""},
        {"RCL Σ+", {kRcl, kSigma}, RunMode(), Kind::Run, "45|49", "", ""},
        {"g Σ+ is Σ−", {kG, kSigma}, RunMode(), Kind::Run, "43|49", "", ""},
    };
    for (const auto& c : cases) {
        const Decision d = Walk(c.keys, c.state);
        EXPECT_EQ(d.kind, c.kind) << c.rule;
        EXPECT_EQ(d.lblSeq, c.lblSeq) << c.rule;
        // lastFn means something only while a prefix waits; seq only once a key completes.
        if (c.kind == Kind::Prefix) {
            EXPECT_EQ(d.lastFn, c.lastFn) << c.rule;
        } else {
            EXPECT_EQ(d.seq, c.seq) << c.rule;
        }
        // Every chain in this table, prefix or not, ends with a click and the key marked down.
        EXPECT_TRUE(d.click && d.down) << c.rule;
    }
}

// While a program runs, every key, ON included, yields Stop with no click, no key-down and no
// speech, even with a prefix pending and speech on. While off, keys are Ignored; they still click
// but set no key-down. ON while off still yields "41", so the calculator can come back on.
TEST(KeyDispatcher, ARunningProgramOrTheOffStateSwallowsThePress) {
    State running;
    running.prgRun = true;
    running.lastFn = "44";
    running.speak = true;
    for (int64_t key : {5L, kOn, kF, kRS}) {
        const Decision d = Decide(key, running);
        EXPECT_EQ(d.kind, Kind::Stop) << key;
        EXPECT_FALSE(d.click || d.down) << key;
        EXPECT_TRUE(d.speak.empty()) << key;
    }
    State off;
    off.off = true;
    off.lastFn = "44";
    off.speak = true;
    for (int64_t key : {5L, kF, kG, kRS, kSto}) {
        const Decision d = Decide(key, off);
        EXPECT_EQ(d.kind, Kind::Ignored) << key;
        EXPECT_TRUE(d.click) << key;
        EXPECT_FALSE(d.down) << key;
        EXPECT_TRUE(d.speak.empty()) << key;
    }
    EXPECT_EQ(Decide(kOn, off).seq, "41");
}

// Every chain of keys from nothing pending, in program mode: what is stored
// is exactly what the keyboard can record, and every stored line runs in
// the executor; what acts at once is never recordable.
TEST(KeyDispatcher, ProgramModeStoresExactlyTheLinesTheExecutorRuns) {
    // Every sequence that some chain stores, and every one that acts at once, gathered over all
    // reachable pending states.
    std::set<std::string> stored;
    std::set<std::string> atOnce;
    // Prefix keys replace one another, so chains never end: walk the
    // distinct pending states instead.
    std::set<std::pair<std::string, std::string>> seen{{"", ""}};
    // A breadth-first walk from nothing pending in program mode. Each round presses every key in
    // every new state, and seen keeps any state from being walked twice, so the walk ends.
    std::vector<State> frontier{ProgramMode()};
    while (!frontier.empty()) {
        std::vector<State> next;
        for (const State& s : frontier) {
            for (int64_t index = 0; index < kKeyCount; ++index) {
                // Indexes 0 to kKeyCount − 1 cover the keyboard, and CodeOfIndex turns each into
                // the code Decide expects.
                const Decision d = Decide(CodeOfIndex(index), s);
                if (d.kind == Kind::Prefix) {
                    // insert's second member is true only for a pending state not met before.
                    if (seen.insert({d.lastFn, d.parVal}).second) {
                        State t = s;
                        t.lastFn = d.lastFn;
                        t.parVal = d.parVal;
                        next.push_back(t);
                    }
                } else if (d.kind == Kind::Store) {
                    stored.insert(d.seq);
                } else if (d.kind == Kind::Immediate) {
                    atOnce.insert(d.seq);
                }
            }
        }
        frontier = std::move(next);
    }

    // The keyboard's recordable sequences without the GTO lines, which are counted apart, one per
    // line number.
    std::set<std::string> recordable;
    for (const auto& r : KeyboardSequences()) {
        if (!r.seq.starts_with("43|33|")) {
            recordable.insert(r.seq);
        }
    }
    std::set<std::string> storedButGto;
    int gtoLines = 0;
    for (const std::string& seq : stored) {
        int64_t last = 0;
        // A stored line must match an executor row that has a run function, and must also pass
        // IsRecordable.
        const Executor::Row* row = Executor::FindRow(Executor::Table(), seq, last);
        EXPECT_TRUE(row != nullptr && row->run != nullptr) << seq;
        EXPECT_TRUE(Calculator::IsRecordable(seq)) << seq;
        if (seq.starts_with("43|33|")) {
            ++gtoLines;
        } else {
            storedButGto.insert(seq);
        }
    }
    // Equal sets mean nothing is stored that the keyboard can't record, and nothing recordable is
    // left unstored by every chain.
    EXPECT_EQ(storedButGto, recordable);
    // GTO 000 through 999 gives 1000 stored lines.
    EXPECT_EQ(gtoLines, 1000);
    for (const std::string& seq : atOnce) {
        // Anything that acts at once must be a valid key sequence that can never be recorded.
        EXPECT_TRUE(Calculator::IsKeySequence(seq) && !Calculator::IsRecordable(seq)) << seq;
    }
    EXPECT_EQ(atOnce.size(), 11u + 1000u); // ten keys and ON, GTO . 000 to 999
}

// Indexes 0 to 38 map onto codes with gaps: 0–16 are themselves, then 17 is 20, 24 is 30, 31 is 40
// and 37 is 48. -1 and 39 fall outside and give -1.
TEST(KeyDispatcher, KeyIndexesMapToTheirCodes) {
    EXPECT_EQ(CodeOfIndex(0), 0);
    EXPECT_EQ(CodeOfIndex(16), 16);
    EXPECT_EQ(CodeOfIndex(17), 20);
    EXPECT_EQ(CodeOfIndex(23), 26);
    EXPECT_EQ(CodeOfIndex(24), 30);
    EXPECT_EQ(CodeOfIndex(30), 36);
    EXPECT_EQ(CodeOfIndex(31), 40);
    EXPECT_EQ(CodeOfIndex(36), 45);
    EXPECT_EQ(CodeOfIndex(37), 48);
    EXPECT_EQ(CodeOfIndex(38), 49);
    EXPECT_EQ(CodeOfIndex(-1), -1);
    EXPECT_EQ(CodeOfIndex(39), -1);
}

// InitSettings fills keyAsciiEquiv before it is read. Control codes 0, 3, 7 and 10–13 all fold to
// index 30, while 8 and 9 give 29 and 28. Letters match by case, so 's' and 'S' give different
// keys, and unmapped codes give no index.
TEST(TypedKeys, CodesFoldAndLookUpInTheTable) {
    Settings_Vars::InitSettings();
    const auto& table = *Settings_Vars::keyAsciiEquiv;
    struct Case {
        int64_t code;
        std::optional<int64_t> index;
    };
    const std::vector<Case> cases = {
        {13, 30},
        {10, 30},
        {11, 30},
        {12, 30},
        {0, 30},
        {3, 30},
        {7, 30}, // Return
        {8, 29},
        {9, 28}, // backspace, tab
        {'+', 31},
        {'0', 0},
        {'/', 10},
        {'s', 35},
        {'S', 26},
        {'.', 37},
        {'a', std::nullopt},
        {14, std::nullopt},
        {200, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypedKeys::KeyIndex(c.code, table), c.index) << c.code;
    }
    // An entry pointing past the last key (39) or below the first (-1) is treated as absent, while
    // 38 is accepted.
    Settings_Vars::KeyEquivMap bad{{'a', 39}, {'b', -1}, {'c', 38}};
    EXPECT_EQ(TypedKeys::KeyIndex('a', bad), std::nullopt);
    EXPECT_EQ(TypedKeys::KeyIndex('b', bad), std::nullopt);
    EXPECT_EQ(TypedKeys::KeyIndex('c', bad), 38);
}

// One look-up gives the key a typed character presses and whether holding
// it repeats: the switching keys (R/S on R, ON on q, f, g) act once.
TEST_F(EngineTest, ATypedKeySaysWhetherItRepeatsWhenHeld) {
    const struct {
        int64_t code;
        int64_t index;
        bool repeats;
    } cases[] = {
        {'9', 9, true},   {'\r', 30, true}, {'s', 35, true},  {'S', 26, true},
        {'R', 25, false}, {'q', 32, false}, {'f', 33, false}, {'g', 34, false},
    };
    for (const auto& c : cases) {
        // KeyDown gives the key index and its repeat rule in one look-up; R, q, f and g are the
        // rows that do not repeat.
        const auto key = TypedKeys::KeyDown(c.code);
        ASSERT_TRUE(key.has_value()) << c.code;
        EXPECT_EQ(key->index, c.index) << c.code;
        EXPECT_EQ(key->repeatsWhenHeld, c.repeats) << c.code;
    }
    EXPECT_FALSE(TypedKeys::KeyDown('a').has_value());
    // A typed space presses no key.
    EXPECT_FALSE(TypedKeys::KeyDown(TypedKeys::kSpace).has_value());
}

// Press presses and then releases each key in turn, since held views, release clicks and error
// reports wait for the release.
class KeyPressTest : public EngineTest {
  protected:
    void Press(const std::vector<int64_t>& keys) {
        for (int64_t key : keys) {
            PressCode(key);
            Calculator::ReleaseKey();
        }
    }
};

// After each failure exactly one alert is raised and LastFn is empty, so the following 5 is typed
// into X instead of becoming the argument of a waiting prefix.
TEST_F(KeyPressTest, AFailedPrefixedKeyLeavesNoPrefixPending) {
    // No statistics, no cash flows: each of these fails before it ends entry.
    const std::vector<std::vector<int64_t>> failing = {
        {kG, 0},         // mean
        {kG, kPoint},    // standard deviation
        {kF, 13},        // NPV
        {kF, 15},        // IRR
        {kRcl, kG, kRS}, // IRR with a seed
    };
    for (const auto& keys : failing) {
        // SetUp again gives each failing chain a fresh machine.
        SetUp();
        sys.alerts.clear();
        Press(keys);
        EXPECT_EQ(sys.alerts.size(), 1u) << keys.front() << " " << keys.back();
        EXPECT_EQ(Calculator::LastFn, "") << keys.back();
        Press({5});
        EXPECT_EQ(Calculator::Stk[1], 5) << "the digit acts unshifted after " << keys.back();
    }
}

// A refused key uses up the prefix waiting before it, whether it completed
// the prefix or broke it and ran plain: the next key acts unshifted, as
// after the same keys stored as program lines, and no register changes.
TEST_F(KeyPressTest, ARefusedKeyLeavesNoPrefixForTheNextKey) {
    // Codes of the 1/x and % keys, named for the rows.
    constexpr int64_t kReciprocal = 22, kPercent = 25;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* rule;
        std::vector<int64_t> keys;      // from X = 0 with nothing typed, R4 = 9
        double y;                       // Y below that 0
        std::vector<std::string> lines; // the same keys in program mode
    };
    // The refused key ends whatever was pending: a bare STO or RCL, RCL g, or GTO with zero, one
    // or two digits. In the last two rows the refused key completes the prefix itself, so the
    // stored line is the whole sequence.
    const std::vector<Case> cases = {
        {"STO, then 1/x of 0", {kSto, kReciprocal}, 0, {"22"}},
        {"RCL, then 1/x of 0", {kRcl, kReciprocal}, 0, {"22"}},
        {"STO, then a % that is not a number", {kSto, kPercent}, inf, {"25"}},
        {"RCL g, then 1/x of 0", {kRcl, kG, kReciprocal}, 0, {"22"}},
        {"GTO, then 1/x of 0", {kG, kRdn, kReciprocal}, 0, {"22"}},
        {"GTO 1, then 1/x of 0", {kG, kRdn, 1, kReciprocal}, 0, {"22"}},
        {"GTO 1 2, then 0 to the 0", {kG, kRdn, 1, 2, kPow}, 0, {"21"}},
        {"GTO 1, then ÷ by 0", {kG, kRdn, 1, kDiv}, 0, {"10"}},
        {"STO 1/x with a typed 0", {0, kSto, kReciprocal}, 0, {"0", "22"}},
        {"RCL g R/S with no flows completes RCL g", {kRcl, kG, kRS}, 0, {"45|43|31"}},
        {"RCL ÷ 5 of a zero register completes RCL ÷", {kRcl, kDiv, 5}, 0, {"45|10|5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        // R4 holds 9 so a later RCL 4 can tell whether the refused chain or the following 4 stored
        // into it.
        Calculator::StoReg[4] = 9;
        SetStack(0, c.y);
        // EndOfEditing closes number entry, so the row starts with nothing typed.
        Calculator::EndOfEditing();
        sys.alerts.clear();
        Press(c.keys);
        EXPECT_EQ(sys.alerts.size(), 1u);
        EXPECT_EQ(Calculator::LastFn, "");
        EXPECT_EQ(Calculator::parVal, "");
        // Had a prefix still been waiting, this 4 would have become its argument instead of a
        // digit in X.
        Press({4});
        EXPECT_EQ(Calculator::Stk[1], 4) << "the 4 is typed";
        EXPECT_EQ(Calculator::lblSeq, "");
        // RCL 4 lifts the typed 4 into Y and recalls 9, which shows R4 unchanged.
        Press({kRcl, 4});
        EXPECT_EQ(Calculator::Stk[1], 9) << "R4 kept its 9";
        EXPECT_EQ(Calculator::Stk[2], 4);

        // The second half repeats the keys in program mode, which must store only the refused
        // key's own line or lines, then "4".
        SetUp();
        Press({kF, kRS}); // P/R
        Press(c.keys);
        Press({4});
        std::vector<std::string> lines = c.lines;
        lines.push_back("4");
        // Program lines are numbered from 1.
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(Calculator::PrgLst[i + 1], lines[i]) << i + 1;
        }
    }
}

// Each completed chain becomes one line: STO ÷ 5 is "44|10|5", RCL g n is "45|43|11", and GTO 0 1
// 2 keeps its digits as "012". f ENTER, g 9 and f − act at once and store nothing, so the chain
// yields ten lines, and f − leaves the brightness at 8.
TEST_F(KeyPressTest, KeysInProgramModeBecomeTheirLines) {
    Press({kF, kRS}); // P/R
    Press({kSto, kDiv, 5,    kRcl,   kG, kN, kG,     kRdn, 0,      1,  2, kF, 4,      kG, kChs,
           7,    kClx, kRcl, kPoint, 3,  kG, kEnter, kF,   kEnter, kG, 9, kF, kMinus, kRS});
    const std::vector<std::string> expected = {"44|10|5", "45|43|11", "43|33|012", "42|4", "43|16",
                                               "7",       "35",       "45|48|3",   "36",   "31"};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Calculator::PrgLst[i + 1], expected[i]) << i + 1;
    }
    // The line after the last stored one stays empty.
    EXPECT_EQ(Calculator::PrgLst[expected.size() + 1], "");
    EXPECT_EQ(Settings_Vars::iDspBrth, 8);
    EXPECT_EQ(Calculator::LastFn, "");
}

// 8 STO 4 then 2 STO ÷ 4 leaves 8 / 2 = 4 in R4. 3 STO . 2 stores into register 12, and 8 RCL . 2
// × gives 8 × 3 = 24.
TEST_F(KeyPressTest, RunModeKeysRunTheirFunctions) {
    Press({8, kSto, 4, 2, kSto, kDiv, 4});
    EXPECT_EQ(Calculator::StoReg[4], 4);
    Press({3, kSto, kPoint, 2, 8, kRcl, kPoint, 2, kMul});
    EXPECT_EQ(Calculator::StoReg[12], 3);
    EXPECT_EQ(Calculator::Stk[1], 24);
    Press({kF, 4});
    EXPECT_EQ(Settings_Vars::nDecs, 4);
    // STO ÷ then EEX in the middle of a number: the exponent is typed and
    // STO ÷ stays pending.
    Press({1, kSto, kDiv, kEex});
    EXPECT_EQ(Calculator::LastFn, "44|10");
    EXPECT_EQ(Calculator::Stk[1], 1);
}

// ON switches off with STO still pending. While off, 5, f and + each only click, leave X and the
// prompt alone, and set no key-down state. A second ON returns Effect::Power and finds the pending
// STO kept.
TEST_F(KeyPressTest, TheCalculatorOffTakesOnlyOnAndKeepsThePrefix) {
    Press({kSto});
    PressCode(kOn);
    EXPECT_TRUE(Global_Variables::bOFF);
    sys.sounds.clear();
    Press({5, kF, kPlus});
    EXPECT_EQ(Calculator::Stk[1], 0);
    EXPECT_EQ(sys.sounds.size(), 3u); // three clicks, nothing else
    EXPECT_EQ(Calculator::lblSeq, "");
    EXPECT_EQ(Global_Variables::buUpEvent, false);
    EXPECT_EQ(PressCode(kOn), Effect::Power);
    EXPECT_FALSE(Global_Variables::bOFF);
    EXPECT_EQ(Calculator::LastFn, "44");
}

TEST_F(KeyPressTest, APressDuringARunOnlyStopsIt) {
    Press({kF, kRS, 1, kPlus, kG, kRdn, 0, 0, 1, kF, kRS}); // an endless loop
    Calculator::prgLine = 0;
    PressCode(kRS);
    ASSERT_TRUE(Calculator::bPrgRun);
    Calculator::LastFn = "42";
    sys.sounds.clear();
    // The press only stops the run: it returns Effect::None, plays no sound, and leaves the LastFn
    // set just before neither used nor cleared.
    EXPECT_EQ(PressCode(5), Effect::None);
    EXPECT_FALSE(Calculator::bPrgRun);
    EXPECT_TRUE(sys.sounds.empty());
    EXPECT_EQ(Calculator::LastFn, "42");
}

// f − ten times dims one step each and bottoms out at level 0 and its colour; nine f + steps then
// reach the brighter colour. Each f alone returns Effect::None, and only the completed chain
// reports Brightness.
TEST_F(KeyPressTest, BrightnessStepsWithinItsRange) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PressCode(kF), Effect::None);
        EXPECT_EQ(PressCode(kMinus), Effect::Brightness);
    }
    EXPECT_EQ(Settings_Vars::iDspBrth, 0);
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{105, 115, 90}));
    for (int i = 0; i < 9; ++i) {
        Press({kF, kPlus});
    }
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{210, 230, 180}));
    // LastFn is empty because each chain used up its f.
    EXPECT_EQ(Calculator::LastFn, "");
}

// The held keys draw their view at the press and keep it while held; the
// release plays the release click, finishes SST and brings back the program
// line or X. Other keys' releases make no click.
TEST_F(KeyPressTest, HeldKeysShowTheirViewUntilTheRelease) {
    // One held key per row, with the view drawn during the hold and the state left after the
    // release.
    struct Case {
        const char* key;
        std::vector<int64_t> keys; // the last one is held
        bool prgMode;
        std::string held;  // drawn at the press, "" for no held view
        std::string after; // dspLine after the release, "" for the view before the press
        int64_t pointer;   // after the release
        double x;          // after the release
    };
    const std::string line1 = "+001,      7", line2 = "+002,     40";
    const std::vector<Case> cases = {
        {"SST in program mode steps on", {kSst}, true, line1, line2, 2, -123.456},
        {"BST in program mode", {kG, kSst}, true, "+000", "+000", 0, -123.456},
        {"MEM in program mode", {kG, 9}, true, " P-997 r-20", line1, 1, -123.456},
        {"SST in run mode executes line 1", {kSst}, false, line1, " 7.00      ", 2, 7},
        {"BST in run mode executes nothing", {kG, kSst}, false, "+000", "", 0, -123.456},
        {"MEM in run mode", {kG, 9}, false, " P-997 r-20", "", 1, -123.456},
        {"PREFIX in run mode", {kF, kEnter}, false, "1234560000", "", 1, -123.456},
        {"PREFIX in program mode holds nothing", {kF, kEnter}, true, "", line1, 1, -123.456},
    };
    for (const auto& c : cases) {
        SetUp();
        Calculator::PrgLst[1] = "7";
        Calculator::PrgLst[2] = "40";
        SetStack(-123.456);
        Calculator::bPrgMode = c.prgMode;
        Calculator::prgLine = 1;
        Calculator::EndOfEditing();
        const std::string before = Calculator::dspLine;
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
            PressCode(c.keys[i]);
            Calculator::ReleaseKey();
        }
        // Cleared so that only the held key's own drawing and sounds are seen.
        calc.drawn.clear();
        sys.sounds.clear();
        PressCode(c.keys.back());
        // A key with no held view draws nothing on the press and sets no pending release.
        if (c.held.empty()) {
            EXPECT_FALSE(Global_Variables::buUpEvent) << c.key;
            EXPECT_TRUE(calc.drawn.empty()) << c.key;
        } else {
            EXPECT_TRUE(Global_Variables::buUpEvent) << c.key;
            EXPECT_EQ(calc.drawn, std::vector<std::string>{c.held}) << c.key;
            EXPECT_EQ(Calculator::Stk[1], -123.456) << c.key << ": nothing runs on the press";
        }
        Calculator::ReleaseKey();
        EXPECT_FALSE(Global_Variables::buUpEvent) << c.key;
        EXPECT_EQ(Calculator::dspLine, c.after.empty() ? before : c.after) << c.key;
        EXPECT_EQ(Calculator::prgLine, c.pointer) << c.key;
        EXPECT_EQ(Calculator::Stk[1], c.x) << c.key;
        EXPECT_EQ(Calculator::LastFn, "") << c.key;
        // Only keys with a held view end on the release click.
        const bool clickUp = !sys.sounds.empty() && sys.sounds.back().first == "ClickUp.wav";
        EXPECT_EQ(clickUp, !c.held.empty()) << c.key;
    }
}

// A run that stopped on an error leaves the report to the next release. The
// keys pressed meanwhile act as usual; the report shows the run's error
// unless a key failed itself (the last texts written stand) or cleared the
// financial registers, which drops a waiting error.
TEST_F(KeyPressTest, KeysAfterARunThatFailedActAsUsual) {
    // The text the failed run's alert must carry when no key fails itself.
    const std::string meanError = "ERROR: Mean calculation\nDivision by 0. 'R₁' = 0.0";
    struct Case {
        const char* rule;
        std::vector<int64_t> down; // pressed in turn, then all released
        double x, y;
        std::vector<std::string> alerts;
        std::string lastFn = "";
    };
    const std::vector<Case> cases = {
        {"y^x computes", {kPow}, 8, 0, {meanError}},
        {"SST executes its line", {kSst}, 8, 0, {meanError}},
        {"a failing g s reports itself",
         {kG, kPoint},
         3,
         2,
         {"ERROR: 's' calculation\nInsufficient number of data samples. 'R₁' < 2"}},
        {"CLEAR FIN drops the waiting error", {kF, 34}, 3, 2, {}, "42|34"},
    };
    for (const auto& c : cases) {
        SetUp();
        Calculator::PrgLst[1] = "43|0"; // x-mean of no data fails
        Calculator::PrgLst[2] = "21";   // y^x, the line SST executes
        SetStack(3, 2);
        Press({kRS});
        Calculator::RunTick(); // the mean fails
        Calculator::RunTick(); // the stop
        ASSERT_TRUE(Global_Variables::bError && !Calculator::bPrgRun) << c.rule;
        sys.alerts.clear();
        // All keys go down before any is released, so the report can only come with the releases.
        for (int64_t key : c.down) {
            PressCode(key);
        }
        for (size_t i = 0; i < c.down.size(); ++i) {
            Calculator::ReleaseKey();
        }
        EXPECT_EQ(Calculator::Stk[1], c.x) << c.rule;
        EXPECT_EQ(Calculator::Stk[2], c.y) << c.rule;
        // Each row expects one of three alert results: the run's error once, the key's own error
        // in its place, or none after CLEAR FIN.
        EXPECT_EQ(sys.alerts, c.alerts) << c.rule;
        // Every row ends with the flag cleared.
        EXPECT_FALSE(Global_Variables::bError) << c.rule;
        EXPECT_EQ(Calculator::LastFn, c.lastFn) << c.rule;
    }
}

// With speech on, each key's name is spoken before its action. f R/S speaks the new mode, and CLX
// speaks "Delete digit" in run mode with bDelDigit on but "Clear display" in program mode.
TEST_F(KeyPressTest, SpokenFeedbackSaysEachKeyBeforeItsAction) {
    Settings_Vars::bSpeak = true;
    struct Case {
        std::vector<int64_t> keys;
        bool prgMode;
        bool delDigit;
        std::vector<std::string> spoken;
    };
    const std::vector<Case> cases = {
        {{kSto, kDiv, 5}, false, false, {"Store", "Divide", "5"}},
        {{kG, kRdn, 1, 2, 3}, false, false, {"G functions", "Go to", "1", "2", "3"}},
        {{kF, 4}, false, false, {"F functions", "Set Fix format to 4 decimals"}},
        {{kF, 4}, true, false, {"F functions", "Set Fix format to 4 decimals"}},
        {{kRS}, true, false, {"Program Stop"}},
        {{kF, kRS}, false, false, {"F functions", "Program mode", "ON"}},
        {{kF, kRS}, true, false, {"F functions", "Program mode", "OFF"}},
        {{kClx}, true, true, {"Clear display"}},
        {{kClx}, false, true, {"Delete digit"}},
        {{kF, kDiv}, false, false, {"F functions", "Divide"}},
        {{kG, kEnter}, false, false, {"G functions", "Enter"}},
        {{kSto, kEex}, false, false, {"Store", "Odd Periods toggle"}},
        {{kRcl, kG, kRS}, false, false, {"Recall", "G functions", "Internal rate of return seed"}},
        {{kG, 6}, false, false, {"G functions", "Weighted mean"}},
        {{kOn, kOn}, false, false, {"OFF", "ON"}},
        {{kG, kN}, false, false, {"G functions", "12 times"}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Speech and deletion are set after SetUp, so each row sets them itself.
        Settings_Vars::bSpeak = true;
        Settings_Vars::bDelDigit = c.delDigit;
        Calculator::bPrgMode = c.prgMode;
        sys.spoken.clear();
        Press(c.keys);
        // A key that fails speaks its error after it (the release's report).
        std::erase_if(sys.spoken, [](const std::string& t) { return t.starts_with("ERROR"); });
        // The row's first spoken word names the row on failure.
        EXPECT_EQ(sys.spoken, c.spoken) << c.spoken.front();
    }
}

// What a key leaves behind that a user or the next key can tell.
struct Machine {
    std::array<double, Calculator::kStackSize> stk;
    std::array<double, Calculator::kRegisters> regs;
    // The five financial registers, in the order Now reads them.
    std::array<double, 5> fin;
    // digits holds parVal, the digits a pending prefix has gathered.
    std::string lastFn, digits, display;
    bool off, prgMode;
    int64_t pointer;
    std::array<std::string, Calculator::kProgramLines> program;
    std::vector<std::string> undo;
    std::string title, message;

    // Copies every observed part of the engine, so the two runs can still be compared after the
    // second SetUp.
    static Machine Now() {
        using Calculator::Fin;
        return {Calculator::Stk,         Calculator::StoReg,    {Fin->N, Fin->xI, Fin->PV, Fin->PMT, Fin->FV},
                Calculator::LastFn,      Calculator::parVal,    Calculator::dspLine,
                Global_Variables::bOFF,  Calculator::bPrgMode,  Calculator::prgLine,
                Calculator::PrgLst,      Calculator::UndoStack, Global_Variables::errTitle,
                Global_Variables::errMsg};
    }
};

// The keys that type seq: each field a key code, but for the three digits
// of a GTO line, one key each.
std::vector<int64_t> KeysOf(const std::string& seq) {
    std::vector<int64_t> keys;
    std::istringstream fields(seq);
    for (std::string field; std::getline(fields, field, '|');) {
        // Key codes have at most two digits, so a three-character field can only be a GTO line
        // number, typed one digit per key: "43|33|012" gives 43, 33, 0, 1, 2.
        if (field.size() == 3) {
            for (const char digit : field) {
                keys.push_back(digit - '0');
            }
        } else {
            // Other fields are whole key codes; std::stoll throws on a field that is not a number.
            keys.push_back(std::stoll(field));
        }
    }
    return keys;
}

// 2 ENTER 7 ENTER, a window opened, 3 + +: 12, as without the window. The
// window ends number entry but leaves the lift as the last key set it.
TEST_F(KeyPressTest, OpeningAWindowLeavesTheStackLiftAsItWas) {
    // 2 ENTER 7 ENTER leaves X = 7 with the lift off, so 3 replaces it; then 3 + 7 = 10 and 10 + 2
    // = 12. In the third row the window ends the typed 7 with the lift on, so 3 lifts it and the
    // sums come out the same.
    const struct {
        const char* rule;
        std::vector<std::string> seqs;
    } cases[] = {
        {"g ON after ENTER", {"2", "36", "7", "36", "43|41", "3", "40", "40"}},
        {"f ON after ENTER", {"2", "36", "7", "36", "42|41", "3", "40", "40"}},
        {"g ON ends the typed 7, and the 3 lifts it", {"2", "36", "7", "43|41", "3", "40", "40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        for (const std::string& seq : c.seqs) {
            // Each sequence must be taken whole, returning Done, before its release.
            ASSERT_EQ(Calculator::PressSequence(seq), Calculator::KeyOutcome::Done) << seq;
            Calculator::ReleaseKey();
        }
        EXPECT_EQ(Calculator::Stk[1], 12);
    }
}

// A key script may press a whole sequence at a time (keyrun's sequences,
// the engine's tests); it must leave the calculator as the same keys typed
// one by one do.
TEST_F(KeyPressTest, ASequenceLeavesWhatItsKeysTypedOneByOneLeave) {
    struct Case {
        const char* rule;
        std::vector<std::string> seqs;
        double x;
        bool off;
        std::string lastFn; // nothing pending after a failed key
    };
    // 9E99 squared twice overflows to ∞, stored in R1.
    const std::vector<std::string> infInR1 = {"9", "26", "9", "9", "36", "20", "36", "20", "44|1"};
    // Copies a base chain and appends more sequences, for the rows that need ∞ in R1 first.
    auto then = [](std::vector<std::string> seqs, std::initializer_list<std::string> more) {
        seqs.insert(seqs.end(), more);
        return seqs;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Rows cover switching off and on, program mode, and failing and refused keys; only the last
    // row expects a prefix left pending, "35".
    const std::vector<Case> cases = {
        {"STO ÷ 5 then RCL g 5, which is RCL 5", {"8", "44|5", "2", "44|10|5", "45|43|5"}, 4, false, ""},
        {"program mode stores all but GTO . and PREFIX",
         {"42|31", "1", "44|10|11", "43|33|48|001", "42|36", "43|33|012", "42|31"},
         0,
         false,
         ""},
        {"f ON while off: f is ignored and ON switches on", {"41", "42|41", "7"}, 7, false, ""},
        {"g ON while off: g is ignored and ON switches on", {"41", "43|41", "7"}, 7, false, ""},
        {"f ON while off in program mode", {"42|31", "41", "42|41", "7"}, 0, false, ""},
        {"f ON and g ON while on end number entry", {"1", "2", "42|41", "3", "43|41"}, 3, false, ""},
        {"while off every other sequence only clicks",
         {"41", "5", "42|5", "44|10|5", "43|33|005", "42|30", "45|43|11"},
         0,
         true,
         ""},
        {"a failed g x̄ leaves no prefix or digit", {"43|0"}, 0, false, ""},
        {"after a failed g x̄ a digit acts unshifted", {"43|0", "5"}, 5, false, ""},
        {"a failed RCL g R/S leaves nothing pending", {"45|43|31"}, 0, false, ""},
        {"a failed f NPV leaves nothing pending", {"42|13"}, 0, false, ""},
        {"a refused STO − 1 leaves nothing pending", then(infInR1, {"44|30|1"}), inf, false, ""},
        {"a refused RCL × 1 uses up the CLX marker before it", then(infInR1, {"35", "45|20|1", "35"}), 0,
         false, "35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        // The tape and alerts start empty and printing is on, so both runs record comparable
        // output.
        tape.rows.clear();
        sys.alerts.clear();
        Global_Variables::bPrint = true;
        for (const std::string& seq : c.seqs) {
            ASSERT_EQ(Calculator::PressSequence(seq), Calculator::KeyOutcome::Done) << seq;
            Calculator::ReleaseKey();
        }
        // A snapshot of the run by sequences, taken before SetUp wipes the machine for the
        // key-by-key run.
        const Machine bySequence = Machine::Now();
        const auto sequenceTape = tape.rows;
        const auto sequenceAlerts = sys.alerts;

        SetUp();
        tape.rows.clear();
        sys.alerts.clear();
        Global_Variables::bPrint = true;
        for (const std::string& seq : c.seqs) {
            // KeysOf splits each sequence into the single keys that type it.
            Press(KeysOf(seq));
        }
        const Machine byKeys = Machine::Now();

        // Every part of the two machines must agree, along with the tape and the alerts.
        EXPECT_EQ(bySequence.stk, byKeys.stk);
        EXPECT_EQ(bySequence.regs, byKeys.regs);
        EXPECT_EQ(bySequence.fin, byKeys.fin);
        EXPECT_EQ(bySequence.lastFn, byKeys.lastFn);
        EXPECT_EQ(bySequence.digits, byKeys.digits);
        EXPECT_EQ(bySequence.display, byKeys.display);
        EXPECT_EQ(bySequence.off, byKeys.off);
        EXPECT_EQ(bySequence.prgMode, byKeys.prgMode);
        EXPECT_EQ(bySequence.pointer, byKeys.pointer);
        EXPECT_EQ(bySequence.program, byKeys.program);
        EXPECT_EQ(bySequence.undo, byKeys.undo);
        EXPECT_EQ(bySequence.title, byKeys.title);
        EXPECT_EQ(bySequence.message, byKeys.message);
        EXPECT_EQ(sequenceTape, tape.rows);
        EXPECT_EQ(sequenceAlerts, sys.alerts);

        // The key-by-key result must also hold the row's expected X, power state and pending
        // prefix, with no digits left gathering.
        EXPECT_EQ(byKeys.stk[1], c.x);
        EXPECT_EQ(byKeys.off, c.off);
        EXPECT_EQ(byKeys.lastFn, c.lastFn);
        EXPECT_EQ(byKeys.digits, "");
    }
}

} // namespace
