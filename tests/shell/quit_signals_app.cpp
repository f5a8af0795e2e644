// quit_signals_app: the whole application, for quit signals sent to it from
// outside, run as a child process by quit_test.cpp. Once its window shows it
// types 42 ENTER and prints "ready". From then on the first sync of a file
// to the disk (the first file a quit saves) prints "saving" and waits for a
// line on the standard input before it goes on: a test can send a signal
// while the save is provably under way.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>

#include <sys/syscall.h>
#include <unistd.h>

#include "shell/app_run.h"
#include "shell/keyboard_capture.h"
#include "shown_capture.h"

namespace {

std::atomic<bool> typed{false};
std::atomic<bool> held{false};

Gui::SpeechEngine* NoSynthesizer() {
    return nullptr;
}

void TypeOnceShown() {
    Shell::KeyboardCapture* capture = ShownCapture();
    if (capture == nullptr) {
        QTimer::singleShot(10, qApp, &TypeOnceShown);
        return;
    }
    QTest::keyClicks(capture, QStringLiteral("42"));
    QTest::keyClick(capture, Qt::Key_Return);
    typed = true;
    std::printf("ready\n");
    std::fflush(stdout);
}

void ScheduleTyping() {
    QTimer::singleShot(0, qApp, &TypeOnceShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleTyping)

// Takes the place of the C library's for the whole program.
extern "C" int fsync(int fd) {
    if (typed && !held.exchange(true)) {
        std::printf("saving\n");
        std::fflush(stdout);
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
        }
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

int main(int argc, char** argv) {
    return Shell::RunApplication(argc, argv, &NoSynthesizer);
}
