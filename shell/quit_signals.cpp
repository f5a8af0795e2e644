#include "quit_signals.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Shell {

namespace {

// What the handler reads. Each is set while the handler cannot run for its
// signal (before it is installed, after it is put back), and sig_atomic_t
// is read whole even when the handler interrupts the write.
volatile std::sig_atomic_t wakeWriteEnd = -1;
volatile std::sig_atomic_t taken[QuitSignals::kSignals.size()] = {}; // signals the handler took over

// Async-signal-safe throughout: sigaction and write only, errno kept for
// the code the signal interrupted.
void OnQuitSignal(int signal) {
    const int saved = errno;
    // From now on each of them ends the process as if it were not caught.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (std::size_t k = 0; k < QuitSignals::kSignals.size(); ++k) {
        if (taken[k] != 0) {
            sigaction(QuitSignals::kSignals[k], &fallback, nullptr);
        }
    }
    const int end = wakeWriteEnd;
    if (end >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = write(end, &byte, 1);
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals() {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_[0] = wake_[1] = -1;
        return; // nothing caught: each signal keeps its default action and ends the process
    }
    wakeWriteEnd = wake_[1];

    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    // Handled one at a time: a second one waits for the first handler,
    // which has by then made it end the process.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        sigaction(kSignals[k], nullptr, &previous_[k]);
        taken[k] = previous_[k].sa_handler != SIG_IGN ? 1 : 0;
    }
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        if (taken[k] != 0) {
            sigaction(kSignals[k], &action, nullptr);
        }
    }
}

void QuitSignals::QuitFromEventLoop(std::function<void()> quit) {
    if (wake_[0] < 0 || notifier_) {
        return;
    }
    quit_ = std::move(quit);
    // A byte already in the pipe wakes the notifier in the loop's first round.
    notifier_ = new QSocketNotifier(wake_[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
        char bytes[16];
        while (read(wake_[0], bytes, sizeof bytes) > 0) {
        }
        if (quit_) {
            const std::function<void()> once = std::move(quit_);
            quit_ = nullptr;
            once();
        }
    });
}

QuitSignals::~QuitSignals() {
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        if (taken[k] != 0) {
            sigaction(kSignals[k], &previous_[k], nullptr);
            taken[k] = 0;
        }
    }
    delete notifier_;
    wakeWriteEnd = -1;
    for (const int end : wake_) {
        if (end >= 0) {
            close(end);
        }
    }
}

} // namespace Shell
