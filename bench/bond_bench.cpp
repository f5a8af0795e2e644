// Yield to maturity of a 30-year semiannual bond, the longest search a
// bond key runs in everyday use: 60 coupons priced in every iteration.
#include <benchmark/benchmark.h>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/tvm_brain.h"
#include "finance/bond_brain.h"
#include "finance/date_bond_keys.h"

namespace {

constexpr double kSettlement = 4.28202; // 28 April 2020, M.DY
constexpr double kMaturity = 6.04205;   // 4 June 2050
constexpr double kCoupon = 6.75;
constexpr double kPrice = 120.3796;

void BM_BondYield(benchmark::State& state) {
    for (auto _ : state) {
        BondBrain bond(0, kPrice, kSettlement, kMaturity, kCoupon, 100, true, false);
        benchmark::DoNotOptimize(bond.Yield());
    }
}
BENCHMARK(BM_BondYield)->Unit(benchmark::kMicrosecond);

void BM_YtmKey(benchmark::State& state) {
    Calculator::InitMemory();
    for (auto _ : state) {
        Calculator::Stk[1] = kMaturity;
        Calculator::Stk[2] = kSettlement;
        Calculator::Fin->PMT = kCoupon;
        Calculator::Fin->PV = kPrice;
        Calculator::Fin->xI = 0;
        Calculator::Key4222();
        benchmark::DoNotOptimize(Calculator::Stk[1]);
    }
    if (Global_Variables::bError) {
        state.SkipWithError("the yield was refused");
    }
}
BENCHMARK(BM_YtmKey)->Unit(benchmark::kMicrosecond);

} // namespace
