#include "pool_threads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace Gui {

int KeepPoolThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Each task holds its thread until all have started: otherwise the pool
    // would hand the next task to a thread already free instead of starting
    // another. Shared, as a task that never ran is never freed.
    struct Gate {
        QSemaphore started;
        QSemaphore go;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < count; ++i) {
        pool->start([gate] {
            gate->started.release();
            gate->go.acquire();
        });
    }
    int running = 0;
    while (running < count && gate->started.tryAcquire(1, running == 0 ? 2000 : 200)) {
        ++running;
    }
    gate->go.release(count);
    return running;
}

} // namespace Gui
