#include "quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Shell {

namespace {

// What the handler may touch: plain values, set before it is installed.
int wakeWriteEnd = -1;
std::array<bool, QuitSignals::kSignals.size()> taken{}; // signals the handler took over

// Async-signal-safe throughout: sigaction and write only.
void OnQuitSignal(int signal) {
    // From now on each of them ends the process as if it were not caught.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (std::size_t k = 0; k < taken.size(); ++k) {
        if (taken[k]) {
            sigaction(QuitSignals::kSignals[k], &fallback, nullptr);
        }
    }
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(wakeWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_[0] = wake_[1] = -1;
        return; // the signals keep ending the process as before
    }
    notifier_ = std::make_unique<QSocketNotifier>(wake_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        while (read(wake_[0], bytes, sizeof bytes) > 0) {
        }
        if (quit_) {
            const std::function<void()> once = std::move(quit_);
            quit_ = nullptr;
            once();
        }
    });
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
        taken[k] = previous_[k].sa_handler != SIG_IGN;
    }
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        if (taken[k]) {
            sigaction(kSignals[k], &action, nullptr);
        }
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        if (taken[k]) {
            sigaction(kSignals[k], &previous_[k], nullptr);
            taken[k] = false;
        }
    }
    notifier_.reset();
    wakeWriteEnd = -1;
    for (const int end : wake_) {
        if (end >= 0) {
            close(end);
        }
    }
}

} // namespace Shell
