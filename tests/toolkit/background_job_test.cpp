// A task run on a thread of its own: what the run wrote is handed back whole,
// its end is told on the owner's event loop, a run whose job has moved on
// or gone is not told of, and a start too early waits for the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "toolkit/background_job.h"

namespace {

// Counts to `to` on the job's thread, once `go` is set.
struct Counting {
    std::shared_future<void> go;
    int to = 0;
    std::vector<int> counted;
    QThread* ranOn = nullptr;

    void Run() {
        go.wait();
        ranOn = QThread::currentThread();
        for (int i = 1; i <= to; ++i)
            counted.push_back(i);
    }
};

std::shared_ptr<Counting> CountTo(int to, std::shared_future<void> go) {
    auto task = std::make_shared<Counting>();
    task->to = to;
    task->go = std::move(go);
    return task;
}

std::shared_future<void> Gone() {
    std::promise<void> go;
    go.set_value();
    return go.get_future().share();
}

} // namespace

TEST(BackgroundJobTest, TakeWaitsForTheRunAndTheEndIsToldOnTheEventLoop) {
    QObject context;
    std::vector<QThread*> toldOn;
    Gui::BackgroundJob<Counting> job;
    std::promise<void> go;
    job.Start(CountTo(3, go.get_future().share()), &context,
              [&] { toldOn.push_back(QThread::currentThread()); });
    ASSERT_NE(job.Held(), nullptr);
    go.set_value();
    const std::shared_ptr<Counting> task = job.Take();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->counted, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(task->ranOn, QThread::currentThread());
    EXPECT_EQ(job.Held(), nullptr);
    EXPECT_EQ(job.Take(), nullptr);
    // Taken before its end was told: it is told all the same, once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toldOn.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(toldOn, (std::vector<QThread*>{QThread::currentThread()}));
}

TEST(BackgroundJobTest, OnlyTheLastRunOfALivingJobIsToldOf) {
    QObject context;
    std::vector<int> told;
    std::promise<void> go;
    const std::shared_ptr<Counting> last = CountTo(3, go.get_future().share());
    {
        Gui::BackgroundJob<Counting> job;
        job.Start(CountTo(1, Gone()), &context, [&] { told.push_back(1); });
        job.Take();
        job.Start(CountTo(2, Gone()), &context, [&] { told.push_back(2); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }));
        EXPECT_EQ(told, std::vector<int>{2});
        job.Take();
        // Destroyed with its end still to be told, and while a run goes on:
        // the run is waited for, the end never told.
        job.Start(last, &context, [&] { told.push_back(3); });
        go.set_value();
    }
    EXPECT_EQ(last->counted, (std::vector<int>{1, 2, 3}));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, std::vector<int>{2});
}

namespace {

// Released by the first message logged; every message is kept.
std::promise<void>* releasedByMessage = nullptr;
QString logged;

void ReleaseOnMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    logged += text;
    if (releasedByMessage != nullptr)
        std::exchange(releasedByMessage, nullptr)->set_value();
}

} // namespace

// Started again while its run still goes on (before Take): the thread is not
// destroyed while it runs, which would end the process; the broken rule is
// logged, the run waited for, and the new task runs.
TEST(BackgroundJobTest, AStartBeforeTheTakeWaitsForTheRunStillGoing) {
    std::promise<void> go;
    releasedByMessage = &go;
    logged.clear();
    const std::shared_ptr<Counting> first = CountTo(2, go.get_future().share());
    const std::shared_ptr<Counting> second = CountTo(1, Gone());
    Gui::BackgroundJob<Counting> job;
    job.Start(first);
    const QtMessageHandler previous = qInstallMessageHandler(&ReleaseOnMessage);
    job.Start(second);
    qInstallMessageHandler(previous);
    releasedByMessage = nullptr;
    EXPECT_TRUE(logged.contains("still held")) << logged.toStdString();
    EXPECT_EQ(first->counted, (std::vector<int>{1, 2})) << "ran to its end before the next start";
    EXPECT_EQ(job.Held(), second.get());
    EXPECT_EQ(job.Take(), second);
    EXPECT_EQ(second->counted, std::vector<int>{1});
}

namespace {

// Runs out of memory halfway.
struct RunningShort {
    bool started = false;
    void Run() {
        started = true;
        throw std::bad_alloc();
    }
};

} // namespace

// A run that throws ends there, not the process: its end is told and its
// task handed back as far as it got.
TEST(BackgroundJobTest, ARunThatThrowsEndsThereAndIsToldOf) {
    QObject context;
    bool told = false;
    Gui::BackgroundJob<RunningShort> job;
    job.Start(std::make_shared<RunningShort>(), &context, [&] { told = true; });
    const std::shared_ptr<RunningShort> task = job.Take();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }));
}

namespace {

// Starts a job with no room left for a thread's stack (8 MiB): the address
// space as large as it is now and 2 MiB more. Ends the process with 0 when
// the run happened at the start, on this thread, and its end was told, and
// the question whether a thread can be started says no.
[[noreturn]] void StartWithNoRoomForAThread() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2u << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    const bool refused = !Gui::ThreadCanStart();
    QObject context;
    bool told = false;
    Gui::BackgroundJob<Counting> job;
    job.Start(CountTo(2, Gone()), &context, [&] { told = true; });
    const std::shared_ptr<Counting> task = job.Take();
    const bool ran =
        task != nullptr && task->counted == std::vector<int>{1, 2} && task->ranOn == QThread::currentThread();
    QCoreApplication::processEvents();
    std::_Exit(refused && ran && told ? 0 : 1);
}

} // namespace

// No thread to be had: the run happens at the start, its end is told from
// the event loop, and waiting for it returns; a start of the application
// that asks first is told so.
TEST(BackgroundJobDeathTest, WithNoThreadToBeHadTheRunHappensAtTheStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own mappings need the room the limit takes away";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithNoRoomForAThread(), testing::ExitedWithCode(0), "");
    // Asked after: the death test's own process runs this test again up to
    // the line above, and a thread ended here leaves its stack for the next.
    EXPECT_TRUE(Gui::ThreadCanStart()) << "with room for one, a thread can be started";
}
