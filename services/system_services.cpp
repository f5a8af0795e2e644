/*
 * Carries the engine's sound, speech and stop-alert requests to Qt, each run inside Guarded under
 * its own name. Sounds come from the cache and speech goes to an optional sink. An alert raises a
 * count at once, waits in the event loop, opens through ModalHold, and lowers the count after the
 * dialog returns; the last one to close calls AlertClosed. The sound back end loads once, after
 * the first paint of a watched window.
 */
#include "system_services.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "engine/global_methods.h"
#include "toolkit/guarded.h"
#include "toolkit/modal_hold.h"
#include "toolkit/note_box.h"
#include "toolkit/on_screen.h"

namespace Gui {

void MessageBoxAlert::ShowStop(const QString& text) {
    // Over the window it belongs to, on that window's screen; a box whose
    // owner goes while it is open goes with it.
    QWidget* owner = OnScreen::Owner();
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::NoButton, owner);
    box->addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
    NoteBox::ChosenRole(box, owner);
}

SystemServices::SystemServices(const QString& resourceFolder, QObject* parent)
    : QObject(parent), sounds_(resourceFolder), alert_(std::make_unique<MessageBoxAlert>()) {}

void SystemServices::PlaySound(const std::string& resource, int volume) {
    Guarded("sound", [&] {
        SoundEffect* sound = sounds_.Get(resource);
        if (sound == nullptr)
            return;
        // Out-of-range volumes are clamped first: 150 plays at 1.0, 40 at 0.4, -5 at 0.0.
        sound->SetVolume(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
        sound->Play();
    });
}

void SystemServices::Speak(const std::string& text) {
    if (speech_)
        Guarded("speech", [&] { speech_->Say(QString::fromStdString(text)); });
}

void SystemServices::ShowStopAlert(const std::string& text) {
    // Raised before queueing, so AlertOpen is true even before the box appears.
    ++alertsOpen_;
    const auto show = [this, message = QString::fromStdString(text)] {
        if (alert_)
            Guarded("alert", [&] { alert_->ShowStop(message); });
        // Lowered even when no dialog is set, so the count cannot stay above zero.
        if (--alertsOpen_ == 0)
            Global_Methods::AlertClosed();
    };
    // Held back while a quit saves: the error waits for the saves' end.
    QMetaObject::invokeMethod(
        this, [show] { ModalHold::Open(show); }, Qt::QueuedConnection);
}

void SystemServices::LoadSoundsOnceDrawn(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    drawnWatch_ = window;
    window->installEventFilter(this);
}

bool SystemServices::eventFilter(QObject* watched, QEvent* event) {
    if (watched == drawnWatch_ && event->type() == QEvent::Paint) {
        // Removed at once so that only the first paint triggers the load.
        drawnWatch_->removeEventFilter(this);
        drawnWatch_ = nullptr;
        // Queued: runs once this paint has gone to the screen.
        QTimer::singleShot(0, this, [this] { Guarded("sound", [this] { sounds_.LoadBackend(); }); });
    }
    // The paint still reaches the window.
    return false;
}

void SystemServices::SetAlertDialog(std::unique_ptr<AlertDialog> dialog) {
    alert_ = std::move(dialog);
}

void SystemServices::SetSpeechSink(std::unique_ptr<SpeechSink> sink) {
    speech_ = std::move(sink);
}

} // namespace Gui
