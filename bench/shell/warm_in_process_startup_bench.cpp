// Warm, in-process start-up: from the shell's open handler to the first
// paint of the calculator panel's display, repeated inside one process
// whose libraries are loaded and whose pictures stay read from the first
// iteration on; against a bare Qt main window with the same menu bar and one
// child widget of the panel's size, shown in the same process. The shell
// with plain widgets in the panels' places shows what its own start-up (data
// folder, both state files, engine state, layout, menu state) adds; the
// whole start-up adds the real panels (key faces, frame, tape and memory
// lists). It leaves out what a user waits for before that: loading the
// process and reading the pictures. cold_start_bench measures the whole
// start, exec to the window drawn, in a new process each time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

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

// Plain widgets in the panels' places: what the shell itself costs.
class PlainParts final : public Shell::Hosted {
  public:
    ~PlainParts() override {
        for (QWidget* part : std::initializer_list<QWidget*>{calc_, tape_, mem_, capture_}) {
            if (part != nullptr && part->parent() == nullptr) {
                delete part;
            }
        }
    }
    void CreatePanels() override {
        if (calc_ != nullptr) {
            return;
        }
        calc_ = new QLabel(QStringLiteral("0.00"));
        calc_->setAutoFillBackground(true);
        tape_ = new QWidget;
        mem_ = new QWidget;
        capture_ = new QWidget;
        capture_->setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* CalcPanel() override { return calc_; }
    QWidget* TapePanel() override { return tape_; }
    QWidget* MemoryPanel() override { return mem_; }
    bool TapePanelMade() const override { return true; }
    bool MemoryPanelMade() const override { return true; }
    void OpenPanels(QWidget* host) override {
        tape_->setParent(host);
        mem_->setParent(host);
    }
    QWidget* KeyCapture() override { return capture_; }
    void ShowSettingsWindow() override {}
    void ShowSaveDialog() override {}
    void MemoryLoad() override {}
    SaveProgress::Halves TapeSave(std::function<void()>) override { return {}; }

  private:
    // The main window deletes them once it has embedded them.
    QPointer<QWidget> calc_;
    QPointer<QWidget> tape_;
    QPointer<QWidget> mem_;
    QPointer<QWidget> capture_;
};

void BM_ShellWithPlainPanelsToFirstPaint(benchmark::State& state) {
    SilentMessages messages;
    for (auto _ : state) {
        PaintWatch watch;
        auto hosted = std::make_unique<PlainParts>();
        PlainParts* parts = hosted.get();
        Shell::AppEvents events(std::move(hosted), messages);
        parts->CreatePanels();
        parts->CalcPanel()->installEventFilter(&watch);
        events.Event_Open();
        WaitForPaint(watch);
    }
}
BENCHMARK(BM_ShellWithPlainPanelsToFirstPaint)->Unit(benchmark::kMillisecond);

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
        events.SaveBeforeQuit();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
