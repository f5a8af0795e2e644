// Seeded random key sequences and random program memories driven through the
// whole engine, checking what any sound engine keeps after every press and
// every run tick: nothing escapes, the display never shows a non-number, no
// value that is not a number is kept, an error always comes with its title
// and message, a run always ends.
//
// The generator is a fixed mt19937_64 and draws with plain modulo, so every
// build and every run presses the same keys.

#include "support/engine_fixture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/headless_run.h"
#include "engine/keyboard.h"
#include "engine/run.h"
#include "engine/tvm_brain.h"
#include "support/keyboard_sequences.h"

using namespace Calculator;

namespace {

// The widest display text: a sign, 16 digits, separators, a point and an
// exponent, or a program line with its three key codes.
constexpr std::size_t kMaxDisplay = 40;
// A run left alone longer than this is taken for a program's own endless
// loop and stopped as a key press stops it.
constexpr long kTickBudget = 60;
constexpr long kLineBudget = 3000;

class Random {
  public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <typename T> const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }

  private:
    std::mt19937_64 engine_;
};

// The message of a key refused for a result that is not a number.
const std::string kNotANumber = "The result is not a number";

const std::vector<std::string> kActAtOnce{"42|31", "32",    "43|32", "43|9",  "42|36", "42|33",
                                          "42|30", "42|40", "42|41", "43|41", "41"};

// clang-format off
// Numbers at the edges of what the keys and the formatters handle: the
// display's overflow, the double's range, denormals, signed zeros, values
// beyond the 64-bit integers, and numbers that read as dates.
const std::vector<double> kExtremes{
    1e99, 9.999999999e99, -9.999999999e99, 1e300, -1e300, 1.7976931348623157e308,
    1e-99, 1e-300, 5e-324, -5e-324, -0.0, 0.0, -1, 0.5, -8, 0.1, 1.0000000001, 2.675, -123.456,
    99, 100, 999, 1000, 1e9, 9.2233720368547758e18, -9.2233720368547758e18, 1e19,
    123456789012345678.0,
    12.252026, 2.292024, 31.122026, 29.022023, 1.011900};

// Program lines no key writes, as a loaded file may hold them: empty or
// extra fields, text, signs, numbers past every range, keys that are never
// stored, bytes that are not text.
const std::vector<std::string> kMalformed{
    "44|", "|5", "44||5", "|||", "1|2|3|4", "44|10|", "1|" + std::string(300, '|'),
    "abc", " 5", "5 ", "-", "+5", "0.5", "44|1e5", "43|33|0x10", "45|-1", "43|33|-5",
    "\xff\xfe", "\xc3\xa9", std::string("4\0", 2),
    "44|10|99999999999999999999", "43|33|1000", "43|33|99999999999999999999",
    "9999999999999999999999", std::string(1000, '9'), "44|" + std::string(400, '1'),
    "44|-9223372036854775808",
    "99", "42|99", "44|48|99", "45|43|99", "45|99", "44|10|16",
    "43|33|48|005", "42|31", "32", "43|9"};
// clang-format on

// Keys whose failure leaves the whole stack, LAST X included, as it was:
// ÷, y^x, 1/x, %T, ∆%, √x, LN, n!, the three depreciations (which also keep
// every register) and the five financial keys (a solver's failure).
const std::vector<std::string> kStackKeptOnError{"10",    "21",   "22",    "23",    "24",    "43|21",
                                                 "43|23", "43|3", "42|23", "42|24", "42|25", "11",
                                                 "12",    "13",   "14",    "15"};

bool IsNaN(double x) {
    return std::isnan(x);
}

bool SameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (std::signbit(a) == std::signbit(b) && a == b);
}

