// Spoken feedback: texts are spoken one after another in the order they
// were asked for. The synthesizer's own say() interrupts what it is saying,
// so the queue holds the texts and hands over the next one only when the
// synthesizer is ready again. A synthesizer that is missing or failing makes
// the queue silent, never an error.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "panel/system_services.h"

class QTextToSpeech;

namespace Gui {

// What the queue needs of a synthesizer; tests put a fake in its place.
class SpeechOutput : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Idle and able to speak.
    virtual bool isReady() const = 0;
    // Broken for good: the queue drops its texts and stops asking.
    virtual bool isBroken() const = 0;
    virtual void say(const QString& text) = 0;
  signals:
    // Emitted when the synthesizer becomes idle after speaking, or breaks.
    void readyAgain();
};

// The system's speech-dispatcher through QTextToSpeech, engine "speechd".
// Built on first use, since connecting to the speech service takes time.
class TextToSpeechOutput final : public SpeechOutput {
    Q_OBJECT
  public:
    explicit TextToSpeechOutput(QObject* parent = nullptr);
    ~TextToSpeechOutput() override;
    bool isReady() const override;
    bool isBroken() const override;
    void say(const QString& text) override;

  private:
    QTextToSpeech* engine();
    QTextToSpeech* speech_ = nullptr; // child of this object
    bool tried_ = false;
    bool broken_ = false;
};

class SpeechQueue final : public QObject, public SpeechSink {
    Q_OBJECT
  public:
    // Takes ownership of output (null: silent).
    explicit SpeechQueue(SpeechOutput* output, QObject* parent = nullptr);
    // Queued behind the texts still waiting; never interrupts.
    void speak(const QString& text);
    void Say(const QString& text) override { speak(text); }
    // Texts waiting (the one being spoken not counted).
    qsizetype pending() const { return waiting_.size(); }

    // A queue holds at most this many waiting texts; more are dropped, so
    // a stalled synthesizer cannot make it grow without end.
    static constexpr qsizetype kMaxWaiting = 64;

  private:
    void speakNext();
    SpeechOutput* output_;
    QStringList waiting_;
    bool speaking_ = false;
};

} // namespace Gui
