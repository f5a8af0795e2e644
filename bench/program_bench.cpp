// A running program in fast mode: a loop of a digit, +, STO + 1, the x<=y
// test and GTO, executed by the run tick as the front panel's timer runs it.
// Every step ends number entry and rebuilds the display text, as it does
// live.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/calculator.h"
#include "engine/frontend.h"
#include "engine/global_variables.h"
#include "engine/headless_run.h"
#include "engine/program_keys.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "key_table/executor_table.h"

namespace {

void BM_FastRun(benchmark::State& state) {
    using namespace Calculator;
    // Its event loop delivers a key press after the given number of steps,
    // which ends the endless loop.
    Headless::Panel panel;
    CalcContainer* const previous = Global_Variables::objCalc;
    Global_Variables::objCalc = &panel;
    KeyTable::Install();
    StartUp();
    Settings_Vars::bFast = true;
    const std::string program[] = {"1", "40", "44|40|1", "43|34", "43|33|001"};
    std::copy(std::begin(program), std::end(program), PrgLst.begin() + 1);
    const int64_t steps = state.range(0);
    for (auto _ : state) {
        Stk = {0, 0, 1e9, 1e9, 1e9}; // X <= Y holds all the way
        StoReg[1] = 0;
        prgLine = 1;
        panel.lineCap = steps;
        Key31();
        Headless::DriveRun(panel, 2); // the burst, ended by the key press, then the stop
        benchmark::DoNotOptimize(StoReg[1]);
    }
    if (Global_Variables::bError || panel.lines != steps) {
        state.SkipWithError("the loop did not run through");
    }
    state.SetItemsProcessed(state.iterations() * steps);
    StartUp();
    Global_Variables::objCalc = previous;
}
BENCHMARK(BM_FastRun)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
