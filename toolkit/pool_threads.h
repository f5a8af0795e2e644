// Qt draws a large scaled picture in pieces on the threads of its global
// pool and waits for every piece. A pool thread that cannot be started (the
// system is short of memory or threads) loses its piece, and the paint then
// waits for ever: the window freezes and no quit can run.
#pragma once

namespace Gui {

// Starts every thread the global pool may use, now, while there is room,
// and keeps them for the whole run, so that no paint ever has to start one.
// Waits at most a moment for threads that cannot be started. Returns how
// many run.
int KeepPoolThreads();

} // namespace Gui
