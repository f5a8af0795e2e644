// The copy's address: taking it, asking the copy that holds it to come
// forward, answering later starts, and what the application does with a
// claim. What the lock file decides is single_copy_lock.cpp's.
#include "single_copy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "engine/app_info.h"
#include "messages.h"

namespace Shell {

namespace {

using namespace std::chrono_literals;

// What a later start asks, and what the running copy answers.
constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";
constexpr char kEnding[] = "ending\n";
// The longest line either side reads.
constexpr qint64 kLongestLine = 64;
// How long the running copy waits for a caller's question, read as it
// comes in: a caller that sends nothing costs the window nothing.
constexpr auto kCallerPatience = 2000ms;
// Callers read at once; an older one is let go for a newer one.
constexpr std::size_t kMostCallers = 8;
// How often a later start looks again while the copy it met is starting
// or quitting.
constexpr auto kLookAgain = 50ms;
constexpr auto kLookAgainWhileEnding = 100ms;
// A name held by a socket that refuses every connection this long is no
// copy's: a copy listens as soon as it has the name.
constexpr int kRefusalsTaken = 20;

// The copy's address is a name of the system's (a socket in the abstract
// namespace), not a file: nothing is left behind by a copy that crashed,
// nothing can remove it while the copy runs, and no folder path is too
// long. Anyone on the computer may bind or reach such a name, so each side
// checks who the other is. A plain socket, not Qt's network module: that
// module and the libraries it brings cost every start a few milliseconds
// to load, for a question asked only when a second copy starts.
bool AbstractAddress(const QString& name, sockaddr_un& address, socklen_t& length) {
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() + 1 > static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + bytes.size());
    return true;
}

// The process at the other end of a connected socket.
bool PeerOf(int fd, ucred& peer) {
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer);
}

// Waits up to `wait` for `fd` to be ready for `events`.
bool Ready(int fd, short events, std::chrono::milliseconds wait) {
    pollfd watched{fd, events, 0};
    for (;;) {
        const int n = ::poll(&watched, 1, static_cast<int>(std::max<qint64>(wait.count(), 0)));
        if (n >= 0 || errno != EINTR) {
            return n > 0;
        }
    }
}

std::chrono::milliseconds Left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

// Reads one line of at most kLongestLine bytes before `deadline`.
QByteArray ReadLine(int fd, const QDeadlineTimer& deadline) {
    QByteArray line;
    char c = 0;
    while (line.size() < kLongestLine && !line.endsWith('\n')) {
        if (!Ready(fd, POLLIN, Left(deadline))) {
            return {};
        }
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return {};
        }
        line.append(c);
    }
    return line;
}

