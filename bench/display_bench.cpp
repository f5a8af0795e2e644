// Cost of one display text in each number format, at the default settings
// (10 digits, 2 decimals), for a value with grouping and decimals.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/global_methods.h"
#include "engine/settings_vars.h"

namespace {

void DisplayIn(benchmark::State& state, const char* mode) {
    Settings_Vars::InitSettings();
    Settings_Vars::fixMode = mode;
    double x = -1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        std::string text = Global_Methods::Display(x);
        benchmark::DoNotOptimize(text);
    }
    Settings_Vars::fixMode = "FIX";
}

void BM_DisplayFIX(benchmark::State& state) {
    DisplayIn(state, "FIX");
}
void BM_DisplaySCI(benchmark::State& state) {
    DisplayIn(state, "SCI");
}
void BM_DisplayENG(benchmark::State& state) {
    DisplayIn(state, "ENG");
}
void BM_DisplayALL(benchmark::State& state) {
    DisplayIn(state, "ALL");
}

} // namespace

BENCHMARK(BM_DisplayFIX);
BENCHMARK(BM_DisplaySCI);
BENCHMARK(BM_DisplayENG);
BENCHMARK(BM_DisplayALL);
