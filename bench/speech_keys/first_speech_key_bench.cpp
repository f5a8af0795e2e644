// first_speech_key_bench: what the first spoken text of a run costs the keys
// typed right after it, as a user types into the real window, measured from
// outside on an X display. Each round starts q7n-classic as a new process
// with fresh HOME and XDG folders (so the speech service, started per user
// session on first use, is not yet running for it), waits for its window to
// be drawn and quiet, and types through XTest:
//   1            the run's first key (first sound; not compared)
//   2 3          keys before any speech
//   space 7 8    space speaks X, and 7 follows at once, then 8
//   (a pause of --pause seconds)
//   4 5 6        keys later on, the speech service long started
// Each key's press and release are sent together, and the key is timed from
// then to its last drawing into the window (the window then stays quiet for
// 250 ms). Printed: per program the median over the rounds of each key, and
// the ratio of the key right after the space (7) to the later ones (4 5 6). After each
// round the process is ended, and so is the speech service it started (found
// by the round's own folder on its command line).
//
// It needs an X display and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/first_speech_key_bench
//       --other OTHER_BUILD/q7n-classic
// Options: --rounds N (default 7), --app PATH (default: the q7n-classic of
// the same build), --other PATH (a second build, measured in alternating
// rounds), --pause S (default 5), --service running (the speech service is
// started for the round's session before the application, for comparison;
// default: not running).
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
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kQuiet = 250ms;
constexpr uint32_t kSpace = 0x20;

