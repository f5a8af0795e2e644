/*
 * Checks how a program run advances: R/S (Key31) starts it, and each RunTick either runs one line
 * or, in fast mode, a burst of lines until a pause, a stop or a yield ends the burst. The test
 * panel records display visibility, run and pause events, drawn texts, sounds and tape rows, and
 * the tests compare those records tick by tick. A run ends in two steps: one tick finds the reason
 * to end, and the following tick performs the stop (run-stop, update, display shown). Custom
 * panels override YieldToEvents to inject key presses, split bursts, call RunTick again while a
 * burst is running, or throw.
 */
#include "support/engine_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/headless_run.h"
#include "engine/program_keys.h"
#include "engine/run.h"

using namespace Calculator;

namespace {

// The display text drawn while a run is going, compared against what the panel drew.
const std::string kRunning = "  RUNNIN9  ";
// These are the tape rows printed when a run starts and when it stops.
const TapeRow kRun{"[ R/S ]->RUN", ""};
const TapeRow kStop{"[ R/S ]->STOP", ""};
using Events = std::vector<std::string>;

class RunTickTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Printing is switched on so every test can also check the tape rows.
        Global_Variables::bPrint = true;
    }

    // R/S from the keyboard, then forget what starting the run recorded.
    void StartRun() {
        Key31();
        // Starting a run already records events, drawings and sounds; clearing them lets a test
        // compare only what the following ticks produce.
        calc.events.clear();
        calc.drawn.clear();
        sys.sounds.clear();
    }

    // Writes only the listed program lines and leaves every other line as SetUp left it.
    void Load(std::initializer_list<std::pair<int, const char*>> lines) {
        for (const auto& [at, seq] : lines) {
            PrgLst[static_cast<std::size_t>(at)] = seq;
        }
    }

    // Counts plays of the stop sound resource; one stop or one pause start plays it once.
    int StopSounds() const {
        int n = 0;
        for (const auto& [resource, volume] : sys.sounds) {
            n += resource == "Glass.wav" ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RunTickTest, AnEmptyMemoryRunsTwoTicksAndStopsWithTheDisplaySteady) {
    prgLine = 0;
    Key31();
    EXPECT_EQ(prgLine, 1);
    EXPECT_EQ(calc.drawn, (std::vector<std::string>{kRunning}));
    calc.events.clear();

    RunTick(); // meets the empty line 1
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(prgLine, 0);
    EXPECT_EQ(calc.events, (Events{"visible:0"}));

    DisplayX();
    const std::string xShown = dspLine;
    // The display text is overwritten so the test can prove that the stop tick redraws X.
    dspLine = "stale";
    RunTick(); // the stop
    EXPECT_EQ(calc.events, (Events{"visible:0", "visible:1", "run-stop", "update", "visible:1"}));
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{kRun, kStop}));
    EXPECT_EQ(StopSounds(), 1);
    // The stop ends entry: the display shows X again.
    EXPECT_EQ(dspLine, xShown);
}

// Fields of one stop case: how many ticks run until "run-stop" is posted, the tape rows after the
// RUN row, the final pointer, and whether the error is still pending for the key release.
struct StopCase {
    const char* rule;
    std::vector<std::pair<int, const char*>> program;
    bool fast;
    double x;
    int ticks;                      // until the run timer is off
    std::vector<TapeRow> tapeAfter; // after "[ R/S ]->RUN"
    int64_t pointer;
    bool errorPending;
};

