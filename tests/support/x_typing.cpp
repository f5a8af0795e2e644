/*
 * Drives and watches an X server from a test over a TypingWatch's own xcb connection: it finds a
 * program's viewable top-level window by its _NET_WM_PID, places, raises and focuses it, and types
 * into it with XTEST fake key events. A DAMAGE object on the one watched window reports each
 * drawing; Drain reads those reports, and ReadDrawingsUntilQuiet repeats Drain until no drawing
 * has come for a quiet span or the timeout passes. The timing calls build on that loop and read
 * the watched window, so Watch comes first. A look is a hash of the window's size and pixels, and
 * the time to a result is the time of the first drawing that already shows the final look.
 */
#include "x_typing.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace XTyping {

namespace {

// xcb replies and events are malloc'd for the caller, so they are owned with std::free as the
// deleter.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// FNV-1a over the window's size and pixels: equal looks give equal hashes.
uint64_t Hash(const uint8_t* data, size_t size, uint64_t seed) {
    // The FNV-1a 64-bit offset basis, mixed with the seed before any byte is hashed.
    uint64_t hash = 1469598103934665603ull ^ seed;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// A look: the hash of a window's size and every pixel of its image.
uint64_t HashOf(xcb_get_image_reply_t* image, uint16_t width, uint16_t height) {
    // Width in the high 32 bits, height in the low ones: 100 x 50 gives (100 << 32) | 50. Used as
    // the seed, it keeps two windows whose pixel bytes match but whose shapes differ from hashing
    // alike.
    const uint64_t size = (uint64_t{width} << 32) | height;
    return Hash(xcb_get_image_data(image), static_cast<size_t>(xcb_get_image_data_length(image)), size);
}

} // namespace

// Drawings at 10 ms (look A), 25 ms (B) and 40 ms (B) with final look B give the 25 ms point. When
// no drawing matches, the last drawing's time is taken, so at least one drawing is needed;
// TimeToFinalLook only calls this after quiet, which needs a drawing.
Clock::time_point FirstLooking(const std::vector<Drawing>& drawings, uint64_t final) {
    for (const Drawing& drawing : drawings) {
        if (drawing.look == final)
            return drawing.at;
    }
    return drawings.back().at;
}

TypingWatch::TypingWatch() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // The constructor stops at the first failure and leaves error_ set; the connection, even a
    // failed one, is still released by the destructor.
    if (xcb_connection_has_error(connection_) != 0) {
        error_ = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the screen named by DISPLAY's screen number.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;

    const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
    if (test == nullptr || test->present == 0) {
        error_ = "the X server has no XTEST extension";
        return;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        error_ = "the X server has no DAMAGE extension";
        return;
    }
    // DAMAGE's event codes are offset by this base; DamageNotify adds it to XCB_DAMAGE_NOTIFY.
    damageEventBase_ = damage->first_event;
    // The extension serves a client only once it has asked for a version.
    std::free(
        xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

    static constexpr char kPid[] = "_NET_WM_PID";
    const auto atom = Owned(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof kPid - 1, kPid), nullptr));
    // 0 when the atom could not be interned; IsOf then finds no matching property.
    pidAtom_ = atom ? atom->atom : 0;
}

TypingWatch::~TypingWatch() {
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

uint32_t TypingWatch::WindowOf(pid_t pid, Clock::duration timeout) {
    xcb_connection_t* c = connection_;
    const Clock::time_point start = Clock::now();
    // Rescans the root's children every 20 ms until the timeout; the do-while makes at least one
    // scan even for a zero timeout. Only viewable windows count, and 0 is returned when none
    // belongs to the process.
    do {
        const auto tree = Owned(xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
        const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
        for (int i = 0; i < count; ++i) {
            const auto attributes =
                Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && IsOf(children[i], pid))
                return children[i];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() - start < timeout);
    return 0;
}

bool TypingWatch::IsOf(uint32_t window, pid_t pid) {
    const auto owner = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The property's value length is in bytes: fewer than 4 means it is absent or too short to
    // hold the first CARDINAL.
    if (!owner || xcb_get_property_value_length(owner.get()) < 4)
        return false;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(owner.get()), sizeof value);
    return static_cast<pid_t>(value) == pid;
}

std::optional<Geometry> TypingWatch::GeometryOf(uint32_t window) {
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry)
        return std::nullopt;
    return Geometry{geometry->x, geometry->y, geometry->width, geometry->height};
}

