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
// --app PATH and --bare PATH (default: the programs of the same build).
// One start of each program before the rounds is not counted, so every
// counted start finds the programs' files in the page cache alike.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data_folder.h"
#include "window_watch.h"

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

double Ms(ColdStart::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Starts `program` with a home of its own (holding `data` as the
// application's data folder when given) and measures it; nothing when it
// showed no window.
std::optional<Start> Measure(ColdStart::WindowWatch& watch, const Program& program,
                             const std::optional<fs::path>& data) {
    char pattern[] = "/tmp/q7n-cold-start-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return std::nullopt;
    const fs::path home = pattern;
    for (const char* sub : {"data", "config", "cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    if (data) {
        fs::create_directories(home / "data" / "OrvaneSoftware");
        fs::copy(*data, home / "data" / "OrvaneSoftware" / "Orvane-Q7N Classic", fs::copy_options::recursive);
    }

    std::vector<std::string> argv_text{program.path.string()};
    argv_text.insert(argv_text.end(), program.arguments.begin(), program.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    watch.Arm();
    const ColdStart::Clock::time_point exec = ColdStart::Clock::now();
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
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::optional<Start> start;
    if (pid > 0) {
        if (const auto times = watch.Wait(pid, 1s, 30s)) {
            start = Start{Ms(times->drawn - exec), Ms(times->firstPixels - exec), ResidentMb(pid)};
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return start;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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
    return {Median(drawn), Median(first), Median(resident), *std::min_element(drawn.begin(), drawn.end()),
            *std::max_element(drawn.begin(), drawn.end())};
}

bool RunCase(ColdStart::WindowWatch& watch, const std::string& title, Program bare, const Program& app,
             const std::optional<fs::path>& data, int rounds) {
    const int width = data ? kPanelWidth + kTapeWidth : kPanelWidth;
    const int height = data ? kPanelHeight + kMemoryHeight : kPanelHeight;
    bare.arguments = {std::to_string(width), std::to_string(height)};

    // Not counted: brings both programs' files into the page cache.
    if (!Measure(watch, bare, data) || !Measure(watch, app, data)) {
        std::fprintf(stderr, "%s: a program showed no window\n", title.c_str());
        return false;
    }
    std::vector<Start> bareStarts, appStarts;
    for (int round = 0; round < rounds; ++round) {
        // Alternating order, so neither program always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const bool appTurn = (turn == 0) == (round % 2 == 1);
            const auto start = Measure(watch, appTurn ? app : bare, data);
            if (!start) {
                std::fprintf(stderr, "%s: %s showed no window\n", title.c_str(),
                             (appTurn ? app : bare).label.c_str());
                return false;
            }
            (appTurn ? appStarts : bareStarts).push_back(*start);
        }
    }
    const Figures b = Summary(bareStarts);
    const Figures a = Summary(appStarts);
    std::printf("\n%s, %d rounds, medians\n", title.c_str(), rounds);
    std::printf("  %-22s %12s %16s %14s %12s\n", "", "window drawn", "(min..max)", "first pixels",
                "resident");
    const auto line = [](const char* label, const Figures& f) {
        std::printf("  %-22s %9.1f ms %7.0f..%-6.0f %11.1f ms %9.1f MB\n", label, f.drawn, f.drawnMin,
                    f.drawnMax, f.firstPixels, f.resident);
    };
    line(bare.label.c_str(), b);
    line(app.label.c_str(), a);
    std::printf("  %-22s %10.2fx %16s %12.2fx %10.2fx\n", "ratio", a.drawn / b.drawn, "",
                a.firstPixels / b.firstPixels, a.resident / b.resident);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    Program app{"q7n-classic", here.parent_path() / "q7n-classic", {}};
    Program bare{"bare QMainWindow", here / "bare_window", {}};
    int rounds = 11;
    std::string which = "both";
    bool known = argc % 2 == 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--data")
            which = argv[i + 1];
        else if (option == "--app")
            app.path = argv[i + 1];
        else if (option == "--bare")
            bare.path = argv[i + 1];
        else
            known = false;
    }
    if (!known || (which != "empty" && which != "full" && which != "both")) {
        std::fprintf(stderr, "usage: %s [--rounds N] [--data empty|full|both] [--app PATH] [--bare PATH]\n",
                     argv[0]);
        return 2;
    }
    ColdStart::WindowWatch watch;
    if (!watch.Error().empty()) {
        std::fprintf(stderr, "%s: %s\nRun it under Xvfb: xvfb-run -a -s '-screen 0 1600x1000x24' %s\n",
                     argv[0], watch.Error().c_str(), argv[0]);
        return 1;
    }
    std::printf("exec to window drawn (%s) and resident memory a quiet second later\n",
                "the first drawing after which the window looks as it stays");

    bool ok = true;
    if (which != "full")
        ok = RunCase(watch, "empty data folder", bare, app, std::nullopt, rounds) && ok;
    if (which != "empty") {
        char pattern[] = "/tmp/q7n-cold-start-data-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return 1;
        const fs::path data = fs::path(pattern) / "folder";
        ColdStart::WriteFullDataFolder(data);
        ok = RunCase(watch, "full data folder (100,000 tape rows, 999 program lines, both panels)", bare, app,
                     data, rounds) &&
             ok;
        std::error_code ignored;
        fs::remove_all(pattern, ignored);
    }
    return ok ? 0 : 1;
}
