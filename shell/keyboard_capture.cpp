#include "keyboard_capture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <utility>

#include "engine/global_variables.h"
#include "engine/typed_keys.h"
#include "panel/panel_accessible.h"

namespace Shell {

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
    waitTimer_.setSingleShot(true);
    waitTimer_.setInterval(kRepeatPairWaitMs);
    connect(&waitTimer_, &QTimer::timeout, this, &KeyboardCapture::ReleaseWaiting);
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

bool KeyboardCapture::PairedWith(const std::optional<StampedRelease>& release, const QKeyEvent& press,
                                 quint32 key) {
    // The X server stamps both halves of a repeat pair with the time of the
    // repeat; a press of the key, however quick, comes later. An event a
    // program made carries no time stamp to pair by.
    return release && release->key == key &&
           (press.isAutoRepeat() || (press.timestamp() != 0 && press.timestamp() == release->timestamp));
}

void KeyboardCapture::keyPressEvent(QKeyEvent* event) {
    const quint32 key = PhysicalKey(*event);
    if (PairedWith(waiting_, *event, key)) {
        // The press half of a repeat pair: the release before it was none.
        waiting_.reset();
        waitTimer_.stop();
    } else {
        ReleaseWaiting();
    }
    const std::optional<StampedRelease> released = std::exchange(lastRelease_, std::nullopt);
    const bool pairHalf = PairedWith(released, *event, key);
    const auto code = CharacterCode(*event);
    if (!code) {
        event->ignore();
        return;
    }
    event->accept();
    const auto held = held_.constFind(key);
    if (held != held_.cend()) {
        if (held->ActsOnce()) {
            return; // a repeat of a key that acts once while held
        }
        // A repeat that came without its release half: every repeat is a
        // press and a release, so the display follows it.
        Release(key);
    } else if ((event->isAutoRepeat() || pairHalf) && !(pairHalf && released->pressesAgain)) {
        // A repeat of a key that is not down here: its release acted already
        // (a key that acts once), or its press went elsewhere (Return closing
        // an alert or the settings window). It stays spent until let go.
        held_.insert(key, Held{*code, HoldKind::Spent});
        return;
    }
    Press(key, *code);
}

void KeyboardCapture::Press(quint32 key, int64_t code) {
    held_.insert(key, Held{code});
    bool focusLost = false;
    if (const auto typed = TypedKeys::KeyDown(code)) {
        // A screen reader says the typed character itself.
        Gui::PanelAccessible::KeyTyped(static_cast<char32_t>(code));
        bool showsView = false;
        {
            // Back to the stage before even when the press fails.
            const QScopedValueRollback<PressStage> stage(pressStage_, PressStage::Pressing);
            showsView = PressShowsView(static_cast<int>(typed->index));
            focusLost = pressStage_ == PressStage::FocusLost;
        }
        const auto held = held_.find(key);
        if (held != held_.end()) {
            if (showsView) {
                held->kind = HoldKind::HoldsView;
            } else if (typed->repeatsWhenHeld) {
                held->kind = HoldKind::Repeats;
            } else {
                held->kind = HoldKind::ActsOnce;
            }
        }
    }
    if (focusLost) {
        ReleaseHeld();
    }
}

bool KeyboardCapture::PressShowsView(int index) {
    bool showsView = false;
    // A view that a key still down left for the next release is not this
    // key's: only a view this press shows keeps its repeats from pressing it
    // again. The other view stays for the release.
    const bool otherView = std::exchange(Global_Variables::buUpEvent, false);
    {
        // Put back even when the press fails.
        const auto restore = qScopeGuard([&] {
            showsView = Global_Variables::buUpEvent;
            Global_Variables::buUpEvent = showsView || otherView;
        });
        emit keyDown(index);
    }
    return showsView;
}

void KeyboardCapture::keyReleaseEvent(QKeyEvent* event) {
    const quint32 key = PhysicalKey(*event);
    // The release half of a repeat pair that Qt recognised, of a key that
    // acts once while held or is not down here at all.
    if (event->isAutoRepeat()) {
        event->accept();
        const auto held = held_.constFind(key);
        if (held == held_.cend() || held->ActsOnce()) {
            lastRelease_ = StampedRelease{key, event->timestamp()};
            return;
        }
    }
    ReleaseWaiting();
    const auto held = held_.constFind(key);
    if (held == held_.cend()) {
        lastRelease_ = StampedRelease{key, event->timestamp()};
        event->ignore();
        return;
    }
    event->accept();
    // A key whose press left no held view is let go at once, so the display
    // follows it without delay: were this release half of a repeat pair, the
    // press stamped with its time presses the key again, which is the repeat
    // the key is held for, or, for a key that acts once, is ignored. Without
    // a time stamp (an event a program made) no pair can be told apart.
    if (held->kind != HoldKind::HoldsView || event->timestamp() == 0) {
        lastRelease_ = StampedRelease{key, event->timestamp(), held->kind == HoldKind::Repeats};
        Release(key);
        return;
    }
    // A held view must not end before the key is really let go.
    waiting_ = StampedRelease{key, event->timestamp()};
    waitTimer_.start();
}

void KeyboardCapture::Release(quint32 key) {
    const auto held = held_.find(key);
    if (held == held_.end()) {
        return;
    }
    const int64_t code = held->code;
    const bool spent = held->kind == HoldKind::Spent;
    held_.erase(held);
    if (spent) {
        return;
    }
    if (const auto index = TypedKeys::KeyUp(code)) {
        emit keyUp(static_cast<int>(*index));
    }
}

void KeyboardCapture::ReleaseWaiting() {
    if (!waiting_) {
        return;
    }
    const quint32 key = waiting_->key;
    // A press stamped with its time that comes after all is still the rest
    // of the pair, and is ignored.
    lastRelease_ = std::exchange(waiting_, std::nullopt);
    waitTimer_.stop();
    Release(key);
}

void KeyboardCapture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (pressStage_ != PressStage::Idle) {
        pressStage_ = PressStage::FocusLost; // the key's release must not come before its press is done
        return;
    }
    ReleaseHeld();
}

void KeyboardCapture::ReleaseHeld() {
    ReleaseWaiting();
    const QList<quint32> keys = held_.keys();
    for (const quint32 key : keys) {
        Release(key);
    }
}

} // namespace Shell