bool WriteAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::send(fd, text, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void Close(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

// One later start being read, without waiting for it.
class SingleCopy::Caller final : public QObject {
  public:
    Caller(int fd, QObject* parent) : QObject(parent), fd_(fd), ready_(fd, QSocketNotifier::Read, this) {}
    ~Caller() override {
        ready_.setEnabled(false);
        ::close(fd_);
    }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    int fd() const { return fd_; }
    QSocketNotifier& ready() { return ready_; }
    // Reads what has come; true once the question is whole (or never will be).
    bool ReadOn() {
        char bytes[kLongestLine];
        for (;;) {
            const ssize_t n = ::read(fd_, bytes, sizeof bytes);
            if (n > 0) {
                asked_.append(bytes, n);
                if (asked_.contains('\n') || asked_.size() >= kLongestLine) {
                    return true;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Nothing more for now, or the caller has gone.
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    const QByteArray& asked() const { return asked_; }

  private:
    int fd_;
    QByteArray asked_;
    QSocketNotifier ready_;
};

SingleCopy::SingleCopy(const QString& folder, uid_t user)
    : folder_(folder), user_(user), lock_(QDir(folder).filePath(QStringLiteral("Running.lock"))) {
    // However long the copy runs, its lock stands while it lives: only a
    // lock whose copy is gone may be taken over.
    lock_.setStaleLockTime(0);
}

SingleCopy::~SingleCopy() {
    Release();
}

QString SingleCopy::ServerName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? folder : canonical).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("orvane-q7n-classic-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

SingleCopy::Meeting SingleCopy::Meet() {
    Meeting meeting;
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AbstractAddress(ServerName(folder_), address, length)) {
        meeting.error = ENAMETOOLONG;
        return meeting;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        meeting.error = errno;
        return meeting;
    }
    // Binding is the decision: of all the starts on the folder at one
    // time, exactly one gets the name.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        if (::listen(fd, 8) != 0) {
            meeting.error = errno;
            Close(fd);
            return meeting;
        }
        server_ = fd;
        meeting.met = Meeting::Met::Bound;
        return meeting;
    }
    meeting.error = errno;
    Close(fd);
    if (meeting.error != EADDRINUSE) {
        return meeting;
    }
    // Someone holds the name: who?
    meeting.met = Meeting::Met::Busy;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        meeting.met = Meeting::Met::Unavailable;
        meeting.error = errno;
        return meeting;
    }
    // Connecting to a local socket ends at once: refused where nobody
    // listens, queued where someone does, EAGAIN where its queue is full.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        meeting.error = errno;
        Close(fd);
        return meeting;
    }
    ucred peer{};
    if (!PeerOf(fd, peer)) {
        meeting.error = errno;
        Close(fd);
        return meeting;
    }
    meeting.pid = peer.pid;
    meeting.uid = peer.uid;
    if (peer.uid != user_) {
        // Whatever it would answer, it is no copy of this user's.
        Close(fd);
        meeting.met = Meeting::Met::Foreign;
        return meeting;
    }
    meeting.met = Meeting::Met::Held;
    meeting.fd = fd;
    return meeting;
}

SingleCopy::Claimed SingleCopy::Claim(std::chrono::milliseconds patience) {
    why_.clear();
    QDeadlineTimer deadline(patience);
    pid_t ending = 0; // the copy met that said it is quitting
    int refusals = 0;
    pid_t lastPid = 0;
    for (;;) {
        Meeting met = Meet();
        switch (met.met) {
        case Meeting::Met::Bound:
        case Meeting::Met::Foreign:
        case Meeting::Met::Unavailable:
            return Settle(met);
        case Meeting::Met::Held: {
            refusals = 0;
            if (met.pid == ending) {
                // Asked nothing more: it still runs its quit.
                Close(met.fd);
                QThread::msleep(static_cast<unsigned long>(kLookAgainWhileEnding.count()));
                continue;
            }
            if (ending != 0) {
                // It ended, and another start took the folder meanwhile:
                // that one is asked, with the whole patience.
                ending = 0;
                deadline = QDeadlineTimer(patience);
            }
            lastPid = met.pid;
            const bool asked = WriteAll(met.fd, kComeForward);
            const QByteArray answer = asked ? ReadLine(met.fd, deadline) : QByteArray();
            Close(met.fd);
            if (answer == kCameForward) {
                return Claimed::Forwarded;
            }
            if (answer == kEnding) {
                // It runs until its saves are done, however long a box of
                // its quit waits for the user: it is waited for, and this
                // start runs once it has ended.
                ending = met.pid;
                std::fprintf(stderr, "%s: waiting for the copy that is quitting (process %lld) to end\n",
                             AppInfo::kName, static_cast<long long>(met.pid));
                std::fflush(stderr);
                continue;
            }
            break;
        }
        case Meeting::Met::Busy:
            // Refused: the name was let go between the bind and the
            // connection, or it is held by a socket that listens to nobody.
            if (met.error == ECONNREFUSED && ++refusals >= kRefusalsTaken) {
                met.met = Meeting::Met::Foreign;
                met.uid = static_cast<uid_t>(-1);
                return Settle(met);
            }
            if (ending != 0) {
                // Its queue is full while it quits.
                QThread::msleep(static_cast<unsigned long>(kLookAgainWhileEnding.count()));
                continue;
            }
            break;
        }
        if (deadline.hasExpired()) {
            why_ =
                QStringLiteral("%1 is already running with the data folder \"%2\"%3, but it does not answer. "
                               "Quit it, or end it, and start the application again.")
                    .arg(QString::fromUtf8(AppInfo::kName), QDir::toNativeSeparators(folder_),
                         lastPid > 0 ? QStringLiteral(" (process %1)").arg(lastPid) : QString());
            return Claimed::Refused;
        }
        // The copy met may be between taking its address and answering.
        QThread::msleep(static_cast<unsigned long>(kLookAgain.count()));
    }
}

void SingleCopy::Serve(std::function<Reply()> reply) {
    reply_ = std::move(reply);
    if (server_ < 0 || serving_) {
        return;
    }
    serving_ = std::make_unique<QObject>();
    callers_ = new QObject(serving_.get());
    auto* ready = new QSocketNotifier(server_, QSocketNotifier::Read, serving_.get());
    QObject::connect(ready, &QSocketNotifier::activated, serving_.get(), [this] { Accept(); });
}

void SingleCopy::Accept() {
    for (;;) {
        const int fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A caller of another user is not answered (the address, unlike a
        // file, has no owner).
        ucred peer{};
        if (!PeerOf(fd, peer) || peer.uid != user_) {
            ::close(fd);
            continue;
        }
        if (const QObjectList& callers = callers_->children();
            callers.size() >= static_cast<qsizetype>(kMostCallers)) {
            delete callers.constFirst();
        }
        auto* caller = new Caller(fd, callers_);
        QObject::connect(&caller->ready(), &QSocketNotifier::activated, caller, [this, caller] {
            if (caller->ReadOn()) {
                caller->ready().setEnabled(false);
                Answer(caller);
                caller->deleteLater();
            }
        });
        QTimer::singleShot(kCallerPatience, caller, [caller] { caller->deleteLater(); });
        // A later start writes its question as soon as it is connected:
        // it is usually there already.
        if (caller->ReadOn()) {
            caller->ready().setEnabled(false);
            Answer(caller);
            delete caller;
        }
    }
}

void SingleCopy::Answer(Caller* caller) {
    if (caller->asked() != kComeForward || !reply_) {
        return;
    }
    switch (reply_()) {
    case Reply::CameForward:
        WriteAll(caller->fd(), kCameForward);
        break;
    case Reply::Ending:
        WriteAll(caller->fd(), kEnding);
        break;
    case Reply::NotShown:
        break; // asked again
    }
}

void SingleCopy::Release() {
    // The lock goes first: a start that gets the address next finds the
    // folder free.
    if (lock_.isLocked()) {
        lock_.unlock();
    }
    serving_.reset();
    callers_ = nullptr;
    Close(server_);
}

std::optional<int> ClaimFolder(SingleCopy& single, Messages& messages) {
    switch (single.Claim()) {
    case SingleCopy::Claimed::First:
        return std::nullopt;
    case SingleCopy::Claimed::Forwarded:
        return 0;
    case SingleCopy::Claimed::Doubtful:
        if (!messages.Ask(single.Why(), QStringLiteral("Start Anyway"), QStringLiteral("Quit"))) {
            return 1;
        }
        single.TakeOver();
        return std::nullopt;
    case SingleCopy::Claimed::Refused:
        messages.Show(single.Why());
        return 1;
    }
    return 1;
}

bool BringForward(QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // A box or dialog open over it is what the user has to answer first.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
    return window->isVisible();
}

} // namespace Shell
