#include "support/engine_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include "services/speech_queue.h"
#include "shell/keyboard_capture.h"
#include "toolkit/hand_off.h"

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

// A synthesizer in its own thread: it speaks at once and says so.
struct EngineLog {
    QMutex mutex;
    QStringList said;
    QSemaphore gate; // the start waits for it, 5 s at most
    std::atomic<bool> built{false};
    QStringList Said() {
        const QMutexLocker lock(&mutex);
        return said;
    }
};

class FakeEngine final : public Gui::SpeechEngine {
  public:
    explicit FakeEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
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
    void Speak(const std::string& text) override { queue_.speak(QString::fromStdString(text)); }
    void ShowStopAlert(const std::string&) override {}

  private:
    Gui::SpeechQueue& queue_;
};

class SlowSynthesizerTest : public EngineTest {};

TEST_F(SlowSynthesizerTest, ASynthesizerTakingSecondsToStartDelaysNoKey) {
    auto log = std::make_shared<EngineLog>();
    Gui::SpeechQueue queue(new Gui::TextToSpeechOutput([log]() -> Gui::SpeechEngine* {
        log->gate.tryAcquire(1, 5000);
        log->built = true;
        return new FakeEngine(log);
    }));
    QueueSystem speaking(queue);
    Global_Variables::objSystem = &speaking;

    Shell::KeyboardCapture capture;
    std::vector<int> pressed;
    QObject::connect(&capture, &Shell::KeyboardCapture::keyDown,
                     [&](int index) { pressed.push_back(index); });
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
    EXPECT_EQ(pressed, std::vector<int>{7});
    EXPECT_EQ(queue.pending(), 2);

    log->gate.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 2; }, 5000));
    EXPECT_EQ(log->Said(), (QStringList{" 12.50", "Seven"})); // in the order asked
    Global_Variables::objSystem = &sys;
}

// A synthesizer that speaks every text but never says it has finished one.
class NeverIdleEngine final : public Gui::SpeechEngine {
  public:
    explicit NeverIdleEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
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
    output->setSpeakingBase(20ms);
    Gui::SpeechQueue queue(output);
    queue.speak("1");
    queue.speak("2");
    queue.speak("3");
    // Each goes out once the one before has had its time; none is dropped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 3; }, 10000));
    EXPECT_EQ(log->Said(), (QStringList{"1", "2", "3"}));
    queue.speak("4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 4; }, 10000));
    EXPECT_EQ(log->Said().back(), "4");
}

// A synthesizer that speaks each text until the test reports its end, as
// the speech service does, from the synthesizer's own thread.
class ReportingEngine final : public Gui::SpeechEngine {
  public:
    explicit ReportingEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
    void speak(const QString& text) override {
        const QMutexLocker lock(&log_->mutex);
        log_->said.append(text);
    }
    void reportEnd() { emit idle(); }

