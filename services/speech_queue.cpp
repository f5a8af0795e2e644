#include "speech_queue.h"

#include <QTextToSpeech>
#include <QThread>

#include <cstdlib>
#include <utility>

#include "services/speech_service.h"
#include "toolkit/hand_off.h"

namespace Gui {

namespace {

const QString kEngine = QStringLiteral("speechd");

class SpeechdEngine final : public SpeechEngine {
  public:
    explicit SpeechdEngine(QTextToSpeech* speech) : speech_(speech) {
        speech_->setParent(this);
        connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error) {
                emit failed();
            } else if (state == QTextToSpeech::Ready) {
                emit idle();
            }
        });
    }
    void speak(const QString& text) override { speech_->say(text); }

  private:
    QTextToSpeech* speech_;
};

// Lives in the synthesizer's thread and hands the built synthesizer over.
class EngineHost final : public QObject {
    Q_OBJECT
  signals:
    void built(Gui::SpeechEngine* engine);
};

} // namespace

std::optional<QLocale> SpeakingLocale(const QLocale& wanted, const QList<QLocale>& offered) {
    const auto first = [&offered](QLocale::Language language, QLocale::Territory territory) {
        std::optional<QLocale> found;
        for (const QLocale& locale : offered) {
            if (locale.language() == language && (!found || locale.territory() == territory)) {
                found = locale;
                if (locale.territory() == territory) {
                    break;
                }
            }
        }
        return found;
    };
    if (wanted.language() != QLocale::C) {
        if (const auto own = first(wanted.language(), wanted.territory())) {
            return own;
        }
    }
    return first(QLocale::English, QLocale::UnitedStates);
}

SpeechEngine* MakeSpeechdEngine() {
    if (!QTextToSpeech::availableEngines().contains(kEngine)) {
        return nullptr;
    }
    SpeechService::EnsureRunning(SpeechService::DefaultSocket(&std::getenv));
    auto* speech = new QTextToSpeech(kEngine);
    if (speech->state() == QTextToSpeech::Error) {
        delete speech;
        return nullptr;
    }
    // The service offers every voice for a locale it has no voice of (the
    // "C" of LANG=C.UTF-8) and speaks in any of them, or in none: the texts
    // are English, so is the voice then.
    if (const auto locale = SpeakingLocale(speech->locale(), speech->availableLocales());
        locale && *locale != speech->locale()) {
        speech->setLocale(*locale);
    }
    return new SpeechdEngine(speech);
}

TextToSpeechOutput::TextToSpeechOutput(SpeechEngineFactory make, QObject* parent)
    : SpeechOutput(parent), make_(std::move(make)) {
    speaking_.setSingleShot(true);
    connect(&speaking_, &QTimer::timeout, this, &TextToSpeechOutput::TimeUp);
}

TextToSpeechOutput::~TextToSpeechOutput() {
    // A thread that did not stop is left running: deleting a running
    // QThread ends the process.
    stop();
}

bool TextToSpeechOutput::stop() {
    if (thread_ == nullptr) {
        return true;
    }
    if (stage_ == Stage::Starting) {
        return false; // inside the factory, waiting for the speech service
    }
    thread_->quit();
    if (!thread_->wait(kStopWaitMs)) {
        return false;
    }
    delete thread_;
    thread_ = nullptr;
    return true;
}

void TextToSpeechOutput::start() {
    const bool mayRetry =
        stage_ == Stage::Broken && broke_.isValid() && broke_.elapsed() >= retryAfter_.count();
    if (stage_ == Stage::NotStarted || mayRetry) {
        Build();
    }
}

