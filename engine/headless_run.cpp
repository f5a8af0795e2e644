/*
 * Runs a program without an event loop. DriveRun keeps calling Calculator::RunTick while the
 * panel's run flag is set, and ends any pause before the next tick. Meanwhile Panel::YieldToEvents
 * counts burst lines. Both caps stop a run the way a key press does: they clear
 * Calculator::bPrgRun and let the following tick wind the run down.
 */
#include "headless_run.h"

#include "calculator.h"
#include "run.h"

namespace Headless {

void Panel::YieldToEvents() {
    // lines is reset only by DriveRun, so the count spans every tick of one drive. Once bPrgRun is
    // false, the cap cannot trip again.
    if (++lines >= lineCap && Calculator::bPrgRun) {
        Calculator::bPrgRun = false;
        linesCapped = true;
    }
}

RunResult DriveRun(Panel& panel, long tickCap, const RunHooks& hooks) {
    RunResult result;
    panel.lines = 0;
    panel.linesCapped = false;
    while (panel.runTimer) {
        // The comparison is for equality, so the cap trips exactly once per drive. A tickCap of 0
        // stops a run before its first tick.
        if (result.ticks == tickCap && Calculator::bPrgRun) {
            // The key press that ends an endless loop.
            Calculator::bPrgRun = false;
            result.ticksCapped = true;
            if (Calculator::bPause) {
                Calculator::StopPausedRun();
                break;
            }
        }
        if (panel.pauseTimer) {
            if (hooks.duringPause) {
                hooks.duringPause();
                if (!panel.runTimer) {
                    break; // a key pressed during the pause stopped the run
                }
            }
            // The pause ends before the tick, so a pause takes no ticks.
            Calculator::PauseEnd();
        }
        Calculator::RunTick();
        ++result.ticks;
        if (hooks.afterTick) {
            hooks.afterTick(result.ticks);
        }
    }
    result.linesCapped = panel.linesCapped;
    return result;
}

} // namespace Headless
