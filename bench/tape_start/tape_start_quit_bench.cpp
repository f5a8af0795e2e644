// tape_start_quit_bench: what a long paper tape costs the start, the first
// key and the quit a user waits for, measured from outside. The tapes: none,
// 1,000,000 rows and 64 MiB (as many rows as the largest file the tape
// reads holds), each with the tape hidden and shown. Each round starts each
// program given (q7n-classic of this build and, with --other, another build
// to compare with; in rotating order) twice, as a new process with fresh
// HOME and XDG folders holding the tape file and a settings file that shows
// or hides the tape:
//   - the first start is timed from just before its exec to its window
//     drawn (see window_watch.h; drawn with 50 ms without drawing after it);
//     then a digit is typed at once and timed from its sending to the end of
//     the first drawing after it (what the window does first once it takes
//     the key); then, once the process has used no processor time for a
//     second (the tape read whatever way it is read), Ctrl+Q is typed and
//     timed to the process's end, and whether the tape file was written
//     again is noted;
//   - the second start is sent Ctrl+Q as soon as its window is drawn, while
//     the tape file is still being read, and timed to the process's end.
// Printed: the medians over the rounds (with min..max), and how many quits
// after reading wrote the tape file.
//
// It needs an X display of at least 1000 x 800 and starts none itself: run it
// under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/tape_start_quit_bench
//       --other path/to/another/build/q7n-classic
// Options: --rounds N (default 3), --app PATH (default: the q7n-classic of
// the same build), --other PATH, --tapes LIST (default "0,1M,64MiB").
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data_folder.h"
#include "figures.h"
#include "fresh_start.h"
#include "options.h"
#include "process_idle.h"
#include "rounds.h"
#include "typed_quit.h"
#include "window_watch.h"
#include "x_typing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using XTyping::Clock;

namespace {

constexpr auto kTimeout = 180s;
constexpr std::size_t kMaxTapeBytes = std::size_t{64} * 1024 * 1024;

struct Tape {
    std::string label;
    fs::path file; // empty: no tape file
    std::size_t rows = 0;
};

struct Case {
    const Tape* tape;
    bool shown;
};

// One program's figures for one case, one entry a round.
struct Figures {
    std::vector<double> drawnMs;
    std::vector<double> firstKeyMs;
    std::vector<double> quitMs;
    std::vector<double> quitReadingMs;
    int rewritten = 0;
};

// The ms from now to the process's end; nothing (and the process killed)
// when it has not ended within the timeout.
std::optional<double> TimeToExit(pid_t pid, Clock::time_point from) {
    while (Clock::now() - from < kTimeout) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return BenchSupport::Ms(Clock::now() - from);
        std::this_thread::sleep_for(1ms);
    }
    BenchSupport::Kill(pid);
    return std::nullopt;
}

struct StartedApp {
    BenchSupport::FreshHome home;
    pid_t pid = 0;
    fs::path tapeFile;
};

StartedApp StartApp(const BenchSupport::Program& program, const Case& c) {
    StartedApp app;
    app.home = BenchSupport::FreshHome("tape-start");
    const fs::path folder = app.home.AppData();
    fs::create_directories(folder);
    std::ofstream(folder / "Settings.txt") << (c.shown ? R"({"WTape":true})" : R"({"WTape":false})");
    app.tapeFile = folder / "PaperData.txt";
    if (!c.tape->file.empty())
        fs::copy_file(c.tape->file, app.tapeFile);
    app.pid = BenchSupport::Start(app.home, program.path);
    return app;
}

