// An endless fast-mode loop run the way the application runs it: R/S on the
// real panel starts the 100 ms run timer, bursts give the event loop its turn
// and go on from it, all on a QApplication's event loop (offscreen). Reports
// the lines executed per second and the longest time the event loop was held
// between two of its turns (measured by a zero-interval probe timer).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/key_dispatcher.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "panel/calc_container.h"
#include "panel/panel_actions.h"
#include "panel/panel_input.h"

namespace {

constexpr int kRsIndex = 25;

void BM_FastLoopOnTheEventLoop(benchmark::State& state) {
    using namespace Calculator;
    Gui::CalcContainer panel;
    Global_Variables::objCalc = &panel;
    panel.SetInput(
        std::make_unique<Gui::FrontPanelInput>(panel, std::make_unique<Gui::DefaultPanelActions>()));
    const int runMs = static_cast<int>(state.range(0));
    double lines = 0;
    qint64 longestHoldNs = 0;
    double seconds = 0;
    for (auto _ : state) {
        StartUp();
        Settings_Vars::bFast = true;
        // 1 + forever: three lines per count.
        PrgLst[1] = "1";
        PrgLst[2] = "40";
        PrgLst[3] = "43|33|001";

        QTimer probe;
        probe.setInterval(0);
        QElapsedTimer sinceTurn;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestHoldNs = std::max(longestHoldNs, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        QEventLoop loop;
        QTimer::singleShot(runMs, [&] {
            panel.kbdDown(5); // any key stops the run
            panel.kbdUp(5);
        });
        QObject::connect(panel.RSTimer(), &QTimer::timeout, [&] {
            if (!bPrgRun && !panel.RSTimer()->isActive()) {
                loop.quit();
            }
        });
        QElapsedTimer clock;
        clock.start();
        panel.kbdDown(kRsIndex);
        panel.kbdUp(kRsIndex);
        sinceTurn.start();
        probe.start();
        loop.exec();
        seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Stopped after "1" or after "+": the count is in Y or in X.
        lines += 3 * std::max(Stk[1], Stk[2]);
    }
    state.counters["lines_per_s"] = lines / seconds;
    state.counters["longest_hold_ms"] = static_cast<double>(longestHoldNs) / 1e6;
    Global_Variables::objCalc = &Frontend::NullCalc();
}
BENCHMARK(BM_FastLoopOnTheEventLoop)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
