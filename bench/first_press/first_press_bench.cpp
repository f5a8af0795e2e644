// first_press_bench: how much longer the first f and the first g after a
// start take to show than the third, watched from outside as a user sees
// them. Each round starts each program given (q7n-classic of this build and,
// with --baseline, another one; alternating which goes first) as a new
// process with fresh HOME and XDG folders, waits until its window has been
// drawn and then left alone for --settle ms, and types on it through the X
// test extension: f three times on and off, then g likewise (on odd rounds
// g first). A press is timed from the key's release, where the panel shows
// the prefix, to the drawing after which the window looks as it stays (see
// cold_start/window_watch.h). Printed: the medians over the rounds of the
// first and the third f and g, and first / third.
//
// It needs an X display and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/first_press_bench
//       --baseline OTHER_BUILD/q7n-classic
// Options: --rounds N (default 11), --settle MS (default 500), --app PATH,
// --baseline PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../cold_start/window_watch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// FNV-1a over the window's pixels: equal looks give equal hashes.
uint64_t Hash(const uint8_t* data, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// The times of one program's presses, in ms from the release.
struct Presses {
    double firstF = 0;
    double thirdF = 0;
    double firstG = 0;
    double thirdG = 0;
};

// Types on the shown window of one process and times what it draws.
class Typist {
  public:
    explicit Typist(xcb_connection_t* c) : c_(c) {
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(c_, &xcb_test_id);
        if (damage == nullptr || damage->present == 0 || test == nullptr || test->present == 0) {
            error_ = "the X server lacks the DAMAGE or XTEST extension";
            return;
        }
        damageEventBase_ = damage->first_event;
        std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        static constexpr char kPid[] = "_NET_WM_PID";
        const auto atom =
            Owned(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof kPid - 1, kPid), nullptr));
        pidAtom_ = atom ? atom->atom : 0;
        f_ = KeyCode('f');
        g_ = KeyCode('g');
        if (f_ == 0 || g_ == 0)
            error_ = "no key types f or g";
    }

    const std::string& Error() const { return error_; }

    // The mapped top-level window of `pid`, made the input focus; false when
    // there is none.
    bool Attach(pid_t pid) {
        const auto tree = Owned(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const auto attributes = Owned(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !IsOf(children[i], pid))
                continue;
            window_ = children[i];
            damage_ = xcb_generate_id(c_);
            xcb_damage_create(c_, damage_, window_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
            const auto geometry = Owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
            if (geometry) {
                xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                                    static_cast<int16_t>(geometry->x + geometry->width / 2),
                                    static_cast<int16_t>(geometry->y + 10), 0);
            }
            xcb_flush(c_);
            return true;
        }
        return false;
    }

    // Presses and releases 'f' or 'g'; the ms from the release to the
    // drawing after which the window looks as it does once `quiet` passed
    // without drawing; nothing when nothing was drawn within `timeout`.
    std::optional<double> Press(char key, Clock::duration quiet, Clock::duration timeout) {
        Drain();
        const xcb_keycode_t code = key == 'f' ? f_ : g_;
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
        std::this_thread::sleep_for(30ms);
        Drain();
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
        // The server has the release once it answers a request sent after it.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        const Clock::time_point released = Clock::now();

        struct Sample {
            Clock::time_point time;
            uint64_t look;
        };
        std::vector<Sample> samples;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (!samples.empty() && now - samples.back().time >= quiet)
                break;
            if (now - released >= timeout)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, 5);
            bool drawn = false;
            Clock::time_point drawnAt;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                if ((event->response_type & 0x7f) == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
                    xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
                    drawn = true;
                    drawnAt = Clock::now();
                }
                std::free(event);
            }
            if (drawn)
                samples.push_back({drawnAt, Look()});
            xcb_flush(c_);
        }
        const uint64_t final = Look();
        for (const Sample& sample : samples) {
            if (sample.look == final)
                return std::chrono::duration<double, std::milli>(sample.time - released).count();
        }
        return std::chrono::duration<double, std::milli>(samples.back().time - released).count();
    }

    void Detach() {
        if (damage_ != 0)
            xcb_damage_destroy(c_, damage_);
        damage_ = 0;
        window_ = 0;
        xcb_flush(c_);
    }

  private:
    bool IsOf(xcb_window_t window, pid_t pid) {
        const auto reply = Owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        uint32_t owner = 0;
        std::memcpy(&owner, xcb_get_property_value(reply.get()), sizeof owner);
        return static_cast<pid_t>(owner) == pid;
    }

    xcb_keycode_t KeyCode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto map = Owned(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i) {
            if (syms[i * map->keysyms_per_keycode] == keysym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        return 0;
    }

    uint64_t Look() {
        const auto geometry = Owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
        if (!geometry)
            return 0;
        const auto image = Owned(xcb_get_image_reply(c_,
                                                     xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0,
                                                                   0, geometry->width, geometry->height, ~0u),
                                                     nullptr));
        if (!image)
            return 0;
        return Hash(xcb_get_image_data(image.get()),
                    static_cast<size_t>(xcb_get_image_data_length(image.get())));
    }

    void Drain() {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7f) == damageEventBase_ + XCB_DAMAGE_NOTIFY && damage_ != 0)
                xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
            std::free(event);
        }
    }

    xcb_connection_t* c_;
    std::string error_;
    unsigned damageEventBase_ = 0;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
    xcb_keycode_t f_ = 0;
    xcb_keycode_t g_ = 0;
    xcb_window_t window_ = 0;
    xcb_damage_damage_t damage_ = 0;
};

