// key_to_display_bench: how long a typed key takes to reach the display, as a
// user types into the real window, measured from outside. q7n-classic (and,
// when given, other builds of it to compare with) and bare_line_edit, a Qt
// line edit in a window of the first calculator's size (same build flags),
// are started side by side on the X display, each as a new process with
// fresh HOME and XDG folders.
// Round after round each window in turn, in rotating order, is given the
// keyboard focus and typed the same keys through XTest: 1 to 7, then
// Backspace (CLX on the calculator), so every key changes what is shown.
// Each key's press and release are sent together, and the key is timed from
// then to the first drawing after which the window looks as it stays (see
// tests/support/x_typing.h). Printed: each program's median over all keys,
// the quartiles, and the ratio of each median to the line edit's.
//
// With --data full each calculator starts from the data folder of a
// long-used one (bench/cold_start/data_folder.h): the paper tape and the
// memory panel shown, 999 program lines, a 100,000-row tape; the line edit
// has no data of its own, and its window grows with the calculator's.
//
// The windows are laid out in rows, none covering another; a display too
// small for them is reported with the size they need. A calculator's window
// is 720 x 420 and its menu bar on a first start, 970 x 720 and its menu bar
// with both panels shown, so four windows (two --other) need a display of
// 1500 x 900, or 2000 x 1600 with --data full. It starts no display itself:
// run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 2000x1600x24' build/release/bench/key_to_display_bench
//       --data full --other path/to/another/build/q7n-classic
// Options: --rounds N (default 8, each 8 keys a program), --data empty|full
// (default empty: a first start), --app PATH (default: the q7n-classic of the
// same build), --other PATH (another calculator, measured the same way; may
// be given more than once), --bare PATH (default: the bare_line_edit beside
// this program).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data_folder.h"
#include "figures.h"
#include "fresh_start.h"
#include "options.h"
#include "rounds.h"
#include "x_typing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The keys of one round, as X keysyms: the digits, then Backspace.
constexpr uint32_t kRoundKeys[] = {'1', '2', '3', '4', '5', '6', '7', 0xff08};
// A window is taken to look as it stays after this long without drawing.
constexpr auto kQuiet = 250ms;

struct Program {
    std::string label;
    fs::path path;
    std::vector<std::string> arguments;
    bool calculator = true;
    BenchSupport::FreshHome home;
    pid_t pid = 0;
    uint32_t window = 0;
    std::vector<double> keyMs;
};

Program Named(std::string label, fs::path path, std::vector<std::string> arguments = {}) {
    Program program;
    program.label = std::move(label);
    program.path = std::move(path);
    program.arguments = std::move(arguments);
    return program;
}

// Starts the program with a home and XDG folders of its own; a calculator
// with a full data folder there when `fullData`.
bool Start(Program& program, bool fullData) {
    program.home = BenchSupport::FreshHome("key-to-display");
    if (program.home.Path().empty())
        return false;
    if (fullData && program.calculator)
        ColdStart::WriteFullDataFolder(program.home.AppData());
    program.pid = BenchSupport::Start(program.home, program.path, program.arguments);
    return program.pid > 0;
}

void Stop(Program& program) {
    if (program.pid > 0)
        BenchSupport::Kill(program.pid);
    program.pid = 0;
    program.home = {};
}

// Types one round into the program's window; false when a key showed nothing.
bool TypeRound(XTyping::TypingWatch& watch, Program& program) {
    watch.Focus(program.window);
    watch.Watch(program.window);
    // Taking the focus may redraw the window (a line edit's cursor).
    watch.WaitUntilQuiet(400ms, 5s);
    for (const uint32_t keysym : kRoundKeys) {
        const uint8_t key = watch.KeyCode(keysym);
        const uint64_t before = watch.Look();
        const XTyping::Clock::time_point sent = XTyping::Clock::now();
        watch.Type(key);
        const auto time = watch.TimeToLook(sent, before, kQuiet, 5s);
        if (!time) {
            std::fprintf(stderr, "%s: key 0x%x changed nothing on the display\n", program.label.c_str(),
                         keysym);
            return false;
        }
        program.keyMs.push_back(BenchSupport::Ms(*time));
    }
    return true;
}

struct Layout {
    std::vector<XTyping::Geometry> places; // each window's top-left corner
    int width = 0;                         // what they cover together
    int height = 0;
};

