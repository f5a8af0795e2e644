// slow_speech_app: the whole application with a speech synthesizer whose
// construction takes 10 s (as a speech service that is slow to start), run
// as a child process by quit_test.cpp. Once its window shows it types 5 and
// space (which speaks X and so starts the synthesizer), waits until the
// synthesizer is being built, prints "quit <steady clock in ns>" and types
// Ctrl+Q.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "panel/keyboard_capture.h"
#include "shell/app_run.h"

namespace {

std::atomic<bool> building{false};

Gui::SpeechEngine* SlowSynthesizer() {
    building = true;
    std::this_thread::sleep_for(std::chrono::seconds(10));
    return nullptr;
}

Gui::KeyboardCapture* Capture() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* capture = window->findChild<Gui::KeyboardCapture*>();
            capture != nullptr && capture->isVisible())
            return capture;
    }
    return nullptr;
}

void Quit(Gui::KeyboardCapture* capture) {
    if (!building) {
        QTimer::singleShot(10, capture, [capture] { Quit(capture); });
        return;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("quit %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    QTest::keyClick(capture, Qt::Key_Q, Qt::ControlModifier);
}

void TypeOnceShown() {
    Gui::KeyboardCapture* capture = Capture();
    if (capture == nullptr) {
        QTimer::singleShot(10, qApp, &TypeOnceShown);
        return;
    }
    QTest::keyClicks(capture, QStringLiteral("5 "));
    Quit(capture);
}

void ScheduleTyping() {
    QTimer::singleShot(0, qApp, &TypeOnceShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleTyping)

int main(int argc, char** argv) {
    return Shell::RunApplication(argc, argv, &SlowSynthesizer);
}
