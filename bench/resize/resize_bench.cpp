// resize_bench: what a resize of the window costs, measured from outside as
// a user meets it. Each round starts q7n-classic of this build, each build
// given with --other and the bare Qt main window of bare_window (same build
// flags), one after the other in rotating order, each as a new process with
// fresh HOME and XDG folders, waits until its window has been drawn and left
// alone, and then on the X display:
//   - drags it: --steps sizes (default 24) from scale 0.3 to 0.45, one every
//     --step-ms ms (default 16, a pointer's pace), timed from the last step
//     to the drawing after which the window looks as it still looks 300 ms
//     later (its final picture, keyboards scaled anew), while the opens of
//     the keyboard pictures (the resource folder's Kx* files, seen through
//     inotify) and the bytes the process reads (rchar of /proc/PID/io) are
//     counted from the first step until that picture;
//   - resizes it 4 times between the sizes of scales 0.4 and 0.5, each after
//     a pause of --gap-ms (default 2500: no longer a part of a burst) and
//     timed from the request to its final picture.
// Printed: per program the medians over the rounds. The sizes are the
// calculator's own at those scales (content 960 x 560 and so on, below the
// menu bar), so it lays itself out at the size asked for.
//
// It needs an X display and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 2000x1200x24' build/release/bench/resize_bench
//       --other OTHER_BUILD/q7n-classic
// Options: --rounds N (default 5), --app PATH, --other PATH (repeatable),
// --bare PATH, --steps N, --step-ms MS, --settle MS (default 1000).
#include <sys/inotify.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "fresh_start.h"
#include "options.h"
#include "rounds.h"
#include "window_watch.h"
#include "x_typing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using XTyping::Clock;

