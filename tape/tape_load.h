// The tape file read on a thread of its own, so that however long the tape
// is, the window takes keys while it is read. What the thread hands back is
// plain data (rows of standard strings and a status); no Qt object is made
// on one thread and used on another.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "tape_store.h"

namespace Gui {

class TapeLoad {
  public:
    // Reads the file, giving up as soon as the wish it is given says so.
    using Reader = std::function<TapeStore::LoadResult(const std::atomic<TapeStore::LoadWanted>&)>;
    using Done = std::function<void(TapeStore::LoadResult)>;

    // Starts `read` on a new thread. `done` is called with its result on
    // `receiver`'s thread, from its event loop, while this object lives;
    // `receiver` must outlive this object.
    TapeLoad(QObject* receiver, Reader read, Done done);
    // Tells the reading that nothing more is wanted and waits for its thread,
    // which ends within one piece of the file; `done` is not called after.
    ~TapeLoad();
    TapeLoad(const TapeLoad&) = delete;
    TapeLoad& operator=(const TapeLoad&) = delete;

    // Only how the file was found is still wanted: its rows are not made.
    void DropRows();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::jthread thread_;
};

} // namespace Gui
