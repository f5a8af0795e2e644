#include "app_run.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <QApplication>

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
#include "shell/single_copy.h"
#include "toolkit/pool_threads.h"
#include "toolkit/resources.h"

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
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", AppInfo::kName, error.what());
        } catch (...) {
        }
    }
}

} // namespace

int RunApplication(int& argc, char** argv, Gui::SpeechEngineFactory speech) {
#if defined(__GLIBC__)
    // The C library gives each thread that allocates an area of its own,
    // each one 64 MiB of address space held from its first use: with the
    // program's dozen threads that is most of its address space (1 GiB,
    // a third of it with two), and under a limit on it (ulimit -v) memory
    // ran short long before it was used. Set before any thread starts.
    mallopt(M_ARENA_MAX, 2);
#endif
    // Under a limit on file size (ulimit -f) a write that passes it must
    // fail, as every save then reports and undoes, rather than end the
    // process in the middle of a save with the tape cut inside a row. The
    // sound library's shared memory passes a small limit at the start.
    std::signal(SIGXFSZ, SIG_IGN);
    // Log-out, shut-down and a closed terminal keep the session as Quit
    // does. Caught from the start: one that comes before the state is read
    // waits for the event loop, which quits once the state can be saved.
    QuitSignals quitSignals;
    App app(argc, argv);
    BoxMessages messages;
    app.SetMessages(&messages);
    // A second start on the same data folder brings the running copy
    // forward and ends, before it has read or could save anything.
    std::unique_ptr<SingleCopy> single;
    QString folderError;
    if (const QString folder = DataFiles::EnsureDataFolder(&folderError); !folder.isEmpty()) {
        single = std::make_unique<SingleCopy>(folder);
        if (const std::optional<int> code = ClaimFolder(*single, messages)) {
            return *code;
        }
    }
    // No paint of a scaled picture may later wait for a pool thread that
    // memory running short keeps from starting.
    Gui::KeepPoolThreads();
    // Sounds, speech and the error alert, for the whole run.
    Gui::SystemServices services(Resources::Folder());
    // A plug-in that is there but cannot be loaded is told once, from the
    // event loop (a missing one is told with the start).
    QObject::connect(
        &services.Sounds(), &Gui::SoundCache::backendFailed, &app,
        [&messages](const QString& text) { messages.Tell(text); }, Qt::QueuedConnection);
    auto* speechQueue = new Gui::SpeechQueue(new Gui::TextToSpeechOutput(std::move(speech)));
    QObject::connect(
        speechQueue, &Gui::SpeechQueue::unavailable, &app,
        [&messages](const QString& text) { messages.Tell(text); }, Qt::QueuedConnection);
    services.SetSpeechSink(std::unique_ptr<Gui::SpeechQueue>(speechQueue));
    Global_Variables::objSystem = &services;
    try {
        AppEvents events(std::make_unique<FrontEnd>(), messages);
        app.SetEvents(&events);
        events.Event_Open();
        if (MainWindow* window = events.mainWindow()) {
            services.LoadSoundsOnceDrawn(window->Content());
        }
        quitSignals.QuitFromEventLoop(&QuitFromOutside);
        if (single) {
            single->Serve([&events] {
                // A quit under way ends the run: a later start waits for
                // its end, and sees the box it may be showing meanwhile.
                if (events.Quitting()) {
                    BringForward(QApplication::activeModalWidget());
                    return SingleCopy::Reply::Ending;
                }
                return BringForward(events.mainWindow()) ? SingleCopy::Reply::CameForward
                                                         : SingleCopy::Reply::NotShown;
            });
        }
        // The window system's plug-in ends the process through exit() when
        // its connection breaks (the X server went away): the state is
        // saved then as a signal's quit saves it.
        guiThread = std::this_thread::get_id();
        savedAtExit = &events;
        [[maybe_unused]] static const bool registered = std::atexit(&SaveAtExit) == 0;
        const int code = App::exec();
        savedAtExit = nullptr;
        // The state is saved: a start from now on may take the folder.
        single.reset();
        // The state is saved by now, whichever way the event loop ended.
        app.SetEvents(nullptr);
        Global_Variables::objSystem = &Frontend::NullSystem();
        if (!speechQueue->stop()) {
            EndAtOnce(code);
        }
        return code;
    } catch (const std::exception& error) {
        savedAtExit = nullptr;
        // Nothing is saved from here: a later start may take the folder.
        single.reset();
        Global_Variables::objSystem = &Frontend::NullSystem();
        messages.Show(QStringLiteral("The application could not start.\n\n") +
                      QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace Shell