namespace {

struct Program {
    std::string label;
    fs::path path;
    bool calculator = true; // has a resource folder of keyboard pictures
};

struct Options {
    int steps = 24;
    std::chrono::milliseconds stepPace{16};
    std::chrono::milliseconds settle{1000};
    std::chrono::milliseconds gap{2500};
};

struct Round {
    double resizeMs = 0; // median of the single resizes
    double dragMs = 0;   // last step to final picture
    int opens = 0;       // keyboard pictures opened over the drag
    double readMb = 0;   // bytes read over the drag
};

// The content size of the calculator at `scale`, as its layout makes it.
std::pair<int, int> ContentAt(double scale) {
    return {static_cast<int>(2400 * scale), static_cast<int>(1400 * scale)};
}

long long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

// Counts the opens of the keyboard pictures in a resource folder.
class OpenCount {
  public:
    explicit OpenCount(const fs::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~OpenCount() {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;
    // The keyboard pictures opened since the last call.
    int Take() {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : -1;
            if (got <= 0)
                return opens;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name).rfind("Kx", 0) == 0)
                    ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    int fd_ = -1;
};

void Resize(XTyping::TypingWatch& display, uint32_t window, int width, int height) {
    const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(display.Connection(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(display.Connection());
}

std::optional<Round> Measure(XTyping::TypingWatch& display, BenchSupport::WindowWatch& starts,
                             const Program& program, const Options& options) {
    const BenchSupport::FreshHome home("resize");
    if (home.Path().empty())
        return std::nullopt;
    OpenCount opens(program.path.parent_path() / "resources");
    starts.Arm();
    const std::vector<std::string> arguments =
        program.calculator ? std::vector<std::string>{} : std::vector<std::string>{"720", "420"};
    const pid_t pid = BenchSupport::Start(home, program.path, arguments);
    const auto shown = pid > 0 ? starts.Wait(pid, options.settle, 30s) : std::nullopt;
    std::optional<Round> result;
    const auto geometry = shown ? display.GeometryOf(shown->window) : std::nullopt;
    if (geometry) {
        // The menu bar's height: the window less the content at scale 0.3.
        const int menu = geometry->height - ContentAt(0.3).second;
        display.Watch(shown->window);
        Round round;
        bool ok = true;
        // The drag first, from the start size.
        {
            opens.Take();
            const long long readBefore = BytesRead(pid);
            Clock::time_point last;
            for (int step = 1; step <= options.steps; ++step) {
                const double scale = 0.3 + 0.15 * step / options.steps;
                const auto [w, h] = ContentAt(scale);
                display.Sync();
                display.Discard();
                last = Clock::now();
                Resize(display, shown->window, w, h + menu);
                if (step < options.steps)
                    std::this_thread::sleep_until(last + options.stepPace);
            }
            display.Sync();
            const auto time = display.TimeToLook(last, 300ms, 10s);
            ok = time.has_value();
            if (ok) {
                round.dragMs = BenchSupport::Ms(*time);
                round.opens = opens.Take();
                round.readMb = static_cast<double>(BytesRead(pid) - readBefore) / 1e6;
            }
        }
        // Then single resizes, each after a pause long enough to end any
        // burst of resizes the program may be expecting.
        std::vector<double> resizes;
        for (int i = 0; i < 4 && ok; ++i) {
            std::this_thread::sleep_for(options.gap);
            const auto [w, h] = ContentAt(i % 2 == 0 ? 0.4 : 0.5);
            display.Sync();
            display.Discard();
            const Clock::time_point start = Clock::now();
            Resize(display, shown->window, w, h + menu);
            display.Sync();
            const auto time = display.TimeToLook(start, 300ms, 10s);
            ok = time.has_value();
            if (ok)
                resizes.push_back(BenchSupport::Ms(*time));
        }
        if (ok) {
            round.resizeMs = BenchSupport::Median(resizes);
            result = round;
        }
    }
    display.Unwatch();
    if (pid > 0)
        BenchSupport::Kill(pid);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    BenchSupport::Builds builds{5};
    Program bare{"bare QMainWindow", here / "bare_window", false};
    Options options;
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--bare")
                bare.path = value;
            else if (option == "--steps")
                options.steps = BenchSupport::Count(value);
            else if (option == "--step-ms")
                options.stepPace = std::chrono::milliseconds(BenchSupport::Count(value));
            else if (option == "--gap-ms")
                options.gap = std::chrono::milliseconds(BenchSupport::Count(value));
            else if (option == "--settle")
                options.settle = std::chrono::milliseconds(BenchSupport::Count(value));
            else
                return builds.Take(option, value);
            return true;
        });
    if (!known)
        return BenchSupport::Usage(argv[0], "[--rounds N] [--app PATH] [--other PATH]... [--bare PATH] "
                                            "[--steps N] [--step-ms MS] [--gap-ms MS] [--settle MS]");
    std::vector<Program> programs;
    for (const fs::path& path : builds.paths)
        programs.push_back({path.string(), path});
    programs.front().label = "q7n-classic";
    programs.push_back(bare);
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    BenchSupport::WindowWatch starts(display);

    std::vector<std::vector<Round>> results(programs.size());
    // Not counted: brings each program's files into the page cache.
    for (const Program& program : programs)
        Measure(display, starts, program, options);
    const bool ok = BenchSupport::Interleaved(builds.rounds, programs.size(), [&](int, size_t which) {
        const auto round = Measure(display, starts, programs[which], options);
        if (!round) {
            std::fprintf(stderr, "%s: no window or no drawing\n", programs[which].path.c_str());
            return false;
        }
        results[which].push_back(*round);
        return true;
    });
    if (!ok)
        return 1;
    std::printf("medians of %d rounds; a drag of %d steps, one every %lld ms\n", builds.rounds, options.steps,
                static_cast<long long>(options.stepPace.count()));
    std::printf("  %-44s %14s %14s %14s %12s\n", "", "resize to", "drag's end to", "keyboard", "read over");
    std::printf("  %-44s %14s %14s %14s %12s\n", "", "final picture", "final picture", "opens, drag",
                "the drag");
    for (size_t i = 0; i < programs.size(); ++i) {
        std::vector<double> resize, drag, opened, read;
        for (const Round& r : results[i]) {
            resize.push_back(r.resizeMs);
            drag.push_back(r.dragMs);
            opened.push_back(r.opens);
            read.push_back(r.readMb);
        }
        using BenchSupport::Median;
        std::printf("  %-44s %11.1f ms %11.1f ms %14.0f %9.1f MB\n", programs[i].label.c_str(),
                    Median(resize), Median(drag), Median(opened), Median(read));
    }
    return 0;
}
