// q7n-classic: the application executable.
#include <exception>
#include <memory>

#include <QMainWindow>
#include <QMessageBox>

#include "engine/global_variables.h"
#include "panel/resources.h"
#include "panel/speech_queue.h"
#include "panel/system_services.h"
#include "shell/app.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"

int main(int argc, char** argv) {
    Shell::App app(argc, argv);
    Shell::BoxMessages messages;
    app.SetMessages(&messages);
    // Sounds, speech and the error alert, for the whole run.
    Gui::SystemServices services(Resources::Folder());
    // A plug-in that is there but cannot be loaded is told once, from the
    // event loop (a missing one is told with the start).
    QObject::connect(
        &services.Sounds(), &Gui::SoundCache::backendFailed, &app,
        [&messages](const QString& text) { messages.Show(text); }, Qt::QueuedConnection);
    services.SetSpeechSink(std::make_unique<Gui::SpeechQueue>(new Gui::TextToSpeechOutput));
    Global_Variables::objSystem = &services;
    try {
        Shell::AppEvents events(std::make_unique<Shell::FrontEnd>(), messages);
        app.SetEvents(&events);
        events.Event_Open();
        if (QMainWindow* window = events.mainWindow()) {
            services.LoadSoundsOnceDrawn(window->centralWidget());
        }
        const int code = Shell::App::exec();
        app.SetEvents(nullptr);
        Global_Variables::objSystem = &Frontend::NullSystem();
        return code;
    } catch (const std::exception& error) {
        Global_Variables::objSystem = &Frontend::NullSystem();
        messages.Show(QStringLiteral("The application could not start.\n\n") +
                      QString::fromUtf8(error.what()));
        return 1;
    }
}
