/*
 * Keeps one watch in a file-level std::function: the constructor replaces it, the destructor
 * clears it, and WriteStepReached calls it only while it is set.
 */
#include "tape_write_watch.h"

#include <utility>

namespace {

std::function<void(TapeStore::WriteStep)> watching;

} // namespace

WatchWriteSteps::WatchWriteSteps(std::function<void(TapeStore::WriteStep)> watch) {
    watching = std::move(watch);
}

WatchWriteSteps::~WatchWriteSteps() {
    watching = nullptr;
}

namespace TapeStore {

void WriteStepReached(WriteStep step) {
    if (watching)
        watching(step);
}

} // namespace TapeStore
