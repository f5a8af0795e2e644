#include "speech_queue.h"

#include <QTextToSpeech>
#include <QThread>

#include <cstdlib>
#include <utility>

#include "services/speech_service.h"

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
    if (stage_ != Stage::NotStarted) {
        return;
    }
    stage_ = Stage::Starting;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("speech"));
    auto* host = new EngineHost;
    host->moveToThread(thread_);
    connect(thread_, &QThread::finished, host, &QObject::deleteLater);
    connect(host, &EngineHost::built, this, &TextToSpeechOutput::Built);
    thread_->start();
    QMetaObject::invokeMethod(host, [host, make = make_] {
        SpeechEngine* engine = nullptr;
        try {
            engine = make ? make() : nullptr;
        } catch (...) {
            engine = nullptr; // no synthesizer: silence
        }
        if (engine != nullptr) {
            engine->setParent(host);
        }
        emit host->built(engine);
    });
}

void TextToSpeechOutput::Built(SpeechEngine* engine) {
    if (engine == nullptr) {
        Becomes(Stage::Broken);
        return;
    }
    engine_ = engine;
    connect(engine, &SpeechEngine::idle, this, &TextToSpeechOutput::Ended);
    connect(engine, &SpeechEngine::failed, this, [this] { Becomes(Stage::Broken); });
    Becomes(Stage::Ready);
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
    QMetaObject::invokeMethod(engine, [engine, text] { engine->speak(text); });
}

SpeechQueue::SpeechQueue(SpeechOutput* output, QObject* parent) : QObject(parent), output_(output) {
    if (output_ != nullptr) {
        output_->setParent(this);
        connect(output_, &SpeechOutput::readyAgain, this, [this] {
            speaking_ = false;
            speakNext();
        });
    }
}

void SpeechQueue::speak(const QString& text) {
    if (output_ == nullptr || output_->isBroken() || text.isEmpty()) {
        return;
    }
    if (waiting_.size() < kMaxWaiting) {
        waiting_.append(text);
    }
    output_->start();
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
