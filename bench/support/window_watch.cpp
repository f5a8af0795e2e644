/*
 * Times a started process's first window from outside. The constructor subscribes to the root
 * window's substructure events, and Arm drops events left over from earlier. Wait then attaches a
 * DAMAGE object to each new top-level window and takes the first mapped window owned by pid as the
 * one shown. For each poll pass that saw a drawing into it, Wait records the time and the window's
 * look. Every DAMAGE object is destroyed on each way out of Wait.
 */
#include "window_watch.h"

#include <poll.h>
#include <sys/wait.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace BenchSupport {

WindowWatch::WindowWatch(XTyping::TypingWatch& display) : display_(display) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display_.Connection(), display_.Root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display_.Connection());
}

void WindowWatch::Arm() {
    // Whatever is still queued belongs to an earlier process.
    display_.Discard();
}

std::optional<WindowTimes> WindowWatch::Wait(pid_t pid, Clock::duration quiet, Clock::duration timeout) {
    struct Tracked {
        xcb_damage_damage_t damage = 0;
        std::optional<bool> ours; // asked once the window is shown
    };
    std::map<xcb_window_t, Tracked> windows;
    xcb_window_t shown = 0;
    std::vector<XTyping::Drawing> drawings;
    xcb_connection_t* c = display_.Connection();
    const Clock::time_point start = Clock::now();

    // When done: the windows that stay (above all the one shown, which may
    // be typed into next) would report every drawing here from then on.
    const auto forget = [&] {
        for (const auto& [window, tracked] : windows)
            xcb_damage_destroy(c, tracked.damage);
        xcb_flush(c);
    };
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Only a drawing into the shown window starts the quiet period, so a process that draws
        // nothing runs until the timeout.
        if (!drawings.empty() && now - drawings.back().at >= quiet)
            break;
        int status = 0;
        // With WNOHANG this also reaps the process if it has ended.
        if (now - start >= timeout || waitpid(pid, &status, WNOHANG) == pid) {
            forget();
            return std::nullopt;
        }

        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        // Waits at most 10 ms for events, so the quiet and timeout checks keep running while the
        // display is silent.
        poll(&fd, 1, 10);
        std::optional<Clock::time_point> drawnAt;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const Clock::time_point at = Clock::now();
            // The top bit marks events sent by another client; masking it keeps those matched by
            // type.
            const unsigned type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == display_.Root()) {
                    // Only children of the root are top-level windows; their own children are not
                    // tracked.
                    Tracked& tracked = windows[created->window];
                    tracked.damage = xcb_generate_id(c);
                    // Refused for windows that show nothing; the error is
                    // ignored like every other.
                    xcb_damage_create(c, tracked.damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                const auto found = windows.find(window);
                if (found != windows.end()) {
                    // Ownership is asked once per window, at its first map, and the answer is kept
                    // for later maps.
                    if (!found->second.ours)
                        found->second.ours = display_.IsOf(window, pid);
                    if (shown == 0 && *found->second.ours)
                        shown = window;
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            } else if (type == display_.DamageNotify()) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                // Report the next drawing too.
                xcb_damage_subtract(c, damaged->damage, XCB_NONE, XCB_NONE);
                // Several notifications in one pass make one drawing, timed at the first of them.
                if (damaged->drawable == shown && shown != 0 && !drawnAt)
                    drawnAt = at;
            }
            std::free(event);
        }
        if (drawnAt)
            drawings.push_back({*drawnAt, display_.Look(shown)});
        xcb_flush(c);
    }

    // drawings cannot be empty here, because the loop breaks only on a non-empty list; drawn comes
    // from matching the recorded looks against the window's present look.
    const WindowTimes times{shown, drawings.front().at,
                            XTyping::FirstLooking(drawings, display_.Look(shown))};
    forget();
    return times;
}

} // namespace BenchSupport
