// Types into a window of another process on an X display as a user's
// keyboard does (XTest key events) and watches, from outside, when what it
// shows changes: the DAMAGE extension reports each flush of the toolkit's
// back buffer into the window as it happens. Used by the end-to-end test
// under Xvfb and by the benchmarks that watch the real window (bench/).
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

// A drawing into a window: when it was reported, and a hash of how the
// window looked right after it (see TypingWatch::Look).
struct Drawing {
    Clock::time_point at;
    uint64_t look;
};

// Of `drawings` (not empty, in the order they came), the time of the first
// after which the window looked `final`; the last one's when none did.
Clock::time_point FirstLooking(const std::vector<Drawing>& drawings, uint64_t final);

struct Geometry {
    int x = 0; // of the top-left corner, in its parent (the screen for a top-level window)
    int y = 0;
    int width = 0;
    int height = 0;
};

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
    // Whether `window` says it belongs to process `pid`.
    bool IsOf(uint32_t window, pid_t pid);
    std::optional<Geometry> GeometryOf(uint32_t window);
    // Moves the window's top-left corner to (x, y) on the screen.
    void Place(uint32_t window, int x, int y);
    // Raises the window and gives it the keyboard focus.
    void Focus(uint32_t window);
    // Puts the pointer at (x, y) on the screen.
    void MovePointer(int x, int y);

    // The key code whose unshifted symbol is `keysym` (an X keysym: '0' to
    // '9' and 'a' to 'z' are themselves, BackSpace is 0xff08), or 0 when no
    // key has it.
    uint8_t KeyCode(uint32_t keysym);
    void Press(uint8_t keycode);
    void Release(uint8_t keycode);
    // Presses and releases the key, both sent at once.
    void Type(uint8_t keycode);
    // Whether the X server repeats the key while it is held down.
    void SetAutoRepeat(uint8_t keycode, bool on);

    // From now on, drawing into `window` is reported (one window at a time).
    void Watch(uint32_t window);
    void Unwatch();
    // Waits until the X server has handled every request sent so far.
    void Sync();
    // After a Sync, drops every report that has come: what is drawn from
    // now on is what the next wait sees.
    void Discard();
    // Waits until nothing has been drawn into the watched window for
    // `quiet`, or `timeout` passes.
    void WaitUntilQuiet(Clock::duration quiet, Clock::duration timeout);
    // Waits for a drawing into the watched window followed by `quiet`
    // without one; the time of the last drawing, also when `timeout` passed
    // first, and nothing when nothing was drawn.
    std::optional<Clock::time_point> LastDrawing(Clock::duration quiet, Clock::duration timeout);
    // The time from `start` to the first drawing after which the window
    // looks as it does once it has been quiet for `quiet`; nothing when
    // `timeout` passed first.
    std::optional<Clock::duration> TimeToLook(Clock::time_point start, Clock::duration quiet,
                                              Clock::duration timeout);
    // The same, and nothing too when the window's look did not change from
    // the look before `start` (taken by the caller with Look()).
    std::optional<Clock::duration> TimeToLook(Clock::time_point start, uint64_t lookBefore,
                                              Clock::duration quiet, Clock::duration timeout);
    // A hash of the watched window's size and every pixel.
    uint64_t Look() { return Look(watched_); }
    uint64_t Look(uint32_t window);

    // For a watcher with an event loop of its own on this connection (the
    // benchmarks' window watch, which follows windows from their creation).
    xcb_connection_t* Connection() const { return connection_; }
    uint32_t Root() const { return root_; }
    // The response type of a DAMAGE report.
    uint8_t DamageNotify() const;

  private:
    // Reads what has arrived; true when the watched window was drawn into
    // (at the arrival time of the first report read).
    bool Drain(Clock::time_point* drawnAt);
    // Reads the reports of drawing into the watched window, passing each
    // drawing's time to `drawn`, until `quiet` has passed since the last
    // drawing (or since `quietFrom`, before any drawing, when given) or
    // `timeout` since `start`; false at the timeout.
    template <typename Drawn>
    bool ReadDrawingsUntilQuiet(Clock::time_point start, std::optional<Clock::time_point> quietFrom,
                                Clock::duration quiet, Clock::duration timeout, Drawn drawn);
    // TimeToLook's time, and the look the window settled on in `final`.
    std::optional<Clock::duration> TimeToFinalLook(Clock::time_point start, Clock::duration quiet,
                                                   Clock::duration timeout, uint64_t* final);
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
