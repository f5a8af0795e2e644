// first_press_bench: how much longer the first f and the first g after a
// start take to show than the third, watched from outside as a user sees
// them. Each round starts each program given (q7n-classic of this build and,
// with --baseline, another one; alternating which goes first) as a new
// process with fresh HOME and XDG folders, waits until its window has been
// drawn and then left alone for --settle ms, and types on it through the X
// test extension: f three times on and off, then g likewise (on odd rounds
// g first). A press is timed from the key's release, where the panel shows
// the prefix, to the drawing after which the window looks as it stays (see
// tests/support/x_typing.h). Printed: the medians over the rounds of the
// first and the third f and g, and first / third. With --before KEYS, those
// keys are typed first, so that what the first key of a run costs (the first
// sound, the server's first key from the test extension) is not counted in
// the first f or g.
//
// It needs an X display and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/first_press_bench
//       --baseline OTHER_BUILD/q7n-classic
// Options: --rounds N (default 11), --settle MS (default 500), --app PATH,
// --baseline PATH, --before KEYS (default none).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The times of one program's presses, in ms from the release.
struct Presses {
    double firstF = 0;
    double thirdF = 0;
    double firstG = 0;
    double thirdG = 0;
};

struct Options {
    int rounds = 11;
    std::chrono::milliseconds settle{500};
    std::string before;
};

// Presses the key and, once the press has had time to be drawn, releases
// it; the ms from the release to the drawing after which the window looks
// as it does once 300 ms passed without drawing; nothing when nothing was
// drawn within 10 s.
std::optional<double> TimeRelease(XTyping::TypingWatch& display, uint8_t key) {
    display.Discard();
    display.Press(key);
    std::this_thread::sleep_for(30ms);
    display.Discard();
    display.Release(key);
    // The server has the release once it answers a request sent after it.
    display.Sync();
    const Clock::time_point released = Clock::now();
    const auto time = display.TimeToLook(released, 300ms, 10s);
    if (!time)
        return std::nullopt;
    return BenchSupport::Ms(*time);
}

// One start of `program`: the four timed presses, or nothing when the
// window or a drawing did not come.
std::optional<Presses> Round(XTyping::TypingWatch& display, BenchSupport::WindowWatch& starts,
                             const fs::path& program, bool gFirst, const Options& options) {
    const BenchSupport::FreshHome home("first-press");
    if (home.Path().empty())
        return std::nullopt;
    starts.Arm();
    const pid_t pid = BenchSupport::Start(home, program);
    const auto shown = pid > 0 ? starts.Wait(pid, options.settle, 30s) : std::nullopt;
    std::optional<Presses> result;
    if (shown) {
        display.Watch(shown->window);
        display.Focus(shown->window);
        // On the menu bar, away from the keys (a help tag over a key would
        // be a drawing of its own).
        if (const auto geometry = display.GeometryOf(shown->window))
            display.MovePointer(geometry->x + geometry->width / 2, geometry->y + 10);
        std::this_thread::sleep_for(100ms); // the focus arrives
        Presses presses;
        bool ok = true;
        for (const char key : options.before)
            ok = ok && TimeRelease(display, display.KeyCode(static_cast<uint32_t>(key))).has_value();
        for (const char key : gFirst ? std::string("gf") : std::string("fg")) {
            const uint8_t code = display.KeyCode(static_cast<uint32_t>(key));
            // On, off, on, off, on (the third), off.
            for (int press = 0; press < 6 && ok; ++press) {
                const auto ms = TimeRelease(display, code);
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
    display.Unwatch();
    if (pid > 0)
        BenchSupport::Kill(pid);
    return result;
}

void Report(const std::string& label, const std::vector<Presses>& rounds) {
    std::vector<double> f1, f3, g1, g3;
    for (const Presses& p : rounds) {
        f1.push_back(p.firstF);
        f3.push_back(p.thirdF);
        g1.push_back(p.firstG);
        g3.push_back(p.thirdG);
    }
    using BenchSupport::Median;
    const double mf1 = Median(f1), mf3 = Median(f3), mg1 = Median(g1), mg3 = Median(g3);
    std::printf("  %-40s %8.1f %8.1f %6.2fx %8.1f %8.1f %6.2fx\n", label.c_str(), mf1, mf3, mf1 / mf3, mg1,
                mg3, mg1 / mg3);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<fs::path> programs{here.parent_path() / "q7n-classic"};
    Options options;
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--rounds")
                options.rounds = BenchSupport::Count(value);
            else if (option == "--settle")
                options.settle = std::chrono::milliseconds(std::max(0, std::atoi(value)));
            else if (option == "--app")
                programs[0] = value;
            else if (option == "--baseline")
                programs.insert(programs.begin(), value);
            else if (option == "--before")
                options.before = value;
            else
                return false;
            return true;
        });
    if (!known)
        return BenchSupport::Usage(
            argv[0], "[--rounds N] [--settle MS] [--app PATH] [--baseline PATH] [--before KEYS]");
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    for (const char key : "fg" + options.before) {
        if (display.KeyCode(static_cast<uint32_t>(key)) == 0) {
            std::fprintf(stderr, "%s: no key types %c\n", argv[0], key);
            return 1;
        }
    }
    BenchSupport::WindowWatch starts(display);

    std::vector<std::vector<Presses>> results(programs.size());
    // Not counted: brings each program's files into the page cache.
    for (const fs::path& program : programs)
        Round(display, starts, program, false, options);
    const bool ok = BenchSupport::Interleaved(options.rounds, programs.size(), [&](int round, size_t which) {
        const auto presses = Round(display, starts, programs[which], round % 2 == 1, options);
        if (!presses) {
            std::fprintf(stderr, "%s: no window or no drawing\n", programs[which].c_str());
            return false;
        }
        results[which].push_back(*presses);
        return true;
    });
    if (!ok)
        return 1;
    std::printf("release to the window drawn, ms, medians of %d rounds (settle %lld ms%s%s)\n",
                options.rounds, static_cast<long long>(options.settle.count()),
                options.before.empty() ? "" : ", typed first: ", options.before.c_str());
    std::printf("  %-40s %8s %8s %7s %8s %8s %7s\n", "", "first f", "third f", "ratio", "first g", "third g",
                "ratio");
    for (size_t i = 0; i < programs.size(); ++i)
        Report(programs[i].string(), results[i]);
    return 0;
}