bool SameStack(const std::array<double, kStackSize>& a, const std::array<double, kStackSize>& b, int from,
               int to) {
    for (int i = from; i <= to; ++i) {
        if (!SameNumber(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// A text showing the C library's words for an infinite or undefined value.
bool ShowsNonNumber(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

bool SameRegisters(const std::array<double, kRegisters>& a, const std::array<double, kRegisters>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), SameNumber);
}

bool IsDigitField(const std::string& text) {
    return text.size() == 1 && std::isdigit(static_cast<unsigned char>(text[0]));
}

bool StartsWith(const std::string& text, const std::string& lead) {
    return text.rfind(lead, 0) == 0;
}

// "44|op|x" and "45|op|x" with op one of the four operations or y^x.
bool IsRegisterArithmetic(const std::string& seq, const std::string& key) {
    for (const char* op : {"10", "20", "21", "30", "40"}) {
        if (StartsWith(seq, key + "|" + op + "|")) {
            return true;
        }
    }
    return false;
}

class RobustnessTest : public EngineTest {
  protected:
    Headless::Panel panel; // pauses last no time; a burst is cut off after a budget of lines
    Random rng{0x51A7E5EEDULL};
    std::vector<std::string> recordable;
    std::size_t tapeChecked = 0; // tape rows and spoken texts already looked at
    std::size_t spokenChecked = 0;
    std::string context; // what the last failure report says about where it happened
    int refusals = 0;    // keys refused for a result that is not a number

    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::objCalc = &panel;
        panel.lineCap = kLineBudget;
        if (recordable.empty()) {
            for (const auto& r : KeyboardSequences()) {
                recordable.push_back(r.seq);
            }
        }
    }

    void RandomSettings() {
        Settings_Vars::nDigits = static_cast<int64_t>(10 + rng.Below(7));
        Settings_Vars::nDecs = static_cast<int64_t>(rng.Below(10));
        const bool comma = rng.OneIn(2);
        Settings_Vars::decSep = comma ? "," : ".";
        Settings_Vars::thSep = comma ? "." : ",";
        Settings_Vars::fixMode = rng.Pick(std::vector<std::string>{"FIX", "SCI", "ENG", "ALL"});
        Settings_Vars::fDate = rng.Pick(std::vector<std::string>{"M.DY", "D.MY", "Y.MD"});
        Settings_Vars::bDecPer = rng.OneIn(2);
        Settings_Vars::bDelDigit = rng.OneIn(2);
        Settings_Vars::bFast = rng.OneIn(2);
        Settings_Vars::bPrgIns = rng.OneIn(2);
        Settings_Vars::bSpeak = rng.OneIn(4);
        Global_Variables::bPrint = rng.OneIn(2);
        if (rng.OneIn(8)) {
            WildSettings();
        }
    }

    // Values a settings or memory file may hold: the formatters must bring
    // them into range, never size a text by them.
    void WildSettings() {
        const std::vector<int64_t> wild{-3, 0, 9, 17, 40, INT64_MAX, INT64_MIN};
        Settings_Vars::nDigits = rng.Pick(wild);
        Settings_Vars::nDecs = rng.Pick(wild);
        Settings_Vars::fixMode = rng.Pick(std::vector<std::string>{"fix", "", "XYZ", "ENG"});
        Settings_Vars::fDate = rng.Pick(std::vector<std::string>{"", "d.my", "Y.MD", "M.DY"});
    }

    // Extreme numbers straight into the places keys read them from.
    void RandomOperands() {
        for (std::size_t i = 1; i < kStackSize; ++i) {
            if (rng.OneIn(2)) {
                Stk[i] = rng.Pick(kExtremes);
            }
        }
        for (int n = 0; n < 4; ++n) {
            StoReg[rng.Below(kRegisters)] = rng.Pick(kExtremes);
        }
        double* fin[] = {&Fin->N, &Fin->xI, &Fin->PV, &Fin->PMT, &Fin->FV};
        for (double* reg : fin) {
            if (rng.OneIn(3)) {
                *reg = rng.Pick(kExtremes);
            }
        }
        DisplayX();
    }

    std::string RandomSequence() {
        const std::size_t kind = rng.Below(20);
        if (kind < 6) {
            return std::to_string(rng.Below(10)); // digits make numbers to work on
        }
        if (kind == 6) {
            return rng.Pick(std::vector<std::string>{"48", "26", "16", "36", "35"});
        }
        if (kind == 7) {
            return rng.Pick(kActAtOnce);
        }
        if (kind == 8) {
            std::string line = std::to_string(rng.Below(1000));
            return "43|33|48|" + std::string(3 - line.size(), '0') + line;
        }
        if (kind == 9) {
            return "31"; // R/S runs what program mode recorded
        }
        if (kind == 10) {
            return "32";
        }
        return rng.Pick(recordable);
    }

    void CheckState(const std::string& where) {
        SCOPED_TRACE(where + " after " + context);
        EXPECT_LE(dspLine.size(), kMaxDisplay) << dspLine;
        EXPECT_FALSE(ShowsNonNumber(dspLine)) << dspLine;
        for (; tapeChecked < tape.rows.size(); ++tapeChecked) {
            const TapeRow& row = tape.rows[tapeChecked];
            EXPECT_FALSE(ShowsNonNumber(row.keys) || ShowsNonNumber(row.display))
                << row.keys << " " << row.display;
        }
        if (Global_Variables::bError) {
            EXPECT_FALSE(Global_Variables::errTitle.empty()) << Global_Variables::errMsg;
            EXPECT_FALSE(Global_Variables::errMsg.empty()) << Global_Variables::errTitle;
        }
        if (!bPrgRun) {
            EXPECT_GE(prgLine, 0);
            // Outside program mode the pointer may stand past the last
            // line (a run that ran off the end, the two tests pressed from
            // the keyboard); every reader of it checks it.
            if (bPrgMode) {
                EXPECT_LE(prgLine, kProgramLines - 1);
            }
        }
        for (const int64_t count : Nj) {
            ASSERT_TRUE(count >= 0 && count <= 99) << count;
        }
        CheckNoNaN();
    }

    // A result that is not a number is refused, never kept.
    void CheckNoNaN() {
        const double fin[] = {Fin->N, Fin->xI, Fin->PV, Fin->PMT, Fin->FV};
        EXPECT_TRUE(std::none_of(Stk.begin(), Stk.end(), IsNaN)) << "NaN in the stack after " << context;
        EXPECT_TRUE(std::none_of(StoReg.begin(), StoReg.end(), IsNaN))
            << "NaN in a register after " << context;
        EXPECT_TRUE(std::none_of(std::begin(fin), std::end(fin), IsNaN))
            << "NaN in a financial register after " << context;
    }

    // Drives a started run tick by tick, the key that started it now and
    // then let go between two ticks. A step that fails ends the run at the
    // next tick; a key pressed during a pause, or past the budget, stops it,
    // after which it must end within two ticks. Returns the ticks used.
    long DriveRun(bool checkDisplay, long budget = kTickBudget) {
        long ticksSoFar = 0;
        long stoppedAt = -1;
        long failedAt = -1;
        Headless::RunHooks hooks;
        hooks.duringPause = [&] {
            if (stoppedAt < 0 && rng.OneIn(3)) {
                PressSequence(RandomSequence()); // a key pressed during the pause
                ReleaseKey();
                stoppedAt = ticksSoFar;
            }
        };
        hooks.afterTick = [&](long ticks) {
            ticksSoFar = ticks;
            if (failedAt >= 0 && panel.runTimer) {
                ADD_FAILURE() << "the run goes on after an error, " << context;
                failedAt = -1;
            }
            if (Global_Variables::bError && failedAt < 0) {
                failedAt = ticks;
            }
            if (checkDisplay) {
                CheckState("run tick");
            } else {
                CheckNoNaN();
                if (Global_Variables::bError) {
                    EXPECT_FALSE(Global_Variables::errTitle.empty());
                    EXPECT_FALSE(Global_Variables::errMsg.empty());
                }
            }
            if (rng.OneIn(4)) {
                ReleaseKey(); // the key that started the run, let go late
            }
            if (ticks == budget && panel.runTimer && stoppedAt < 0) {
                stoppedAt = ticks; // the driver stops it as a key press would
            }
            if (stoppedAt >= 0 && ticks > stoppedAt + 2) {
                ADD_FAILURE() << "a stopped run goes on, " << context;
                bPrgRun = false;
                panel.runTimer = false;
            }
        };
        const long ticks = Headless::DriveRun(panel, budget, hooks).ticks;
        EXPECT_FALSE(bPrgRun);
        return ticks;
    }

    // One press and its release, with the checks that hold whatever the key.
    void Press(const std::string& seq) {
        context = seq;
        Global_Variables::errTitle.clear();
        Global_Variables::errMsg.clear();
        const bool live = !bPrgMode && !bPrgRun && !Global_Variables::bOFF;
        const auto stack = Stk;
        const auto regs = StoReg;
        try {
            PressSequence(seq);
            CheckState("press");
            if (live && Global_Variables::bError) {
                CheckErrorLeftAlone(seq, stack, regs);
            }
            ReleaseKey();
            CheckState("release");
            DriveRun(true);
            // The error that ended a run is shown with the next release.
            if (Global_Variables::bError) {
                ReleaseKey();
            }
        } catch (const std::exception& e) {
            FAIL() << "exception " << e.what() << " from " << seq;
        } catch (...) {
            FAIL() << "exception from " << seq;
        }
    }

    // The keys whose failure leaves the stack (or the register) as it was.
    void CheckErrorLeftAlone(const std::string& seq, const std::array<double, kStackSize>& stack,
                             const std::array<double, kRegisters>& regs) {
        if (Global_Variables::errMsg == kNotANumber) {
            EXPECT_TRUE(SameStack(stack, Stk, 0, 4)) << seq << " refused a result and changed the stack";
            EXPECT_TRUE(SameRegisters(regs, StoReg)) << seq << " refused a result and changed a register";
            ++refusals;
        } else if (std::find(kStackKeptOnError.begin(), kStackKeptOnError.end(), seq) !=
                   kStackKeptOnError.end()) {
            EXPECT_TRUE(SameStack(stack, Stk, 0, 4)) << seq << " failed and changed the stack";
            if (StartsWith(seq, "42|2")) {
                EXPECT_TRUE(SameRegisters(regs, StoReg)) << seq << " failed and changed a register";
            }
        } else if (IsRegisterArithmetic(seq, "44")) {
            EXPECT_TRUE(SameStack(stack, Stk, 0, 4)) << seq << " changed the stack";
            const std::string r = seq.substr(seq.rfind('|') + 1);
            if (IsDigitField(r)) {
                const auto cell = static_cast<std::size_t>(r[0] - '0');
                EXPECT_TRUE(SameNumber(regs[cell], StoReg[cell]))
                    << seq << " failed and changed its register";
            }
        } else if (IsRegisterArithmetic(seq, "45")) {
            EXPECT_TRUE(SameStack(stack, Stk, 0, 4)) << seq << " failed and changed X";
        }
    }
};

TEST_F(RobustnessTest, RandomKeySequencesKeepTheMachineSound) {
    for (int segment = 0; segment < 120; ++segment) {
        RandomSettings();
        if (segment % 3 == 0) {
            RandomOperands();
        }
        for (int press = 0; press < 150; ++press) {
            if (rng.OneIn(60)) {
                RandomOperands();
            }
            Press(RandomSequence());
            if (HasFatalFailure()) {
                return;
            }
        }
        Global_Variables::bOFF = false;
        tape.rows.clear();
        tapeChecked = 0;
        sys.alerts.clear();
        sys.sounds.clear();
        sys.spoken.clear();
        spokenChecked = 0;
    }
    // The extremes meet ∞ − ∞ and the like often enough to reach the refusal.
    EXPECT_GT(refusals, 0);
}

TEST_F(RobustnessTest, ExecutingAMalformedLineRaisesAnErrorAndTouchesNothing) {
    SetStack(1, 2, 3, 4);
    for (const std::string& line : kMalformed) {
        SCOPED_TRACE("line \"" + line + "\"");
        Global_Variables::bError = false;
        Global_Variables::errTitle.clear();
        Global_Variables::errMsg.clear();
        PrgLst[5] = line;
        prgLine = 5;
        bPrgRun = true;
        const auto stack = Stk;
        const auto regs = StoReg;
        try {
            ExecuteCommand();
        } catch (...) {
            ADD_FAILURE() << "exception";
        }
        EXPECT_TRUE(Global_Variables::bError);
        EXPECT_FALSE(Global_Variables::errTitle.empty());
        EXPECT_FALSE(Global_Variables::errMsg.empty());
        EXPECT_TRUE(prgLine == 5 || prgLine == 6) << prgLine;
        EXPECT_TRUE(SameStack(stack, Stk, 0, 4));
        EXPECT_TRUE(SameRegisters(regs, StoReg));
    }
}

TEST_F(RobustnessTest, AProgramOfMalformedLinesStopsAtItsFirstLine) {
    for (int trial = 0; trial < 40; ++trial) {
        SetUp();
        sys.alerts.clear();
        Settings_Vars::bFast = trial % 2 == 0;
        for (int line = 1; line < kProgramLines; ++line) {
            PrgLst[static_cast<std::size_t>(line)] = rng.Pick(kMalformed);
        }
        SetStack(1, 2, 3, 4);
        const auto stack = Stk;
        context = "malformed program, trial " + std::to_string(trial);
        PressSequence("31");
        ReleaseKey();
        const long ticks = DriveRun(false);
        EXPECT_LE(ticks, 3) << context;
        ReleaseKey();
        EXPECT_EQ(sys.alerts.size(), 1U) << context; // one error, reported once
        EXPECT_FALSE(Global_Variables::errTitle.empty()) << context;
        EXPECT_FALSE(Global_Variables::errMsg.empty()) << context;
        EXPECT_TRUE(prgLine == 1 || prgLine == 2) << context << ": " << prgLine;
        EXPECT_TRUE(SameStack(stack, Stk, 0, 4)) << context;
    }
}

// Program memories of recordable and malformed lines, run from the top and
// from random lines, stepped and listed: every run ends, and one without
// a GTO, which can only move forward, ends by itself.
TEST_F(RobustnessTest, RandomProgramsAlwaysEndAndNeverThrow) {
    std::vector<std::string> forward;
    for (const auto& seq : recordable) {
        if (!StartsWith(seq, "43|33|")) {
            forward.push_back(seq);
        }
    }
    for (int trial = 0; trial < 60; ++trial) {
        SetUp();
        RandomSettings();
        RandomOperands();
        const bool withGto = trial % 2 == 1;
        const int length = 1 + static_cast<int>(rng.Below(trial % 5 == 0 ? 999 : 80));
        for (int line = 1; line <= length; ++line) {
            std::string& text = PrgLst[static_cast<std::size_t>(line)];
            const std::size_t kind = rng.Below(40);
            if (kind == 0) {
                text = rng.Pick(kMalformed);
            } else if (kind == 1) {
                // Fields a loaded file may hold beyond the keyboard's.
                text = std::to_string(40 + rng.Below(8)) + "|" + std::to_string(rng.Below(100));
            } else if (kind == 2) {
                text = std::to_string(42 + rng.Below(4)) + "|" + std::to_string(rng.Below(50)) + "|" +
                       rng.Pick(std::vector<std::string>{"0", "7", "19", "99", "00000000000000000000015",
                                                         "999999999", "1000000000"});
            } else {
                text = rng.Pick(withGto ? recordable : forward);
            }
        }
        if (rng.OneIn(3)) {
            PrgLst[0] = rng.Pick(kMalformed);
        }
        prgLine = static_cast<int64_t>(rng.Below(static_cast<std::size_t>(length) + 1));
        for (int run = 0; run < 4; ++run) {
            context = "program trial " + std::to_string(trial) + " run " + std::to_string(run);
            Global_Variables::bError = false;
            try {
                PressSequence("31");
                ReleaseKey();
                // Without a GTO every tick moves on at least one line.
                const long budget = withGto ? kTickBudget : kProgramLines + 10;
                const long ticks = DriveRun(false, budget);
                if (!withGto) {
                    EXPECT_LT(ticks, budget) << context;
                }
                ReleaseKey();
                // Stepping and listing the memory, malformed lines included.
                for (int step = 0; step < 6; ++step) {
                    PressSequence(
                        rng.Pick(std::vector<std::string>{"32", "43|32", "42|31", "43|9", "42|36"}));
                    ReleaseKey();
                }
                if (bPrgMode) {
                    PressSequence("42|31");
                    ReleaseKey();
                }
            } catch (...) {
                ADD_FAILURE() << "exception, " << context;
            }
            EXPECT_GE(prgLine, 0) << context;
        }
    }
}

} // namespace
