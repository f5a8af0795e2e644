#include "tape_load.h"

#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "toolkit/hand_off.h"

namespace Gui {

struct TapeLoad::Shared {
    // Read and written on the receiver's thread only.
    bool current = true;
    Done done;
};

TapeLoad::TapeLoad(QObject* receiver, Reader read, Done done) : shared_(std::make_shared<Shared>()) {
    shared_->done = std::move(done);
    // Made before the reading, so that a reading that runs out of memory
    // can still be handed back.
    auto result = std::make_shared<TapeStore::LoadResult>();
    const auto work = [receiver, read = std::move(read), shared = shared_, result](std::stop_token stop) {
        try {
            *result = read(stop);
        } catch (const std::bad_alloc&) {
            // What was read is freed as the reading unwinds: no row is left
            // of it, and the file must be known to hold more than the tape.
            *result = {{}, TapeStore::LoadStatus::NoMemory, 0, std::nullopt};
        } catch (const std::exception&) {
            *result = {{}, TapeStore::LoadStatus::Partial, 0, std::nullopt};
        }
        if (stop.stop_requested())
            return;
        // Posted, so the result crosses to the receiver's thread through its
        // event queue; the receiver lives until this thread has been joined.
        // Nothing may leave the thread: with no room even to post, the tape
        // goes on as one whose file is still being read, which a save
        // treats as a file it keeps.
        try {
            PostTo(receiver, [shared, result] {
                // Nothing crosses the event loop either: `done` takes the
                // rows before it tells anything, and a note it has no room
                // to make is not told.
                try {
                    if (shared->current)
                        shared->done(std::move(*result));
                } catch (const std::bad_alloc&) {
                }
            });
        } catch (...) {
        }
    };
    try {
        thread_ = std::jthread(work);
    } catch (const std::system_error&) {
        // No thread to be had: read here, handed back the same way.
        work(std::stop_token{});
    }
}

TapeLoad::~TapeLoad() {
    shared_->current = false;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

} // namespace Gui
