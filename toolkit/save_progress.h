// A count of the pieces of work a save has got done, so that a watchdog can
// tell a save that is slow from one that is stuck. Read from a signal
// handler: lock-free, nothing but an atomic count.
//
// And where the work of a save that may wait long on the disk runs: the
// caller that asks for a save says so with a Runner, or takes the save in
// its two halves (Halves) and runs the work where it likes, so the thread is
// chosen where it shows. The file code itself is plain code that runs where
// it is called (GuardedFile, TapeStore).
#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace SaveProgress {

inline std::atomic<unsigned> done{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// A piece of a save is done: a part of a file written or read, a file saved.
// Safe on any thread.
inline void Note() {
    done.fetch_add(1, std::memory_order_relaxed);
}

inline unsigned Count() {
    return done.load(std::memory_order_relaxed);
}

// Runs a save's work on its file (writes, syncs, a file read through, the
// checks between them) to its end, and returns once it has ended; an
// exception the work throws comes out of the runner. A runner may run it on
// another thread and wait for it: the work then touches only what it was
// given, and the caller keeps everything else the work reads from changing
// until it has ended. (The quit, which must not wait, takes the save in its
// Halves instead.)
using Runner = std::function<void(const std::function<void()>& work)>;

// A save whose text has been made: `work` writes it (and may run on another
// thread, touching only what it holds), then `finish`, on the caller's
// thread once the work has ended, returns the message of a failed save or an
// empty text. An exception the work threw is its to catch, or the caller's
// to hand to `finish`'s caller; `finish` runs once, after the work.
struct Halves {
    std::function<void()> work;
    std::function<QString()> finish;
};

// `work` through `runner`; with no runner, here.
inline void Run(const Runner& runner, const std::function<void()>& work) {
    if (runner)
        runner(work);
    else
        work();
}

// Both halves of `save`, the work through `runner`.
inline QString Run(const Runner& runner, const Halves& save) {
    if (save.work)
        Run(runner, save.work);
    return save.finish ? save.finish() : QString();
}

} // namespace SaveProgress
