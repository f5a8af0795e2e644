// Speed of the long financial computations: a rate solve (scan and
// bisection to the iteration limit), IRR over 99 flows each repeated 99
// times, and AMORT of a 30-year monthly loan in one press.
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "finance/amortization.h"
#include "finance/cash_flows.h"
#include "finance/tvm_solver.h"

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
        TvmSolver::CalcI(tvm);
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
        TvmSolver::CalcI(tvm);
        benchmark::DoNotOptimize(tvm.xI);
    }
}
BENCHMARK(BM_SolveIByScan)->Unit(benchmark::kMillisecond);

// CF0 once, then CF1..CF99 each repeated 99 times (9,802 periods).
void LoadFlows(double cf0) {
    Reset();
    Calculator::StoReg[0] = cf0;
    Calculator::Nj[0] = 1;
    for (size_t j = 1; j <= 99; ++j) {
        Calculator::StoReg[j] = 300.0 + static_cast<double>(j % 7) * 25;
        Calculator::Nj[j] = 99;
    }
}

void RunIrr(benchmark::State& state, double cf0) {
    LoadFlows(cf0);
    for (auto _ : state) {
        Calculator::Fin->N = 99;
        Global_Variables::bError = false;
        const double rate = Global_Methods::cfloRateFor(0, 0);
        benchmark::DoNotOptimize(rate);
    }
}

// Converges in a few dozen evaluations.
void BM_Irr99x99(benchmark::State& state) {
    RunIrr(state, -50000);
}
BENCHMARK(BM_Irr99x99)->Unit(benchmark::kMillisecond);

// The secant search keeps oscillating on this curve and runs to the
// iteration limit, then the scan of all rates finds the root: the longest an
// IRR over 99 x 99 flows can take.
void BM_Irr99x99IterationLimit(benchmark::State& state) {
    RunIrr(state, -2000000);
}
BENCHMARK(BM_Irr99x99IterationLimit)->Unit(benchmark::kMillisecond);

// Seven flows whose sum changes sign at no rate: the secant search runs to
// its iteration limit, then the scan of all rates finds no sign change. The
// longest a short list can take.
void BM_IrrNoRoot(benchmark::State& state) {
    Reset();
    const double amounts[] = {818, -282, -125, -986, 704, -549, 404};
    const int64_t counts[] = {1, 1, 5, 1, 9, 1, 4};
    for (size_t j = 0; j < 7; ++j) {
        Calculator::StoReg[j] = amounts[j];
        Calculator::Nj[j] = counts[j];
    }
    for (auto _ : state) {
        Calculator::Fin->N = 6;
        Global_Variables::bError = false;
        const double rate = Global_Methods::cfloRateFor(0, 0);
        benchmark::DoNotOptimize(rate);
    }
}
BENCHMARK(BM_IrrNoRoot)->Unit(benchmark::kMillisecond);

// Two roots 0.63 points apart over 780 periods, which no secant step from 0
// finds: the scan looks into the dip of the sum between two of its points.
void BM_IrrClosePair(benchmark::State& state) {
    Reset();
    const double amounts[] = {-1, -40, -2, 2, 3, 400, 800, -1200};
    const int64_t counts[] = {1, 99, 99, 88, 96, 99, 99, 99};
    for (size_t j = 0; j < 8; ++j) {
        Calculator::StoReg[j] = amounts[j];
        Calculator::Nj[j] = counts[j];
    }
    for (auto _ : state) {
        Calculator::Fin->N = 7;
        Global_Variables::bError = false;
        const double rate = Global_Methods::cfloRateFor(0, 0);
        benchmark::DoNotOptimize(rate);
    }
}
BENCHMARK(BM_IrrClosePair)->Unit(benchmark::kMillisecond);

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
