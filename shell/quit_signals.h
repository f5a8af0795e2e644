// The signals that end a session from outside (SIGTERM at log-out and
// shut-down, SIGHUP when the terminal that started the program closes,
// SIGINT for Ctrl+C there) quit as File > Quit does: the settings, the
// machine state and the tape are saved first, with no box to wait on. The
// handler only writes a byte to a pipe; the event loop reads it and runs the
// quit. A second signal, while the first one's quit is still saving, ends
// the process at once, as the signal would have without this.
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>

namespace Shell {

class QuitSignals final {
  public:
    // The signals caught. One that is ignored when this is made (a program
    // started with nohup, or in the background of a script) stays ignored.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

    // Catches the signals from now on; needs no application object, so that
    // it can be made first thing in main. A signal that comes before
    // QuitFromEventLoop is kept for it. One at a time per process.
    QuitSignals();
    // Once the application can save what a quit saves: quit runs from the
    // event loop, once, for a signal taken before this call or after it.
    void QuitFromEventLoop(std::function<void()> quit);
    // Puts back what each signal did before.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    std::function<void()> quit_;
    int wake_[2] = {-1, -1};             // the pipe: read end, write end
    QPointer<QSocketNotifier> notifier_; // the application object's child
    std::array<struct sigaction, kSignals.size()> previous_{};
};

} // namespace Shell
