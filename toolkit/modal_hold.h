// Modal windows held back while the application must not wait on a person:
// during the quit's saves nothing modal opens (its nested event loop would
// hold the saves' steps behind a box no one may answer in time). What would
// open meanwhile is kept, in its order, and opened once the hold ends, or
// dropped where no one may be there to answer it.
#pragma once

#include <functional>

namespace ModalHold {

// Whether modal windows are held back now.
bool Held();
// Holds them back from now on.
void Hold();
// Ends the hold. Where `open`, what was held back opens now, here, one
// after the other (each returns once answered); else it is dropped.
void Release(bool open);
// Runs `open` now, or keeps it for the end of the hold.
void Open(std::function<void()> open);

} // namespace ModalHold
