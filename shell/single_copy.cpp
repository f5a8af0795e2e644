#include "single_copy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <utility>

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

bool SingleCopy::Listen() {
    server_ = std::make_unique<QLocalServer>();
    // The copy's address is a name of the system's, not a file: nothing is
    // left behind by a copy that crashed, and no folder path is too long.
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server_->listen(ServerName(folder_))) {
        qWarning("Later starts on this data folder cannot reach this copy: %s",
                 qUtf8Printable(server_->errorString()));
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kLongestLine) {
                        socket->abort();
                    }
                    return;
                }
                const QByteArray asked = socket->readLine(kLongestLine);
                if (asked == kComeForward && comeForward_) {
                    comeForward_();
                    socket->write(kCameForward);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleCopy::AskToComeForward(std::chrono::milliseconds wait) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(ServerName(folder_));
    const QDeadlineTimer deadline(wait);
    if (!socket.waitForConnected(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)))) {
        return false;
    }
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    // A copy that is saving at its quit answers nothing and lets the lock
    // go once it ends: the caller then takes the folder.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine(kLongestLine) == kCameForward;
}

void SingleCopy::Serve(std::function<void()> comeForward) {
    comeForward_ = std::move(comeForward);
}

void SingleCopy::Release() {
    server_.reset();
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
