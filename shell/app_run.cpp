#include "app_run.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app_info.h"
#include "engine/global_variables.h"
#include "services/system_services.h"
#include "shell/app.h"
#include "shell/app_events.h"
#include "shell/data_files.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/quit_signals.h"
#include "shell/signal_note.h"
#include "shell/single_copy.h"
#include "toolkit/background_job.h"
#include "toolkit/last_words.h"
#include "toolkit/pool_threads.h"
#include "toolkit/reader_guard.h"
#include "toolkit/resources.h"
#include "toolkit/toggle_menu_items.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Shell {

namespace {

// Ends the process without running a destructor of any kind. Every file was
// written through QSaveFile, which hands its data to the system before it
// renames; only the two streams the program itself writes are flushed. Not
// every C stream: a library's reader thread may hold its socket's stream
// locked while it waits for an answer (the speech service's), and flushing
// that stream would wait with it.
[[noreturn]] void EndAtOnce(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // quick_exit runs no exit handler, the sanitizer's leak check among
    // them: it is run here, so that a run whose speech thread is still busy
    // (under the sanitizer, most runs with spoken feedback) is checked too.
    // What the live objects still hold is reachable, so only what was lost
    // is reported.
    __lsan_do_leak_check();
#endif
    std::quick_exit(code);
}

// The run whose state exit() saves, while its event loop runs, and the
// thread that runs it: exit() from any other thread saves nothing.
std::atomic<AppEvents*> savedAtExit{nullptr};
std::atomic<std::thread::id> guiThread{};

void SaveAtExit() {
    if (std::this_thread::get_id() != guiThread.load()) {
        return;
    }
    if (AppEvents* events = savedAtExit.exchange(nullptr)) {
        try {
            events->SaveAtExit();
        } catch (...) {
            LastWords::Say(AppInfo::kName);
            LastWords::Say(": an error ended the saves at the application's end; the files not saved by "
                           "then keep their previous contents.\n");
        }
    }
}

// From its claim until its event loop runs, a start holds the data folder
// with nothing to save. One stuck inside a library on the way (a reply of
// the window system or the session bus that never comes once memory runs
// short) would hold it for good: past the limit the process ends, and the
// next start takes the folder over. A timer and signal of its own, apart
// from the quit's watchdog.
class StartWatch final {
  public:
    static constexpr std::chrono::seconds kLimit{60};

    explicit StartWatch(std::chrono::seconds limit = kLimit) {
        note_.Format("%s: the start was stuck for %lld s; the application ends, and the next start takes "
                     "the data folder over.\n",
                     AppInfo::kName, static_cast<long long>(limit.count()));
        signal_ = SIGRTMIN + 1;
        struct sigaction action {};
        action.sa_handler = &OnStuck;
        sigemptyset(&action.sa_mask);
        if (sigaction(signal_, &action, &previous_) != 0) {
            return;
        }
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = signal_;
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(limit.count());
        if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
            sigaction(signal_, &previous_, nullptr);
            return;
        }
        made_ = true;
        if (timer_settime(timer_, 0, &when, nullptr) != 0) {
            Stop();
        }
    }
    ~StartWatch() { Stop(); }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    // The start has come through.
    void Stop() {
        if (std::exchange(made_, false)) {
            timer_delete(timer_);
            sigaction(signal_, &previous_, nullptr);
        }
    }

  private:
    static void OnStuck(int) {
        note_.Write();
        _exit(1);
    }

    static inline SignalNote note_;
    int signal_ = 0;
    struct sigaction previous_ {};
    timer_t timer_{};
    bool made_ = false; // the timer and the handler
};