// The windows left to right, a new row when the next one would reach past
// `screenWidth`; each row as high as its tallest window.
Layout SideBySide(const std::vector<XTyping::Geometry>& sizes, int screenWidth) {
    constexpr int kGap = 10;
    Layout layout;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const XTyping::Geometry& size : sizes) {
        if (x > 0 && x + size.width > screenWidth) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        layout.places.push_back({x, y, size.width, size.height});
        layout.width = std::max(layout.width, x + size.width);
        layout.height = std::max(layout.height, y + size.height);
        rowHeight = std::max(rowHeight, size.height);
        x += size.width + kGap;
    }
    return layout;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<Program> programs;
    programs.push_back(Named("bare QLineEdit", here / "bare_line_edit"));
    programs.front().calculator = false;
    BenchSupport::Builds builds{8};
    std::string data = "empty";
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--data")
                data = value;
            else if (option == "--bare")
                programs[0].path = value;
            else
                return builds.Take(option, value);
            return true;
        });
    if (!known || (data != "empty" && data != "full"))
        return BenchSupport::Usage(
            argv[0], "[--rounds N] [--data empty|full] [--app PATH] [--other PATH] [--bare PATH]");
    const bool fullData = data == "full";
    const int rounds = builds.rounds;
    for (const fs::path& path : builds.paths)
        programs.push_back(Named(path.string(), path));
    XTyping::TypingWatch watch;
    if (!BenchSupport::DisplayReady(watch, argv[0]))
        return 1;
    for (const uint32_t keysym : kRoundKeys) {
        if (watch.KeyCode(keysym) == 0) {
            std::fprintf(stderr, "the keyboard has no key for keysym 0x%x\n", keysym);
            return 1;
        }
    }

    // The calculators first: the line edit's window takes the first one's
    // size, menu bar included.
    bool ok = true;
    const auto show = [&](Program& program) {
        if (Start(program, fullData))
            program.window = watch.WindowOf(program.pid, 30s);
        if (program.window == 0) {
            std::fprintf(stderr, "%s (%s) showed no window\n", program.label.c_str(), program.path.c_str());
            return false;
        }
        // A window may take its final size after it is first shown.
        watch.Watch(program.window);
        watch.WaitUntilQuiet(400ms, 10s);
        watch.Unwatch();
        return true;
    };
    for (size_t i = 1; i < programs.size() && ok; ++i)
        ok = show(programs[i]);
    std::vector<XTyping::Geometry> sizes;
    if (ok) {
        const auto calculator = watch.GeometryOf(programs[1].window);
        ok = calculator.has_value();
        if (ok) {
            programs[0].arguments = {std::to_string(calculator->width), std::to_string(calculator->height)};
            ok = show(programs[0]);
        }
    }
    for (size_t i = 0; i < programs.size() && ok; ++i) {
        const auto size = watch.GeometryOf(programs[i].window);
        ok = size.has_value();
        if (ok)
            sizes.push_back(*size);
    }

    // Side by side, so no window covers another, and the pointer out of the
    // way (a help tag over a key would be a drawing of its own).
    const auto screen = watch.GeometryOf(watch.Root());
    ok = ok && screen.has_value();
    if (ok) {
        const Layout layout = SideBySide(sizes, screen->width);
        if (layout.width > screen->width || layout.height > screen->height) {
            std::fprintf(stderr,
                         "the display is %d x %d; these %zu windows need %d x %d side by side "
                         "(run under Xvfb with -screen 0 %dx%dx24)\n",
                         screen->width, screen->height, sizes.size(), layout.width, layout.height,
                         std::max(layout.width, screen->width), std::max(layout.height, screen->height));
            ok = false;
        }
        for (size_t i = 0; i < programs.size() && ok; ++i)
            watch.Place(programs[i].window, layout.places[i].x, layout.places[i].y);
        watch.MovePointer(screen->width - 1, screen->height - 1);
    }

    ok = ok && BenchSupport::Interleaved(rounds, programs.size(), [&](int, size_t which) {
             return TypeRound(watch, programs[which]);
         });
    for (Program& program : programs)
        Stop(program);
    if (!ok)
        return 1;

    const size_t keys = programs.front().keyMs.size();
    std::printf("key to display: press and release sent together through XTest, to the first drawing after\n"
                "which the window looks as it stays; %d rounds, %zu keys a program, interleaved; %s;\n"
                "the line edit's window %d x %d, as the first calculator's\n",
                rounds, keys,
                fullData ? "calculators with a full data folder (both panels shown, 999 program lines)"
                         : "calculators on a first start",
                sizes.front().width, sizes.front().height);
    std::printf("  %-44s %10s %18s %8s\n", "", "median", "(quartiles)", "ratio");
    using BenchSupport::Quantile;
    const double bare = Quantile(programs.front().keyMs, 0.5);
    for (const Program& program : programs) {
        const double median = Quantile(program.keyMs, 0.5);
        std::printf("  %-44s %7.1f ms %7.1f..%-7.1f %7.2fx\n", program.label.c_str(), median,
                    Quantile(program.keyMs, 0.25), Quantile(program.keyMs, 0.75), median / bare);
    }
    return 0;
}
