#include "app.h"

#include <exception>
#include <typeinfo>

#include <QTimer>

#include "app_events.h"
#include "messages.h"

namespace Shell {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("OrvaneSoftware"));
    setApplicationName(QStringLiteral("Orvane-Q7N Classic"));
    setApplicationVersion(QStringLiteral("5.0.2"));
    // Closing the main window quits through the application's own path.
    setQuitOnLastWindowClosed(false);
}

App::~App() = default;

bool App::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    // The platform matches a shortcut right after this event: the items'
    // enabled states must be current by then.
    if (type == QEvent::ShortcutOverride && events_ != nullptr) {
        events_->Event_EnableMenuItems();
    }
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Event_UnhandledException(QString::fromLatin1(typeid(error).name()), QString::fromUtf8(error.what()));
    } catch (...) {
        Event_UnhandledException(QStringLiteral("Unknown error"),
                                 QStringLiteral("An unexpected error occurred."));
    }
    if ((type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) && events_ != nullptr) {
        events_->Event_EnableMenuItems();
    }
    return handled;
}

bool App::Event_UnhandledException(const QString& reason, const QString& message) {
    const QString text = reason + QStringLiteral("\n\n") + message;
    if (messages_ != nullptr) {
        QTimer::singleShot(0, this, [this, text] { messages_->Show(text); });
    }
    return true;
}

} // namespace Shell
