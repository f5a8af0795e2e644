#include "quit_signals.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "engine/app_info.h"
#include "signal_note.h"
#include "toolkit/save_progress.h"

namespace Shell {

namespace {

// What the handlers read. Each is set while the handler cannot run for its
// signal (before it is installed, after it is put back), and sig_atomic_t
// is read whole even when the handler interrupts the write.
volatile std::sig_atomic_t wakeWriteEnd = -1;
// Read on the event loop's thread alone.
int wakeReadEnd = -1;
volatile std::sig_atomic_t taken[QuitSignals::kSignals.size()] = {}; // signals the handler took over

// Shared with handlers on any thread: lock-free atomics are safe there.
std::atomic<int> firstSignal{0};          // the signal the quit answers; 0 before one came
std::atomic<bool> quitCanRun{false};      // the event loop takes the quit, and a watchdog can end it
std::atomic<bool> watchdogStarted{false}; // alarm() is set
std::atomic<int> savingStep{0};           // a QuitSignals::Saving
std::atomic<unsigned> stepsNoted{0};      // every NoteSaving, as progress
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free);

// The watchdog's own count, read and written by its handler alone (and set
// before it can run): it looks once a second.
constexpr unsigned kLookEvery = 1;
unsigned quietLimit = static_cast<unsigned>(QuitSignals::kQuietLimit.count());
unsigned endLimit = static_cast<unsigned>(QuitSignals::kEndLimit.count());
unsigned secondsGone = 0;
unsigned secondsQuiet = 0;
unsigned progressSeen = 0;

// The watchdog's note. Its head says which limit ended the quit; its tail
// how far the saves had come, one for each step.
SignalNote quietHead;
SignalNote endHead;
constexpr const char* kHowFar[] = {
    "no file had been saved yet",
    "the save of \"Settings.txt\" was under way; \"Memory.txt\" and the paper tape were not saved",
    "the save of \"Settings.txt\" had ended and that of \"Memory.txt\" was under way; the paper tape was "
    "not saved",
    "the saves of \"Settings.txt\" and \"Memory.txt\" had ended and that of the paper tape was under way",
    "the saves of \"Settings.txt\" and \"Memory.txt\" had ended and that of the paper tape was waiting for "
    "another program to let go of its file",
    "the saves had ended, but the application had not",
};
static_assert(std::size(kHowFar) == static_cast<std::size_t>(QuitSignals::Saving::Done) + 1,
              "one for each step of QuitSignals::Saving, in its order");
constexpr char kTail[] = ". The application ends without waiting for the rest.\n";

unsigned Progress() {
    return stepsNoted.load() + SaveProgress::Count();
}

void StartWatchdog() {
    if (!watchdogStarted.exchange(true)) {
        alarm(kLookEvery);
    }
}

// Async-signal-safe throughout: atomics, alarm and write only, errno kept
// for the code the signal interrupted. A signal after the first finds the
// quit under way and only wakes the event loop again, which runs it once.
void OnQuitSignal(int signal) {
    const int saved = errno;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    if (quitCanRun.load()) {
        StartWatchdog();
    }
    const int end = wakeWriteEnd;
    if (end >= 0) {
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = write(end, &byte, 1);
    }
    errno = saved;
}

// Ends the process as `signal` ends it where nothing catches it, so whoever
// sent it sees it end by that signal. Async-signal-safe.
[[noreturn]] void EndAsUncaught(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // This thread may be inside the quit handler, which blocks the signal.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// Once a second while the quit saves: a save that has moved on is given
// more time, up to the end. Otherwise the process ends as the first signal
// would have ended it uncaught, so whoever sent it sees it end by that
// signal.
void OnWatchdog(int) {
    const int saved = errno;
    secondsGone += kLookEvery;
    const unsigned progress = Progress();
    secondsQuiet = progress != progressSeen ? 0 : secondsQuiet + kLookEvery;
    progressSeen = progress;
    if (secondsQuiet < quietLimit && secondsGone < endLimit) {
        alarm(kLookEvery);
        errno = saved;
        return;
    }
    (secondsQuiet >= quietLimit ? quietHead : endHead).Write();
    const int step = std::clamp(savingStep.load(), 0, static_cast<int>(std::size(kHowFar)) - 1);
    const char* howFar = kHowFar[step];
    SignalNote::WriteText(howFar, std::strlen(howFar));
    SignalNote::WriteText(kTail, sizeof kTail - 1);
    const int signal = firstSignal.load();
    EndAsUncaught(signal != 0 ? signal : SIGTERM);
}

} // namespace

QuitSignals::QuitSignals(std::chrono::seconds quiet, std::chrono::seconds end) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_[0] = wake_[1] = -1;
        return; // nothing caught: each signal keeps its default action and ends the process
    }
    wakeWriteEnd = wake_[1];
    wakeReadEnd = wake_[0];
    firstSignal = 0;
    quitCanRun = false;
    watchdogStarted = false;
    savingStep = static_cast<int>(Saving::None);
    const auto seconds = [](std::chrono::seconds limit) {
        return static_cast<unsigned>(std::max<std::chrono::seconds::rep>(limit.count(), 1));
    };
    quietLimit = seconds(quiet);
    endLimit = std::max(seconds(end), quietLimit);
    secondsGone = 0;
    secondsQuiet = 0;
    progressSeen = Progress();
    quietHead.Format("%s: the quit made no progress for %u s: ", AppInfo::kName, quietLimit);
    endHead.Format("%s: the quit was still saving %u s after it began: ", AppInfo::kName, endLimit);

    struct sigaction watchdog {};
    watchdog.sa_handler = &OnWatchdog;
    sigemptyset(&watchdog.sa_mask);
    // It comes every second during the saves: a write or sync it
    // interrupts goes on, never fails for it.
    watchdog.sa_flags = SA_RESTART;
    alarmTaken_ = sigaction(SIGALRM, &watchdog, &previousAlarm_) == 0;

    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    // Handled one at a time: a second one waits until the first one's
    // handler has returned.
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
    quitCanRun = alarmTaken_;
    // A signal that came during the start has waited for this: its quit
    // can run now, and the watchdog counts from here.
    if (quitCanRun.load() && firstSignal.load() != 0) {
        StartWatchdog();
    }
}

