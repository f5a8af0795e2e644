// A program run as the front panel's two timers drive it. The run timer
// (100 ms, repeating) calls RunTick; the pause timer (2000 ms, single shot)
// calls PauseEnd. Both reach the panel only through Global_Variables::objCalc
// and never throw.
#pragma once

namespace Calculator {

// One tick of the run timer: inert during a pause; otherwise blinks the
// display, ends the run when it was stopped (an error, the pointer outside
// the memory, R/S, GTO 000, an empty line, a key press) and else executes one
// line, or in fast mode every line up to the program's stop or next pause.
// A tick that meets a PSE step starts the pause timer with X on the display.
// A tick entered from inside another one (through YieldToEvents) does nothing.
void RunTick();

// The end of a PSE pause: the run goes on at the next tick.
void PauseEnd();

// A key pressed during a PSE pause: the pause ends and the run stops at
// once, so keys typed while the pause would still have run are not cut off
// by a stop that comes later.
void StopPausedRun();

// Called from the panel's YieldToEvents: the fast-mode burst ends after the
// line just executed and the run goes on at the next tick, so the event loop
// gets its turn without being run from inside the tick.
void EndBurst();

// Goes on with a fast-mode burst that EndBurst cut short, from the event
// loop once queued input has had its turn: more lines without a blink or
// the stop tests of a tick (the burst itself ends a run that fails or leaves
// the memory; the next tick finishes the stop). Does nothing inside a tick,
// during a pause, out of fast mode or once the run has stopped.
void ContinueBurst();

// The run's own state as no run has touched it: the display shown steadily.
void ResetRun();

} // namespace Calculator
