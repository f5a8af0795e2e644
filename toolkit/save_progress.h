// A count of the pieces of work a save has got done, so that a watchdog can
// tell a save that is slow from one that is stuck. Read from a signal
// handler: lock-free, nothing but an atomic count.
#pragma once

#include <atomic>

namespace SaveProgress {

inline std::atomic<unsigned> done{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// A piece of a save is done: a part of a file written, a file saved.
inline void Note() {
    done.fetch_add(1, std::memory_order_relaxed);
}

inline unsigned Count() {
    return done.load(std::memory_order_relaxed);
}

} // namespace SaveProgress
