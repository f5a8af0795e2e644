// Work posted to the event loop of another thread, with what it carries
// handed over through a lock of our own. Qt orders the call after the post
// through its own queue, which a thread checker cannot see into: without
// the lock, every value the work holds would look written on one thread and
// read on the other with nothing between them.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace Gui {

// Held while a call is posted, and taken for a moment as it starts: never
// held for long, and never while anything else is waited for.
inline std::mutex& HandOffLock() {
    static std::mutex lock;
    return lock;
}

// For what crosses threads through a queued signal instead: called on the
// sending thread after the last write and before the signal, and on the
// receiving thread before the first read.
inline void HandOffFence() {
    const std::lock_guard fence(HandOffLock());
}

// Calls `work` later on the thread of `receiver`, from its event loop;
// never at once, and not at all once the receiver is gone.
template <typename Work> void PostTo(QObject* receiver, Work work) {
    const std::lock_guard posting(HandOffLock());
    QMetaObject::invokeMethod(
        receiver,
        [work = std::move(work)]() mutable {
            { const std::lock_guard taken(HandOffLock()); }
            work();
        },
        Qt::QueuedConnection);
}

} // namespace Gui
