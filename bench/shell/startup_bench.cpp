// Start-up to the first paint of the calculator panel, against a bare Qt
// main window with the same menu bar and one child widget of the panel's
// size, shown in the same process: what the shell's own start-up (data
// folder, both state files, engine state, layout, menu state) adds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>

#include <memory>

#include "engine/calculator.h"
#include "panel/calc_container.h"
#include "panel/panel_controls.h"
#include "qt_test_env.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/menu_bar.h"
#include "shell/messages.h"
#include "shell/state_files.h"

namespace {

class SilentMessages final : public Shell::Messages {
  public:
    void Show(const QString&) override {}
};

// Flags the first paint of the widget it watches.
class PaintWatch final : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

void WaitForPaint(PaintWatch& watch) {
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_BareWindowToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        PaintWatch watch;
        auto window = std::make_unique<QMainWindow>();
        auto* bar = new QMenuBar;
        Shell::BuildMenus(bar);
        window->setMenuBar(bar);
        auto* content = new QWidget;
        window->setCentralWidget(content);
        auto* panel = new QWidget(content);
        panel->setGeometry(0, 0, 720, 420);
        panel->setAttribute(Qt::WA_OpaquePaintEvent);
        panel->installEventFilter(&watch);
        window->resize(720, 440);
        window->show();
        WaitForPaint(watch);
    }
}
BENCHMARK(BM_BareWindowToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ShellStartUpToFirstPaint(benchmark::State& state) {
    SilentMessages messages;
    for (auto _ : state) {
        PaintWatch watch;
        auto hosted = std::make_unique<Shell::FrontEnd>();
        Shell::FrontEnd* parts = hosted.get();
        Shell::AppEvents events(std::move(hosted), messages);
        // The panel exists once the panels are created inside the start-up;
        // watch it from the first event it could be painted by.
        parts->CreatePanels();
        static_cast<Gui::CalcContainer*>(parts->CalcPanel())->Display()->installEventFilter(&watch);
        events.Event_Open();
        WaitForPaint(watch);
    }
}
BENCHMARK(BM_ShellStartUpToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TestEnv::Prepare();
    QApplication app(argc, argv);
    // Start from saved files, as every start but the first does.
    SilentMessages messages;
    {
        Shell::AppEvents events(std::make_unique<Shell::FrontEnd>(), messages);
        events.Event_Open();
        Calculator::PrgLst[1] = "36";
        events.Event_CancelClose();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