void TextToSpeechOutput::Build() {
    stage_ = Stage::Starting;
    if (thread_ == nullptr) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("speech"));
        auto* host = new EngineHost;
        host->moveToThread(thread_);
        connect(thread_, &QThread::finished, host, &QObject::deleteLater);
        connect(host, &EngineHost::built, this, &TextToSpeechOutput::Built);
        host_ = host;
        thread_->start();
        if (!thread_->isRunning()) {
            // No thread could be started (memory running short): silence,
            // told as a synthesizer that cannot be built, and tried again
            // later with a thread of its own.
            delete host;
            delete thread_;
            thread_ = nullptr;
            Built(nullptr);
            return;
        }
    }
    auto* host = static_cast<EngineHost*>(host_.data());
    PostTo(host, [host, make = make_] {
        SpeechEngine* engine = nullptr;
        try {
            engine = make ? make() : nullptr;
        } catch (...) {
            engine = nullptr; // no synthesizer: silence
        }
        if (engine != nullptr) {
            engine->setParent(host);
        }
        HandOffFence(); // the synthesizer, built here, is used on the queue's thread
        emit host->built(engine);
    });
}

void TextToSpeechOutput::Built(SpeechEngine* engine) {
    HandOffFence();
    if (engine == nullptr) {
        if (!std::exchange(toldUnavailable_, true)) {
            emit unavailable(
                QStringLiteral("Spoken Feedback is not available: the speech service could not be "
                               "started. Nothing will be spoken until it can be."));
        }
        Broke();
        return;
    }
    engine_ = engine;
    connect(engine, &SpeechEngine::idle, this, &TextToSpeechOutput::Ended);
    connect(engine, &SpeechEngine::failed, this, &TextToSpeechOutput::Broke);
    Becomes(Stage::Ready);
}

void TextToSpeechOutput::Broke() {
    if (SpeechEngine* engine = engine_) {
        // Its last reports may still be on their way: none reaches this any more.
        disconnect(engine, nullptr, this, nullptr);
        engine_ = nullptr;
        // Deleted in its own thread, once what this thread did with it is
        // handed over there.
        PostTo(engine, [engine] { delete engine; });
    }
    broke_.start();
    Becomes(Stage::Broken);
}

void TextToSpeechOutput::Ended() {
    if (stage_ == Stage::Speaking) {
        Becomes(Stage::Ready);
    }
}

void TextToSpeechOutput::TimeUp() {
    // The text's end is taken as lost: were it only late, it ends the text
    // after it early, which costs less than every later text waiting out
    // its time limit.
    if (stage_ == Stage::Speaking) {
        Becomes(Stage::Ready);
    }
}

void TextToSpeechOutput::Becomes(Stage stage) {
    stage_ = stage;
    speaking_.stop();
    emit readyAgain();
}

bool TextToSpeechOutput::isReady() const {
    return stage_ == Stage::Ready;
}

bool TextToSpeechOutput::isBroken() const {
    return stage_ == Stage::Broken;
}

void TextToSpeechOutput::say(const QString& text) {
    if (stage_ != Stage::Ready || engine_ == nullptr) {
        return;
    }
    stage_ = Stage::Speaking;
    speaking_.start(speakingBase_ + kSpeakingPerCharacter * text.size());
    SpeechEngine* engine = engine_;
    PostTo(engine, [engine, text] { engine->speak(text); });
}

SpeechQueue::SpeechQueue(SpeechOutput* output, QObject* parent) : QObject(parent), output_(output) {
    if (output_ != nullptr) {
        output_->setParent(this);
        connect(output_, &SpeechOutput::readyAgain, this, [this] {
            speaking_ = false;
            speakNext();
        });
        connect(output_, &SpeechOutput::unavailable, this, &SpeechQueue::unavailable);
    }
}

void SpeechQueue::speak(const QString& text) {
    if (output_ == nullptr || text.isEmpty()) {
        return;
    }
    // The first text starts the synthesizer; one after a failure starts a
    // new one when the last try is long enough ago.
    output_->start();
    if (output_->isBroken()) {
        return;
    }
    if (waiting_.size() < kMaxWaiting) {
        waiting_.append(text);
    }
    speakNext();
}

void SpeechQueue::speakNext() {
    if (output_ == nullptr || output_->isBroken()) {
        waiting_.clear();
        return;
    }
    if (speaking_ || waiting_.isEmpty() || !output_->isReady()) {
        return;
    }
    speaking_ = true;
    output_->say(waiting_.takeFirst());
}

} // namespace Gui

#include "speech_queue.moc"
