#include "window_watch.h"

#include <poll.h>
#include <sys/wait.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace ColdStart {

namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// FNV-1a over the window's size and pixels: equal looks give equal hashes.
uint64_t Hash(const uint8_t* data, size_t size, uint64_t seed) {
    uint64_t hash = 1469598103934665603ull ^ seed;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

struct WindowWatch::State {
    struct Tracked {
        xcb_damage_damage_t damage = 0;
        bool mapped = false;
        bool checked = false; // whose window it is has been asked
        bool ours = false;
    };
    struct Sample {
        Clock::time_point time;
        uint64_t look;
    };
    std::map<xcb_window_t, Tracked> windows;
    xcb_window_t shown = 0;
    std::vector<Sample> samples;
};

WindowWatch::WindowWatch() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        error_ = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        error_ = "the X server has no DAMAGE extension";
        return;
    }
    damageEventBase_ = damage->first_event;
    // The extension serves a client only once it has asked for a version.
    std::free(
        xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

    static constexpr char kPid[] = "_NET_WM_PID";
    const auto atom = Owned(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof kPid - 1, kPid), nullptr));
    pidAtom_ = atom ? atom->atom : 0;

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

WindowWatch::~WindowWatch() {
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

void WindowWatch::Arm() {
    // Whatever is still queued belongs to an earlier process.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

std::optional<WindowTimes> WindowWatch::Wait(pid_t pid, Clock::duration quiet, Clock::duration timeout) {
    State state;
    xcb_connection_t* c = connection_;
    const Clock::time_point start = Clock::now();

    const auto isOurs = [&](xcb_window_t window) {
        const auto reply = Owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        uint32_t owner = 0;
        std::memcpy(&owner, xcb_get_property_value(reply.get()), sizeof owner);
        return static_cast<pid_t>(owner) == pid;
    };
    // The window's look now: its size and every pixel.
    const auto look = [&](xcb_window_t window) -> uint64_t {
        const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            return 0;
        const auto image = Owned(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        if (!image)
            return 0;
        const uint64_t size = (uint64_t{geometry->width} << 32) | geometry->height;
        return Hash(xcb_get_image_data(image.get()),
                    static_cast<size_t>(xcb_get_image_data_length(image.get())), size);
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!state.samples.empty() && now - state.samples.back().time >= quiet)
            break;
        if (now - start >= timeout)
            return std::nullopt;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return std::nullopt;

        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 10);
        bool drawn = false;
        Clock::time_point drawnAt;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const Clock::time_point at = Clock::now();
            const unsigned type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == root_) {
                    State::Tracked& tracked = state.windows[created->window];
                    tracked.damage = xcb_generate_id(c);
                    // Refused for windows that show nothing; the error is
                    // ignored like every other.
                    xcb_damage_create(c, tracked.damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const auto found = state.windows.find(mapped->window);
                if (found != state.windows.end()) {
                    found->second.mapped = true;
                    if (!found->second.checked) {
                        found->second.checked = true;
                        found->second.ours = isOurs(mapped->window);
                    }
                    if (state.shown == 0 && found->second.ours)
                        state.shown = mapped->window;
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                state.windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            } else if (type == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                // Report the next drawing too.
                xcb_damage_subtract(c, damaged->damage, XCB_NONE, XCB_NONE);
                if (damaged->drawable == state.shown && state.shown != 0) {
                    drawn = true;
                    drawnAt = at;
                }
            }
            std::free(event);
        }
        if (drawn)
            state.samples.push_back({drawnAt, look(state.shown)});
        xcb_flush(c);
    }

    const uint64_t final = look(state.shown);
    WindowTimes times;
    times.firstPixels = state.samples.front().time;
    times.drawn = state.samples.back().time;
    for (const State::Sample& sample : state.samples) {
        if (sample.look == final) {
            times.drawn = sample.time;
            break;
        }
    }
    times.settled = Clock::now();
    return times;
}

} // namespace ColdStart
