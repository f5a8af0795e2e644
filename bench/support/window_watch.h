// Watches, from outside, for the first window that a started process shows
// on the X display, and for the drawing into it. A window's contents reach
// the X server when the toolkit flushes its back buffer into the window; the
// DAMAGE extension reports each such flush to this watcher as it happens.
//
// What a start is measured to: "drawn" is the first report after which the
// window looks as it still looks once nothing has been drawn into it for a
// quiet second, so a half-drawn first flush counts only if nothing is ever
// added to it; "first pixels" is the first report at all.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace ColdStart {

using Clock = std::chrono::steady_clock;

struct WindowTimes {
    Clock::time_point firstPixels; // first drawing into the shown window
    Clock::time_point drawn;       // from then on it looks as it stays
    Clock::time_point settled;     // one quiet second after the last drawing
};

class WindowWatch {
  public:
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Empty when the display can be used; else why not.
    const std::string& Error() const { return error_; }

    // Call before starting the process, so no window of it can be missed.
    void Arm();
    // Waits until a window of process `pid` has been shown and drawn and no
    // drawing has followed for `quiet`; nothing when `timeout` passes first
    // or the process ends.
    std::optional<WindowTimes> Wait(pid_t pid, Clock::duration quiet, Clock::duration timeout);

  private:
    struct State;
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned pidAtom_ = 0;
    unsigned damageEventBase_ = 0;
    std::string error_;
};

} // namespace ColdStart
