// Speed of the long financial computations: a rate solve (scan and
// bisection to the iteration limit), IRR over 99 flows each repeated 99
// times, and AMORT of a 30-year monthly loan in one press.
#include <benchmark/benchmark.h>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "finance/amortization.h"
#include "finance/cash_flows.h"
#include "finance/tvm_brain.h"

namespace {

void Reset() {
    Settings_Vars::InitSettings();
    Calculator::InitMemory();
    Global_Variables::bPrint = false;
    Global_Variables::bError = false;
}

void BM_SolveI(benchmark::State& state) {
    Reset();
    for (auto _ : state) {
        TvmBrain& tvm = *Calculator::Fin;
        tvm.N = 360;
        tvm.xI = 0;
        tvm.PV = 100000;
        tvm.PMT = -599.55;
        tvm.FV = 0;
        tvm.CalcI();
        benchmark::DoNotOptimize(tvm.xI);
    }
}
BENCHMARK(BM_SolveI)->Unit(benchmark::kMillisecond);

// Two roots with the same sign at the fixed points: the rate solve scans.
void BM_SolveIByScan(benchmark::State& state) {
    Reset();
    for (auto _ : state) {
        TvmBrain& tvm = *Calculator::Fin;
        tvm.N = 2;
        tvm.xI = 0;
        tvm.PV = -100;
        tvm.PMT = 230;
        tvm.FV = -362;
        tvm.CalcI();
        benchmark::DoNotOptimize(tvm.xI);
    }
}
BENCHMARK(BM_SolveIByScan)->Unit(benchmark::kMillisecond);

void BM_Irr99x99(benchmark::State& state) {
    Reset();
    Calculator::StoReg[0] = -2000000;
    Calculator::Nj[0] = 99;
    for (size_t j = 1; j <= 99; ++j) {
        Calculator::StoReg[j] = 300.0 + static_cast<double>(j % 7) * 25;
        Calculator::Nj[j] = 99;
    }
    for (auto _ : state) {
        Calculator::Fin->N = 99;
        Global_Variables::bError = false;
        const double rate = Global_Methods::cfloRateFor(0, 0);
        benchmark::DoNotOptimize(rate);
    }
}
BENCHMARK(BM_Irr99x99)->Unit(benchmark::kMillisecond);

void BM_Amort360(benchmark::State& state) {
    Reset();
    for (auto _ : state) {
        TvmBrain& tvm = *Calculator::Fin;
        tvm.N = 0;
        tvm.xI = 0.5;
        tvm.PV = 100000;
        tvm.PMT = -599.55;
        Calculator::Stk[1] = 360;
        Calculator::Key4211();
        benchmark::DoNotOptimize(Calculator::Stk[1]);
    }
}
BENCHMARK(BM_Amort360)->Unit(benchmark::kMillisecond);

} // namespace
