// Program runs without a screen: a front panel whose two timers are flags,
// and the loop that stands in for the event loop ticking them. keyrun, the
// tests and the benchmarks drive runs with it, so all of them run a program
// the one way the panel's timers do.
#pragma once

#include <functional>
#include <string>

#include "frontend.h"

namespace Headless {

// Draws nothing; the timers are flags DriveRun reads. YieldToEvents, called
// after every line of a fast-mode burst, counts the lines and stops the run
// as a key press would once lineCap is reached: a program's endless loop
// inside one burst ends there.
class Panel : public CalcContainer {
  public:
    bool runTimer = false;
    bool pauseTimer = false;
    long lineCap = 100'000;
    long lines = 0;           // burst lines since DriveRun began
    bool linesCapped = false; // the cap stopped the run

    void DspNumber(const std::string&) override {}
    void SetDisplayVisible(bool) override {}
    void UpdateDisplay() override {}
    void StartRunTimer() override { runTimer = true; }
    void StopRunTimer() override { runTimer = false; }
    void StartPauseTimer() override { pauseTimer = true; }
    void StopPauseTimer() override { pauseTimer = false; }
    void YieldToEvents() override;
};

// What a test may do between the timer's events.
struct RunHooks {
    // While a pause holds the run, before it ends (a key pressed here stops
    // the run as during a real pause).
    std::function<void()> duringPause;
    // After every tick, with the number of ticks so far.
    std::function<void(long ticks)> afterTick;
};

struct RunResult {
    long ticks = 0;
    bool ticksCapped = false; // stopped after tickCap ticks
    bool linesCapped = false; // stopped after the panel's lineCap burst lines
};

// Drives the run that panel's run timer holds, tick by tick, to its stop.
// A pause lasts no time: its end comes before the next tick. A run still
// going after tickCap ticks is stopped as a key press stops it, and ends at
// the next tick. Returns at once when no run is going. The panel must be the
// one installed in Global_Variables::objCalc.
RunResult DriveRun(Panel& panel, long tickCap, const RunHooks& hooks = {});

} // namespace Headless