struct Options {
    int rounds = 11;
    std::chrono::milliseconds settle{500};
};

// One start of `program`: the four timed presses, or nothing when the
// window or a drawing did not come.
std::optional<Presses> Round(ColdStart::WindowWatch& watch, Typist& typist, const fs::path& program,
                             bool gFirst, const Options& options) {
    char pattern[] = "/tmp/q7n-first-press-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return std::nullopt;
    const fs::path home = pattern;
    for (const char* sub : {"data", "config", "cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    watch.Arm();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::optional<Presses> result;
    if (pid > 0 && watch.Wait(pid, options.settle, 30s) && typist.Attach(pid)) {
        std::this_thread::sleep_for(100ms); // the focus arrives
        Presses presses;
        bool ok = true;
        for (const char key : gFirst ? std::string("gf") : std::string("fg")) {
            // On, off, on, off, on (the third), off.
            for (int press = 0; press < 6 && ok; ++press) {
                const auto ms = typist.Press(key, 300ms, 10s);
                ok = ms.has_value();
                if (ok && press == 0)
                    (key == 'f' ? presses.firstF : presses.firstG) = *ms;
                if (ok && press == 4)
                    (key == 'f' ? presses.thirdF : presses.thirdG) = *ms;
            }
        }
        if (ok)
            result = presses;
    }
    typist.Detach();
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return result;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const std::string& label, const std::vector<Presses>& rounds) {
    std::vector<double> f1, f3, g1, g3;
    for (const Presses& p : rounds) {
        f1.push_back(p.firstF);
        f3.push_back(p.thirdF);
        g1.push_back(p.firstG);
        g3.push_back(p.thirdG);
    }
    const double mf1 = Median(f1), mf3 = Median(f3), mg1 = Median(g1), mg3 = Median(g3);
    std::printf("  %-40s %8.1f %8.1f %6.2fx %8.1f %8.1f %6.2fx\n", label.c_str(), mf1, mf3, mf1 / mf3, mg1,
                mg3, mg1 / mg3);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<fs::path> programs{here.parent_path() / "q7n-classic"};
    Options options;
    bool known = argc % 2 == 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--settle")
            options.settle = std::chrono::milliseconds(std::max(0, std::atoi(argv[i + 1])));
        else if (option == "--app")
            programs[0] = argv[i + 1];
        else if (option == "--baseline")
            programs.insert(programs.begin(), argv[i + 1]);
        else
            known = false;
    }
    if (!known) {
        std::fprintf(stderr, "usage: %s [--rounds N] [--settle MS] [--app PATH] [--baseline PATH]\n",
                     argv[0]);
        return 2;
    }
    ColdStart::WindowWatch watch;
    if (!watch.Error().empty()) {
        std::fprintf(stderr, "%s: %s\nRun it under Xvfb: xvfb-run -a -s '-screen 0 1600x1000x24' %s\n",
                     argv[0], watch.Error().c_str(), argv[0]);
        return 1;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    Typist typist(connection);
    if (!typist.Error().empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], typist.Error().c_str());
        return 1;
    }

    std::vector<std::vector<Presses>> results(programs.size());
    // Not counted: brings each program's files into the page cache.
    for (const fs::path& program : programs)
        Round(watch, typist, program, false, options);
    for (int round = 0; round < options.rounds; ++round) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            const size_t which = (turn + static_cast<size_t>(round)) % programs.size();
            const auto presses = Round(watch, typist, programs[which], round % 2 == 1, options);
            if (!presses) {
                std::fprintf(stderr, "%s: no window or no drawing\n", programs[which].c_str());
                return 1;
            }
            results[which].push_back(*presses);
        }
    }
    std::printf("release to the window drawn, ms, medians of %d rounds (settle %lld ms)\n", options.rounds,
                static_cast<long long>(options.settle.count()));
    std::printf("  %-40s %8s %8s %7s %8s %8s %7s\n", "", "first f", "third f", "ratio", "first g", "third g",
                "ratio");
    for (size_t i = 0; i < programs.size(); ++i)
        Report(programs[i].string(), results[i]);
    xcb_disconnect(connection);
    return 0;
}