// The keys of a round and what each is counted as.
enum class Role { First, Before, AfterSpeech, Later };
struct Step {
    uint32_t keysym;
    Role role;
    std::chrono::milliseconds gapBefore; // from the previous key's last drawing
};
// The pause before the later keys is --pause, put in at run time.
constexpr Step kSteps[] = {
    {'1', Role::First, 0ms},         {'2', Role::Before, 300ms},     {'3', Role::Before, 300ms},
    {'7', Role::AfterSpeech, 300ms}, {'8', Role::AfterSpeech, 20ms}, {'4', Role::Later, 0ms},
    {'5', Role::Later, 300ms},       {'6', Role::Later, 300ms},
};
constexpr size_t kSpaceBefore = 3; // the space goes right before this step
constexpr size_t kPauseBefore = 5; // the long pause goes before this step

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class Display {
  public:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            error_ = "cannot open the X display (is DISPLAY set?)";
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
        if (damage == nullptr || damage->present == 0 || test == nullptr || test->present == 0) {
            error_ = "the X server lacks DAMAGE or XTEST";
            return;
        }
        damageEventBase_ = damage->first_event;
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                                 nullptr));
        static constexpr char kPid[] = "_NET_WM_PID";
        const auto atom = Owned(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof kPid - 1, kPid), nullptr));
        pidAtom_ = atom ? atom->atom : 0;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Display() {
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& Error() const { return error_; }

    void Drain() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    // Waits for a shown top-level window of `pid` and watches its drawing.
    bool FindWindow(pid_t pid, Clock::duration timeout) {
        window_ = 0;
        const Clock::time_point end = Clock::now() + timeout;
        while (Clock::now() < end) {
            const auto tree =
                Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                    if (IsShownWindowOf(children[i], pid)) {
                        window_ = children[i];
                        damage_ = xcb_generate_id(connection_);
                        xcb_damage_create(connection_, damage_, window_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(connection_);
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Gives the window the keyboard focus and puts the pointer on it.
    void Focus() {
        const auto geometry =
            Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
        const int16_t x = geometry ? static_cast<int16_t>(geometry->x + geometry->width / 2) : 100;
        const int16_t y = geometry ? static_cast<int16_t>(geometry->y + geometry->height / 2) : 100;
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    // The time of the last drawing into the window before it stayed quiet
    // for kQuiet; nothing when it never drew before `timeout`.
    std::optional<Clock::time_point> LastDrawing(Clock::duration timeout) {
        std::optional<Clock::time_point> last;
        const Clock::time_point start = Clock::now();
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (last && now - *last >= kQuiet)
                return last;
            if (now - start >= timeout)
                return last;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, 5);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
                    const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    xcb_damage_subtract(connection_, damaged->damage, XCB_NONE, XCB_NONE);
                    if (damaged->drawable == window_)
                        last = Clock::now();
                }
                std::free(event);
            }
            xcb_flush(connection_);
        }
    }

    // Presses and releases the key typing `keysym`; returns when sent.
    Clock::time_point Type(uint32_t keysym) {
        const uint8_t code = KeyCode(keysym);
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
        return Clock::now();
    }

  private:
    bool IsShownWindowOf(xcb_window_t window, pid_t pid) {
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        const auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return false;
        uint32_t owner = 0;
        std::memcpy(&owner, xcb_get_property_value(reply.get()), sizeof owner);
        return static_cast<pid_t>(owner) == pid;
    }

    uint8_t KeyCode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const uint8_t first = setup->min_keycode;
        const auto count = static_cast<uint8_t>(setup->max_keycode - first + 1);
        const auto map = Owned(xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        for (int code = 0; code < count; ++code) {
            if (syms[code * per] == keysym)
                return static_cast<uint8_t>(first + code);
        }
        return 0;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_damage_damage_t damage_ = 0;
    xcb_atom_t pidAtom_ = 0;
    unsigned damageEventBase_ = 0;
    std::string error_;
};

struct Program {
    std::string label;
    fs::path path;
    std::vector<std::vector<double>> keyMs{std::size(kSteps)}; // per step, over the rounds
};

// The processes a round started: the application's process group (the
// application, and the speech service's voice module, which stays in it)
// and every process whose command line names the round's `folder` (the
// speech service, which runs in a session of its own).
void EndProcessesOf(pid_t group, const fs::path& folder) {
    kill(-group, SIGKILL);
    const auto named = [&] {
        std::vector<pid_t> found;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream cmdline(entry.path() / "cmdline");
            const std::string text((std::istreambuf_iterator<char>(cmdline)),
                                   std::istreambuf_iterator<char>());
            if (text.find(folder.string()) != std::string::npos)
                found.push_back(std::atoi(name.c_str()));
        }
        return found;
    };
    for (const pid_t pid : named())
        kill(pid, SIGTERM);
    // The service does not always end on SIGTERM while its voice module is gone.
    std::this_thread::sleep_for(500ms);
    for (const pid_t pid : named())
        kill(pid, SIGKILL);
}

// One round of one program; false when it showed no window.
// Starts the speech service for the round's session, as the speech library
// would on first use, and waits until it answers.
void StartSpeechService(const fs::path& runtime) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        const std::string socket = (runtime / "speech-dispatcher" / "speechd.sock").string();
        execl("/usr/bin/speech-dispatcher", "speech-dispatcher", "--spawn", "--communication-method",
              "unix_socket", "--socket-path", socket.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

bool Round(Display& display, Program& program, std::chrono::seconds pause, bool serviceRunning) {
    char pattern[] = "/tmp/q7n-speech-keys-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    const fs::path home = pattern;
    for (const char* sub : {"data", "config", "cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    if (serviceRunning)
        StartSpeechService(home / "runtime");
    display.Drain();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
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
        execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid); // whichever of the two runs first
    bool ok = pid > 0 && display.FindWindow(pid, 30s);
    if (ok) {
        display.LastDrawing(30s);
        // The sounds' back end loads once the window is drawn: a user's first
        // key comes later than that.
        std::this_thread::sleep_for(1500ms);
        display.Focus();
        display.LastDrawing(1s);
        for (size_t step = 0; step < std::size(kSteps) && ok; ++step) {
            std::this_thread::sleep_for(step == kPauseBefore ? pause : kSteps[step].gapBefore);
            if (step == kSpaceBefore) {
                display.Type(kSpace);
                std::this_thread::sleep_for(10ms);
            }
            const Clock::time_point sent = display.Type(kSteps[step].keysym);
            const auto drawn = display.LastDrawing(10s);
            ok = drawn.has_value();
            if (ok)
                program.keyMs[step].push_back(Ms(*drawn - sent));
        }
    }
    if (pid > 0) {
        EndProcessesOf(pid, home);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return ok;
}

const char* RoleName(Role role) {
    switch (role) {
    case Role::First:
        return "first key of the run";
    case Role::Before:
        return "before any speech";
    case Role::AfterSpeech:
        return "right after space";
    case Role::Later:
        return "later";
    }
    return "";
}

void Report(const Program& program) {
    std::printf("\n%s, %zu rounds: key to its last drawing, medians\n", program.label.c_str(),
                program.keyMs[0].size());
    std::vector<double> after, later;
    for (size_t step = 0; step < std::size(kSteps); ++step) {
        const std::vector<double>& ms = program.keyMs[step];
        if (ms.empty())
            continue;
        std::printf("  %c  %-22s %8.1f ms  (%.0f..%.0f)\n", static_cast<char>(kSteps[step].keysym),
                    RoleName(kSteps[step].role), Median(ms), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()));
        if (kSteps[step].role == Role::AfterSpeech && step == kSpaceBefore)
            after.insert(after.end(), ms.begin(), ms.end());
        if (kSteps[step].role == Role::Later)
            later.insert(later.end(), ms.begin(), ms.end());
    }
    std::printf("  the key right after space against later keys: %.2fx\n", Median(after) / Median(later));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<Program> programs{{"q7n-classic", here.parent_path() / "q7n-classic"}};
    int rounds = 7;
    int pause = 5;
    bool serviceRunning = false;
    bool known = argc % 2 == 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--pause")
            pause = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--app")
            programs[0].path = argv[i + 1];
        else if (option == "--service")
            serviceRunning = std::string(argv[i + 1]) == "running";
        else if (option == "--other")
            programs.push_back({argv[i + 1], argv[i + 1]});
        else
            known = false;
    }
    if (!known) {
        std::fprintf(
            stderr,
            "usage: %s [--rounds N] [--app PATH] [--other PATH] [--pause S] [--service running|off]\n",
            argv[0]);
        return 2;
    }
    programs[0].label = programs[0].path.string();
    Display display;
    if (!display.Error().empty()) {
        std::fprintf(stderr, "%s: %s\nRun it under Xvfb: xvfb-run -a -s '-screen 0 1600x1000x24' %s\n",
                     argv[0], display.Error().c_str(), argv[0]);
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        // Alternating order, so neither program always follows the other.
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            Program& program = programs[(turn + static_cast<size_t>(round)) % programs.size()];
            if (!Round(display, program, std::chrono::seconds(pause), serviceRunning)) {
                std::fprintf(stderr, "%s: no window or no drawing after a key\n", program.label.c_str());
                return 1;
            }
        }
    }
    for (const Program& program : programs)
        Report(program);
    return 0;
}
