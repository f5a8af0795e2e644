// A task run on a thread of its own, handed back on the event loop's thread.
// While the thread runs, the task belongs to it: the owner reads only what
// the run never writes, and takes the rest once Wait or Take has returned.
// No Qt object is made on the thread for use on another. The end of the run
// is handed over through a future of our own, not only through QThread's
// wait: what the run wrote is then ordered before what the owner reads in
// a way a thread checker sees, which it cannot see through Qt.
#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <future>
#include <memory>
#include <new>
#include <utility>

namespace Gui {

// Whether `thread`, just started, runs or has run: one the system could not
// make (the system's limit on threads, or memory) never does.
inline bool ThreadStarted(const QThread& thread) {
    return thread.isRunning() || thread.isFinished();
}

// Whether a thread can be started now: one is, and waited for. The C
// library keeps the stack of a thread that has ended for the next one,
// which then needs no new room.
inline bool ThreadCanStart() {
    try {
        const std::unique_ptr<QThread> thread(QThread::create([] {}));
        thread->start();
        const bool started = ThreadStarted(*thread);
        thread->wait();
        return started;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// `Task` has a `void Run()`. One run at a time: Start is called only while
// no task is held (none started yet, or the last one taken). A start that
// breaks the rule says so on the log and waits for the last run to end:
// destroying a thread while it runs would end the process.
template <typename Task> class BackgroundJob {
  public:
    BackgroundJob() = default;
    // Waits for a run still going: it is never abandoned.
    ~BackgroundJob() { Wait(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts task->Run() on a new thread. Once it has ended, `ended` is
    // called from the event loop of `context`, which must live on the
    // owner's thread: also when the task has been taken by then, but not
    // once this job has been started again or destroyed. Where no thread can
    // be had (the system's limit on threads, or memory), the run happens
    // here, before Start returns, and `ended` is called all the same.
    // A run that throws (memory ran short) ends there: its task is handed
    // back as far as it got, and nothing escapes the thread, which would end
    // the process. Memory running short before the run starts throws
    // std::bad_alloc from here with nothing started and the job as it was.
    void Start(std::shared_ptr<Task> task, QObject* context = nullptr, std::function<void()> ended = {}) {
        if (task_) {
            qWarning("BackgroundJob: started while the last task is still held; its run is waited for"
                     " and the task dropped");
            Wait();
        }
        // Everything the run needs is made before the job takes it.
        auto runMark = std::make_shared<const int>(0);
        auto ran = std::make_shared<std::promise<void>>();
        std::future<void> ranEnd = ran->get_future();
        const auto run = [task, ran] {
            try {
                task->Run();
            } catch (...) {
            }
            ran->set_value();
        };
        const auto tell = [run = std::weak_ptr<const int>(runMark), ended] {
            if (!run.expired())
                ended();
        };
        std::unique_ptr<QThread> thread(QThread::create(run));
        if (context != nullptr && ended)
            QObject::connect(thread.get(), &QThread::finished, context, tell);
        task_ = std::move(task);
        run_ = std::move(runMark);
        ran_ = std::move(ranEnd);
        thread_ = std::move(thread);
        thread_->start();
        // A thread that started is running or finished from here on; one
        // that could not be made is neither, and never runs.
        if (ThreadStarted(*thread_))
            return;
        thread_.reset();
        run();
        if (context != nullptr && ended)
            QMetaObject::invokeMethod(context, tell, Qt::QueuedConnection);
    }

    // The task started and not yet taken, whether its run has ended or
    // not; null when there is none.
    Task* Held() const { return task_.get(); }
    // Waits for the run to end, if there is one.
    void Wait() {
        if (thread_)
            thread_->wait();
        if (ran_.valid())
            ran_.get();
    }
    // Waits for the run to end and hands its task over; null when no task
    // is held.
    std::shared_ptr<Task> Take() {
        Wait();
        thread_.reset();
        return std::move(task_);
    }

  private:
    std::shared_ptr<Task> task_;
    std::unique_ptr<QThread> thread_;
    std::future<void> ran_; // ready once the run has ended
    // Made anew at each start: what a finished run queued checks it is
    // still the last run of a living job.
    std::shared_ptr<const int> run_;
};

} // namespace Gui
