// The two places a claim on a data folder looks at, the parts of
// SingleCopy (single_copy.h): the meeting place on this computer, and the
// lock file in the folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "toolkit/file_calls.h"
#include "toolkit/unique_fd.h"

namespace Shell {

// The file calls on a path as the single copy names it.
inline FileIdentity IdentityAt(const QString& path) {
    return FileCalls::IdentityAt(QFile::encodeName(path).constData());
}
using FileCalls::IdentityOf;
inline void RemoveIfStill(const QString& path, const FileIdentity& identity) {
    FileCalls::RemoveIfStill(QFile::encodeName(path).constData(), identity);
}

// Where later starts on a data folder meet the copy running on it, on this
// computer. It lies in a folder that only this user can make anything in:
// "orvane-q7n-classic" in the session's runtime folder ($XDG_RUNTIME_DIR),
// else "orvane-q7n-classic-<user id>" in the temporary folder. No other
// user can take it, so none can stop a start or pass for a copy. Inside, for
// each data folder, named after its device and inode as the folder is now
// (every path to the folder, a link or a bind mount among them, meets the
// same copy):
// - "<device>-<inode>.lock", which the copy holds locked for as long as it
//   runs (the lock goes with the process however it ends). It holds the
//   copy's process id, and "ending" after it once the copy's quit has
//   begun, which a later start reads without asking the copy.
// - "<device>-<inode>.socket", where the copy answers later starts.
// The running copy keeps the place where later starts look for it: made
// again where it was removed, and moved where the data folder was replaced
// by another under its path.
class MeetingPlace final {
  public:
    // What a look at the place found.
    enum class Found {
        Taken,       // this copy holds the place: later starts meet it here
        Ending,      // the copy that holds it quits (`pid`)
        Called,      // a copy holds it and took the call: `call` is connected to it (`pid`)
        NotCalled,   // a copy holds it but takes no call now: it is starting, or its queue is full
        Foreign,     // what took the call is a process of another user (`uid`)
        Unavailable, // no place can be had here: Why()
    };
    struct Look {
        Found found = Found::Unavailable;
        UniqueFd call;
        pid_t pid = 0; // 0 where unknown
        uid_t uid = 0;
    };

    // Later starts of `user` are answered; no place is taken yet.
    MeetingPlace(const QString& dataFolder, uid_t user);
    ~MeetingPlace();
    MeetingPlace(const MeetingPlace&) = delete;
    MeetingPlace& operator=(const MeetingPlace&) = delete;

    // Takes the place, or calls the copy that holds it.
    Look TakeOrCall();
    // Whether the copy that holds the place has said it quits; its process.
    pid_t EndingHolder() const;
    // From now on a later start learns that this copy, which holds the
    // place, quits.
    void AnnounceEnding();
    // While the place is taken: puts it back where later starts look for it
    // now, should it have gone or the data folder have been replaced.
    // Whether the listening socket changed (the old one is closed). Where it
    // cannot be put back now (another start holds it meanwhile), tried again
    // at the next call.
    bool KeepInPlace();
    // Whether KeepInPlace has anything to do.
    bool Misplaced();
    // Lets the place go, its socket first.
    void Leave();

    // The listening socket while the place is taken; -1 otherwise.
    int Listening() const { return listening_.get(); }
    // The socket's path; empty where there is none.
    QString Address() const { return socket_; }
    // The folder the place lies in.
    const QString& Folder() const { return folder_; }
    // For the user: why no place can be had, after Unavailable.
    const QString& Why() const { return why_; }

  private:
    // The names of the place for the data folder as it is now.
    struct Names {
        QString lockFile;
        QString socket;
    };
    std::optional<Names> NamesNow();
    // The folder the place lies in, made where it is missing; false (with
    // Why()) where no folder only this user can change can be had.
    bool PrivateFolder();
    // Listens at `names`, whose lock `held` holds: the place is this copy's
    // (`held` becomes `held_`). Where no socket can be made, nothing changes.
    bool Listen(const Names& names, UniqueFd& held);
    Look Call(pid_t holder);

    QString dataFolder_;
    uid_t user_;
    QString folder_;
    QString lockFile_;
    QString socket_;
    QString why_;
    UniqueFd held_;          // the lock file, locked, while the place is taken
    UniqueFd listening_;     // the socket, while the place is taken
    FileIdentity listensAt_; // the socket's file
    bool ending_ = false;    // its quit has begun
};

// "Running.lock" in the data folder: the process and computer of the copy
// that runs on the folder, for starts that cannot meet it (on another
// computer that shares the folder, in a sandbox with a runtime folder of its
// own). Written as Qt's lock files are, which earlier versions read: the
// process id, the program's name, the host name, the machine's id and the
// boot's id, a line each; "ending" in a line after them once the copy's quit
// has begun. Held locked (flock, and a POSIX lock for file systems that pass
// only those on) for as long as the copy runs, so a lock whose copy has
// ended is one that no process holds. It is made whole and locked under a
// name of its own before it takes its place: no start ever finds it empty,
// or not yet held.
class RunningLock final {
  public:
    enum class Taking {
        Taken,      // this copy's, from now on
        Stands,     // a file, or something else, stands at the path
        NotWritten, // it cannot be made or written here: Error()
    };
    enum class Kind { None, File, Folder, Other };
    // What stands at the path.
    struct Standing {
        Kind kind = Kind::None;
        FileIdentity identity;
        bool read = false; // a process id was read
        qint64 pid = 0;
        QString host;
        QByteArray machine;
        bool held = false;   // a living process holds it locked
        bool ending = false; // its copy's quit has begun
        bool fresh = false;  // made a moment ago, so its copy may be writing it still
    };
    // What became of this copy's lock, looked at while it runs.
    enum class Fate {
        InPlace,  // as it was
        PutBack,  // it had gone, and is made again
        Replaced, // another file stands in its place: left as it is
        Lost,     // it had gone, and cannot be made again now: tried again at the next look
        None,     // this copy took none
    };
    enum class Removal {
        Removed,      // gone
        Changed,      // it is no longer the file found, or another start removes it: look again
        CannotRemove, // it is held, or cannot be removed
    };

    explicit RunningLock(const QString& path);
    // Lets it go, as Release does.
    ~RunningLock();
    RunningLock(const RunningLock&) = delete;
    RunningLock& operator=(const RunningLock&) = delete;

    Taking Take();
    Standing LookAtStanding() const;
    // Removes the lock file `standing` was found, where it is a file that no
    // living process holds and still the one found.
    Removal RemoveUnheld(const Standing& standing);
    // Puts this copy's lock back where it has gone; what became of it.
    Fate KeepInPlace();
    // Removes the lock file, but only while it is this copy's own: one that
    // replaced it is another copy's.
    void Release();
    // From now on the lock file says that this copy's quit has begun, also
    // where it is put back.
    void AnnounceEnding();

    bool Holds() const { return static_cast<bool>(held_); }
    // Why the last Take gave NotWritten: an errno value.
    int Error() const { return error_; }
    const QString& Path() const { return path_; }

  private:
    // Takes the path where hard links cannot be had: made in place, so a
    // start may find it for a moment before it is locked and written.
    Taking TakeInPlace();

    QString path_;
    UniqueFd held_;
    FileIdentity identity_;
    int error_ = 0;
    bool ending_ = false;
};

// Whether a lock file was made on this computer: it names this host, or
// this machine under an older host name.
bool MadeHere(const RunningLock::Standing& standing);

} // namespace Shell
