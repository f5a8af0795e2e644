// Spoken feedback after one end report was lost: how long the next text
// waits once the synthesizer has reported the end of the text before it.
// The queue and the synthesizer's thread are the application's, with the
// application's time limits; the synthesizer is a stand-in that never
// reports the end of the first text and reports each later end when the
// benchmark says. Timed: from that report to the next text reaching the
// synthesizer, for texts 3 to 6 (text 2 goes out when text 1's time runs
// out, before the timing starts).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMutex>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "services/speech_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Arrivals {
    QMutex mutex;
    std::vector<Clock::time_point> times;
    size_t Count() {
        const QMutexLocker lock(&mutex);
        return times.size();
    }
    Clock::time_point At(size_t text) {
        const QMutexLocker lock(&mutex);
        return times.at(text);
    }
};

class ReportingEngine final : public Gui::SpeechEngine {
  public:
    explicit ReportingEngine(std::shared_ptr<Arrivals> arrivals) : arrivals_(std::move(arrivals)) {}
    void speak(const QString&) override {
        {
            const QMutexLocker lock(&arrivals_->mutex);
            arrivals_->times.push_back(Clock::now());
        }
        // Wakes the benchmark's thread, which waits for events.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }
    void reportEnd() { emit idle(); }

  private:
    std::shared_ptr<Arrivals> arrivals_;
};

void WaitForTexts(Arrivals& arrivals, size_t count) {
    while (arrivals.Count() < count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_SpeechNextTextAfterALostEnd(benchmark::State& state) {
    auto arrivals = std::make_shared<Arrivals>();
    std::atomic<ReportingEngine*> engine{nullptr};
    Gui::SpeechQueue queue(new Gui::TextToSpeechOutput([arrivals, &engine]() -> Gui::SpeechEngine* {
        engine = new ReportingEngine(arrivals);
        return engine;
    }));
    for (int text = 1; text <= 7; ++text) {
        queue.speak(QString::number(text));
    }
    WaitForTexts(*arrivals, 2); // text 1's end never comes: text 2 goes at its time limit
    size_t sent = 2;
    for (auto _ : state) {
        const Clock::time_point reported = Clock::now();
        QMetaObject::invokeMethod(
            engine.load(), [&engine] { engine.load()->reportEnd(); }, Qt::BlockingQueuedConnection);
        WaitForTexts(*arrivals, sent + 1);
        state.SetIterationTime(std::chrono::duration<double>(arrivals->At(sent) - reported).count());
        ++sent;
    }
    queue.stop();
}
BENCHMARK(BM_SpeechNextTextAfterALostEnd)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
