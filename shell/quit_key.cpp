/*
 * QuitKey filters every event of the application for a Ctrl+Q press, consumes it so no widget
 * receives it, and schedules the quit function on a zero-length timer, so the quit runs from the
 * event loop once the key's handling has unwound.
 */
#include "quit_key.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace Shell {

namespace {

// Ctrl alone with Q (the keypad flag aside), as the Quit item's shortcut.
bool IsQuitKey(const QKeyEvent& event) {
    // Shift or Alt held with Ctrl+Q leaves extra modifiers, so those presses are not taken.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return event.key() == Qt::Key_Q && modifiers == Qt::ControlModifier;
}

} // namespace

QuitKey::QuitKey(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
    QCoreApplication::instance()->installEventFilter(this);
}

QuitKey::~QuitKey() {
    // The application object may already be destroyed when this one is.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool QuitKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsQuitKey(*static_cast<QKeyEvent*>(event))) {
        // With this as context, the queued quit is dropped if QuitKey is destroyed before the loop
        // runs it.
        QTimer::singleShot(0, this, [this] { quit_(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Shell
