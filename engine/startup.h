// The state every run of the program starts from, in one place, so the
// application, keyrun and the tests cannot drift apart.
#pragma once

#include <cstdint>

#include "global_variables.h"

namespace Calculator {

// Puts every engine, settings and application global into the state the
// application starts in before it reads "Settings.txt" and "Memory.txt":
// - the settings at their defaults (InitSettings), tape trace off;
// - the machine state reset (InitMemory) with the one TvmBrain as new
//   (amortization results and table dropped), no prefix or marker in
//   LastFn, an empty key-sequence label, out of program mode, no run, no
//   pause, the display shown steadily;
// - no pending error and empty error texts; the calculator on, no held key,
//   tape printing off, both side panels hidden, scale 0.3, the three colours
//   computed from the brightness;
// - dspLine built from X.
// The front-end objects in Global_Variables stay as installed, and nothing
// is drawn, printed or played: the caller installs its panels, reads its
// files, then draws the first display. Safe to call again at any time
// outside a key or a run tick.
void StartUp();

// The display colour at brightness 0..9 (clamped): each of RGB(210, 230, 180)
// times 0.5 + 0.5 × brightness / 9, truncated.
Rgb DisplayColour(int64_t brightness);

} // namespace Calculator
