// The memory panel's refresh, which runs after every key release while the
// panel is shown: 999 program lines filled, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <memory>

#include "engine/calculator.h"
#include "engine/settings_vars.h"
#include "memory_panel/memory_container.h"

namespace {

// A program of every kind of line: plain keys, prefixed keys, register
// forms and GTO.
void FillProgram() {
    static const char* const kLines[] = {"1",  "42|11",    "44|10|3", "43|33|005",
                                         "20", "45|43|31", "36",      "42|13"};
    Settings_Vars::InitSettings();
    Calculator::InitMemory();
    Calculator::EndOfEditing();
    for (int line = 1; line < Calculator::kProgramLines; ++line) {
        Calculator::PrgLst[static_cast<size_t>(line)] = kLines[line % 8];
    }
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        Calculator::StoReg[static_cast<size_t>(j)] = 1234.5678 * j;
    }
}

std::unique_ptr<Gui::MemoryContainer> ShownPanel() {
    FillProgram();
    auto panel = std::make_unique<Gui::MemoryContainer>();
    panel->Event_Open();
    panel->show();
    QApplication::processEvents();
    return panel;
}

void BM_UpdValues(benchmark::State& state) {
    auto panel = ShownPanel();
    for (auto _ : state) {
        panel->UpdValues();
    }
}
BENCHMARK(BM_UpdValues)->Unit(benchmark::kMillisecond);

// The refresh and the repaint of the four lists that it asks for.
void BM_UpdValuesAndPaint(benchmark::State& state) {
    auto panel = ShownPanel();
    for (auto _ : state) {
        panel->UpdValues();
        panel->repaint();
    }
}
BENCHMARK(BM_UpdValuesAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