// The file's modification time in ns, or -1 when there is none.
long long Modified(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

bool Round(XTyping::TypingWatch& display, BenchSupport::WindowWatch& watch,
           const BenchSupport::Program& program, const Case& c, Figures& figures) {
    {
        watch.Arm();
        const Clock::time_point exec = Clock::now();
        StartedApp app = StartApp(program, c);
        const auto times = app.pid > 0 ? watch.Wait(app.pid, 50ms, kTimeout) : std::nullopt;
        if (!times) {
            std::fprintf(stderr, "%s: no window\n", program.label.c_str());
            if (app.pid > 0)
                BenchSupport::Kill(app.pid);
            return false;
        }
        figures.drawnMs.push_back(BenchSupport::Ms(times->drawn - exec));
        display.Focus(times->window);
        display.Watch(times->window);
        display.Sync();
        display.Discard();
        const Clock::time_point sent = Clock::now();
        display.Type(display.KeyCode('7'));
        const auto drawn = display.LastDrawing(30ms, kTimeout);
        display.Unwatch();
        if (!drawn || !ProcessIdle::WaitIdle(app.pid, kTimeout)) {
            std::fprintf(stderr, "%s: the key was not drawn, or the process never went idle\n",
                         program.label.c_str());
            BenchSupport::Kill(app.pid);
            return false;
        }
        figures.firstKeyMs.push_back(BenchSupport::Ms(*drawn - sent));
        const long long before = Modified(app.tapeFile);
        const auto quit = TimeToExit(app.pid, BenchSupport::TypeQuit(display, times->window));
        if (!quit) {
            std::fprintf(stderr, "%s: did not quit\n", program.label.c_str());
            return false;
        }
        figures.quitMs.push_back(*quit);
        if (Modified(app.tapeFile) != before)
            ++figures.rewritten;
    }
    {
        watch.Arm();
        StartedApp app = StartApp(program, c);
        const auto times = app.pid > 0 ? watch.Wait(app.pid, 50ms, kTimeout) : std::nullopt;
        if (!times) {
            if (app.pid > 0)
                BenchSupport::Kill(app.pid);
            return false;
        }
        const auto quit = TimeToExit(app.pid, BenchSupport::TypeQuit(display, times->window));
        if (!quit) {
            std::fprintf(stderr, "%s: did not quit while reading\n", program.label.c_str());
            return false;
        }
        figures.quitReadingMs.push_back(*quit);
    }
    return true;
}

std::string Figure(const std::vector<double>& values) {
    char text[64];
    std::snprintf(text, sizeof text, "%7.0f (%.0f..%.0f)", BenchSupport::Median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::Builds builds{3};
    std::string tapes = "0,1M,64MiB";
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option != "--tapes")
                return builds.Take(option, value);
            tapes = value;
            return true;
        });
    if (!known)
        return BenchSupport::Usage(argv[0], "[--rounds N] [--app PATH] [--other PATH] [--tapes 0,1M,64MiB]");
    const std::vector<BenchSupport::Program> programs = builds.Labelled();
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    BenchSupport::WindowWatch watch(display);
    // Out of the way: a help tag over a key would be a drawing of its own.
    display.MovePointer(1590, 990);

    const BenchSupport::TempFolder folder("tape-start");
    if (folder.Path().empty())
        return 1;
    std::vector<Tape> made;
    std::stringstream list(tapes);
    for (std::string name; std::getline(list, name, ',');) {
        Tape tape{name, {}, 0};
        if (name == "1M" || name == "64MiB") {
            tape.file = folder.Path() / (name + ".txt");
            const std::size_t rows = name == "1M" ? 1000000 : std::string::npos;
            tape.rows = ColdStart::WriteTapeFile(tape.file, rows, kMaxTapeBytes);
        } else if (name != "0") {
            return BenchSupport::Usage(argv[0], "[--tapes a list of 0, 1M and 64MiB]");
        }
        made.push_back(tape);
    }

    std::printf("tape_start_quit: %d rounds; medians in ms (min..max); the programs in rotating order\n",
                builds.rounds);
    bool ok = true;
    for (const Tape& tape : made) {
        for (const bool shown : {false, true}) {
            const Case c{&tape, shown};
            std::vector<Figures> figures(programs.size());
            ok = BenchSupport::Interleaved(builds.rounds, programs.size(),
                                           [&](int, size_t which) {
                                               return Round(display, watch, programs[which], c,
                                                            figures[which]);
                                           }) &&
                 ok;
            if (!ok)
                break;
            std::printf("\ntape %s (%zu rows), %s\n", tape.label.c_str(), tape.rows,
                        shown ? "shown" : "hidden");
            std::printf("  %-40s %-24s %-24s %-24s %-24s %s\n", "", "exec to window drawn", "first key",
                        "quit once read", "quit while reading", "tape written at quit");
            for (size_t i = 0; i < programs.size(); ++i) {
                const Figures& f = figures[i];
                std::printf("  %-40s %-24s %-24s %-24s %-24s %d of %d\n", programs[i].label.c_str(),
                            Figure(f.drawnMs).c_str(), Figure(f.firstKeyMs).c_str(), Figure(f.quitMs).c_str(),
                            Figure(f.quitReadingMs).c_str(), f.rewritten, builds.rounds);
            }
            std::fflush(stdout);
        }
        if (!ok)
            break;
    }
    return ok ? 0 : 1;
}
