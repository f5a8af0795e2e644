// Types into a window of another process on an X display as a user's
// keyboard does (XTest key events) and watches, from outside, when what it
// shows changes: the DAMAGE extension reports each flush of the toolkit's
// back buffer into the window as it happens. Used by the key-to-display
// benchmark and by the end-to-end test under Xvfb.
//
// What a key is timed to: the first drawing after which the window looks as
// it still looks once nothing has been drawn into it for a quiet while, so a
// drawing of the key going down alone does not count when the display
// changes only later.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace XTyping {

using Clock = std::chrono::steady_clock;

class TypingWatch {
  public:
    TypingWatch();
    ~TypingWatch();
    TypingWatch(const TypingWatch&) = delete;
    TypingWatch& operator=(const TypingWatch&) = delete;

    // Empty when the display serves everything needed; else why not.
    const std::string& Error() const { return error_; }

    // The shown top-level window of process `pid`, waiting for it up to
    // `timeout`; 0 when none appeared.
    uint32_t WindowOf(pid_t pid, Clock::duration timeout);
    // Moves the window's top-left corner to (x, y) on the screen.
    void Place(uint32_t window, int x, int y);
    // Raises the window and gives it the keyboard focus.
    void Focus(uint32_t window);
    // Puts the pointer at (x, y), out of the way of what is watched.
    void MovePointer(int x, int y);

    // The key code whose unshifted symbol is `keysym` (an X keysym: '0' to
    // '9' are themselves, BackSpace is 0xff08), or 0 when no key has it.
    uint8_t KeyCode(uint32_t keysym);
    void Press(uint8_t keycode);
    void Release(uint8_t keycode);
    // Whether the X server repeats the key while it is held down.
    void SetAutoRepeat(uint8_t keycode, bool on);

    // From now on, drawing into `window` is reported (one window at a time).
    void Watch(uint32_t window);
    // Waits until nothing has been drawn into the watched window for
    // `quiet`, or `timeout` passes.
    void Settle(Clock::duration quiet, Clock::duration timeout);
    // The time from `start` to the first drawing after which the window
    // looks as it does once it has been quiet for `quiet`; nothing when the
    // window's look did not change from the look before `start` (taken by
    // the caller with Look()), or `timeout` passed first.
    std::optional<Clock::duration> TimeToLook(Clock::time_point start, uint64_t lookBefore,
                                              Clock::duration quiet, Clock::duration timeout);
    // A hash of the watched window's size and every pixel.
    uint64_t Look();

  private:
    struct Drawing {
        Clock::time_point at;
        uint64_t look;
    };
    // Reads what has arrived; true when the watched window was drawn into
    // (at the arrival time of the first report read).
    bool Drain(Clock::time_point* drawnAt);
    void FakeKey(uint8_t type, uint8_t keycode);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t pidAtom_ = 0;
    unsigned damageEventBase_ = 0;
    uint32_t watched_ = 0;
    uint32_t damage_ = 0;
    std::string error_;
};

} // namespace XTyping
