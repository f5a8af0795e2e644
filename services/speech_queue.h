// Spoken feedback: texts are spoken one after another in the order they
// were asked for. The synthesizer's own say() interrupts what it is saying,
// so the queue holds the texts and hands over the next one only when the
// synthesizer is ready again. A synthesizer that is missing or failing makes
// the queue silent, never an error: a synthesizer that breaks (the speech
// service went away) is built anew at the next text, at most once a second
// (kRetryAfter), so speech comes back with the service.
//
// Connecting to the speech service can take seconds (it lists its voices
// first), so the synthesizer is built and spoken to in a thread of its own:
// no key ever waits for it. Texts asked for before it is ready wait in the
// queue, in order. A service that never says it has finished a text holds
// the queue only for a while: the next text then goes out all the same, and
// the end reported next is taken as that text's, so one end lost on the way
// delays no later text. An end reported while no text is in progress ends
// none.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "services/system_services.h"

class QThread;

namespace Gui {

// What the queue needs of a synthesizer; tests put a fake in its place.
class SpeechOutput : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Starts getting ready without waiting: the first time, and again after
    // it broke once it may try again; readyAgain() follows when it is ready
    // or broken.
    virtual void start() {}
    // Idle and able to speak.
    virtual bool isReady() const = 0;
    // Broken: the queue drops its texts until a start() gets it going again.
    virtual bool isBroken() const = 0;
    virtual void say(const QString& text) = 0;
    // Lets go of the synthesizer at the end of the run if that can be done
    // at once; false while it is busy in a call that may not return soon
    // (the speech service still starting), and then it is left as it is.
    virtual bool stop() { return true; }
  signals:
    // Emitted when the synthesizer becomes ready, or idle after speaking,
    // or breaks.
    void readyAgain();
    // Emitted once in a run, the first time no synthesizer could be built.
    void unavailable(const QString& text);
};

// A synthesizer as it lives in its own thread: built there, spoken to there,
// reporting back through its signals.
class SpeechEngine : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Runs in the engine's thread; while a text is being spoken only when
    // that text ran past its time limit.
    virtual void speak(const QString& text) = 0;
  signals:
    void idle();   // done speaking a text: once a text, in the order spoken
    void failed(); // broken for good
};

// Builds a synthesizer; runs in the synthesizer's thread and may take its
// time. Null when there is none.
using SpeechEngineFactory = std::function<SpeechEngine*()>;

// The system's speech-dispatcher through QTextToSpeech, engine "speechd";
// null when the engine is missing or failed to connect. Where the locale has
// no voice of its own language (LANG=C), an English voice speaks.
SpeechEngine* MakeSpeechdEngine();

// Of the locales a synthesizer offers, the one to speak in for `wanted`: a
// locale of its language (the wanted one itself first), else English (en_US
// first), else nothing, leaving the synthesizer's own choice.
std::optional<QLocale> SpeakingLocale(const QLocale& wanted, const QList<QLocale>& offered);

// A synthesizer in a thread of its own, built there at the first start().
class TextToSpeechOutput final : public SpeechOutput {
    Q_OBJECT
  public:
    // `make` is MakeSpeechdEngine for the system's speech-dispatcher.
    explicit TextToSpeechOutput(SpeechEngineFactory make, QObject* parent = nullptr);
    ~TextToSpeechOutput() override;
    void start() override;
    bool isReady() const override;
    bool isBroken() const override;
    void say(const QString& text) override;
    // A synthesizer that is ready or speaking ends its thread within
    // kStopWaitMs; one still being built is never waited for.
    bool stop() override;

    // How long after a failure the next text may build a synthesizer again.
    static constexpr std::chrono::milliseconds kRetryAfter{1000};
    void setRetryAfter(std::chrono::milliseconds after) { retryAfter_ = after; }

    // How long stop() waits for the thread of a synthesizer that is built.
    static constexpr unsigned long kStopWaitMs = 250;
    // How long a text may take before the synthesizer is taken as ready
    // again without having said so: this much, and kSpeakingPerCharacter
    // for each character (slow speech says about 5 characters a second).
    static constexpr std::chrono::milliseconds kSpeakingBase{5000};
    static constexpr std::chrono::milliseconds kSpeakingPerCharacter{200};
    void setSpeakingBase(std::chrono::milliseconds base) { speakingBase_ = base; }

  private:
    enum class Stage { NotStarted, Starting, Ready, Speaking, Broken };
    // Builds a synthesizer in the thread, which is made at the first build.
    void Build();
    void Built(SpeechEngine* engine);
    // Lets go of the synthesizer that broke; the next may be built later.
    void Broke();
    void Becomes(Stage stage);
    // The synthesizer reported the end of a text.
    void Ended();
    // The text in progress ran past its time limit.
    void TimeUp();

    SpeechEngineFactory make_;
    QThread* thread_ = nullptr;
    QPointer<QObject> host_;        // lives in thread_, parent of the synthesizer
    QPointer<SpeechEngine> engine_; // lives in thread_
    Stage stage_ = Stage::NotStarted;
    QElapsedTimer broke_; // since the last failure
    std::chrono::milliseconds retryAfter_ = kRetryAfter;
    bool toldUnavailable_ = false;
    QTimer speaking_; // runs while a text is being spoken
    std::chrono::milliseconds speakingBase_ = kSpeakingBase;
};

class SpeechQueue final : public QObject, public SpeechSink {
    Q_OBJECT
  public:
    // Takes ownership of output (null: silent).
    explicit SpeechQueue(SpeechOutput* output, QObject* parent = nullptr);
    // Queued behind the texts still waiting; never interrupts, never waits.
    void speak(const QString& text);
    void Say(const QString& text) override { speak(text); }
    // Texts waiting (the one being spoken not counted).
    qsizetype pending() const { return waiting_.size(); }
    // At the end of the run: see SpeechOutput::stop().
    bool stop() { return output_ == nullptr || output_->stop(); }
  signals:
    // Once in a run: speech could not start, so nothing will be spoken.
    void unavailable(const QString& text);

  public:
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
