#include "app_run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include <QMainWindow>

#include "engine/global_variables.h"
#include "panel/resources.h"
#include "panel/system_services.h"
#include "shell/app.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/quit_signals.h"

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
    std::quick_exit(code);
}

} // namespace

int RunApplication(int& argc, char** argv, Gui::SpeechEngineFactory speech) {
    App app(argc, argv);
    // Log-out, shut-down and a closed terminal keep the session as Quit does.
    QuitSignals quitSignals(&QuitApplication);
    BoxMessages messages;
    app.SetMessages(&messages);
    // Sounds, speech and the error alert, for the whole run.
    Gui::SystemServices services(Resources::Folder());
    // A plug-in that is there but cannot be loaded is told once, from the
    // event loop (a missing one is told with the start).
    QObject::connect(
        &services.Sounds(), &Gui::SoundCache::backendFailed, &app,
        [&messages](const QString& text) { messages.Tell(text); }, Qt::QueuedConnection);
    auto* speechQueue = new Gui::SpeechQueue(new Gui::TextToSpeechOutput(std::move(speech)));
    services.SetSpeechSink(std::unique_ptr<Gui::SpeechQueue>(speechQueue));
    Global_Variables::objSystem = &services;
    try {
        AppEvents events(std::make_unique<FrontEnd>(), messages);
        app.SetEvents(&events);
        events.Event_Open();
        if (QMainWindow* window = events.mainWindow()) {
            services.LoadSoundsOnceDrawn(window->centralWidget());
        }
        const int code = App::exec();
        // The state is saved by now, whichever way the event loop ended.
        app.SetEvents(nullptr);
        Global_Variables::objSystem = &Frontend::NullSystem();
        if (!speechQueue->stop()) {
            EndAtOnce(code);
        }
        return code;
    } catch (const std::exception& error) {
        Global_Variables::objSystem = &Frontend::NullSystem();
        messages.Show(QStringLiteral("The application could not start.\n\n") +
                      QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace Shell
