// main() of the front-end benchmarks: one QApplication, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>

#include "key_table/executor_table.h"
#include "qt_test_env.h"

int main(int argc, char** argv) {
    // One heap for every thread, the one mallinfo2 counts: a tape's rows
    // are made on its loading thread.
    mallopt(M_ARENA_MAX, 1);
    TestEnv::Prepare();
    KeyTable::Install();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
