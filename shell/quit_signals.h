// The signals that end a session from outside (SIGTERM at log-out and
// shut-down, SIGHUP when the terminal that started the program closes,
// SIGINT for Ctrl+C there) quit as File > Quit does: the settings, the
// machine state and the tape are saved first, with no box to wait on. The
// handler only writes a byte to a pipe; the event loop reads it and runs the
// quit.
//
// They seldom come alone: a closed terminal sends SIGHUP from the system and
// again from its shell, a session that ends sends SIGTERM, SIGCONT and
// SIGHUP. Every further one is taken as the quit already under way, so none
// can end the process before the files are written. What ends a save that
// never ends is a watchdog: the first signal, once the quit can run, starts
// it, and when it runs out the process ends as that signal would have ended
// it uncaught (saying so on the standard error).
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>

namespace Shell {

class QuitSignals final {
  public:
    // The signals caught. One that is ignored when this is made (a program
    // started with nohup, or in the background of a script) stays ignored.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};
    // Long enough for the largest tape to be written to a slow disk and
    // synced, short enough that a hung save does not outlive a closed
    // terminal for long (a session's end kills what is left after 90 s).
    static constexpr std::chrono::seconds kSaveLimit{20};

    // Catches the signals from now on; needs no application object, so that
    // it can be made first thing in main. A signal that comes before
    // QuitFromEventLoop is kept for it. One at a time per process. The
    // watchdog uses SIGALRM (through alarm()), which nothing else may use
    // while this lives.
    explicit QuitSignals(std::chrono::seconds saveLimit = kSaveLimit);
    // Once the application can save what a quit saves: quit runs from the
    // event loop, once, for a signal taken before this call or after it.
    // From here on the first signal (or this call, for a signal that came
    // before it) starts the watchdog, which ends the process saveLimit
    // later unless this object is gone by then.
    void QuitFromEventLoop(std::function<void()> quit);
    // Puts back what each signal did before and stops the watchdog.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    std::function<void()> quit_;
    int wake_[2] = {-1, -1};             // the pipe: read end, write end
    QPointer<QSocketNotifier> notifier_; // the application object's child
    std::array<struct sigaction, kSignals.size()> previous_{};
    struct sigaction previousAlarm_ {};
    bool alarmTaken_ = false;
};

} // namespace Shell
