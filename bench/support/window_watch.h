// Watches, from outside, for the first window that a started process shows
// on the X display, and for the drawing into it. A window's contents reach
// the X server when the toolkit flushes its back buffer into the window; the
// DAMAGE extension reports each such flush to this watcher as it happens.
// Every top-level window is watched from its creation on, before it is known
// whose it is, so not even the first drawing is missed.
//
// What a start is measured to: "drawn" is the first report after which the
// window looks as it still looks once nothing has been drawn into it for a
// quiet second, so a half-drawn first flush counts only if nothing is ever
// added to it; "first pixels" is the first report at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "x_typing.h"

namespace BenchSupport {

using XTyping::Clock;

struct WindowTimes {
    uint32_t window = 0;           // the window shown
    Clock::time_point firstPixels; // first drawing into it
    Clock::time_point drawn;       // from then on it looks as it stays
};

class WindowWatch {
  public:
    // Watches the windows on `display`'s screen, through its connection.
    explicit WindowWatch(XTyping::TypingWatch& display);

    // Call before starting the process, so no window of it can be missed.
    void Arm();
    // Waits until a window of process `pid` has been shown and drawn and no
    // drawing has followed for `quiet`; nothing when `timeout` passes first
    // or the process ends.
    std::optional<WindowTimes> Wait(pid_t pid, Clock::duration quiet, Clock::duration timeout);

  private:
    XTyping::TypingWatch& display_;
};

} // namespace BenchSupport