// What the process needs before anything else runs. Set before any thread
// starts.
void SetUpTheProcess() {
#if defined(__GLIBC__)
    // The C library gives each thread that allocates an area of its own,
    // each one 64 MiB of address space held from its first use: with the
    // program's dozen threads that is most of its address space (1 GiB,
    // a third of it with two), and under a limit on it (ulimit -v) memory
    // ran short long before it was used.
    mallopt(M_ARENA_MAX, 2);
#endif
    // Under a limit on file size (ulimit -f) a write that passes it must
    // fail, as every save then reports and undoes, rather than end the
    // process in the middle of a save with the tape cut inside a row. The
    // sound library's shared memory passes a small limit at the start.
    std::signal(SIGXFSZ, SIG_IGN);
    LastWords::SayWhenTerminated(AppInfo::kName);
}

// Before the first window: no screen reader's question reaches the
// platform's bridge that would end the window or go unanswered, and
// readers learn of windows and menu items as they change.
void ReadyForReaders() {
    ReaderGuard::GuardTheBridge();
    MainWindow::TellActivationToReaders();
    ToggleMenuItems::ReadTheirState();
}

// A second start on the same data folder brings the running copy forward
// and ends, before it has read or could save anything. Nothing when this
// copy runs: on the folder, held by `single`, or with no folder at all
// (`single` stays empty); else the exit code of a start that ends.
std::optional<int> ClaimTheFolder(std::unique_ptr<SingleCopy>& single, Messages& messages) {
    QString folderError;
    const QString folder = DataFiles::EnsureDataFolder(&folderError);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    single = std::make_unique<SingleCopy>(folder);
    return ClaimFolder(*single, messages);
}

// Sounds, speech and the error alert, for the whole run. A sound plug-in
// that is there but cannot be loaded, and speech that cannot be had, are
// told once, from the event loop (a missing plug-in is told with the
// start). Returns the speech queue, which `services` owns.
Gui::SpeechQueue* StartServices(Gui::SystemServices& services, QObject& app, Messages& messages,
                                Gui::SpeechEngineFactory speech) {
    QObject::connect(
        &services.Sounds(), &Gui::SoundCache::backendFailed, &app,
        [&messages](const QString& text) { messages.Tell(text); }, Qt::QueuedConnection);
    auto* speechQueue = new Gui::SpeechQueue(new Gui::TextToSpeechOutput(std::move(speech)));
    QObject::connect(
        speechQueue, &Gui::SpeechQueue::unavailable, &app,
        [&messages](const QString& text) { messages.Tell(text); }, Qt::QueuedConnection);
    services.SetSpeechSink(std::unique_ptr<Gui::SpeechQueue>(speechQueue));
    Global_Variables::objSystem = &services;
    return speechQueue;
}

// The application's start-up (AppEvents::Event_Open), its window shown; the
// sounds are read once it has been drawn.
void OpenTheWindow(App& app, AppEvents& events, Gui::SystemServices& services) {
    app.SetEvents(&events);
    events.Event_Open();
    if (MainWindow* window = events.mainWindow()) {
        services.LoadSoundsOnceDrawn(window->Content());
    }
}

// From now on later starts on the folder are answered, and learn of a quit
// as soon as it begins.
void AnswerLaterStarts(std::unique_ptr<SingleCopy>& single, AppEvents& events) {
    // Said before the saves begin: a start made while they run waits for
    // this copy's end, also while its event loop is busy.
    QObject::connect(&events, &AppEvents::quitBegun, &events, [&single] {
        if (single) {
            single->AnnounceEnding();
        }
    });
    single->Serve([&events] {
        // A quit under way ends the run: a later start waits for its end,
        // and sees the box it may be showing meanwhile.
        if (events.Quitting()) {
            BringForward(QApplication::activeModalWidget());
            return SingleCopy::Reply::Ending;
        }
        return BringForward(events.mainWindow()) ? SingleCopy::Reply::CameForward
                                                 : SingleCopy::Reply::NotShown;
    });
}

// The window system's plug-in ends the process through exit() when its
// connection breaks (the X server went away): the state is saved then as a
// signal's quit saves it, until the event loop has ended.
void SaveAtExitWhileRunning(AppEvents& events) {
    guiThread = std::this_thread::get_id();
    savedAtExit = &events;
    [[maybe_unused]] static const bool registered = std::atexit(&SaveAtExit) == 0;
}

} // namespace

