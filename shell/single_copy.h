// One running copy of the application per data folder. Two copies on one
// folder would each save their own state and tape at quit, the last one
// overwriting the other's unseen; so a second start hands itself to the
// copy already running, which comes forward, and ends. Copies with
// different data folders (another user, another XDG_DATA_HOME) run side by
// side.
//
// Two marks tell that a copy runs. On this computer, the meeting place
// (single_copy_places.h): a lock that only one process at a time can hold,
// which goes with the process however that ends, in a folder no other user
// can change, and the socket beside it where the copy answers later starts.
// It decides on this computer: taking it cannot half succeed. The lock file
// "Running.lock" in the data folder names the copy's computer and process,
// for starts that cannot meet it (on another computer that shares the
// folder, in a sandbox of its own); the copy puts it back should it
// disappear, and removes it only while it is still its own. A start that
// holds the meeting place runs even where the lock file cannot be written (a
// full disk, a read-only folder); one that cannot have the meeting place
// runs on the lock file alone, and a start that has neither does not run.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

#include "single_copy_places.h"

class QFileSystemWatcher;
class QSocketNotifier;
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
        GivenUp,   // the start was given up while it waited (its pause said so)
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

    // How a claim waits between its looks: for `span`, while the copy it met
    // is starting or has not answered yet (`ending` 0), or while it quits
    // (`ending` its process). Returns false to give the start up.
    using Pause = std::function<bool(std::chrono::milliseconds span, pid_t ending)>;

    // `folder` is the data folder, which exists. Only processes of `user`
    // are answered, and only their answers believed. The meeting place is
    // found from the environment as it is now.
    explicit SingleCopy(const QString& folder, uid_t user = ::getuid());
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Takes the folder for this copy, or asks the copy holding it to come
    // forward. A lock left by a copy that ended without letting it go (a
    // crash, a kill) is taken over at once. Without a `pause` the claim
    // sleeps between its looks.
    Claimed Claim(std::chrono::milliseconds patience = kPatience, const Pause& pause = {});
    // After Doubtful, when the user chose to start all the same: this copy
    // runs on the folder, taking its lock file over (a folder or another
    // kind of file in its place is left as it is).
    void TakeOver();
    // For the user: why the last claim was Doubtful or Refused.
    const QString& Why() const { return why_; }

    // From now on each later start on the folder is answered what `reply`
    // says, called from the event loop; the data folder is made again should
    // it disappear, and the meeting place and the lock file are put back
    // where later starts look for them. The folder is let go when this
    // object goes.
    void Serve(std::function<Reply()> reply);
    // The quit has begun: later starts learn it from now on without asking,
    // also while the event loop that answers them is busy, and also where
    // they cannot meet this copy (by the lock file), and wait for this
    // copy's end. The data folder is made again first, should it have gone,
    // for the quit's saves.
    void AnnounceEnding();

    // The socket later starts reach this copy at; empty where there is none.
    QString Address() const { return meeting_.Address(); }

  private:
    class Caller;
    // What a later start hears when it asks the copy it called.
    enum class Heard { CameForward, Ending, Nothing, GaveUp };
    Heard AskToComeForward(const MeetingPlace::Look& look, const QDeadlineTimer& deadline,
                           const Pause& pause);

    // The steps of the lock file's verdict, once the meeting place has said
    // what it could (single_copy_lock.cpp); nothing where the lock names a
    // copy whose quit has begun (`quitting_`), which this start waits for.
    std::optional<Claimed> DecideByLock(const MeetingPlace::Look& look);
    // The verdict on a lock file that stands, judged as found; nothing when
    // it went meanwhile, or was left behind and is removed now (the lock is
    // taken again), or names a copy that quits (`quitting_`). `alone`: this
    // start holds the meeting place.
    std::optional<Claimed> DecideByStanding(bool alone, const QString& unmet);
    QString WhyUnmet(const MeetingPlace::Look& look) const;
    QString NoLockFileText(RunningLock::Kind kind) const;
    QString RunsUnreachedText(const RunningLock::Standing& standing, const QString& unmet) const;
    QString RunsElsewhereText(const RunningLock::Standing& standing) const;
    QString NamesElsewhereText(const RunningLock::Standing& standing) const;
    Claimed RunsHere(const QString& unmet);
    Claimed AskAbout(const QString& text);
    Claimed Refuse(const QString& text);
    Claimed CannotProve(const QString& lockReason, const QString& unmet);
    Claimed NotAnswered(pid_t pid);

    void AcceptCallers();
    void AnswerCaller(Caller* caller);
    // Keeps the data folder, the meeting place and the lock file where later
    // starts look for them: the folder made again where it has gone (at
    // once, or after a moment, `grace`, in which a folder moved away may be
    // put back), the place and the lock put back, and the place moved to
    // the folder's name as it is now.
    void Keep(bool grace);
    // The lock file's part of Keep.
    void KeepLock();
    // Later starts are accepted at the meeting place's socket as it is now.
    void ListenForCallers();
    // Watches what Keep keeps, where it is not watched yet.
    void Watch();
    // Lets the folder go: its lock, then the meeting place.
    void Release();

    QString folder_;
    uid_t user_;
    MeetingPlace meeting_;
    RunningLock lock_;
    // Parent of the socket's notifier, the lock's watch and `callers_`,
    // whose only children are the callers being read, oldest first.
    std::unique_ptr<QObject> serving_;
    QObject* callers_ = nullptr;
    QSocketNotifier* ready_ = nullptr;    // the listening socket's, a child of `serving_`
    QFileSystemWatcher* watch_ = nullptr; // a child of `serving_`
    bool graceDue_ = false;               // a look after a moment is due
    std::function<Reply()> reply_;
    QString why_;
    bool lockIsFile_ = true;    // as found by the last claim
    bool toldReplaced_ = false; // the lock was found replaced, and it was said
    pid_t quitting_ = 0;        // the copy that quits, as its lock file says
};

// Claims `single`'s folder: tells the user what keeps this start from
// running on it, asks whether to start all the same where the folder's lock
// names a copy that cannot be reached from here, and shows a note while it
// waits for a copy that quits. A signal ends a start that only asks or
// waits (QuitSignals::OnlyAsking). Returns the exit code of a start that
// ends (0 when the running copy came forward), which lets the folder go as
// `single` goes, or nothing when this copy runs.
std::optional<int> ClaimFolder(SingleCopy& single, Messages& messages);

// Shows `window` unminimised, raised above the others and active; a modal
// window open over it comes with it. Returns whether it is shown.
bool BringForward(QWidget* window);

} // namespace Shell
