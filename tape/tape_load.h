// The tape file read on a thread of its own, so that however long the tape
// is, the window takes keys while it is read. What the thread hands back is
// plain data (rows of standard strings and a status); no Qt object is made
// on one thread and used on another.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

#include "tape_store.h"
#include "toolkit/background_job.h"

namespace Gui {

class TapeLoad {
  public:
    // Reads the file, giving up as soon as the token asks it to stop.
    using Reader = std::function<TapeStore::LoadResult(std::stop_token)>;
    using Done = std::function<void(TapeStore::LoadResult)>;

    // Starts `read` on a new thread (here, where none can be had). `done`
    // is called with its result on `receiver`'s thread, from its event
    // loop, while this object lives; `receiver` must outlive this object.
    // A reading that throws hands back no rows: NoMemory when it ran out of
    // memory, Partial otherwise. Short of memory before the reading starts,
    // throws std::bad_alloc with nothing started.
    TapeLoad(QObject* receiver, Reader read, Done done);
    // Asks the reading to stop and waits for its thread, which ends within
    // one piece of the file; `done` is not called after.
    ~TapeLoad();
    TapeLoad(const TapeLoad&) = delete;
    TapeLoad& operator=(const TapeLoad&) = delete;

  private:
    struct Reading;
    BackgroundJob<Reading> job_;
};

} // namespace Gui
