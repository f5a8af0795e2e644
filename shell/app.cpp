/*
 * Names the application and lets every event pass through a catch-all: an exception escaping a
 * handler is sorted by type in TellCaught and turned into a message box queued on the event loop.
 * Menu enabling is refreshed before shortcut matching and after key and mouse releases. Where even
 * building the box's text throws, fixed lines through LastWords tell the error instead.
 */
#include "app.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

#include <QTimer>

#include "app_events.h"
#include "messages.h"
#include "toolkit/last_words.h"

namespace Shell {

namespace {

// The readable name of an error's type ("std::runtime_error").
QString TypeName(const std::type_info& type) {
    int status = 0;
    // A status of 0 means demangling succeeded; the buffer it returns is malloc'd, so the
    // unique_ptr frees it with std::free. On failure the raw mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromUtf8(AppInfo::kMaker));
    setApplicationName(QString::fromUtf8(AppInfo::kName));
    setApplicationVersion(QString::fromUtf8(AppInfo::kVersion));
    // Closing the main window quits through the application's own path.
    setQuitOnLastWindowClosed(false);
}

App::~App() = default;

bool App::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    bool handled = false;
    // If the dispatch throws, handled stays false and is returned as such.
    try {
        // The platform matches a shortcut right after this event: the items'
        // enabled states must be current by then.
        if (type == QEvent::ShortcutOverride && events_ != nullptr) {
            events_->Event_EnableMenuItems();
        }
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        TellCaught();
    }
    // Runs after dispatch, so the enabled states reflect what the key or click just did, even when
    // its handler threw.
    if ((type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) && events_ != nullptr) {
        try {
            events_->Event_EnableMenuItems();
        } catch (...) {
            TellCaught();
        }
    }
    return handled;
}

void App::TellCaught() noexcept {
    bool shortOfMemory = false;
    try {
        try {
            // Rethrows the exception being handled, so this must only be called inside a catch
            // block; with none active, std::terminate is called.
            throw;
        } catch (const std::bad_alloc&) {
            shortOfMemory = true;
            LastWords::NoteShortMemory();
            // Its own text ("std::bad_alloc") tells the user nothing.
            Event_UnhandledException(
                QStringLiteral("Out of memory"),
                QStringLiteral("The computer ran short of memory, and what was being done was "
                               "not finished. Closing other programs may help."));
        } catch (const std::exception& error) {
            Event_UnhandledException(TypeName(typeid(error)), QString::fromUtf8(error.what()));
        } catch (...) {
            Event_UnhandledException(QStringLiteral("Unknown error"),
                                     QStringLiteral("An unexpected error occurred."));
        }
    } catch (...) {
        // No room even to tell it in a box: a fixed line tells it.
        LastWords::NoteShortMemory();
        LastWords::Say(AppInfo::kName);
        LastWords::Say(shortOfMemory ? ": the computer ran short of memory, and what was being done was not "
                                       "finished.\n"
                                     : ": an error was not handled, and what was being done was not finished "
                                       "(the computer ran short of memory to say more).\n");
    }
}

bool App::Event_UnhandledException(const QString& reason, const QString& message) {
    const QString text = reason + QStringLiteral("\n\n") + message;
    if (messages_ != nullptr) {
        // The text is captured by value and shown once control is back in the event loop; with no
        // Messages set nothing is shown, yet true is still returned.
        QTimer::singleShot(0, this, [this, text] { messages_->Show(text); });
    }
    return true;
}

} // namespace Shell
