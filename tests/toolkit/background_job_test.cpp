// A task run on a thread of its own: what the run wrote is handed back whole,
// its end is told on the owner's event loop, and a run whose job has moved on
// or gone is not told of.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <future>
#include <memory>
#include <vector>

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
