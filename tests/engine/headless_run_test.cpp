// The run driver keyrun, the tests and the benchmarks share: a run goes to
// its stop the way the panel's timers take it there, and an endless one is
// cut off as a key press cuts it.
#include "support/engine_fixture.h"

#include <algorithm>

#include "engine/headless_run.h"
#include "engine/keyboard.h"
#include "engine/program_keys.h"
#include "engine/run.h"

using namespace Calculator;

namespace {

const TapeRow kStop{"[ R/S ]->STOP", ""};

class HeadlessRunTest : public EngineTest {
  protected:
    Headless::Panel panel;

    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::objCalc = &panel;
        Global_Variables::bPrint = true;
    }

    long StopRows() const { return std::count(tape.rows.begin(), tape.rows.end(), kStop); }
};

TEST_F(HeadlessRunTest, AnEndlessBurstIsCutAtTheLineCapAndStopsAtTheNextTick) {
    Settings_Vars::bFast = true;
    PrgLst[1] = "43|33|001"; // GTO 001 forever
    panel.lineCap = 250;
    Key31();
    const Headless::RunResult result = Headless::DriveRun(panel, 10);
    EXPECT_EQ(result.ticks, 2); // the burst, then the stop
    EXPECT_TRUE(result.linesCapped);
    EXPECT_FALSE(result.ticksCapped);
    EXPECT_EQ(panel.lines, 250);
    EXPECT_FALSE(bPrgRun);
    EXPECT_FALSE(panel.runTimer);
    EXPECT_EQ(StopRows(), 1);
}

TEST_F(HeadlessRunTest, APausingLoopIsCutAtTheTickCapWhilePausedWithOneStop) {
    PrgLst[1] = "43|31"; // PSE
    PrgLst[2] = "43|33|001";
    Key31();
    // Ticks 1, 3 and 5 pause, 2 and 4 go back: the cap meets the third pause.
    const Headless::RunResult result = Headless::DriveRun(panel, 5);
    EXPECT_EQ(result.ticks, 5);
    EXPECT_TRUE(result.ticksCapped);
    EXPECT_FALSE(bPrgRun);
    EXPECT_FALSE(bPause);
    EXPECT_FALSE(panel.runTimer);
    EXPECT_FALSE(panel.pauseTimer);
    EXPECT_EQ(prgLine, 2); // after the PSE of line 1
    EXPECT_EQ(StopRows(), 1);
}

TEST_F(HeadlessRunTest, AKeyPressedDuringAPauseStopsTheRunWithoutAnotherTick) {
    PrgLst[1] = "43|31";
    PrgLst[2] = "43|33|001";
    Key31();
    Headless::RunHooks hooks;
    hooks.duringPause = [] { PressSequence("36"); };
    const Headless::RunResult result = Headless::DriveRun(panel, 100, hooks);
    EXPECT_EQ(result.ticks, 1);
    EXPECT_FALSE(result.ticksCapped);
    EXPECT_FALSE(bPrgRun);
    EXPECT_FALSE(panel.runTimer);
    EXPECT_EQ(StopRows(), 1);
}

// A panel that gives the event loop its turn every three burst lines.
class SlicingPanel final : public Headless::Panel {
  public:
    void YieldToEvents() override {
        Headless::Panel::YieldToEvents();
        if (lines % 3 == 0) {
            EndBurst();
        }
    }
};

TEST_F(HeadlessRunTest, AnEndedBurstLeavesTheRunGoingAtTheNextTick) {
    SlicingPanel slicing;
    Global_Variables::objCalc = &slicing;
    Settings_Vars::bFast = true;
    PrgLst[1] = "43|33|001";
    Key31();
    Headless::RunHooks hooks;
    hooks.afterTick = [&](long ticks) {
        if (ticks <= 4) {
            EXPECT_TRUE(bPrgRun) << "tick " << ticks;
            EXPECT_EQ(slicing.lines, 3 * ticks);
        }
    };
    const Headless::RunResult result = Headless::DriveRun(slicing, 4, hooks);
    EXPECT_EQ(result.ticks, 5); // four slices, then the stop
    EXPECT_TRUE(result.ticksCapped);
    EXPECT_EQ(slicing.lines, 12);
    EXPECT_EQ(StopRows(), 1);
}

} // namespace
