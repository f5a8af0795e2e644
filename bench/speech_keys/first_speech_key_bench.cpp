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
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "fresh_start.h"
#include "options.h"
#include "rounds.h"
#include "x_typing.h"

namespace fs = std::filesystem;
using XTyping::Clock;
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

// One round of one program; false when it showed no window or a key drew
// nothing.
bool Round(XTyping::TypingWatch& display, Program& program, std::chrono::seconds pause, bool serviceRunning) {
    const BenchSupport::FreshHome home("speech-keys");
    if (home.Path().empty())
        return false;

    if (serviceRunning)
        StartSpeechService(home.Runtime());
    display.Discard();
    const pid_t pid = BenchSupport::Start(home, program.path, {}, /*ownGroup=*/true);
    const uint32_t window = pid > 0 ? display.WindowOf(pid, 30s) : 0;
    bool ok = window != 0;
    if (ok) {
        display.Watch(window);
        display.LastDrawing(kQuiet, 30s);
        // The sounds' back end loads once the window is drawn: a user's first
        // key comes later than that.
        std::this_thread::sleep_for(1500ms);
        if (const auto geometry = display.GeometryOf(window))
            display.MovePointer(geometry->x + geometry->width / 2, geometry->y + geometry->height / 2);
        display.Focus(window);
        display.LastDrawing(kQuiet, 1s);
        for (size_t step = 0; step < std::size(kSteps) && ok; ++step) {
            std::this_thread::sleep_for(step == kPauseBefore ? pause : kSteps[step].gapBefore);
            if (step == kSpaceBefore) {
                display.Type(display.KeyCode(kSpace));
                std::this_thread::sleep_for(10ms);
            }
            display.Type(display.KeyCode(kSteps[step].keysym));
            const Clock::time_point sent = Clock::now();
            const auto drawn = display.LastDrawing(kQuiet, 10s);
            ok = drawn.has_value();
            if (ok)
                program.keyMs[step].push_back(BenchSupport::Ms(*drawn - sent));
        }
    }
    display.Unwatch();
    if (pid > 0) {
        EndProcessesOf(pid, home.Path());
        waitpid(pid, nullptr, 0);
    }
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
    using BenchSupport::Median;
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
    BenchSupport::Builds builds{7};
    int pause = 5;
    bool serviceRunning = false;
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--pause")
                pause = BenchSupport::Count(value);
            else if (option == "--service")
                serviceRunning = std::string(value) == "running";
            else
                return builds.Take(option, value);
            return true;
        });
    if (!known)
        return BenchSupport::Usage(
            argv[0], "[--rounds N] [--app PATH] [--other PATH] [--pause S] [--service running|off]");
    std::vector<Program> programs;
    for (const fs::path& path : builds.paths)
        programs.push_back({path.string(), path});
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    const bool ok = BenchSupport::Interleaved(builds.rounds, programs.size(), [&](int, size_t which) {
        Program& program = programs[which];
        if (Round(display, program, std::chrono::seconds(pause), serviceRunning))
            return true;
        std::fprintf(stderr, "%s: no window or no drawing after a key\n", program.label.c_str());
        return false;
    });
    if (!ok)
        return 1;
    for (const Program& program : programs)
        Report(program);
    return 0;
}
