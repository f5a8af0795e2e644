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
// is stuck is a watchdog: the first signal, once the quit can run, starts
// it. A save that goes on making progress (each file saved, each piece of a
// file written) is waited for, up to an end that no save outlasts; one
// that makes none for a while is taken for stuck. Either way the process
// ends as that signal would have ended it uncaught, saying on the standard
// error how far the saves had come.
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

namespace Shell {

class QuitSignals final {
  public:
    // The signals caught. One that is ignored when this is made (a program
    // started with nohup, or in the background of a script) stays ignored.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};
    // How long a save may go without progress: longer than the one step
    // that tells none, the sync of the largest tape (64 MiB) to a slow disk
    // (0.4 s per MiB).
    static constexpr std::chrono::seconds kQuietLimit{30};
    // The latest the process ends after the quit began, progress or not:
    // before a session's end kills what is left (90 s after asking).
    static constexpr std::chrono::seconds kEndLimit{80};

    // The steps of a quit's saves, in their order, for the watchdog's note;
    // None before they begin (again, after a session's save). TapeWaits:
    // the tape's save waits for another program to let go of its file.
    enum class Saving { None, Settings, Memory, Tape, TapeWaits, Done };

    // Catches the signals from now on; needs no application object, so that
    // it can be made first thing in main. A signal that comes before
    // QuitFromEventLoop is kept for it. One at a time per process. The
    // watchdog uses SIGALRM (through alarm()), which nothing else may use
    // while this lives.
    explicit QuitSignals(std::chrono::seconds quietLimit = kQuietLimit,
                         std::chrono::seconds endLimit = kEndLimit);
    // Once the application can save what a quit saves: quit runs from the
    // event loop, once, for a signal taken before this call or after it.
    // From here on the first signal (or this call, for a signal that came
    // before it) starts the watchdog, which ends the process once the saves
    // have gone quietLimit without progress, or endLimit after it started,
    // unless this object is gone by then.
    void QuitFromEventLoop(std::function<void()> quit);
    // The quit's saves have come to `step`, which counts as progress. Safe
    // to call at any time, with or without a watcher.
    static void NoteSaving(Saving step);
    // While one lives, the start only asks or waits (a box that says why it
    // does not run, a question, a wait for another copy) and has nothing to
    // save: a signal, also one that came before, ends the process as it
    // would have ended it uncaught. It does nothing while no QuitSignals
    // catches the signals. Made on the event loop's thread.
    class OnlyAsking final {
      public:
        OnlyAsking();
        ~OnlyAsking();
        OnlyAsking(const OnlyAsking&) = delete;
        OnlyAsking& operator=(const OnlyAsking&) = delete;

      private:
        std::unique_ptr<QSocketNotifier> woken_;
    };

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
