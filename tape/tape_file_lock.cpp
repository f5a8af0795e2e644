/*
 * Takes an exclusive lock on the tape file for a save, and describes whoever holds a conflicting
 * one. LockForWriting tries a non-blocking open-file-description lock. When refused, it asks the
 * system which lock is in the way, notes progress, sleeps 50 ms and tries again until the wait has
 * passed. AnotherProgram turns the holder found into the text the user is shown, using the name
 * ProgramName reads from /proc.
 */
#include "tape_file_lock.h"

#include <QFile>

#include <cerrno>
#include <thread>

#include <fcntl.h>

#include "toolkit/file_calls.h"
#include "toolkit/save_progress.h"

namespace TapeStore {

namespace {

constexpr std::chrono::milliseconds kAskEvery{50};

QString ProgramName(pid_t pid) {
    if (pid <= 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // At most 64 bytes are read; trimmed drops the newline that ends the comm text.
    return QString::fromLocal8Bit(comm.read(64)).trimmed();
}

enum class Attempt { Taken, Refused, NoLocks };

Attempt TryLock(int fd) {
    struct flock lock = FileCalls::WholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return Attempt::Taken;
    // Only EAGAIN or EACCES mean another lock is in the way; any other error is taken as locks not
    // being given at all, so the save goes on unlocked.
    return errno == EAGAIN || errno == EACCES ? Attempt::Refused : Attempt::NoLocks;
}

// The lock in the way of ours; nothing once there is none (let go of since).
// One that cannot be asked about is told as a writer's.
std::optional<LockHolder> HolderOf(int fd) {
    struct flock lock = FileCalls::WholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return LockHolder{};
    if (lock.l_type == F_UNLCK)
        return std::nullopt;
    // A pid not above 0 is kept as 0, which AnotherProgram tells without a process number.
    const pid_t pid = lock.l_pid > 0 ? lock.l_pid : 0;
    return LockHolder{lock.l_type == F_RDLCK, pid, ProgramName(pid)};
}

} // namespace

std::optional<LockHolder> LockForWriting(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (TryLock(fd)) {
        case Attempt::Taken:
        case Attempt::NoLocks:
            return std::nullopt;
        case Attempt::Refused:
            break;
        }
        std::optional<LockHolder> holder = HolderOf(fd);
        if (std::chrono::steady_clock::now() >= until)
            return holder ? holder : LockHolder{};
        if (!holder)
            continue; // let go of between the two questions: asked again at once
        SaveProgress::Note();
        std::this_thread::sleep_for(kAskEvery);
    }
}

QString AnotherProgram(const LockHolder& holder) {
    if (holder.pid <= 0)
        return QStringLiteral("Another program");
    if (holder.program.isEmpty())
        return QStringLiteral("Another program (process %1)").arg(holder.pid);
    return QStringLiteral("Another program (\"%1\", process %2)").arg(holder.program).arg(holder.pid);
}

} // namespace TapeStore