void TypingWatch::Place(uint32_t window, int x, int y) {
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection_);
}

void TypingWatch::Focus(uint32_t window) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Should the window go, the focus follows the pointer.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void TypingWatch::MovePointer(int x, int y) {
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
    xcb_flush(connection_);
}

uint8_t TypingWatch::KeyCode(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const uint8_t first = setup->min_keycode;
    // The mapping of every keycode from the server's minimum to its maximum, inclusive.
    const auto count = static_cast<uint8_t>(setup->max_keycode - first + 1);
    const auto mapping = Owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
        // Only the first keysym of each keycode, the one it gives with no modifier, is compared; 0
        // means no keycode gives this keysym or the mapping could not be read.
        if (symbols[key * perKey] == keysym)
            return static_cast<uint8_t>(first + key);
    }
    return 0;
}

void TypingWatch::FakeKey(uint8_t type, uint8_t keycode) {
    // Queued without flushing: Press, Release and Type flush, and Type sends press and release
    // with one flush.
    xcb_test_fake_input(connection_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void TypingWatch::Press(uint8_t keycode) {
    FakeKey(XCB_KEY_PRESS, keycode);
    xcb_flush(connection_);
}

void TypingWatch::Release(uint8_t keycode) {
    FakeKey(XCB_KEY_RELEASE, keycode);
    xcb_flush(connection_);
}

void TypingWatch::Type(uint8_t keycode) {
    FakeKey(XCB_KEY_PRESS, keycode);
    FakeKey(XCB_KEY_RELEASE, keycode);
    xcb_flush(connection_);
}

void TypingWatch::SetAutoRepeat(uint8_t keycode, bool on) {
    // The values follow the order of the mask bits: the key first, then its auto-repeat mode.
    const uint32_t values[] = {
        keycode, static_cast<uint32_t>(on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF)};
    xcb_change_keyboard_control(connection_, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values);
    xcb_flush(connection_);
}

void TypingWatch::Watch(uint32_t window) {
    // Drops the previous damage object, so only one window is watched at a time.
    Unwatch();
    watched_ = window;
    damage_ = xcb_generate_id(connection_);
    // The whole window counts as drawn once: one report comes at once.
    xcb_damage_create(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(connection_);
}

void TypingWatch::Unwatch() {
    if (damage_ != 0)
        xcb_damage_destroy(connection_, damage_);
    damage_ = 0;
    watched_ = 0;
    xcb_flush(connection_);
}

void TypingWatch::Sync() {
    // A round trip: its reply comes only after the server has handled every earlier request, so
    // the events those requests caused are already queued.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void TypingWatch::Discard() {
    Sync();
    Clock::time_point ignored;
    // Sync first, so reports for drawings caused by requests already sent are dropped too.
    Drain(&ignored);
}

uint8_t TypingWatch::DamageNotify() const {
    return static_cast<uint8_t>(damageEventBase_ + XCB_DAMAGE_NOTIFY);
}

bool TypingWatch::Drain(Clock::time_point* drawnAt) {
    bool drawn = false;
    // Reads every queued event without waiting. Each damage report is subtracted so that the next
    // drawing is reported again, but only reports of the current damage object count, and drawnAt
    // gets the time of the first one read; other events are freed unread.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const Clock::time_point at = Clock::now();
        if ((event->response_type & 0x7f) == DamageNotify()) {
            const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            // Report the next drawing too.
            xcb_damage_subtract(connection_, damaged->damage, XCB_NONE, XCB_NONE);
            if (damaged->damage == damage_ && !drawn) {
                drawn = true;
                *drawnAt = at;
            }
        }
        std::free(event);
    }
    return drawn;
}

template <typename Drawn>
bool TypingWatch::ReadDrawingsUntilQuiet(Clock::time_point start, std::optional<Clock::time_point> quietFrom,
                                         Clock::duration quiet, Clock::duration timeout, Drawn drawn) {
    std::optional<Clock::time_point> last = quietFrom;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Quiet is checked before the timeout, so a quiet span reached at the timeout still counts
        // as quiet. With quiet 100 ms and one drawing at 30 ms, true comes back at about 130 ms.
        if (last && now - *last >= quiet)
            return true;
        if (now - start >= timeout)
            return false;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // Waits at most 5 ms for the socket, so the quiet and timeout checks run at least that
        // often.
        poll(&fd, 1, 5);
        Clock::time_point at;
        if (Drain(&at)) {
            last = at;
            drawn(at);
        }
        // Sends whatever the drawn callback queued, such as TimeToFinalLook's image requests.
        xcb_flush(connection_);
    }
}

void TypingWatch::WaitUntilQuiet(Clock::duration quiet, Clock::duration timeout) {
    const Clock::time_point start = Clock::now();
    // Quiet counts from the start, so with no drawing it returns after one quiet span; each
    // drawing restarts the span.
    ReadDrawingsUntilQuiet(start, start, quiet, timeout, [](Clock::time_point) {});
}

std::optional<Clock::time_point> TypingWatch::LastDrawing(Clock::duration quiet, Clock::duration timeout) {
    std::optional<Clock::time_point> last;
    // Quiet only starts at a first drawing, so with none nothing comes back once the timeout
    // passes.
    ReadDrawingsUntilQuiet(Clock::now(), std::nullopt, quiet, timeout,
                           [&](Clock::time_point at) { last = at; });
    return last;
}

std::optional<Clock::duration> TypingWatch::TimeToLook(Clock::time_point start, Clock::duration quiet,
                                                       Clock::duration timeout) {
    uint64_t final = 0;
    return TimeToFinalLook(start, quiet, timeout, &final);
}

std::optional<Clock::duration> TypingWatch::TimeToLook(Clock::time_point start, uint64_t lookBefore,
                                                       Clock::duration quiet, Clock::duration timeout) {
    uint64_t final = 0;
    const auto time = TimeToFinalLook(start, quiet, timeout, &final);
    // No time when the window ends looking as it did before: the keys changed nothing visible. A
    // timeout also gives no time.
    if (final == lookBefore)
        return std::nullopt;
    return time;
}

std::optional<Clock::duration> TypingWatch::TimeToFinalLook(Clock::time_point start, Clock::duration quiet,
                                                            Clock::duration timeout, uint64_t* final) {
    // Each drawing's look is asked for as it is reported but read only once
    // the window is quiet: reading a whole window's pixels takes
    // milliseconds, and a drawing reported meanwhile would be timed as late.
    // The server takes each image when it comes to the request, right after
    // the drawing it follows.
    xcb_connection_t* c = connection_;
    const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, watched_), nullptr));
    const uint16_t width = geometry ? geometry->width : 0;
    // A size of 0 x 0 when the window's geometry cannot be read.
    const uint16_t height = geometry ? geometry->height : 0;
    struct Asked {
        Clock::time_point at;
        xcb_get_image_cookie_t image;
    };
    std::vector<Asked> asked;
    const bool quietened =
        ReadDrawingsUntilQuiet(start, std::nullopt, quiet, timeout, [&](Clock::time_point at) {
            // The image is asked for at once and not waited for; its reply is read after the loop.
            asked.push_back(
                {at, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, watched_, 0, 0, width, height, ~0u)});
        });
    std::vector<Drawing> drawings;
    // The replies are read even after a timeout, so none of them is left pending on the
    // connection.
    for (const Asked& look : asked) {
        const auto image = Owned(xcb_get_image_reply(c, look.image, nullptr));
        drawings.push_back({look.at, image ? HashOf(image.get(), width, height) : 0});
    }
    if (!quietened)
        return std::nullopt;
    *final = Look();
    // Measured from start: the first drawing that already looks as the window does once quiet.
    return FirstLooking(drawings, *final) - start;
}

uint64_t TypingWatch::Look(uint32_t window) {
    xcb_connection_t* c = connection_;
    const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // 0 when the geometry or the image cannot be read.
    if (!geometry)
        return 0;
    const auto image = Owned(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    if (!image)
        return 0;
    return HashOf(image.get(), geometry->width, geometry->height);
}

} // namespace XTyping
