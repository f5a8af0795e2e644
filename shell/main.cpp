// q7n-classic: the application executable.
#include <exception>
#include <memory>

#include <QMessageBox>

#include "shell/app.h"
#include "shell/app_events.h"
#include "shell/messages.h"
#include "shell/stand_ins.h"

int main(int argc, char** argv) {
    Shell::App app(argc, argv);
    Shell::BoxMessages messages;
    app.SetMessages(&messages);
    try {
        Shell::AppEvents events(std::make_unique<Shell::StandIns>(), messages);
        app.SetEvents(&events);
        events.Event_Open();
        const int code = Shell::App::exec();
        app.SetEvents(nullptr);
        return code;
    } catch (const std::exception& error) {
        messages.Show(QStringLiteral("The application could not start.\n\n") +
                      QString::fromUtf8(error.what()));
        return 1;
    }
}
