// cold_start_bench: the start a user waits for, measured from outside. Each
// round starts q7n-classic and the bare Qt main window of bare_window (same
// build flags), one after the other in alternating order, each as a new
// process with fresh HOME and XDG folders, and times each from just before
// its exec to its window drawn on the X display (see window_watch.h). A
// second after the drawing has stopped, the process's resident memory is
// read from /proc and the process is ended. Printed: the median of each
// program over the rounds and the ratio of the application to the bare
// window, with an empty data folder (the first start) and with a full one
// (100,000 tape rows, 999 program lines, the paper tape and memory panel
// shown).
//
// It needs an X display and starts none itself: run it under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/cold_start_bench
// Options: --rounds N (default 11), --data empty|full|both (default both),
// --app PATH and --bare PATH (default: the programs of the same build),
// --other PATH (repeatable: another build, started in the same rounds).
// One start of each program before the rounds is not counted, so every
// counted start finds the programs' files in the page cache alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "data_folder.h"
#include "figures.h"
#include "fresh_start.h"
#include "options.h"
#include "rounds.h"
#include "window_watch.h"
#include "x_typing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Program {
    std::string label;
    fs::path path;
    std::vector<std::string> arguments;
};

struct Start {
    double drawnMs = 0;
    double firstPixelsMs = 0;
    double residentMb = 0;
};

// The window's content size the bare window is given: the calculator at
// its first-start scale 0.3, with the tape (250 wide) and the memory panel
// (300 high) when both are shown.
constexpr int kPanelWidth = 720;
constexpr int kPanelHeight = 420;
constexpr int kTapeWidth = 250;
constexpr int kMemoryHeight = 300;

double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// Starts `program` with a home of its own (holding `data` as the
// application's data folder when given) and measures it; nothing when it
// showed no window.
std::optional<Start> Measure(BenchSupport::WindowWatch& watch, const Program& program,
                             const std::optional<fs::path>& data) {
    const BenchSupport::FreshHome home("cold-start");
    if (home.Path().empty())
        return std::nullopt;
    if (data) {
        fs::create_directories(home.AppData().parent_path());
        fs::copy(*data, home.AppData(), fs::copy_options::recursive);
    }

    watch.Arm();
    const XTyping::Clock::time_point exec = XTyping::Clock::now();
    const pid_t pid = BenchSupport::Start(home, program.path, program.arguments);
    std::optional<Start> start;
    if (pid > 0) {
        if (const auto times = watch.Wait(pid, 1s, 30s)) {
            start = Start{BenchSupport::Ms(times->drawn - exec), BenchSupport::Ms(times->firstPixels - exec),
                          ResidentMb(pid)};
        }
        BenchSupport::Kill(pid);
    }
    return start;
}

struct Figures {
    double drawn;
    double firstPixels;
    double resident;
    double drawnMin;
    double drawnMax;
};

Figures Summary(const std::vector<Start>& starts) {
    std::vector<double> drawn, first, resident;
    for (const Start& s : starts) {
        drawn.push_back(s.drawnMs);
        first.push_back(s.firstPixelsMs);
        resident.push_back(s.residentMb);
    }
    using BenchSupport::Median;
    return {Median(drawn), Median(first), Median(resident), *std::min_element(drawn.begin(), drawn.end()),
            *std::max_element(drawn.begin(), drawn.end())};
}

bool RunCase(BenchSupport::WindowWatch& watch, const std::string& title, Program bare,
             const std::vector<Program>& apps, const std::optional<fs::path>& data, int rounds) {
    const int width = data ? kPanelWidth + kTapeWidth : kPanelWidth;
    const int height = data ? kPanelHeight + kMemoryHeight : kPanelHeight;
    bare.arguments = {std::to_string(width), std::to_string(height)};
    std::vector<const Program*> programs{&bare};
    for (const Program& app : apps)
        programs.push_back(&app);

    // Not counted: brings the programs' files into the page cache.
    for (const Program* program : programs) {
        if (!Measure(watch, *program, data)) {
            std::fprintf(stderr, "%s: %s showed no window\n", title.c_str(), program->label.c_str());
            return false;
        }
    }
    std::vector<std::vector<Start>> starts(programs.size());
    const bool ok = BenchSupport::Interleaved(rounds, programs.size(), [&](int, size_t which) {
        const auto start = Measure(watch, *programs[which], data);
        if (!start) {
            std::fprintf(stderr, "%s: %s showed no window\n", title.c_str(), programs[which]->label.c_str());
            return false;
        }
        starts[which].push_back(*start);
        return true;
    });
    if (!ok)
        return false;
    const Figures b = Summary(starts[0]);
    std::printf("\n%s, %d rounds, medians; ratios to the bare window\n", title.c_str(), rounds);
    std::printf("  %-44s %12s %16s %14s %12s %14s\n", "", "window drawn", "(min..max)", "first pixels",
                "resident", "ratios");
    for (size_t i = 0; i < programs.size(); ++i) {
        const Figures f = Summary(starts[i]);
        std::printf("  %-44s %9.1f ms %7.0f..%-6.0f %11.1f ms %9.1f MB  %5.2fx %5.2fx\n",
                    programs[i]->label.c_str(), f.drawn, f.drawnMin, f.drawnMax, f.firstPixels, f.resident,
                    f.drawn / b.drawn, f.resident / b.resident);
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    BenchSupport::Builds builds{11};
    Program bare{"bare QMainWindow", here / "bare_window", {}};
    std::string which = "both";
    const bool known =
        BenchSupport::ReadOptions(argc, argv, [&](const std::string& option, const char* value) {
            if (option == "--data")
                which = value;
            else if (option == "--bare")
                bare.path = value;
            else
                return builds.Take(option, value);
            return true;
        });
    if (!known || (which != "empty" && which != "full" && which != "both"))
        return BenchSupport::Usage(
            argv[0], "[--rounds N] [--data empty|full|both] [--app PATH] [--other PATH]... [--bare PATH]");
    std::vector<Program> apps;
    for (const fs::path& path : builds.paths)
        apps.push_back({path.string(), path, {}});
    apps.front().label = "q7n-classic";
    const int rounds = builds.rounds;
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    BenchSupport::WindowWatch watch(display);
    std::printf("exec to window drawn (%s) and resident memory a quiet second later\n",
                "the first drawing after which the window looks as it stays");

    bool ok = true;
    if (which != "full")
        ok = RunCase(watch, "empty data folder", bare, apps, std::nullopt, rounds) && ok;
    if (which != "empty") {
        const BenchSupport::TempFolder scratch("cold-start-data");
        if (scratch.Path().empty())
            return 1;
        const fs::path data = scratch.Path() / "folder";
        ColdStart::WriteFullDataFolder(data);
        ok = RunCase(watch, "full data folder (100,000 tape rows, 999 program lines, both panels)", bare,
                     apps, data, rounds) &&
             ok;
    }
    return ok ? 0 : 1;
}
