#include <gtest/gtest.h>

#include <QStringList>

#include "panel/speech_queue.h"

namespace {

// A synthesizer that speaks until the test says it has finished.
class FakeOutput final : public Gui::SpeechOutput {
  public:
    QStringList said;
    bool busy = false;
    bool broken = false;
    bool isReady() const override { return !busy && !broken; }
    bool isBroken() const override { return broken; }
    void say(const QString& text) override {
        said.append(text);
        busy = true;
    }
    void finish() {
        busy = false;
        emit readyAgain();
    }
};

TEST(SpeechQueue, TextsAreSpokenInTurnNeverInterrupting) {
    auto* fake = new FakeOutput;
    Gui::SpeechQueue queue(fake);
    queue.speak("Store");
    queue.speak("Divide");
    queue.speak("5");
    EXPECT_EQ(fake->said, QStringList{"Store"});
    EXPECT_EQ(queue.pending(), 2);
    fake->finish();
    EXPECT_EQ(fake->said, (QStringList{"Store", "Divide"}));
    fake->finish();
    fake->finish();
    EXPECT_EQ(fake->said, (QStringList{"Store", "Divide", "5"}));
    EXPECT_EQ(queue.pending(), 0);
    // Idle again: the next text goes out at once.
    queue.speak("Sum");
    EXPECT_EQ(fake->said.back(), "Sum");
}

TEST(SpeechQueue, AMissingOrBrokenSynthesizerIsSilent) {
    Gui::SpeechQueue none(nullptr);
    none.speak("Enter");
    EXPECT_EQ(none.pending(), 0);

    auto* fake = new FakeOutput;
    Gui::SpeechQueue queue(fake);
    queue.speak("one");
    queue.speak("two");
    fake->broken = true;
    fake->finish();
    queue.speak("three");
    EXPECT_EQ(fake->said, QStringList{"one"});
    EXPECT_EQ(queue.pending(), 0);
}

TEST(SpeechQueue, AStalledSynthesizerCannotGrowTheQueueWithoutEnd) {
    auto* fake = new FakeOutput;
    Gui::SpeechQueue queue(fake);
    for (int i = 0; i < 1000; ++i) {
        queue.speak(QString::number(i));
    }
    EXPECT_EQ(queue.pending(), Gui::SpeechQueue::kMaxWaiting);
    fake->finish();
    EXPECT_EQ(fake->said, (QStringList{"0", "1"}));
}

} // namespace