int RunApplication(int& argc, char** argv, Gui::SpeechEngineFactory speech) {
    SetUpTheProcess();
    // Log-out, shut-down and a closed terminal keep the session as Quit
    // does. Caught from the start: one that comes before the state is read
    // waits for the event loop, which quits once the state can be saved;
    // a start that does not run on the folder, and only asks or waits,
    // ends by it (ClaimFolder).
    QuitSignals quitSignals;
    App app(argc, argv);
    ReadyForReaders();
    BoxMessages messages;
    app.SetMessages(&messages);
    std::unique_ptr<SingleCopy> single;
    if (const std::optional<int> code = ClaimTheFolder(single, messages)) {
        return *code;
    }
    StartWatch startWatch;
    // No paint of a scaled picture may later wait for a pool thread that
    // memory running short keeps from starting. One that could not be
    // started stays counted as busy, and the application object waits for
    // the pool's threads at its end: a run whose pool is not whole ends
    // without it.
    const bool poolWhole = Gui::KeepPoolThreads() == QThreadPool::globalInstance()->maxThreadCount();
    const auto end = [&](int code) {
        if (!poolWhole) {
            single.reset();
            EndAtOnce(code);
        }
        return code;
    };
    Gui::SystemServices services(Resources::Folder());
    Gui::SpeechQueue* speechQueue = StartServices(services, app, messages, std::move(speech));
    // The first window, or the menu bar, starts the thread of the session
    // bus that the screen reader's bridge and the platform menus use. Where
    // no thread can be started, Qt waits for that one for ever, holding the
    // folder; there is no window to tell it in, either.
    if (!Gui::ThreadCanStart()) {
        messages.Log(
            QStringLiteral("The application cannot start: the computer is short of memory (no thread "
                           "can be started). Close other programs, and start it again."));
        return end(1);
    }
    try {
        AppEvents events(std::make_unique<FrontEnd>(), messages);
        OpenTheWindow(app, events, services);
        quitSignals.QuitFromEventLoop(&QuitFromOutside);
        if (single) {
            AnswerLaterStarts(single, events);
        }
        SaveAtExitWhileRunning(events);
        // exit(), not quit(): quit() would first ask every window to close.
        QObject::connect(&events, &AppEvents::runEnds, &app, [] { QCoreApplication::exit(0); });
        // Every event loop runs it, a box's too.
        QTimer::singleShot(0, &app, [&startWatch] { startWatch.Stop(); });
        int code = 0;
        try {
            code = App::exec();
        } catch (...) {
            // An error escaped the event loop (thrown where no handler of
            // ours runs, memory short): the state is saved as at an exit(),
            // touching no window, and the run ends.
            LastWords::Say(AppInfo::kName);
            LastWords::Say(": an error ended the event loop; the application saves its files and ends.\n");
            SaveAtExit();
            code = 1;
        }
        savedAtExit = nullptr;
        if (events.LeftWaiting()) {
            // The save the person stopped waiting for may never end.
            EndAtOnce(1);
        }
        // Memory ran short: taking the process apart would need more; the
        // state is saved, so it ends at once.
        if (LastWords::MemoryRanShort()) {
            EndAtOnce(code);
        }
        // The state is saved: a start from now on may take the folder.
        single.reset();
        // The state is saved by now, whichever way the event loop ended.
        app.SetEvents(nullptr);
        Global_Variables::objSystem = &Frontend::NullSystem();
        if (!speechQueue->stop()) {
            EndAtOnce(code);
        }
        return end(code);
    } catch (const std::exception& error) {
        startWatch.Stop();
        savedAtExit = nullptr;
        // Nothing is saved from here: a later start may take the folder.
        single.reset();
        Global_Variables::objSystem = &Frontend::NullSystem();
        messages.Show(QStringLiteral("The application could not start.\n\n") +
                      QString::fromUtf8(error.what()));
        return end(1);
    }
}

} // namespace Shell
