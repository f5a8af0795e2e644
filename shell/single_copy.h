// One running copy of the application per data folder. Two copies on one
// folder would each save their own state and tape at quit, the last one
// overwriting the other's unseen; so a second start hands itself to the
// copy already running, which comes forward, and ends. Copies with
// different data folders (another user, another XDG_DATA_HOME) run side by
// side: the lock and the copy's address are both made from the folder.
//
// Two marks tell that a copy runs. The copy's address, a socket name that
// only one process at a time can hold, is the one this computer decides
// by: taking it cannot half succeed, and it goes with the process however
// that ends. The lock file "Running.lock" in the folder names the copy's
// computer and process, for copies on other computers that share the
// folder. A start that holds the address runs even where the lock cannot
// be written (a full disk, a read-only folder, a lock removed by hand);
// one that cannot hold the address runs only on the lock, and a start that
// has neither does not run.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

class QWidget;

namespace Shell {

class Messages;

class SingleCopy final {
  public:
    enum class Claimed {
        First,     // this copy runs on the folder; later starts reach it
        Forwarded, // the copy running on the folder was asked to come forward
        Doubtful,  // the folder's lock names a copy this start cannot judge: ask (Why, TakeOver)
        Refused,   // this start may not run on the folder (Why)
    };

    // What the running copy tells a later start.
    enum class Reply {
        CameForward, // its window is shown, in front of the others
        Ending,      // its quit has begun: the later start runs once it has ended
        NotShown,    // it has no window to show (yet): the later start asks again
    };

    // How long a second start waits for the first one to answer: long
    // enough for a first copy still starting (the two clicks of a double
    // start). A copy that is quitting is waited for until it has ended.
    static constexpr std::chrono::milliseconds kPatience{10000};

    // `folder` is the data folder, which exists. Only processes of `user`
    // are answered, and only their answers believed.
    explicit SingleCopy(const QString& folder, uid_t user = ::getuid());
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Takes the folder for this copy, or asks the copy holding it to come
    // forward. A lock left by a copy that ended without letting it go (a
    // crash, a kill) is taken over at once.
    Claimed Claim(std::chrono::milliseconds patience = kPatience);
    // After Doubtful, when the user chose to start all the same: this copy
    // runs on the folder, taking its lock file over (a folder or another
    // kind of file in its place is left as it is).
    void TakeOver();
    // For the user: why the last claim was Doubtful or Refused.
    const QString& Why() const { return why_; }

    // From now on each later start on the folder is answered what `reply`
    // says, called from the event loop. The folder is let go when this
    // object goes.
    void Serve(std::function<Reply()> reply);

    // The address the copy on `folder` answers at: a name any program on
    // the computer may take or call.
    static QString ServerName(const QString& folder);

  private:
    // What a claim met at the copy's address.
    struct Meeting {
        enum class Met {
            Bound,       // this copy holds the address
            Held,        // a process of this user holds it: `fd` is connected to it
            Busy,        // its holder takes no connection now
            Foreign,     // a process of another user holds it
            Unavailable, // no address can be had
        };
        Met met = Met::Unavailable;
        int fd = -1;
        pid_t pid = 0;
        uid_t uid = 0;
        int error = 0;
    };
    class Caller;
    Meeting Meet();
    // What the lock file "Running.lock" decides once the address has said
    // what it could.
    Claimed Settle(const Meeting& met);
    void Accept();
    void Answer(Caller* caller);
    // Lets the folder go: its lock, then its address.
    void Release();

    QString folder_;
    uid_t user_;
    QLockFile lock_;
    // The listening socket; -1 while none.
    int server_ = -1;
    // Parent of the socket's notifier and of `callers_`, whose only
    // children are the callers being read, oldest first.
    std::unique_ptr<QObject> serving_;
    QObject* callers_ = nullptr;
    std::function<Reply()> reply_;
    QString why_;
    bool lockIsFile_ = true; // as found by the last claim
};

// Claims `single`'s folder: tells the user what keeps this start from
// running on it, and asks whether to start all the same where the folder's
// lock names a copy that cannot be reached from here. Returns the exit code
// of a start that ends (0 when the running copy came forward), which lets
// the folder go as `single` goes, or nothing when this copy runs.
std::optional<int> ClaimFolder(SingleCopy& single, Messages& messages);

// Shows `window` unminimised, raised above the others and active; a modal
// window open over it comes with it. Returns whether it is shown.
bool BringForward(QWidget* window);

} // namespace Shell
