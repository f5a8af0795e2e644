// What the refusal of a result that is not a number costs each key: the same
// key (R down, which changes the stack and rebuilds the display) called
// straight and through the guard the keyboard and the executor use.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/calculator.h"
#include "engine/executor.h"
#include "engine/key_guard.h"
#include "engine/startup.h"
#include "key_table/executor_table.h"

namespace {

const Executor::Row& RollDown() {
    int64_t last = 0;
    return *Executor::FindRow(Executor::Table(), "33", last);
}

void BM_KeyStraight(benchmark::State& state) {
    KeyTable::Install();
    Calculator::StartUp();
    const Executor::Row& row = RollDown();
    for (auto _ : state) {
        row.run(0);
        benchmark::DoNotOptimize(Calculator::Stk);
    }
}
BENCHMARK(BM_KeyStraight);

void BM_KeyGuarded(benchmark::State& state) {
    KeyTable::Install();
    Calculator::StartUp();
    const Executor::Row& row = RollDown();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Executor::CallKey(row, 0));
    }
}
BENCHMARK(BM_KeyGuarded);

} // namespace
