/*
 * Speaks queued texts one at a time. SpeechQueue holds the waiting texts and hands the next one to
 * its SpeechOutput only when the output is idle, clearing speaking_ whenever the output emits
 * readyAgain. TextToSpeechOutput builds its speechd engine on the first say(), and only once per
 * object. An Error state sets broken_ for good, which makes the queue drop its texts.
 */
#include "speech_queue.h"

#include <QTextToSpeech>

namespace Gui {

namespace {
const QString kEngine = QStringLiteral("speechd");
}

TextToSpeechOutput::TextToSpeechOutput(QObject* parent) : SpeechOutput(parent) {}

TextToSpeechOutput::~TextToSpeechOutput() = default;

QTextToSpeech* TextToSpeechOutput::engine() {
    if (!tried_) {
        tried_ = true;
        if (!QTextToSpeech::availableEngines().contains(kEngine)) {
            broken_ = true;
            return nullptr;
        }
        speech_ = new QTextToSpeech(kEngine, this);
        // Error sets broken_ before readyAgain is emitted, so the queue's speakNext sees isBroken
        // and clears its texts instead of handing over another.
        connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error) {
                broken_ = true;
            }
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error) {
                emit readyAgain();
            }
        });
        // The state at construction is read here too, since the handler above only sees later
        // changes.
        broken_ = speech_->state() == QTextToSpeech::Error;
    }
    return broken_ ? nullptr : speech_;
}

bool TextToSpeechOutput::isReady() const {
    // Not yet built counts as ready: say() builds it.
    return !broken_ && (speech_ == nullptr || speech_->state() == QTextToSpeech::Ready);
}

bool TextToSpeechOutput::isBroken() const {
    return broken_;
}

void TextToSpeechOutput::say(const QString& text) {
    if (QTextToSpeech* speech = engine()) {
        speech->say(text);
    } else {
        // With no engine, readyAgain still fires so the queue clears speaking_; broken_ is then
        // set, so speakNext drops the rest.
        emit readyAgain();
    }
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
    // A full queue drops the new text, not the oldest one, and still calls speakNext.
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
    // Set before say(): an output that emits readyAgain during say() clears the flag in the
    // handler, and setting it afterwards would leave the queue stuck.
    speaking_ = true;
    output_->say(waiting_.takeFirst());
}

} // namespace Gui