TEST_F(RunTickTest, EachWayOfEndingARunStopsOnTheFollowingTick) {
    const std::vector<StopCase> cases{
        {"a program's R/S stops it and prints STOP twice",
         {{1, "31"}},
         false,
         0,
         2,
         {kStop, kStop},
         2,
         false},
        {"the same in fast mode", {{1, "31"}}, true, 0, 2, {kStop, kStop}, 2, false},
        {"GTO 000 stops it with one STOP after its own row",
         {{1, "43|33|000"}},
         false,
         0,
         2,
         {{"[ GTO ] 000", ""}, kStop},
         0,
         false},
        {"an error stops it at the next tick, the error left for the release",
         {{1, "46|1"}},
         false,
         0,
         2,
         {kStop},
         1,
         true},
        {"in fast mode an error ends the burst through R/S",
         {{1, "46|1"}},
         true,
         0,
         2,
         {kStop, kStop},
         1,
         true},
        {"a failed test at line 999 pushes the pointer out and the run ends",
         {{999, "43|35"}},
         false,
         1,
         2,
         {{"[ X = 0? ] =", "NO"}, kStop},
         1001,
         false},
        {"the same in fast mode, through R/S",
         {{999, "43|35"}},
         true,
         1,
         2,
         {{"[ X = 0? ] =", "NO"}, kStop, kStop},
         1001,
         false},
        {"a true test runs the next line",
         {{1, "43|35"}, {2, "31"}},
         false,
         0,
         3,
         {{"[ X = 0? ] =", "YES"}, kStop, kStop},
         3,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        tape.rows.clear();
        sys.sounds.clear();
        Settings_Vars::bFast = c.fast;
        Stk[1] = c.x;
        for (const auto& [at, seq] : c.program) {
            PrgLst[static_cast<std::size_t>(at)] = seq;
        }
        prgLine = c.program.front().first;
        Key31();
        int ticks = 0;
        bool timerOn = true;
        // The loop is capped at 10 ticks, so a run that never posts "run-stop" fails the tick
        // count instead of hanging the test.
        while (timerOn && ticks < 10) {
            calc.events.clear();
            RunTick();
            ++ticks;
            for (const auto& e : calc.events) {
                timerOn = timerOn && e != "run-stop";
            }
        }
        std::vector<TapeRow> expected{kRun};
        expected.insert(expected.end(), c.tapeAfter.begin(), c.tapeAfter.end());
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(tape.rows, expected);
        EXPECT_EQ(prgLine, c.pointer);
        EXPECT_FALSE(bPrgRun);
        EXPECT_EQ(Global_Variables::bError, c.errorPending);
        // An error that ends a run raises no alert during the ticks; it stays pending for the
        // release.
        EXPECT_TRUE(sys.alerts.empty());
        EXPECT_EQ(calc.events.back(), "visible:1");
    }
}

// A pointer below zero is reset to 0 and the run stops within the same tick, with no "visible:1"
// before "run-stop".
TEST_F(RunTickTest, APointerBelowZeroReturnsToLineZeroAndStops) {
    Load({{1, "43|31"}});
    StartRun();
    prgLine = -4;
    RunTick();
    EXPECT_EQ(prgLine, 0);
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(calc.events, (Events{"visible:0", "run-stop", "update", "visible:1"}));
}

// PSE shows X with one sound and a tape row, and starts the pause with the pointer already on the
// next line. Ticks do nothing while paused, and PauseEnd draws the running text again.
TEST_F(RunTickTest, APauseHoldsTheRunWithXShownThenBlinkingResumes) {
    Load({{1, "43|31"}});
    Stk[1] = 2.5;
    StartRun();

    RunTick();
    EXPECT_TRUE(bPause);
    EXPECT_EQ(prgLine, 2);
    EXPECT_EQ(calc.events, (Events{"visible:0", "visible:1", "pause-start"}));
    EXPECT_EQ(calc.drawn, (std::vector<std::string>{dspLine}));
    EXPECT_FALSE(dspLine.empty());
    EXPECT_EQ(StopSounds(), 1);
    EXPECT_EQ(tape.rows.back(), (TapeRow{"[ PSE ] ", Global_Methods::Display(2.5)}));

    calc.events.clear();
    RunTick(); // inert while paused
    RunTick();
    EXPECT_TRUE(calc.events.empty());

    PauseEnd();
    EXPECT_FALSE(bPause);
    EXPECT_EQ(calc.events, (Events{"pause-stop"}));
    EXPECT_EQ(calc.drawn.back(), kRunning);

    calc.events.clear();
    RunTick(); // line 2 is empty: the program ends
    RunTick();
    EXPECT_EQ(calc.events, (Events{"visible:0", "visible:1", "run-stop", "update", "visible:1"}));
}

TEST_F(RunTickTest, AKeyPressedDuringAPauseStopsAfterThePause) {
    Load({{1, "43|31"}, {2, "43|31"}});
    StartRun();
    RunTick();
    bPrgRun = false; // the key press
    RunTick();
    EXPECT_TRUE(bPause);
    PauseEnd();
    EXPECT_EQ(calc.drawn.back(), kRunning);
    calc.events.clear();
    RunTick();
    EXPECT_EQ(prgLine, 2);
    EXPECT_EQ(calc.events, (Events{"visible:0", "run-stop", "update", "visible:1"}));
}

TEST_F(RunTickTest, FastModeRunsToThePauseAndGoesOnAfterIt) {
    Settings_Vars::bFast = true;
    // 1 x=0 (YES), 2 PSE, 3 x=0 (YES), 4 R/S.
    Load({{1, "43|35"}, {2, "43|31"}, {3, "43|35"}, {4, "31"}});
    StartRun();
    RunTick();
    EXPECT_TRUE(bPause);
    EXPECT_EQ(prgLine, 3);
    EXPECT_EQ(calc.events, (Events{"visible:0", "visible:1", "pause-start"}));
    PauseEnd();
    RunTick();
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(prgLine, 5);
    RunTick();
    EXPECT_EQ(calc.events.back(), "visible:1");
    EXPECT_EQ(std::count(tape.rows.begin(), tape.rows.end(), kStop), 2);
}

// A panel that counts the display's blinks.
class BlinkingPanel : public Headless::Panel {
  public:
    int blinks = 0;
    // Counts every visibility change, whichever way it goes.
    void SetDisplayVisible(bool) override { ++blinks; }
};

// A panel whose event loop delivers a key press after a number of lines.
class InterruptingCalc final : public BlinkingPanel {
  public:
    int yields = 0;
    int pressAfter = 0;
    // Each yield calls RunTick again, as a timer firing would, and on the pressAfter-th yield it
    // clears bPrgRun just as a key press does.
    void YieldToEvents() override {
        ++yields;
        // The run timer fires while the burst yields: it must not nest.
        RunTick();
        if (yields == pressAfter) {
            bPrgRun = false;
        }
    }
};

// One RunTick keeps looping until the 500th yield. A single blink shows that the nested RunTick
// calls never started a second run step.
TEST_F(RunTickTest, AnEndlessFastLoopStaysStoppableByAKeyPress) {
    InterruptingCalc panel;
    panel.pressAfter = 500;
    Global_Variables::objCalc = &panel;
    Settings_Vars::bFast = true;
    Load({{1, "43|33|001"}}); // GTO 001 forever
    Global_Variables::bPrint = false;
    Key31();
    RunTick();
    EXPECT_FALSE(bPrgRun);
    EXPECT_EQ(panel.yields, 500);
    EXPECT_EQ(panel.blinks, 1);
    EXPECT_EQ(prgLine, 1);
}

// A panel that ends every burst after a share of lines, as the window's
// panel does after a share of time.
class SharingCalc final : public BlinkingPanel {
  public:
    int share = 0;
    void YieldToEvents() override {
        // Counts the line through the base panel, then ends the burst every share lines.
        Headless::Panel::YieldToEvents();
        if (lines % share == 0) {
            EndBurst();
        }
    }
};

// Each ContinueBurst runs one more share of 100 lines without blinking. After the key press clears
// bPrgRun, it runs none.
TEST_F(RunTickTest, ACutBurstGoesOnWithoutABlinkUntilTheRunStopsOrPauses) {
    SharingCalc panel;
    panel.share = 100;
    Global_Variables::objCalc = &panel;
    Global_Variables::bPrint = false;
    Settings_Vars::bFast = true;
    Load({{1, "43|33|001"}}); // GTO 001 forever
    Key31();
    RunTick();
    EXPECT_EQ(panel.lines, 100);
    ContinueBurst();
    ContinueBurst();
    EXPECT_EQ(panel.lines, 300);
    EXPECT_EQ(panel.blinks, 1);
    bPrgRun = false; // a key press between the bursts
    ContinueBurst();
    EXPECT_EQ(panel.lines, 300);

    // A countdown with a pause: the burst that meets PSE starts the pause.
    Load({{1, "1"}, {2, "30"}, {3, "43|31"}, {4, "43|33|001"}});
    prgLine = 0;
    Key31();
    panel.lines = 0;
    panel.share = 3;
    RunTick(); // 1, 30, PSE
    EXPECT_TRUE(bPause);
    ContinueBurst(); // nothing during the pause
    EXPECT_EQ(panel.lines, 3);
}

// A panel whose event loop fails while a burst yields to it.
class FailingCalc final : public Headless::Panel {
  public:
    // Throws on every yield, so the first fast-mode burst fails inside RunTick.
    void YieldToEvents() override { throw std::runtime_error("event loop gone"); }
};

// RunTick catches the exception and turns it into a Program Step error that carries the
// exception's text, and the run stops. The following tick then turns the run timer off, as it does
// after any other error.
TEST_F(RunTickTest, AFailureInsideATickBecomesAnErrorAndTheRunStops) {
    FailingCalc panel;
    Global_Variables::objCalc = &panel;
    Settings_Vars::bFast = true;
    Load({{1, "43|33|001"}});
    Key31();
    EXPECT_NO_THROW(RunTick());
    EXPECT_FALSE(bPrgRun);
    EXPECT_TRUE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: Program Step");
    EXPECT_EQ(Global_Variables::errMsg, "Unexpected failure: event loop gone");
    RunTick(); // the stop, as for any other error
    EXPECT_FALSE(panel.runTimer);
}

} // namespace