  private:
    std::shared_ptr<EngineLog> log_;
};

// One step of a row: texts asked for, the time limit of the texts that go
// out from then on, the limit of the text in progress running out, or the
// synthesizer reporting the end of a text; and every text sent to the
// synthesizer once the step is done.
struct SpeechStep {
    enum Kind { Ask, ShortLimit, LongLimit, TimeUp, End } kind;
    QStringList texts; // asked for (Ask)
    QStringList said;  // all sent to the synthesizer so far
};

struct SpeechRow {
    const char* rule;
    std::vector<SpeechStep> steps;
};

// Runs `work` on the thread of `receiver` and waits until it has run. It
// goes there through a lock of our own and comes back through a future, so
// that a thread checker sees both ways: a blocking queued call would hand it
// over through Qt's queue alone, which the checker cannot see into.
template <typename Work> void RunOnThreadOf(QObject* receiver, Work work) {
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    Gui::PostTo(receiver, [ran, work] {
        work();
        ran->set_value();
    });
    done.wait();
}

TEST(SpeechQueue, EachEndReportEndsOnlyItsOwnText) {
    using enum SpeechStep::Kind;
    using namespace std::chrono_literals;
    const SpeechRow rows[] = {
        {"each text waits for the end of the one before",
         {{Ask, {"Store", "Divide", "5"}, {"Store"}},
          {End, {}, {"Store", "Divide"}},
          {End, {}, {"Store", "Divide", "5"}},
          {End, {}, {"Store", "Divide", "5"}}}},
        {"the late end of a text whose time ran out, taken as the end of the next, ends that one alone",
         {{ShortLimit, {}, {}},
          {Ask, {"1", "2", "3"}, {"1"}},
          {LongLimit, {}, {"1"}},
          {TimeUp, {}, {"1", "2"}},
          {End, {}, {"1", "2", "3"}}, // the end of 1
          {Ask, {"4"}, {"1", "2", "3"}},
          {End, {}, {"1", "2", "3", "4"}}}},
        {"a late end that comes after the queue ran empty ends no text asked for later",
         {{ShortLimit, {}, {}},
          {Ask, {"1"}, {"1"}},
          {LongLimit, {}, {"1"}},
          {TimeUp, {}, {"1"}},
          {End, {}, {"1"}}, // the end of 1
          {Ask, {"2", "3"}, {"1", "2"}},
          {End, {}, {"1", "2", "3"}}}},
        {"an end never reported holds the texts after it for one time limit more at most",
         {{ShortLimit, {}, {}},
          {Ask, {"1", "2", "3", "4", "5"}, {"1"}},
          {LongLimit, {}, {"1"}},
          {TimeUp, {}, {"1", "2"}},   // no end of 1 ever comes
          {End, {}, {"1", "2", "3"}}, // the end of 2
          {End, {}, {"1", "2", "3", "4"}},
          {End, {}, {"1", "2", "3", "4", "5"}}}},
        {"an end reported with no text in progress ends none",
         {{End, {}, {}}, {Ask, {"1", "2"}, {"1"}}, {End, {}, {"1", "2"}}}},
    };
    for (const SpeechRow& row : rows) {
        SCOPED_TRACE(row.rule);
        auto log = std::make_shared<EngineLog>();
        std::atomic<ReportingEngine*> engine{nullptr};
        auto* output = new Gui::TextToSpeechOutput([log, &engine]() -> Gui::SpeechEngine* {
            engine = new ReportingEngine(log);
            return engine;
        });
        output->setSpeakingBase(60s);
        Gui::SpeechQueue queue(output);
        output->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return output->isReady(); }, 5000));
        // Lets the synthesizer's thread take what was sent to it, then this
        // thread take what the synthesizer reported.
        const auto settle = [&] {
            RunOnThreadOf(engine, [] {});
            QCoreApplication::sendPostedEvents();
            RunOnThreadOf(engine, [] {});
        };
        for (const SpeechStep& step : row.steps) {
            switch (step.kind) {
            case Ask:
                for (const QString& text : step.texts) {
                    queue.speak(text);
                }
                break;
            case ShortLimit:
                output->setSpeakingBase(0ms);
                break;
            case LongLimit:
                output->setSpeakingBase(60s);
                break;
            case TimeUp: {
                const qsizetype waiting = queue.pending();
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return queue.pending() < waiting || output->isReady(); }, 5000));
                break;
            }
            case End:
                RunOnThreadOf(engine, [&engine] { engine.load()->reportEnd(); });
                break;
            }
            settle();
            EXPECT_EQ(log->Said().join(", ").toStdString(), step.said.join(", ").toStdString());
        }
    }
}

TEST(SpeechQueue, StoppingNeverWaitsForASynthesizerStillBeingBuilt) {
    auto log = std::make_shared<EngineLog>();
    std::atomic<bool> building{false};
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->isReady(); }, 5000));
    EXPECT_TRUE(queue.stop()); // built and idle: its thread ends
}

TEST(SpeechQueue, TextsForASynthesizerThatNeverBecomesReadyAreDroppedSilently) {
    using namespace std::chrono_literals;
    auto* output = new Gui::TextToSpeechOutput([]() -> Gui::SpeechEngine* { return nullptr; });
    output->setRetryAfter(1h); // no second try within the test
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
        void speak(const QString&) override { emit failed(); }
    };
    auto* failing = new Gui::TextToSpeechOutput([]() -> Gui::SpeechEngine* { return new Failing; });
    failing->setRetryAfter(1h);
    Gui::SpeechQueue broken(failing);
    broken.speak("one");
    broken.speak("two");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failing->isBroken(); }, 5000));
    EXPECT_EQ(broken.pending(), 0);
}

// A synthesizer that breaks at a text naming it, as one does whose speech
// service went away.
class BreakingEngine final : public Gui::SpeechEngine {
  public:
    explicit BreakingEngine(std::shared_ptr<EngineLog> log) : log_(std::move(log)) {}
    void speak(const QString& text) override {
        if (text == "break") {
            emit failed();
            return;
        }
        {
            const QMutexLocker lock(&log_->mutex);
            log_->said.append(text);
        }
        emit idle();
    }

  private:
    std::shared_ptr<EngineLog> log_;
};

