// key_to_display_bench: how long a typed key takes to reach the display, as a
// user types into the real window, measured from outside. q7n-classic (and,
// when given, a second build of it to compare with) and bare_line_edit, a
// Qt line edit of the same size (same build flags), are started side by side
// on the X display, each as a new process with fresh HOME and XDG folders.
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
// stays as it is.
//
// It needs an X display of at least 1500 x 900 (2000 x 1200 with --data
// full) and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 2000x1200x24' build/release/bench/key_to_display_bench
//       --data full --other path/to/another/build/q7n-classic
// Options: --rounds N (default 8, each 8 keys a program), --data empty|full
// (default empty: a first start), --app PATH (default: the q7n-classic of the
// same build), --other PATH (a second calculator, measured the same way),
// --bare PATH (default: the bare_line_edit beside this program).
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
        ColdStart::WriteFullDataFolder(program.home.Data() / "OrvaneSoftware" / "Orvane-Q7N Classic");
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
    watch.Settle(400ms, 5s);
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

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::vector<Program> programs;
    programs.push_back(Named("bare QLineEdit", here / "bare_line_edit", {"720", "420"}));
    programs.front().calculator = false;
    programs.push_back(Named("", here.parent_path() / "q7n-classic"));
    int rounds = 8;
    std::string data = "empty";
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--rounds")
                rounds = BenchSupport::Count(value);
            else if (option == "--data")
                data = value;
            else if (option == "--app")
                programs[1].path = value;
            else if (option == "--other")
                programs.push_back(Named("", value));
            else if (option == "--bare")
                programs[0].path = value;
            else
                return false;
            return true;
        });
    if (!known || (data != "empty" && data != "full"))
        return BenchSupport::Usage(
            argv[0], "[--rounds N] [--data empty|full] [--app PATH] [--other PATH] [--bare PATH]");
    const bool fullData = data == "full";
    for (Program& program : programs) {
        if (program.label.empty())
            program.label = program.path.string();
    }
    XTyping::TypingWatch watch;
    if (!BenchSupport::DisplayReady(watch, argv[0]))
        return 1;
    for (const uint32_t keysym : kRoundKeys) {
        if (watch.KeyCode(keysym) == 0) {
            std::fprintf(stderr, "the keyboard has no key for keysym 0x%x\n", keysym);
            return 1;
        }
    }

    // Side by side, so no window covers another, and the pointer out of the
    // way (a help tag over a key would be a drawing of its own). With both
    // panels shown a calculator's window is 970 x 720 and its menu bar.
    constexpr int kPlaces[][2] = {{0, 480}, {0, 0}, {760, 0}, {760, 480}};
    constexpr int kFullPlaces[][2] = {{0, 770}, {0, 0}, {1000, 0}, {1000, 770}};
    bool ok = true;
    for (size_t i = 0; i < programs.size() && ok; ++i) {
        Program& program = programs[i];
        if (Start(program, fullData))
            program.window = watch.WindowOf(program.pid, 30s);
        ok = program.window != 0;
        if (!ok) {
            std::fprintf(stderr, "%s (%s) showed no window\n", program.label.c_str(), program.path.c_str());
            break;
        }
        const auto& place = fullData ? kFullPlaces[i % 4] : kPlaces[i % 4];
        watch.Place(program.window, place[0], place[1]);
    }
    watch.MovePointer(fullData ? 1900 : 1500, fullData ? 1150 : 900);

    ok = ok && BenchSupport::Interleaved(rounds, programs.size(), [&](int, size_t which) {
             return TypeRound(watch, programs[which]);
         });
    for (Program& program : programs)
        Stop(program);
    if (!ok)
        return 1;

    const size_t keys = programs.front().keyMs.size();
    std::printf("key to display: press and release sent together through XTest, to the first drawing after\n"
                "which the window looks as it stays; %d rounds, %zu keys a program, interleaved; %s\n",
                rounds, keys,
                fullData ? "calculators with a full data folder (both panels shown, 999 program lines)"
                         : "calculators on a first start");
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
