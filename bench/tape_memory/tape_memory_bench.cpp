// tape_memory_bench: what a large paper tape costs in resident memory once
// shown, and how long freeing it takes. The tapes: 64 MiB of rows as the
// keys print them (as many as the largest file the tape reads holds) and a
// full tape of the shortest rows (8,388,608 rows of "1<Tab>2", 32 MiB).
// Each round runs each tape in a process of its own (this program again,
// offscreen, with fresh XDG folders), so that no tape inherits another's
// heap:
//   - the panel is shown with an empty tape and laid out, and the resident
//     memory noted; then the file is read, its rows laid out and painted,
//     and the resident memory noted again: the difference is the tape's
//     cost, printed also as a multiple of the file's size;
//   - the panel is then destroyed, as at quit, and the time that takes is
//     the time to free the tape.
// Printed: the medians over the rounds (with min..max).
//
//   build/release/bench/tape_memory_bench [--rounds N] [--tapes 64MiB,short]
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_folder.h"
#include "figures.h"
#include "tape/tape_container.h"

namespace {

constexpr std::size_t kMaxTapeBytes = std::size_t{64} * 1024 * 1024;
constexpr std::size_t kFullTapeRows = std::size_t{8} * 1024 * 1024;

// The process's resident memory in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Writes the tape file `name` names; its size in bytes.
std::size_t WriteTape(const std::string& name, const std::string& file) {
    if (name == "64MiB") {
        ColdStart::WriteTapeFile(file, std::string::npos, kMaxTapeBytes);
    } else {
        std::string text;
        text.reserve(kFullTapeRows * 4);
        for (std::size_t i = 0; i < kFullTapeRows; ++i)
            text += "1\t2\n";
        std::ofstream(file, std::ios::binary) << text;
    }
    std::ifstream written(file, std::ios::binary | std::ios::ate);
    return static_cast<std::size_t>(written.tellg());
}

// One tape in this process: prints "bytes empty shown freeMs rows".
int RunOne(int argc, char** argv, const std::string& name) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::size_t bytes = WriteTape(name, QDir(dir.path()).filePath("PaperData.txt").toStdString());
    auto* panel = new Gui::TapeContainer;
    panel->setDataFolder(dir.path());
    panel->setGeometry(0, 0, 250, 700);
    panel->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const double empty = ResidentBytes();
    panel->Event_Open();
    while (panel->Loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(); // laid out and painted
    const double shown = ResidentBytes();
    const std::size_t rows = panel->rows().size();
    const auto start = std::chrono::steady_clock::now();
    delete panel;
    const double freeMs = BenchSupport::Ms(std::chrono::steady_clock::now() - start);
    std::printf("%zu %.0f %.0f %.3f %zu\n", bytes, empty, shown, freeMs, rows);
    return 0;
}

struct Figures {
    std::vector<double> cost;
    std::vector<double> ratio;
    std::vector<double> freeMs;
    std::size_t bytes = 0;
    std::size_t rows = 0;
};

bool RunChild(const char* self, const std::string& name, Figures& figures) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    QTemporaryDir home;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        const std::string root = home.path().toStdString();
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string path = root + "/" + folder;
            mkdir(path.c_str(), 0700);
            setenv(folder, path.c_str(), 1);
        }
        setenv("HOME", root.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(self, self, "--one", name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream line(out);
    double empty = 0, shown = 0, freeMs = 0;
    if (!(line >> figures.bytes >> empty >> shown >> freeMs >> figures.rows) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    figures.cost.push_back(shown - empty);
    figures.ratio.push_back((shown - empty) / static_cast<double>(figures.bytes));
    figures.freeMs.push_back(freeMs);
    return true;
}

std::string Span(const std::vector<double>& values, double scale, const char* format) {
    char text[128];
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const std::string f = std::string(format) + " (" + format + ".." + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), BenchSupport::Median(values) / scale, *low / scale,
                  *high / scale);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--one")
        return RunOne(argc, argv, argv[2]);
    int rounds = 3;
    std::string tapes = "64MiB,short";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--tapes")
            tapes = argv[i + 1];
    }
    std::istringstream names(tapes);
    for (std::string name; std::getline(names, name, ',');) {
        if (name != "64MiB" && name != "short") {
            std::fprintf(stderr, "usage: %s [--rounds N] [--tapes 64MiB,short]\n", argv[0]);
            return 2;
        }
        Figures figures;
        for (int round = 0; round < rounds; ++round) {
            if (!RunChild("/proc/self/exe", name, figures)) {
                std::fprintf(stderr, "tape %s: the run failed\n", name.c_str());
                return 1;
            }
        }
        std::printf("tape %s: %zu rows, %.1f MiB file\n", name.c_str(), figures.rows,
                    static_cast<double>(figures.bytes) / 1048576.0);
        std::printf("  resident above the empty tape: %s MiB, %s x the file\n",
                    Span(figures.cost, 1048576.0, "%.1f").c_str(), Span(figures.ratio, 1.0, "%.2f").c_str());
        std::printf("  freeing it: %s ms\n", Span(figures.freeMs, 1.0, "%.1f").c_str());
    }
    return 0;
}
