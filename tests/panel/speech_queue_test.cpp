/*
 * Drives Gui::SpeechQueue against fake synthesizers. FakeOutput is a SpeechOutput the test
 * finishes by hand. FakeEngine, NeverIdleEngine and a failing engine sit behind
 * Gui::TextToSpeechOutput, built by a factory the test controls. The queue hands out a text only
 * while the output reports isReady, and sends the next one on readyAgain. It caps the texts
 * waiting at kMaxWaiting and drops them all once the output is broken. EngineLog is written from
 * the engine's own thread, so the test reads it under a mutex.
 */
#include "support/engine_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>

#include "panel/keyboard_capture.h"
#include "panel/speech_queue.h"

namespace {

// A synthesizer that speaks until the test says it has finished.
class FakeOutput final : public Gui::SpeechOutput {
  public:
    QStringList said;
    bool busy = false;
    bool broken = false;
    // The queue reads this to decide whether a text may go out now; it is false while a text is
    // playing and forever once broken.
    bool isReady() const override { return !busy && !broken; }
    bool isBroken() const override { return broken; }
    // Setting busy makes any later speak call wait in the queue instead of cutting this text off.
    void say(const QString& text) override {
        said.append(text);
        busy = true;
    }
    // Busy is cleared before readyAgain is emitted, so the queue, reacting to the signal, already
    // sees isReady true and sends the next text.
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
    // The second finish sends "5"; the third finds nothing waiting and only leaves the output
    // idle, which is why "Sum" goes out at once.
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
    // Finish emits readyAgain, but the output is now broken, so the waiting "two" is dropped
    // instead of sent, and "three" is never queued.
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
    // With the output busy on "0", only kMaxWaiting of the other 999 texts wait; the next one sent
    // is "1", so the first text that waited is kept.
    EXPECT_EQ(fake->said, (QStringList{"0", "1"}));
}

// A synthesizer in its own thread: it speaks at once and says so.
struct EngineLog {
    QMutex mutex;
    QStringList said;
    // The engine's factory blocks on this, so the test decides when the synthesizer finishes
    // starting; built records that it got past.
    QSemaphore gate; // the start waits for it, 5 s at most
    std::atomic<bool> built{false};
    // Returns a copy taken under the lock, because the engine appends from its own thread while
    // the test reads.
    QStringList Said() {
        const QMutexLocker lock(&mutex);
        return said;
    }
};

class FakeEngine final : public Gui::SpeechEngine {
  public:
    explicit FakeEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
    // Emitting idle right after logging tells the output at once that this text is done, so the
    // next queued text can follow.
    void speak(const QString& text) override {
        {
            const QMutexLocker lock(&log_->mutex);
            log_->said.append(text);
        }
        emit idle();
    }

  private:
    std::shared_ptr<EngineLog> log_;
};

// The engine's speech goes to the queue under test; sounds go nowhere.
class QueueSystem final : public SystemServices {
  public:
    explicit QueueSystem(Gui::SpeechQueue& queue) : queue_(queue) {}
    void PlaySound(const std::string&, int) override {}
    // This is the only service that does anything: the engine's speech goes into the queue under
    // test, while sounds and alerts are ignored.
    void Speak(const std::string& text) override { queue_.speak(QString::fromStdString(text)); }
    void ShowStopAlert(const std::string&) override {}

  private:
    Gui::SpeechQueue& queue_;
};

class SlowSynthesizerTest : public EngineTest {};

TEST_F(SlowSynthesizerTest, ASynthesizerTakingSecondsToStartDelaysNoKey) {
    auto log = std::make_shared<EngineLog>();
    // The factory runs when the output builds its engine; blocking on the gate keeps the
    // synthesizer starting until the release below.
    Gui::SpeechQueue queue(new Gui::TextToSpeechOutput([log]() -> Gui::SpeechEngine* {
        log->gate.tryAcquire(1, 5000);
        log->built = true;
        return new FakeEngine(log);
    }));
    QueueSystem speaking(queue);
    // Put back to sys at the end of the test.
    Global_Variables::objSystem = &speaking;

    Gui::KeyboardCapture capture;
    std::vector<int> pressed;
    QObject::connect(&capture, &Gui::KeyboardCapture::keyDown, [&](int index) { pressed.push_back(index); });
    const auto type = [&](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&capture, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&capture, &release);
    };
    Calculator::Stk[1] = 12.5;
    type(Qt::Key_Space, " "); // speaks X
    type(Qt::Key_7, "7");
    queue.speak("Seven");
    // Both keys were handled while the synthesizer was still starting.
    EXPECT_FALSE(log->built);
    // Space produced no keyDown; only the 7 key did.
    EXPECT_EQ(pressed, std::vector<int>{7});
    // The text for X from Space and "Seven" both wait, because no engine exists yet to take them.
    EXPECT_EQ(queue.pending(), 2);

