// The signals that end a session from outside (SIGTERM at log-out and
// shut-down, SIGHUP when the terminal that started the program closes,
// SIGINT for Ctrl+C there) quit as File > Quit does: the settings, the
// machine state and the tape are saved first. The handler only writes a
// byte to a pipe; the event loop reads it and runs the quit. A second
// signal, while the first one's quit is still saving, ends the process at
// once, as the signal would have without this.
#pragma once

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace Shell {

class QuitSignals final {
  public:
    // The signals caught. One that is ignored when this is made (a program
    // started with nohup, or in the background of a script) stays ignored.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

    // Catches the signals until it is destroyed; quit runs from the event
    // loop, once. One at a time per process.
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    std::function<void()> quit_;
    int wake_[2] = {-1, -1}; // the pipe: read end, write end
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, kSignals.size()> previous_{};
};

} // namespace Shell
