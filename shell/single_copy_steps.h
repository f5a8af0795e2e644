// The moments of a claim on a data folder at which another start may come:
// between two of its system calls. Each claim calls ClaimStepReached as it
// comes to one. The program's own (single_copy_steps.cpp) does nothing; a
// test program links one of its own in its place, which the linker takes
// before the library's, to hold the claim there while another start runs.
#pragma once

namespace Shell {

enum class ClaimStep {
    // The meeting place, in its order:
    PlaceOpened,    // its lock file opened, not locked yet
    PlaceLocked,    // locked, its socket not made yet
    PlaceListening, // its socket made and listening
    // The folder's lock file, taken, in its order:
    LockMadeAside,  // made under a name of its own, not locked yet
    LockReadyAside, // locked, written and on the disk, not in place yet
    LockPlaced,     // in place, still under its other name too
    LockTaken,      // in place alone
    // A lock file that stands:
    StandingRead,   // read, whether it is held not asked yet
    LeftLockLocked, // one left behind, locked to be removed, not removed yet
};

void ClaimStepReached(ClaimStep step);

} // namespace Shell