    log->gate.release();
    // Once the gate opens, the factory returns and both waiting texts are spoken.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 2; }, 5000));
    EXPECT_EQ(log->Said(), (QStringList{" 12.50", "Seven"})); // in the order asked
    Global_Variables::objSystem = &sys;
}

// A synthesizer that speaks every text but never says it has finished one.
class NeverIdleEngine final : public Gui::SpeechEngine {
  public:
    explicit NeverIdleEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
    // No idle is ever emitted, so the output can move on only when the time it allows a text has
    // run out.
    void speak(const QString& text) override {
        const QMutexLocker lock(&log_->mutex);
        log_->said.append(text);
    }

  private:
    std::shared_ptr<EngineLog> log_;
};

TEST(SpeechQueue, ATextWhoseEndIsNeverReportedHoldsTheQueueOnlyForAWhile) {
    using namespace std::chrono_literals;
    auto log = std::make_shared<EngineLog>();
    auto* output =
        new Gui::TextToSpeechOutput([log]() -> Gui::SpeechEngine* { return new NeverIdleEngine(log); });
    // This shortens the time the output allows each text before it takes the next one, so three
    // stalled texts finish well within the 10 s waits.
    output->setSpeakingBase(20ms);
    Gui::SpeechQueue queue(output);
    queue.speak("1");
    queue.speak("2");
    queue.speak("3");
    // Each goes out once the one before has had its time; none is dropped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 3; }, 10000));
    EXPECT_EQ(log->Said(), (QStringList{"1", "2", "3"}));
    // After the queue has drained, a new text still goes out, so the timed-out texts leave the
    // output usable.
    queue.speak("4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 4; }, 10000));
    EXPECT_EQ(log->Said().back(), "4");
}

TEST(SpeechQueue, StoppingNeverWaitsForASynthesizerStillBeingBuilt) {
    auto log = std::make_shared<EngineLog>();
    std::atomic<bool> building{false};
    // The factory marks that building has begun, then blocks on the gate, so stop() can be called
    // while the engine is still mid-construction.
    auto* output = new Gui::TextToSpeechOutput([log, &building]() -> Gui::SpeechEngine* {
        building = true;
        log->gate.tryAcquire(1, 5000);
        return new FakeEngine(log);
    });
    Gui::SpeechQueue queue(output);
    queue.speak("one");
    ASSERT_TRUE(QTest::qWaitFor([&] { return building.load(); }, 5000));
    EXPECT_FALSE(queue.stop()); // left to itself: the caller does not wait

    log->gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 1; }, 5000));
    // Ready is checked separately, because the engine's idle reaches the output only after the
    // spoken text is logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->isReady(); }, 5000));
    EXPECT_TRUE(queue.stop()); // built and idle: its thread ends
}

TEST(SpeechQueue, TextsForASynthesizerThatNeverBecomesReadyAreDroppedSilently) {
    // A factory that returns no engine leaves the output broken; texts queued before that and
    // texts sent after it are both dropped.
    auto* output = new Gui::TextToSpeechOutput([]() -> Gui::SpeechEngine* { return nullptr; });
    Gui::SpeechQueue queue(output);
    queue.speak("one");
    queue.speak("two");
    EXPECT_TRUE(QTest::qWaitFor([&] { return output->isBroken(); }, 5000));
    EXPECT_EQ(queue.pending(), 0);
    queue.speak("three");
    EXPECT_EQ(queue.pending(), 0);

    // One that breaks after its start: the same.
    class Failing final : public Gui::SpeechEngine {
      public:
        // Emitting failed on the first text breaks an engine that was built successfully.
        void speak(const QString&) override { emit failed(); }
    };
    auto* failing = new Gui::TextToSpeechOutput([]() -> Gui::SpeechEngine* { return new Failing; });
    Gui::SpeechQueue broken(failing);
    broken.speak("one");
    broken.speak("two");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failing->isBroken(); }, 5000));
    EXPECT_EQ(broken.pending(), 0);
}

} // namespace
