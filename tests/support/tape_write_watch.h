// Another program at the moments of the tape's writes: this test program
// links its own TapeStore::WriteStepReached, in place of the library's that
// does nothing, and it calls the watch set here.
#pragma once

#include <functional>

#include "tape/tape_write_steps.h"

// While it lives, `watch` is called at each step a write reaches, on the
// thread that writes. One at a time.
class WatchWriteSteps {
  public:
    explicit WatchWriteSteps(std::function<void(TapeStore::WriteStep)> watch);
    ~WatchWriteSteps();
    WatchWriteSteps(const WatchWriteSteps&) = delete;
    WatchWriteSteps& operator=(const WatchWriteSteps&) = delete;
};
