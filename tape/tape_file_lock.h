// The lock a save holds on the tape file while it adds rows to it, and
// what another program's lock on it is.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace TapeStore {

// Another program's lock on the file, as the save found it.
struct LockHolder {
    // A read lock: a reader (a backup, a viewer) that writes nothing, but
    // would read the file in the middle of a change.
    bool reads = false;
    // Its process, where the system tells it; 0 when it does not (a lock
    // of another computer, or one of an open file description).
    pid_t pid = 0;
    // The process's name, where it could be read; else empty.
    QString program;
};

// How long a save waits for another program to let go of the file before
// the rows go elsewhere: long enough for a backup or a viewer that reads
// it for a moment, short enough for a quit.
inline constexpr std::chrono::seconds kLockWait{3};

// Takes the write lock over the whole of the file open as fd, as an open
// file description's lock: it is held until the last descriptor of that
// opening is closed, whatever other descriptors of the file the process
// opens and closes meanwhile (closing any one of them would drop a record
// lock). Other programs' locks, record locks (fcntl F_SETLK and F_SETLKW,
// lockf) and open file descriptions' alike, conflict with it both ways:
// theirs are refused or wait while it is held, and it is not taken while
// one of theirs is. Asked again every 50 ms for up to `wait`, each time
// noted as progress. Returns the lock that kept it from being taken;
// nothing once it is held, or when neither the system nor the file system
// gives locks (the save then goes on unlocked).
std::optional<LockHolder> LockForWriting(int fd, std::chrono::milliseconds wait = {});

// "Another program" with what is known of it: "Another program (\"rsync\",
// process 4321)".
QString AnotherProgram(const LockHolder& holder);

} // namespace TapeStore