TEST(SpeechQueue, ASynthesizerThatBrokeIsBuiltAgainAtTheNextTextAtMostOnceInAWhile) {
    using namespace std::chrono_literals;
    auto log = std::make_shared<EngineLog>();
    std::atomic<int> builds{0};
    auto* output = new Gui::TextToSpeechOutput([log, &builds]() -> Gui::SpeechEngine* {
        ++builds;
        return new BreakingEngine(log);
    });
    output->setRetryAfter(1h);
    Gui::SpeechQueue queue(output);
    queue.speak("one");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return log->Said() == QStringList{"one"} && output->isReady(); }, 5000));
    queue.speak("break");
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->isBroken(); }, 5000));
    // Within the wait after the failure a text builds nothing and is dropped.
    queue.speak("two");
    EXPECT_EQ(queue.pending(), 0);
    EXPECT_EQ(builds, 1);

    // Once the wait is over, the next text builds a new synthesizer and is
    // spoken by it, and so are the texts after it.
    output->setRetryAfter(0ms);
    queue.speak("three");
    queue.speak("four");
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->Said().size() == 3; }, 5000));
    EXPECT_EQ(log->Said(), (QStringList{"one", "three", "four"}));
    EXPECT_EQ(builds, 2);
}

TEST(SpeechQueue, ASynthesizerThatCannotStartIsToldOnceAndTriedAgainLater) {
    using namespace std::chrono_literals;
    std::atomic<int> builds{0};
    auto* output = new Gui::TextToSpeechOutput([&builds]() -> Gui::SpeechEngine* {
        ++builds;
        return nullptr;
    });
    output->setRetryAfter(0ms);
    Gui::SpeechQueue queue(output);
    QStringList told;
    QObject::connect(&queue, &Gui::SpeechQueue::unavailable, [&told](const QString& text) { told << text; });
    for (int attempt = 1; attempt <= 3; ++attempt) {
        queue.speak("Enter");
        ASSERT_TRUE(QTest::qWaitFor([&] { return builds == attempt && output->isBroken(); }, 5000));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("could not be started")) << told[0].toStdString();
}

// With no room left for a thread's stack, the synthesizer's thread cannot
// start: the queue is silent and says so, as when no synthesizer can be
// built. Ends the process with 0 once it has said so.
[[noreturn]] void SpeakWithNoRoomForAThread() {
    alarm(30); // a queue that never tells fails the test instead of hanging it
    auto* output = new Gui::TextToSpeechOutput([]() -> Gui::SpeechEngine* { return nullptr; });
    Gui::SpeechQueue queue(output);
    QStringList told;
    QObject::connect(&queue, &Gui::SpeechQueue::unavailable, [&told](const QString& text) { told << text; });
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (6u << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    queue.speak("Enter");
    const bool said = QTest::qWaitFor([&] { return !told.isEmpty() && output->isBroken(); }, 10000);
    std::_Exit(said && told[0].contains("could not be started") ? 0 : 1);
}

TEST(SpeechQueueDeathTest, WithNoThreadToBuildTheSynthesizerInTheQueueIsSilentAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own mappings need the room the limit takes away";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SpeakWithNoRoomForAThread(), testing::ExitedWithCode(0), "");
}

TEST(SpeechQueue, TheVoiceSpeaksTheLocalesLanguageElseEnglish) {
    const QLocale c(QLocale::C);
    const QLocale deDE(QLocale::German, QLocale::Germany);
    const QLocale deAT(QLocale::German, QLocale::Austria);
    const QLocale enUS(QLocale::English, QLocale::UnitedStates);
    const QLocale enGB(QLocale::English, QLocale::UnitedKingdom);
    const QLocale frFR(QLocale::French, QLocale::France);
    const struct {
        const char* rule;
        QLocale wanted;
        QList<QLocale> offered;
        std::optional<QLocale> spoken;
    } cases[] = {
        {"C has no voice: American English", c, {frFR, c, enGB, enUS, deDE}, enUS},
        {"C with British English alone", c, {deDE, enGB}, enGB},
        {"C with no English voice: the service's own choice", c, {deDE, frFR}, std::nullopt},
        {"a locale that is offered", deDE, {enUS, deDE}, deDE},
        {"the language in another country", deAT, {enGB, deDE}, deDE},
        {"a language not offered: English", frFR, {deDE, enGB}, enGB},
    };
    for (const auto& c2 : cases) {
        EXPECT_EQ(Gui::SpeakingLocale(c2.wanted, c2.offered), c2.spoken) << c2.rule;
    }
}

} // namespace
