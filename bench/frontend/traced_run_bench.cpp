// A traced program run against the tape's length, the way a user meets it:
// the whole main window (front panel, tape shown, memory panel hidden) is
// started from a data folder whose tape file holds 0, 100,000 or 1,000,000
// rows, with trace mode and fast mode on; R/S runs an endless loop that
// prints a row per line, and any key stops it after a second. Reports the
// lines executed per second (a line printed costs the same on any tape when
// the figures match) and the heap taken by each row printed during the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "panel/calc_container.h"
#include "shell/app_events.h"
#include "shell/data_files.h"
#include "shell/front_end.h"
#include "shell/messages.h"
#include "tape/tape_container.h"

namespace {

constexpr int kRsIndex = 25;
constexpr int kRunMs = 1000;

class SilentMessages final : public Shell::Messages {
  public:
    void Show(const QString&) override {}
};

void WriteFile(const QString& path, const std::string& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        qFatal("cannot write %s", qPrintable(path));
}

// Trace and fast mode on, the tape shown, sounds off; the program is
// "1 + forever", three lines per count; the tape holds `rows` rows such as
// that run prints.
void WriteDataFolder(const QString& folder, int rows) {
    WriteFile(QDir(folder).filePath(QStringLiteral("Settings.txt")),
              "{\n  \"TRACE\": true,\n  \"FAST\": true,\n  \"WTape\": true,\n  \"WStkFin\": false,\n"
              "  \"BEFX\": false,\n  \"BCLK\": false,\n  \"SPEAK\": false\n}\n");
    WriteFile(QDir(folder).filePath(QStringLiteral("Memory.txt")),
              "{\n  \"TYPE\": \"MEMORY\",\n  \"PRG-001\": \"1\",\n  \"PRG-002\": \"40\",\n"
              "  \"PRG-003\": \"43|33|001\"\n}\n");
    std::string tape;
    tape.reserve(static_cast<std::size_t>(rows) * 16);
    for (int row = 0; row < rows; ++row)
        tape += row % 3 == 0 ? "\t 1.00\n" : row % 3 == 1 ? "[ + ] =\t 84,757.00\n" : "[ GTO ] 001\t\n";
    WriteFile(QDir(folder).filePath(QStringLiteral("PaperData.txt")), tape);
}

// Large blocks (a long tape's store) are mapped apart from the heap proper.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_TracedRunOnTape(benchmark::State& state) {
    const int tapeRows = static_cast<int>(state.range(0));
    SilentMessages messages;
    QString error;
    const QString folder = DataFiles::EnsureDataFolder(&error);
    WriteDataFolder(folder, tapeRows);

    auto hosted = std::make_unique<Shell::FrontEnd>();
    Shell::FrontEnd* parts = hosted.get();
    Shell::AppEvents events(std::move(hosted), messages);
    events.Event_Open();
    auto* panel = static_cast<Gui::CalcContainer*>(parts->CalcPanel());
    auto* tape = static_cast<Gui::TapeContainer*>(parts->TapePanel());
    for (int turn = 0; turn < 20 || tape->Loading(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!tape->isVisible() || !Global_Variables::bPrint ||
        tape->rows().size() != static_cast<size_t>(tapeRows))
        state.SkipWithError("the tape is not shown, not printing or not loaded");

    double lines = 0;
    double seconds = 0;
    double printed = 0;
    double heap = 0;
    for (auto _ : state) {
        Calculator::Stk[1] = 0;
        Calculator::Stk[2] = 0;
        const std::size_t rowsBefore = tape->rows().size();
        const std::size_t heapBefore = HeapInUse();
        QEventLoop loop;
        QTimer::singleShot(kRunMs, [&] {
            panel->kbdDown(5); // any key stops the run
            panel->kbdUp(5);
        });
        QObject::connect(panel->RSTimer(), &QTimer::timeout, &loop, [&] {
            if (!Calculator::bPrgRun && !panel->RSTimer()->isActive())
                loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        panel->kbdDown(kRsIndex);
        panel->kbdUp(kRsIndex);
        loop.exec();
        seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Stopped after "1" or after "+": the count is in Y or in X.
        lines += 3 * std::max(Calculator::Stk[1], Calculator::Stk[2]);
        QCoreApplication::processEvents();
        printed += static_cast<double>(tape->rows().size() - rowsBefore);
        heap += static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    }
    // Each line prints one row; fewer rows would mean a full tape, whose
    // lines print nothing.
    if (printed < 0.99 * lines)
        state.SkipWithError("the tape filled up during the run");
    state.counters["lines_per_s"] = lines / seconds;
    state.counters["heap_per_printed_row"] = printed > 0 ? heap / printed : 0;
    state.counters["tape_rows"] = static_cast<double>(tapeRows);
}
BENCHMARK(BM_TracedRunOnTape)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
