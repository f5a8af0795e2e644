// The engine's sounds, speech and error alert, served by Qt. The alert is
// never shown inside the key release or run that reports it: it is queued to
// the event loop and shown from there, through a dialog a test can answer.
// From the moment it is queued until it is closed it is open: the error
// stays pending and keys go to the alert, not to the calculator.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

#include "engine/frontend.h"
#include "services/sounds.h"

namespace Gui {

// The modal alert with the stop icon; returns when the user closes it.
class AlertDialog {
  public:
    virtual ~AlertDialog() = default;
    virtual void ShowStop(const QString& text) = 0;
};

// Where spoken texts go; queued behind speech in progress.
class SpeechSink {
  public:
    virtual ~SpeechSink() = default;
    virtual void Say(const QString& text) = 0;
};

// The alert as a message box: stop icon, empty title, one "Ok" button.
class MessageBoxAlert final : public AlertDialog {
  public:
    void ShowStop(const QString& text) override;
};

class SystemServices final : public QObject, public ::SystemServices {
    Q_OBJECT
  public:
    explicit SystemServices(const QString& resourceFolder, QObject* parent = nullptr);

    // Plays the kept sound at volume 0..100, set on the sound at every play.
    void PlaySound(const std::string& resource, int volume) override;
    void Speak(const std::string& text) override;
    // Queues the alert; it shows once control is back in the event loop.
    void ShowStopAlert(const std::string& text) override;
    bool AlertOpen() const override { return alertsOpen_ > 0; }

    // Loads the sounds' back end right after the first paint of `window`,
    // so that it stays out of the start yet is ready for the first key.
    void LoadSoundsOnceDrawn(QWidget* window);

    void SetAlertDialog(std::unique_ptr<AlertDialog> dialog);
    // No sink (the default) drops spoken texts.
    void SetSpeechSink(std::unique_ptr<SpeechSink> sink);
    SoundCache& Sounds() { return sounds_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    SoundCache sounds_;
    QPointer<QWidget> drawnWatch_;
    std::unique_ptr<AlertDialog> alert_;
    std::unique_ptr<SpeechSink> speech_;
    int alertsOpen_ = 0; // queued or shown
};

} // namespace Gui
