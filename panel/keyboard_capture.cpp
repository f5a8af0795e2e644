#include "keyboard_capture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <utility>

#include "engine/typed_keys.h"

namespace Gui {

namespace {

// The physical key where the platform tells it (the key() of a release
// changes when Shift is let go first), else the key.
quint32 PhysicalKey(const QKeyEvent& event) {
    return event.nativeScanCode() != 0 ? event.nativeScanCode() : static_cast<quint32>(event.key());
}

} // namespace

KeyboardCapture::KeyboardCapture(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

std::optional<int64_t> KeyboardCapture::CharacterCode(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        return 127;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const auto codes = text.toUcs4();
    return codes.isEmpty() ? std::nullopt : std::optional<int64_t>(codes.front());
}

bool KeyboardCapture::event(QEvent* event) {
    // Tab and Backtab go to the calculator, not to focus movement.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

bool KeyboardCapture::focusNextPrevChild(bool /*next*/) {
    return false;
}

void KeyboardCapture::keyPressEvent(QKeyEvent* event) {
    const auto code = CharacterCode(*event);
    if (!code) {
        event->ignore();
        return;
    }
    event->accept();
    held_.insert(PhysicalKey(*event), *code);
    if (const auto index = TypedKeys::KeyDown(*code)) {
        // Cleared again even when the press fails.
        const QScopedValueRollback<bool> pressing(pressing_, true);
        lostFocus_ = false;
        emit keyDown(static_cast<int>(*index));
    }
    if (std::exchange(lostFocus_, false)) {
        ReleaseHeld();
    }
}

void KeyboardCapture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (pressing_) {
        lostFocus_ = true; // the key's release must not come before its press is done
        return;
    }
    ReleaseHeld();
}

void KeyboardCapture::ReleaseHeld() {
    const QList<int64_t> codes = held_.values();
    held_.clear();
    for (const int64_t code : codes) {
        if (const auto index = TypedKeys::KeyUp(code)) {
            emit keyUp(static_cast<int>(*index));
        }
    }
}

void KeyboardCapture::keyReleaseEvent(QKeyEvent* event) {
    // A held key's auto-repeat sends release and press pairs: only the last
    // release lets the key go.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const auto held = held_.find(PhysicalKey(*event));
    if (held == held_.end()) {
        event->ignore();
        return;
    }
    event->accept();
    const int64_t code = held.value();
    held_.erase(held);
    if (const auto index = TypedKeys::KeyUp(code)) {
        emit keyUp(static_cast<int>(*index));
    }
}

} // namespace Gui