void QuitSignals::NoteSaving(Saving step) {
    savingStep = static_cast<int>(step);
    ++stepsNoted;
}

QuitSignals::OnlyAsking::OnlyAsking() {
    if (wakeReadEnd < 0) {
        return;
    }
    if (const int signal = firstSignal.load(); signal != 0) {
        EndAsUncaught(signal);
    }
    // A byte in the pipe: a signal came. Left there, as nothing else
    // reads the pipe before the process ends.
    woken_ = std::make_unique<QSocketNotifier>(wakeReadEnd, QSocketNotifier::Read);
    QObject::connect(woken_.get(), &QSocketNotifier::activated, woken_.get(), [] {
        if (const int signal = firstSignal.load(); signal != 0) {
            EndAsUncaught(signal);
        }
    });
}

QuitSignals::OnlyAsking::~OnlyAsking() = default;

QuitSignals::~QuitSignals() {
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        if (taken[k] != 0) {
            sigaction(kSignals[k], &previous_[k], nullptr);
            taken[k] = 0;
        }
    }
    quitCanRun = false;
    if (watchdogStarted.exchange(false)) {
        alarm(0);
    }
    if (alarmTaken_) {
        sigaction(SIGALRM, &previousAlarm_, nullptr);
    }
    firstSignal = 0;
    delete notifier_;
    wakeWriteEnd = -1;
    wakeReadEnd = -1;
    for (const int end : wake_) {
        if (end >= 0) {
            close(end);
        }
    }
}

} // namespace Shell
