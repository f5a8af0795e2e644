#include "tape_load.h"

#include <exception>
#include <new>
#include <utility>

namespace Gui {

struct TapeLoad::Reading {
    Reader read;
    // Asked to stop from the owner's thread while the reading runs.
    std::stop_source stop;
    TapeStore::LoadResult result;

    void Run() {
        try {
            result = read(stop.get_token());
        } catch (const std::bad_alloc&) {
            // What was read is freed as the reading unwinds: no row is left
            // of it, and the file must be known to hold more than the tape.
            result = {{}, TapeStore::LoadStatus::NoMemory, 0, std::nullopt};
        } catch (const std::exception&) {
            result = {{}, TapeStore::LoadStatus::Partial, 0, std::nullopt};
        }
    }
};

TapeLoad::TapeLoad(QObject* receiver, Reader read, Done done) {
    // Made before the reading, so that a reading that runs out of memory
    // can still be handed back.
    auto reading = std::make_shared<Reading>();
    reading->read = std::move(read);
    job_.Start(std::move(reading), receiver, [this, done = std::move(done)] {
        // Held here: `done` may end this object.
        const std::shared_ptr<Reading> ended = job_.Take();
        // Nothing crosses the event loop: `done` takes the rows before it
        // tells anything, and a note it has no room to make is not told.
        try {
            done(std::move(ended->result));
        } catch (const std::bad_alloc&) {
        }
    });
}

TapeLoad::~TapeLoad() {
    if (Reading* reading = job_.Held())
        reading->stop.request_stop();
}

} // namespace Gui
