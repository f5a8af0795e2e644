// The memory panel's cost at each key, offscreen, with 999 program lines
// filled: its refresh alone, the refresh with the repaint it asks for, and a
// whole typed key (press, release, refresh and every repaint it asks for)
// with the panel hidden and shown, out of program mode (the keys 1 to 7 and
// CLX, as key_to_display_bench types them) and in program mode (each key
// stores a line and moves the pointer).
//
// Instruction counts of one step, which callgrind takes from the step alone
// (the loop body is the function Step):
//   valgrind --tool=callgrind --toggle-collect='*Step*' --callgrind-out-file=/dev/null
//       build/release/bench/memory_panel_bench --benchmark_filter='BM_TypedKey/shown:1$'
// (one command line), then divide the "Collected" figure by the steps printed
// last: every step that ran, where the iterations column leaves out the runs
// in which Google Benchmark settles how many iterations to time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <array>
#include <cstdio>
#include <memory>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "key_table/executor_table.h"
#include "memory_panel/memory_container.h"
#include "panel/calc_container.h"
#include "panel/panel_actions.h"
#include "panel/panel_input.h"
#include "pictures/design_table.h"

namespace {

// A program of every kind of line: plain keys, prefixed keys, register
// forms and GTO.
void FillProgram() {
    static const char* const kLines[] = {"1",  "42|11",    "44|10|3", "43|33|005",
                                         "20", "45|43|31", "36",      "42|13"};
    for (int line = 1; line < Calculator::kProgramLines; ++line) {
        Calculator::PrgLst[static_cast<size_t>(line)] = kLines[line % 8];
    }
    for (int j = 0; j < Calculator::kRegisters; ++j) {
        Calculator::StoReg[static_cast<size_t>(j)] = 1234.5678 * j;
    }
}

std::unique_ptr<Gui::MemoryContainer> ShownPanel() {
    Settings_Vars::InitSettings();
    Calculator::InitMemory();
    Calculator::EndOfEditing();
    FillProgram();
    auto panel = std::make_unique<Gui::MemoryContainer>();
    panel->Event_Open();
    panel->show();
    QApplication::processEvents();
    return panel;
}

long steps = 0;

// One iteration's work, kept out of line so that callgrind can count it
// alone.
template <typename Work> [[gnu::noinline]] void Step(Work&& work) {
    work();
    ++steps;
}

// Nothing changed since the last refresh.
void BM_UpdValues(benchmark::State& state) {
    auto panel = ShownPanel();
    for (auto _ : state) {
        Step([&] { panel->UpdValues(); });
    }
}
BENCHMARK(BM_UpdValues)->Unit(benchmark::kMillisecond);

// A new X, as after a typed digit: the refresh and the repaint of the lists
// that it asks for.
void BM_UpdValuesAndPaint(benchmark::State& state) {
    auto panel = ShownPanel();
    double x = 1;
    for (auto _ : state) {
        Step([&] {
            x = x * 1.000001 + 1234.5678;
            Calculator::Stk[1] = x;
            panel->UpdValues();
            QApplication::processEvents();
        });
    }
}
BENCHMARK(BM_UpdValuesAndPaint)->Unit(benchmark::kMillisecond);

// The calculator panel and the memory panel as the main window holds them,
// each a window of its own here.
struct Machine {
    Gui::CalcContainer calc;
    std::unique_ptr<Gui::MemoryContainer> mem;

    explicit Machine(bool memShown) {
        Calculator::StartUp();
        FillProgram();
        Global_Variables::scrScale = 0.3;
        Global_Variables::objCalc = &calc;
        calc.SetInput(
            std::make_unique<Gui::FrontPanelInput>(calc, std::make_unique<Gui::DefaultPanelActions>()));
        calc.resize(720, 420);
        calc.UpdateLayout();
        calc.Event_Open();
        calc.show();
        mem = std::make_unique<Gui::MemoryContainer>();
        Global_Variables::objMem = mem.get();
        mem->Event_Open();
        Global_Variables::bWinMem = memShown;
        mem->setVisible(memShown);
        QApplication::processEvents();
    }
    ~Machine() {
        Global_Variables::bWinMem = false;
        Global_Variables::objMem = &Frontend::NullMem();
        Global_Variables::objCalc = &Frontend::NullCalc();
    }

    void Type(int index) {
        calc.kbdDown(index);
        calc.kbdUp(index);
        QApplication::processEvents();
    }
};

// The keys of one round, by key index: 1 to 7, then CLX.
constexpr std::array<int, 8> kRound = {1, 2, 3, 4, 5, 6, 7, PanelDesign::KeyIndexOfCode(35)};

// Arg: 0 the memory panel hidden, 1 shown. Two rounds typed first, so that
// what the first keys prepare once (faces, glyphs) is not counted.
void BM_TypedKey(benchmark::State& state) {
    Machine machine(state.range(0) != 0);
    for (int i = 0; i < 16; ++i) {
        machine.Type(kRound[static_cast<size_t>(i) % kRound.size()]);
    }
    size_t next = 0;
    for (auto _ : state) {
        Step([&] {
            machine.Type(kRound[next]);
            next = (next + 1) % kRound.size();
        });
    }
}
BENCHMARK(BM_TypedKey)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// In program mode each digit is stored as the next line, which the list
// shows, and the pointer moves to it; near the end of the memory the pointer
// goes back to line 1.
void BM_TypedProgramKey(benchmark::State& state) {
    Machine machine(state.range(0) != 0);
    machine.Type(PanelDesign::KeyIndexOfCode(42)); // f P/R
    machine.Type(PanelDesign::KeyIndexOfCode(31));
    for (int i = 0; i < 14; ++i) {
        machine.Type(kRound[static_cast<size_t>(i) % 7]);
    }
    size_t next = 0;
    for (auto _ : state) {
        Step([&] {
            if (Calculator::prgLine > 990) {
                Calculator::prgLine = 1;
            }
            machine.Type(kRound[next]);
            next = (next + 1) % 7;
        });
    }
}
BENCHMARK(BM_TypedProgramKey)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    KeyTable::Install();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%ld steps (calls of Step in every benchmark run)\n", steps);
    return 0;
}
