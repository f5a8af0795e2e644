// quit_signals_app: the whole application, for quit signals sent to it from
// outside, run as a child process by quit_test.cpp. Once its window shows it
// types 42 ENTER (then Ctrl+Q, given the argument "ctrl-q") and prints
// "ready". From then on the first sync of a file to the disk (the first
// file a quit writes) prints "saving" and waits for a line on the standard
// input before it goes on: a test can send a signal while the save is
// provably under way. SIGUSR1 ends the process through exit(3) from the
// event loop, as the window system's plug-in does when its connection
// breaks.
#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "shell/app_run.h"
#include "shell/keyboard_capture.h"
#include "shown_capture.h"

namespace {

std::atomic<bool> typed{false};
std::atomic<bool> held{false};
bool quitByKey = false;
int exitPipe[2] = {-1, -1};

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
    if (quitByKey)
        QTest::keyClick(capture, Qt::Key_Q, Qt::ControlModifier);
}

void OnUsr1(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(exitPipe[1], &byte, 1);
}

void ScheduleTyping() {
    QTimer::singleShot(0, qApp, &TypeOnceShown);
    if (pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* exitNow = new QSocketNotifier(exitPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(exitNow, &QSocketNotifier::activated, [] { std::exit(3); });
    std::signal(SIGUSR1, &OnUsr1);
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
    quitByKey = argc > 1 && std::strcmp(argv[1], "ctrl-q") == 0;
    return Shell::RunApplication(argc, argv, &NoSynthesizer);
}
