// main() of the front-end benchmarks: one QApplication, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "qt_test_env.h"

int main(int argc, char** argv) {
    TestEnv::Prepare();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
