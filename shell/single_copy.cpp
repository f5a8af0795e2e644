#include "single_copy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Shell {

namespace {

// What a later start asks, and what the running copy answers once it has
// come forward.
constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";
// The longest line either side reads.
constexpr qint64 kLongestLine = 64;

} // namespace

SingleCopy::SingleCopy(const QString& folder)
    : folder_(folder), lock_(QDir(folder).filePath(QStringLiteral("Running.lock"))) {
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
    return QStringLiteral("orvane-q7n-classic-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

SingleCopy::Claimed SingleCopy::Claim(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    for (;;) {
        // A lock whose copy has ended is taken over here, at once.
        if (lock_.tryLock(0)) {
            Listen();
            return Claimed::First;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            return Claimed::First;
        }
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        if (AskToComeForward(left)) {
            return Claimed::Forwarded;
        }
        // No copy answers. A lock file its copy never finished writing (a
        // crash right after making it) names no copy to ask after; the
        // removal fails while a living copy holds the file locked.
        qint64 pid = 0;
        QString host;
        QString app;
        if (!lock_.getLockInfo(&pid, &host, &app)) {
            lock_.removeStaleLockFile();
        }
        if (deadline.hasExpired()) {
            return Claimed::NoAnswer;
        }
        // The first copy may be between taking the lock and answering.
        QThread::msleep(50);
    }
}

namespace {

// The copy's address is a name of the system's (a socket in the abstract
// namespace), not a file: nothing is left behind by a copy that crashed, and
// no folder path is too long. A plain socket, not Qt's network module: that
// module and the libraries it brings cost every start a few milliseconds to
// load, for a question asked only when a second copy starts.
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

// Reads one line of at most kLongestLine bytes before `deadline`.
QByteArray ReadLine(int fd, const QDeadlineTimer& deadline) {
    QByteArray line;
    char c = 0;
    while (line.size() < kLongestLine && !line.endsWith('\n')) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        if (!Ready(fd, POLLIN, left)) {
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

} // namespace

bool SingleCopy::Listen() {
    sockaddr_un address{};
    socklen_t length = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || !AbstractAddress(ServerName(folder_), address, length) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        qWarning("Later starts on this data folder cannot reach this copy: %s", std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    server_ = fd;
    serverReady_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(serverReady_.get(), &QSocketNotifier::activated, serverReady_.get(), [this] {
        for (;;) {
            const int connection = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                return;
            }
            Answer(connection);
            ::close(connection);
        }
    });
    return true;
}

// A later start writes its question as soon as it is connected, so the
// answer waits for it only briefly; a caller of another user is not
// answered (the address, unlike a file, has no owner).
void SingleCopy::Answer(int connection) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        return;
    }
    const QByteArray asked = ReadLine(connection, QDeadlineTimer(std::chrono::milliseconds(500)));
    if (asked == kComeForward && comeForward_) {
        comeForward_();
        WriteAll(connection, kCameForward);
    }
}

bool SingleCopy::AskToComeForward(std::chrono::milliseconds wait) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!AbstractAddress(ServerName(folder_), address, length)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const QDeadlineTimer deadline(wait);
    // Connecting to a local socket ends at once: refused where nobody
    // listens, or queued where a copy does.
    bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && WriteAll(fd, kComeForward);
    // A copy that is saving at its quit answers nothing and lets the lock
    // go once it ends: the caller then takes the folder.
    answered = answered && ReadLine(fd, deadline) == kCameForward;
    ::close(fd);
    return answered;
}

void SingleCopy::Serve(std::function<void()> comeForward) {
    comeForward_ = std::move(comeForward);
}

void SingleCopy::Release() {
    serverReady_.reset();
    if (server_ >= 0) {
        ::close(server_);
        server_ = -1;
    }
    if (lock_.isLocked()) {
        lock_.unlock();
    }
}

void BringForward(QWidget* window) {
    if (window == nullptr) {
        return;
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
}

} // namespace Shell
