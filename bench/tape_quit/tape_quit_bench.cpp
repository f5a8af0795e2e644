// tape_quit_bench: what a quit costs a user who printed a few rows on a long
// paper tape, measured from outside: the time from Ctrl+Q to the process's
// end and the bytes the process wrote meanwhile (its write calls, as
// /proc/PID/io counts them: the tape file, the settings and machine-state
// files and the requests to the X server). Each round starts each program
// given (q7n-classic of this build and, with --other, another build to
// compare with; in rotating order) as a new process with fresh HOME and XDG
// folders holding a tape file just short of 64 MiB and a settings file that
// shows the tape and traces the keys; once the tape has been read (the
// process idle for a second), "1 ENTER 2 ENTER 3 ENTER" prints three rows,
// then Ctrl+Q quits. Each round also checks that the file then holds its
// own bytes and three rows more.
//
// It needs an X display of at least 1000 x 800 and starts none itself: run it
// under Xvfb, e.g.
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bench/tape_quit_bench
//       --other path/to/another/build/q7n-classic
// Options: --rounds N (default 5), --app PATH (default: the q7n-classic of
// the same build), --other PATH.
#include <sys/stat.h>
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
// Room for the three rows below the 64 MiB a tape file may hold.
constexpr std::size_t kTapeBytes = std::size_t{64} * 1024 * 1024 - 4096;

struct Figures {
    std::vector<double> quitMs;
    std::vector<double> writtenBytes;
    int kept = 0; // rounds whose file held its own bytes and the three rows
};

// The bytes the process has handed to write calls so far; also readable
// once it has ended and not yet been waited for.
std::optional<long long> WrittenBytes(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "wchar:")
            return value;
    }
    return std::nullopt;
}

void Key(XTyping::TypingWatch& display, uint32_t keysym) {
    display.Type(display.KeyCode(keysym));
    display.Sync();
    std::this_thread::sleep_for(100ms);
}

bool Round(XTyping::TypingWatch& display, BenchSupport::WindowWatch& watch,
           const BenchSupport::Program& program, const fs::path& tape, Figures& figures) {
    BenchSupport::FreshHome home("tape-quit");
    const fs::path folder = home.AppData();
    fs::create_directories(folder);
    std::ofstream(folder / "Settings.txt") << R"({"WTape":true,"TRACE":true})";
    const fs::path file = folder / "PaperData.txt";
    fs::copy_file(tape, file);
    watch.Arm();
    const pid_t pid = BenchSupport::Start(home, program.path);
    const auto times = pid > 0 ? watch.Wait(pid, 50ms, kTimeout) : std::nullopt;
    if (!times) {
        std::fprintf(stderr, "%s: no window\n", program.label.c_str());
        if (pid > 0)
            BenchSupport::Kill(pid);
        return false;
    }
    if (!ProcessIdle::WaitIdle(pid, kTimeout)) {
        std::fprintf(stderr, "%s: the tape was never read\n", program.label.c_str());
        if (pid > 0)
            BenchSupport::Kill(pid);
        return false;
    }
    display.Focus(times->window);
    display.Sync();
    for (const uint32_t keysym :
         {uint32_t{'1'}, uint32_t{0xff0d}, uint32_t{'2'}, uint32_t{0xff0d}, uint32_t{'3'}, uint32_t{0xff0d}})
        Key(display, keysym);
    if (!ProcessIdle::WaitIdle(pid, kTimeout)) {
        BenchSupport::Kill(pid);
        return false;
    }
    const std::optional<long long> before = WrittenBytes(pid);
    const Clock::time_point sent = BenchSupport::TypeQuit(display, times->window);
    std::optional<double> quit;
    while (Clock::now() - sent < kTimeout) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid) {
            quit = BenchSupport::Ms(Clock::now() - sent);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    const std::optional<long long> after = WrittenBytes(pid);
    if (!quit) {
        std::fprintf(stderr, "%s: did not quit\n", program.label.c_str());
        BenchSupport::Kill(pid);
        return false;
    }
    waitpid(pid, nullptr, 0);
    figures.quitMs.push_back(*quit);
    if (before && after)
        figures.writtenBytes.push_back(static_cast<double>(*after - *before));
    // The file's own bytes, then three rows.
    std::ifstream original(tape, std::ios::binary);
    std::ifstream saved(file, std::ios::binary);
    const std::string was((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    const std::string is((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    if (is.size() > was.size() && is.compare(0, was.size(), was) == 0 &&
        std::count(is.begin() + static_cast<std::ptrdiff_t>(was.size()), is.end(), '\n') == 3)
        ++figures.kept;
    return true;
}

std::string Figure(const std::vector<double>& values, const char* format) {
    if (values.empty())
        return "-";
    char text[96];
    std::snprintf(text, sizeof text, format, BenchSupport::Median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::Builds builds{5};
    const bool known = BenchSupport::ReadOptions(
        argc, argv, [&](const std::string& option, const char* value) { return builds.Take(option, value); });
    if (!known)
        return BenchSupport::Usage(argv[0], "[--rounds N] [--app PATH] [--other PATH]");
    const std::vector<BenchSupport::Program> programs = builds.Labelled();
    XTyping::TypingWatch display;
    if (!BenchSupport::DisplayReady(display, argv[0]))
        return 1;
    BenchSupport::WindowWatch watch(display);
    display.MovePointer(1590, 990);

    const BenchSupport::TempFolder folder("tape-quit");
    if (folder.Path().empty())
        return 1;
    const fs::path tape = folder.Path() / "PaperData.txt";
    const std::size_t rows = ColdStart::WriteTapeFile(tape, std::string::npos, kTapeBytes);

    std::vector<Figures> figures(programs.size());
    const bool ok = BenchSupport::Interleaved(builds.rounds, programs.size(), [&](int, size_t which) {
        return Round(display, watch, programs[which], tape, figures[which]);
    });
    std::printf("tape_quit: a tape of %zu rows, %zu bytes, read, three rows printed, then Ctrl+Q; %d rounds; "
                "medians (min..max)\n",
                rows, static_cast<std::size_t>(fs::file_size(tape)), builds.rounds);
    std::printf("  %-40s %-26s %-36s %s\n", "", "quit to exit, ms", "bytes written by the quit",
                "file = own bytes + 3 rows");
    for (size_t i = 0; i < programs.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("  %-40s %-26s %-36s %d of %zu\n", programs[i].label.c_str(),
                    Figure(f.quitMs, "%.0f (%.0f..%.0f)").c_str(),
                    Figure(f.writtenBytes, "%.0f (%.0f..%.0f)").c_str(), f.kept, f.quitMs.size());
    }
    return ok ? 0 : 1;
}
