// One key's redraw of the front panel at scale 1 with 16 digits, offscreen:
// the refresh (which renders the display text) and the display's paint, and
// for comparison the same with every control of the panel painted; and the
// keyboard's paint at a new size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "panel/calc_container.h"
#include "panel/pictures.h"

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

// The keyboard canvas's paint right after the panel is given a new size,
// its faces made as after the first paint: what a resize costs the event
// loop's thread before the worker has scaled the keyboard anew. The sizes
// alternate, and between paints the worker's copy is taken over (not
// timed).
void BM_KeyboardPaintAtANewSize(benchmark::State& state) {
    Panel fixture;
    Gui::PictureCache& pictures = Gui::PictureCache::Shared();
    QImage target(2400, 960, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&target);
        fixture.panel.kbdNormal()->render(&painter);
    };
    // Until the picture has been read `reads` times and the worker's copy
    // taken over, which lets the picture go.
    const auto worker = [&](int reads) {
        while (pictures.Reads("KxCxN") < reads || pictures.Kept("KxCxN") != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    paint(); // the first paint: the faces are made from here on
    worker(pictures.Reads("KxCxN"));
    double scale = 0.5;
    for (auto _ : state) {
        state.PauseTiming();
        scale = scale == 0.5 ? 0.55 : 0.5;
        const int reads = pictures.Reads("KxCxN");
        Global_Variables::scrScale = scale;
        fixture.panel.resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
        fixture.panel.UpdateLayout();
        state.ResumeTiming();
        paint();
        state.PauseTiming();
        worker(reads + 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyboardPaintAtANewSize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
