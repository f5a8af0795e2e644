// One key's redraw of the front panel at scale 1 with 16 digits, offscreen:
// the refresh (which renders the display text) and the display's paint, and
// for comparison the same with every control of the panel painted; and a new
// size of the panel to its final picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "key_table/executor_table.h"
#include "panel/calc_container.h"

namespace {

struct Panel {
    Gui::CalcContainer panel;
    Panel() {
        Calculator::StartUp();
        Settings_Vars::nDigits = 16;
        Global_Variables::scrScale = 1.0;
        Global_Variables::objCalc = &panel;
        panel.resize(2400, 1400);
        panel.UpdateLayout();
        panel.Event_Open();
    }
    ~Panel() { Global_Variables::objCalc = &Frontend::NullCalc(); }
};

// A new X each time, so every refresh draws a different text.
void NextValue(double& x) {
    x = x * 1.000001 + 1234.5678;
    Calculator::Stk[1] = x;
    Calculator::EndOfEditing();
}

void BM_KeyRedrawDisplay(benchmark::State& state) {
    Panel fixture;
    QImage target(fixture.panel.Display()->size(), QImage::Format_ARGB32_Premultiplied);
    double x = -1.0;
    for (auto _ : state) {
        NextValue(x);
        fixture.panel.UpdateDisplay();
        QPainter painter(&target);
        fixture.panel.Display()->render(&painter);
    }
}
BENCHMARK(BM_KeyRedrawDisplay)->Unit(benchmark::kMicrosecond);

void BM_KeyRedrawWholePanel(benchmark::State& state) {
    Panel fixture;
    QImage target(fixture.panel.size(), QImage::Format_ARGB32_Premultiplied);
    double x = -1.0;
    for (auto _ : state) {
        NextValue(x);
        fixture.panel.UpdateDisplay();
        QPainter painter(&target);
        fixture.panel.render(&painter);
    }
}
BENCHMARK(BM_KeyRedrawWholePanel)->Unit(benchmark::kMicrosecond);

// A new size of the panel to its final picture, as the event loop meets
// it: the layout and the keyboard's paint at once (the keyboard scaled
// before, stretched), then the worker's keyboard and faces at the new size,
// taken over, and the paint that shows them. The sizes alternate. With the
// argument 0 every size is a resize of its own (the keyboard pictures read
// again for each); with 1500 they are the sizes of one drag (read once).
void BM_KeyboardAtANewSizeToItsFinalPicture(benchmark::State& state) {
    Panel fixture;
    fixture.panel.Faces().resizeHold = std::chrono::milliseconds(state.range(0));
    QImage target(2400, 960, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&target);
        fixture.panel.kbdNormal()->render(&painter);
    };
    const auto worker = [&] {
        while (fixture.panel.Faces().Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    paint(); // the first paint: the faces are made from here on
    QCoreApplication::processEvents();
    worker();
    double scale = 0.5;
    for (auto _ : state) {
        scale = scale == 0.5 ? 0.55 : 0.5;
        Global_Variables::scrScale = scale;
        fixture.panel.resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
        fixture.panel.UpdateLayout();
        paint();
        worker();
        paint();
    }
}
BENCHMARK(BM_KeyboardAtANewSizeToItsFinalPicture)->Arg(0)->Arg(1500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    KeyTable::Install();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
