#include "tape_load.h"

#include <exception>
#include <system_error>
#include <utility>

namespace Gui {

struct TapeLoad::Shared {
    std::atomic<TapeStore::LoadWanted> wanted{TapeStore::LoadWanted::Rows};
    // Read and written on the receiver's thread only.
    bool current = true;
    Done done;
};

TapeLoad::TapeLoad(QObject* receiver, Reader read, Done done) : shared_(std::make_shared<Shared>()) {
    shared_->done = std::move(done);
    const auto work = [receiver, read = std::move(read), shared = shared_] {
        auto result = std::make_shared<TapeStore::LoadResult>();
        try {
            *result = read(shared->wanted);
        } catch (const std::exception&) {
            // No room for the rows: as a reading that failed before any row.
            *result = {{}, TapeStore::LoadStatus::Partial};
        }
        if (shared->wanted.load(std::memory_order_relaxed) == TapeStore::LoadWanted::Nothing)
            return;
        // Posted, so the result crosses to the receiver's thread through its
        // event queue; the receiver lives until this thread has been joined.
        QMetaObject::invokeMethod(
            receiver,
            [shared, result] {
                if (shared->current)
                    shared->done(std::move(*result));
            },
            Qt::QueuedConnection);
    };
    try {
        thread_ = std::jthread(work);
    } catch (const std::system_error&) {
        // No thread to be had: read here, handed back the same way.
        work();
    }
}

TapeLoad::~TapeLoad() {
    shared_->current = false;
    shared_->wanted.store(TapeStore::LoadWanted::Nothing, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

void TapeLoad::DropRows() {
    TapeStore::LoadWanted rows = TapeStore::LoadWanted::Rows;
    shared_->wanted.compare_exchange_strong(rows, TapeStore::LoadWanted::StatusOnly,
                                            std::memory_order_relaxed);
}

} // namespace Gui
