// slow_speech_app: the whole application with a speech synthesizer of the
// kind a speech service that is slow to answer gives, run as a child process
// by quit_test.cpp. Its argument picks the synthesizer:
//   (none)         its construction outlasts the test's wait for the exit
//                  (the service still starting);
//   locked-stream  while it is being built, a thread of its library sits in
//                  a blocking read on a C stream it holds locked (the speech
//                  library's reader, waiting on its socket for a reply that
//                  does not come);
//   ready-locked   the same reader, behind a synthesizer that is built and
//                  has been given its first text.
// Once its window is drawn it types 5 and space (which speaks X and so starts
// the synthesizer), waits until the synthesizer is in the state named,
// prints "quit <steady clock in ns>" and types Ctrl+Q.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/socket.h>

#include "shell/app_run.h"
#include "shell/keyboard_capture.h"
#include "shown_capture.h"
#include "tape/tape_container.h"

namespace {

std::atomic<bool> inPlace{false};

// Longer than quit_test waits for the process to end: an exit that waits
// for the synthesizer never ends in time.
constexpr std::chrono::minutes kBuilding{10};

Gui::SpeechEngine* SlowSynthesizer() {
    inPlace = true;
    std::this_thread::sleep_for(kBuilding);
    return nullptr;
}

// A reader thread holding a stream of one end of a socket pair whose other
// end never writes: it takes the stream's lock, then reads, and never comes
// back. Returns once the lock is held.
void StartLockedReader() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        std::perror("socketpair");
        std::_Exit(2);
    }
    FILE* stream = fdopen(ends[0], "r+");
    if (stream == nullptr) {
        std::perror("fdopen");
        std::_Exit(2);
    }
    std::atomic<bool> locked{false};
    std::thread([stream, &locked] {
        flockfile(stream);
        locked = true;
        getc_unlocked(stream);
    }).detach();
    while (!locked) {
        std::this_thread::yield();
    }
}

Gui::SpeechEngine* LockedStreamSynthesizer() {
    StartLockedReader();
    inPlace = true;
    std::this_thread::sleep_for(kBuilding);
    return nullptr;
}

class ReadyEngine final : public Gui::SpeechEngine {
  public:
    void speak(const QString&) override { inPlace = true; }
};

Gui::SpeechEngine* ReadyLockedSynthesizer() {
    StartLockedReader();
    return new ReadyEngine;
}

void Quit(Shell::KeyboardCapture* capture) {
    if (!inPlace) {
        QTimer::singleShot(10, capture, [capture] { Quit(capture); });
        return;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("quit %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
    QTest::keyClick(capture, Qt::Key_Q, Qt::ControlModifier);
}

void TypeOnceShown() {
    Shell::KeyboardCapture* capture = ShownCapture();
    // Once the window is drawn and has made the tape, whose file the quit
    // then saves: a quit before that has no tape to save.
    if (capture == nullptr || capture->window()->findChild<Gui::TapeContainer*>() == nullptr) {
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
    Gui::SpeechEngineFactory synthesizer = &SlowSynthesizer;
    if (argc > 1 && std::strcmp(argv[1], "locked-stream") == 0) {
        synthesizer = &LockedStreamSynthesizer;
    } else if (argc > 1 && std::strcmp(argv[1], "ready-locked") == 0) {
        synthesizer = &ReadyLockedSynthesizer;
    }
    return Shell::RunApplication(argc, argv, synthesizer);
}
