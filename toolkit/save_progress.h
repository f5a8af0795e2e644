// A count of the pieces of work a save has got done, so that a watchdog can
// tell a save that is slow from one that is stuck. Read from a signal
// handler: lock-free, nothing but an atomic count.
//
// And where the work of a save that may wait long on the disk runs: here, or
// wherever the thread that asked for it has said (a quit runs it on a thread
// of its own, so that the window can say what it is saving meanwhile).
#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace SaveProgress {

inline std::atomic<unsigned> done{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// A piece of a save is done: a part of a file written or read, a file saved.
inline void Note() {
    done.fetch_add(1, std::memory_order_relaxed);
}

inline unsigned Count() {
    return done.load(std::memory_order_relaxed);
}

// Runs a piece of slow work to its end, and returns once it has ended: an
// exception it throws comes out of the runner.
using Runner = std::function<void(const std::function<void()>& work)>;

namespace Detail {
inline thread_local const Runner* runner = nullptr;
} // namespace Detail

// While it lives, the slow work of this thread goes through `runner`; the
// runner it replaced, if any, comes back when it goes. Other threads are
// not affected: work asked for on them runs in place.
class RunSlowWork {
  public:
    explicit RunSlowWork(Runner runner) : runner_(std::move(runner)), previous_(Detail::runner) {
        Detail::runner = &runner_;
    }
    ~RunSlowWork() { Detail::runner = previous_; }
    RunSlowWork(const RunSlowWork&) = delete;
    RunSlowWork& operator=(const RunSlowWork&) = delete;

  private:
    Runner runner_;
    const Runner* previous_;
};

// Work of a save that may wait long on the disk (writes, syncs, a file read
// through): run here, or through this thread's runner, which may run it on
// another thread while this one waits. So the work touches only what it was
// given, and nothing this thread does while it waits.
inline void Slow(const std::function<void()>& work) {
    if (const Runner* runner = Detail::runner)
        (*runner)(work);
    else
        work();
}

} // namespace SaveProgress
