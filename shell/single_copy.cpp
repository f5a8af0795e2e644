// The claim on a data folder as later starts meet the running copy: the
// looks at the meeting place, the question to come forward, the wait for a
// copy that quits; and the running copy's side, answering later starts and
// keeping its lock file. What the lock file decides is single_copy_lock.cpp's,
// the meeting place single_copy_meeting.cpp's.
#include "single_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/socket.h>

#include "engine/app_info.h"
#include "toolkit/file_calls.h"

namespace Shell {

namespace {

using namespace std::chrono_literals;

// What a later start asks, and what the running copy answers.
constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";
constexpr char kEnding[] = "ending\n";
// The longest line either side reads.
constexpr qsizetype kLongestLine = 64;
// How long the running copy waits for a caller's question, read as it
// comes in: a caller that sends nothing costs the window nothing.
constexpr auto kCallerPatience = 2000ms;
// Callers read at once; an older one is let go for a newer one.
constexpr std::size_t kMostCallers = 8;
// How often a later start looks again while the copy it met is starting
// or has not answered yet, and while it quits.
constexpr auto kLookAgain = 50ms;
constexpr auto kLookAgainWhileEnding = 100ms;
// How often the running copy looks at its folder, meeting place and lock
// file besides when the system tells it of a change, which a folder shared
// over the network does not.
constexpr auto kLookAtLock = 10s;
// How long a data folder that has gone is left missing before it is made
// again: a folder moved away for a moment (another one put in its place)
// does not find a new one in its way.
constexpr auto kFolderGrace = 1s;

bool Sleep(std::chrono::milliseconds span, pid_t) {
    QThread::msleep(static_cast<unsigned long>(span.count()));
    return true;
}

enum class Line { Whole, More, Closed };

// Reads what has come on `fd` (which does not block) into `line`, up to its
// end or kLongestLine bytes.
Line ReadWhatCame(int fd, QByteArray& line) {
    char bytes[kLongestLine];
    for (;;) {
        const ssize_t n = ::read(fd, bytes, static_cast<size_t>(kLongestLine - line.size()));
        if (n > 0) {
            line.append(bytes, n);
            if (line.contains('\n') || line.size() >= kLongestLine) {
                return Line::Whole;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Line::More : Line::Closed;
    }
}

// Told on the standard error once for each copy a start waits for.
pid_t WaitsForEnd(pid_t pid, pid_t before) {
    if (pid != before) {
        std::fprintf(stderr, "%s: waiting for the copy that is quitting (process %lld) to end\n",
                     AppInfo::kName, static_cast<long long>(pid));
        std::fflush(stderr);
    }
    return pid;
}

} // namespace

// One later start being read, without waiting for it.
class SingleCopy::Caller final : public QObject {
  public:
    Caller(UniqueFd fd, QObject* parent)
        : QObject(parent), fd_(std::move(fd)), ready_(fd_.get(), QSocketNotifier::Read, this) {}
    ~Caller() override { ready_.setEnabled(false); }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    int fd() const { return fd_.get(); }
    QSocketNotifier& ready() { return ready_; }
    // Reads what has come; true once the question is whole (or never will be).
    bool ReadOn() { return ReadWhatCame(fd_.get(), asked_) != Line::More; }
    const QByteArray& asked() const { return asked_; }

  private:
    UniqueFd fd_;
    QByteArray asked_;
    QSocketNotifier ready_;
};

SingleCopy::SingleCopy(const QString& folder, uid_t user)
    : folder_(folder), user_(user), meeting_(folder, user),
      lock_(QDir(folder).filePath(QStringLiteral("Running.lock"))) {}

SingleCopy::~SingleCopy() {
    Release();
}

SingleCopy::Claimed SingleCopy::Claim(std::chrono::milliseconds patience, const Pause& given) {
    why_.clear();
    const Pause pause = given ? given : Pause(&Sleep);
    QDeadlineTimer deadline(patience);
    pid_t ending = 0; // the copy met that said it quits
    pid_t called = 0; // the last copy called, for the user
    for (;;) {
        const MeetingPlace::Look look = meeting_.TakeOrCall();
        switch (look.found) {
        case MeetingPlace::Found::Taken:
        case MeetingPlace::Found::Foreign:
        case MeetingPlace::Found::Unavailable:
            if (const std::optional<Claimed> claimed = DecideByLock(look)) {
                return *claimed;
            }
            // Its lock file says that the copy on the folder quits, which
            // this start could not meet: waited for as one met here is.
            // The place is let go meanwhile, so that other starts here wait
            // for that copy too, not for this start.
            meeting_.Leave();
            ending = WaitsForEnd(quitting_, ending);
            if (!pause(kLookAgainWhileEnding, ending)) {
                return Claimed::GivenUp;
            }
            continue;
        case MeetingPlace::Found::Ending:
            // However long its saves take, or a box of its quit waits for
            // the user: this start runs once it has ended.
            ending = WaitsForEnd(look.pid, ending);
            if (!pause(kLookAgainWhileEnding, ending)) {
                return Claimed::GivenUp;
            }
            continue;
        case MeetingPlace::Found::Called:
        case MeetingPlace::Found::NotCalled:
            if (look.pid != 0 && look.pid == ending) {
                // It said it quits, and still runs its quit: asked nothing more.
                if (!pause(kLookAgainWhileEnding, ending)) {
                    return Claimed::GivenUp;
                }
                continue;
            }
            if (ending != 0) {
                // It ended, and another start took the folder meanwhile:
                // that one is asked, with the whole patience.
                ending = 0;
                deadline = QDeadlineTimer(patience);
            }
            called = look.pid != 0 ? look.pid : called;
            if (look.found == MeetingPlace::Found::Called) {
                switch (AskToComeForward(look, deadline, pause)) {
                case Heard::CameForward:
                    return Claimed::Forwarded;
                case Heard::Ending:
                    ending = WaitsForEnd(look.pid, 0);
                    continue;
                case Heard::GaveUp:
                    return Claimed::GivenUp;
                case Heard::Nothing:
                    break;
                }
            }
            break;
        }
        if (deadline.hasExpired()) {
            return NotAnswered(called);
        }
        // The copy met may be between taking the place and answering.
        if (!pause(kLookAgain, 0)) {
            return Claimed::GivenUp;
        }
    }
}

SingleCopy::Heard SingleCopy::AskToComeForward(const MeetingPlace::Look& look, const QDeadlineTimer& deadline,
                                               const Pause& pause) {
    if (FileCalls::SendAll(look.call.get(), kComeForward) != 0) {
        return Heard::Nothing;
    }
    QByteArray answer;
    for (;;) {
        switch (ReadWhatCame(look.call.get(), answer)) {
        case Line::Whole:
            if (answer == kCameForward) {
                return Heard::CameForward;
            }
            return answer == kEnding ? Heard::Ending : Heard::Nothing;
        case Line::Closed:
            return Heard::Nothing; // it has no window to show yet, or let the call go
        case Line::More:
            break;
        }
        // A copy whose quit began after the call says so without answering.
        if (look.pid != 0 && meeting_.EndingHolder() == look.pid) {
            return Heard::Ending;
        }
        if (deadline.hasExpired()) {
            return Heard::Nothing;
        }
        if (!pause(kLookAgain, 0)) {
            return Heard::GaveUp;
        }
    }
}

SingleCopy::Claimed SingleCopy::NotAnswered(pid_t pid) {
    return Refuse(
        QStringLiteral("%1 is already running with the data folder \"%2\"%3, but it does not answer. "
                       "Quit it, or end it, and start the application again.")
            .arg(QString::fromUtf8(AppInfo::kName), QDir::toNativeSeparators(folder_),
                 pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString()));
}

void SingleCopy::Serve(std::function<Reply()> reply) {
    reply_ = std::move(reply);
    if (serving_) {
        return;
    }
    serving_ = std::make_unique<QObject>();
    callers_ = new QObject(serving_.get());
    ListenForCallers();
    watch_ = new QFileSystemWatcher(serving_.get());
    QObject::connect(watch_, &QFileSystemWatcher::directoryChanged, serving_.get(), [this] { Keep(true); });
    Watch();
    auto* looks = new QTimer(serving_.get());
    QObject::connect(looks, &QTimer::timeout, serving_.get(), [this] { Keep(false); });
    looks->start(kLookAtLock);
}

void SingleCopy::AnnounceEnding() {
    if (serving_) {
        Keep(false);
    }
    meeting_.AnnounceEnding();
    lock_.AnnounceEnding();
}

void SingleCopy::ListenForCallers() {
    delete std::exchange(ready_, nullptr);
    if (meeting_.Listening() >= 0) {
        ready_ = new QSocketNotifier(meeting_.Listening(), QSocketNotifier::Read, serving_.get());
        QObject::connect(ready_, &QSocketNotifier::activated, serving_.get(), [this] { AcceptCallers(); });
    }
}

void SingleCopy::Keep(bool grace) {
    if (!QFileInfo(folder_).isDir()) {
        if (grace) {
            if (!std::exchange(graceDue_, true)) {
                QTimer::singleShot(kFolderGrace, serving_.get(), [this] {
                    graceDue_ = false;
                    Keep(false);
                });
            }
            return;
        }
        // Made again as the start makes it: the quit's saves go there.
        QDir().mkpath(folder_);
    }
    // The old socket is closed once a new one listens: its notifier goes
    // first.
    if (meeting_.Misplaced()) {
        delete std::exchange(ready_, nullptr);
        meeting_.KeepInPlace();
        ListenForCallers();
    }
    KeepLock();
    Watch();
}

void SingleCopy::Watch() {
    const QStringList watched = watch_->files() + watch_->directories();
    // Folders, which tell of what is made, removed or renamed in them, and of
    // their own end: the one above the data folder, of one made in its place.
    // (A file that is removed while this copy holds it open tells nothing.)
    for (const QString& path : {QFileInfo(folder_).absolutePath(), folder_, meeting_.Folder()}) {
        if (!watched.contains(path) && QFileInfo::exists(path)) {
            watch_->addPath(path);
        }
    }
}

void SingleCopy::AcceptCallers() {
    for (;;) {
        UniqueFd fd(::accept4(meeting_.Listening(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A caller of another user is not answered.
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer) ||
            peer.uid != user_) {
            continue;
        }
        if (const QObjectList& callers = callers_->children();
            callers.size() >= static_cast<qsizetype>(kMostCallers)) {
            delete callers.constFirst();
        }
        auto* caller = new Caller(std::move(fd), callers_);
        QObject::connect(&caller->ready(), &QSocketNotifier::activated, caller, [this, caller] {
            if (caller->ReadOn()) {
                caller->ready().setEnabled(false);
                AnswerCaller(caller);
                caller->deleteLater();
            }
        });
        QTimer::singleShot(kCallerPatience, caller, [caller] { caller->deleteLater(); });
        // A later start writes its question as soon as it is connected:
        // it is usually there already.
        if (caller->ReadOn()) {
            caller->ready().setEnabled(false);
            AnswerCaller(caller);
            delete caller;
        }
    }
}

void SingleCopy::AnswerCaller(Caller* caller) {
    if (caller->asked() != kComeForward || !reply_) {
        return;
    }
    switch (reply_()) {
    case Reply::CameForward:
        FileCalls::SendAll(caller->fd(), kCameForward);
        break;
    case Reply::Ending:
        FileCalls::SendAll(caller->fd(), kEnding);
        break;
    case Reply::NotShown:
        break; // asked again
    }
}

void SingleCopy::KeepLock() {
    switch (lock_.KeepInPlace()) {
    case RunningLock::Fate::InPlace:
    case RunningLock::Fate::None:
    case RunningLock::Fate::Lost:
    case RunningLock::Fate::PutBack:
        break;
    case RunningLock::Fate::Replaced:
        if (!std::exchange(toldReplaced_, true)) {
            const RunningLock::Standing standing = lock_.LookAtStanding();
            std::fprintf(
                stderr,
                "%s: the lock file \"%s\" was replaced by another copy's (process %lld on \"%s\"): each "
                "copy may save over the other's files\n",
                AppInfo::kName, QDir::toNativeSeparators(lock_.Path()).toLocal8Bit().constData(),
                static_cast<long long>(standing.pid), standing.host.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        break;
    }
}

void SingleCopy::Release() {
    // Nothing is put back from here on. The lock goes before the meeting
    // place: a start that takes the place next finds the folder free.
    serving_.reset();
    callers_ = nullptr;
    ready_ = nullptr;
    watch_ = nullptr;
    lock_.Release();
    meeting_.Leave();
}

} // namespace Shell
