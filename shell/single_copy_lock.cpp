// The lock file "Running.lock": what a claim does with it once the copy's
// address has spoken. It names the computer and the process of the copy
// that holds the folder, for starts on other computers that share it; a
// lock whose copy has ended is taken over, and one this start cannot judge
// is left to the user.
#include "single_copy.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "engine/app_info.h"

namespace Shell {

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString Name() {
    return QString::fromUtf8(AppInfo::kName);
}

// What "Running.lock" says: QLockFile writes the process id, the program's
// name, the host name, the machine's id and the boot's id, a line each.
struct LockText {
    bool read = false; // a process id was read
    qint64 pid = 0;
    QString host;
    QByteArray machine;
};

LockText ReadLockText(const QString& path) {
    LockText text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return text;
    }
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool number = false;
    text.pid = lines.value(0).trimmed().toLongLong(&number);
    text.read = number && text.pid > 0;
    text.host = QString::fromUtf8(lines.value(2).trimmed());
    text.machine = lines.value(3).trimmed();
    return text;
}

// The lock was made on this computer: it names this host, or this
// machine under an older host name.
bool MadeHere(const LockText& text) {
    if (text.host.isEmpty() || text.host == QSysInfo::machineHostName()) {
        return true;
    }
    return !text.machine.isEmpty() && text.machine == QSysInfo::machineUniqueId();
}

// Whether a living process holds the lock file locked, as a copy holds its
// own for as long as it runs: a lock whose copy is gone is held by nobody.
// Seen across computers only where the file system passes locks on.
bool HeldOpen(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    ::close(fd);
    return held;
}

enum class Kind { None, File, Folder, Other };

Kind KindAt(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return Kind::None;
    }
    if (S_ISREG(status.st_mode)) {
        return Kind::File;
    }
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
}

} // namespace

SingleCopy::Claimed SingleCopy::Settle(const Meeting& met) {
    const bool alone = met.met == Meeting::Met::Bound;
    const QString path = lock_.fileName();
    // Why the address does not show this copy alone, for the user.
    QString unreachable;
    if (met.met == Meeting::Met::Foreign) {
        unreachable = met.uid == static_cast<uid_t>(-1)
                          ? QStringLiteral("the address later starts reach it at is held by a program that "
                                           "does not answer")
                          : QStringLiteral("the address later starts reach it at is held by a program of "
                                           "another user (user id %1)")
                                .arg(met.uid);
    } else if (met.met == Meeting::Met::Unavailable) {
        unreachable = QStringLiteral("no address can be made for later starts to reach it at (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(met.error)));
    }
    const auto cannotProve = [&](const QString& lockReason) {
        why_ =
            QStringLiteral("%1 cannot make sure that no other copy of it runs with the data folder \"%2\": "
                           "%3, and %4. Two copies would each save over the other's files, so this one "
                           "does not start.")
                .arg(Name(), Native(folder_), lockReason, unreachable);
        Release();
        return Claimed::Refused;
    };
    const auto doubt = [&](const QString& text) {
        why_ = text;
        return Claimed::Doubtful;
    };
    // Runs on the lock alone: later starts cannot reach this copy, but find
    // its lock and are told so.
    const auto first = [&] {
        if (!alone) {
            std::fprintf(stderr, "%s: later starts on this data folder cannot reach this copy: %s\n",
                         AppInfo::kName, unreachable.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        return Claimed::First;
    };

    // Tried again after each lock the claim takes over.
    for (int attempt = 0; attempt < 3; ++attempt) {
        lockIsFile_ = true;
        const Kind kind = KindAt(path);
        switch (kind) {
        case Kind::None:
        case Kind::File:
            break;
        case Kind::Folder:
        case Kind::Other: {
            // Never read, locked or removed: it may be anything.
            lockIsFile_ = false;
            const bool folder = kind == Kind::Folder;
            return doubt(QStringLiteral("The data folder \"%1\" holds \"Running.lock\", which should be the "
                                        "lock file of %2 but is %3. From it, %2 cannot tell whether a copy "
                                        "on another computer uses the folder.\n\nIf none does, start "
                                        "anyway, and remove \"%4\" once no copy runs.")
                             .arg(Native(folder_), Name(),
                                  folder ? QStringLiteral("a folder") : QStringLiteral("no plain file"),
                                  Native(path)));
        }
        }
        // A lock whose copy has ended is taken over here, at once.
        if (lock_.tryLock(0)) {
            return first();
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            // Not written: a full disk, a folder that cannot be written.
            if (alone) {
                return Claimed::First;
            }
            return cannotProve(QStringLiteral("its lock file \"%1\" cannot be written").arg(Native(path)));
        }
        // The lock stands.
        const LockText text = ReadLockText(path);
        const bool held = HeldOpen(path);
        if (!text.read || MadeHere(text)) {
            if (held) {
                // A copy runs here that is not at the address this start
                // met: one whose address another program took, or one in
                // another sandbox of this computer.
                why_ =
                    QStringLiteral("%1 is already running with the data folder \"%2\"%3, but this start "
                                   "cannot reach it%4. Quit it, or end it, and start the application again.")
                        .arg(Name(), Native(folder_),
                             text.read ? QStringLiteral(" (process %1)").arg(text.pid) : QString(),
                             unreachable.isEmpty() ? QString() : QStringLiteral(": ") + unreachable);
                Release();
                return Claimed::Refused;
            }
            // Its copy has ended (or never finished writing it), and no
            // living process holds it: taken over, where it can be removed.
            if (lock_.removeStaleLockFile()) {
                continue;
            }
            if (alone) {
                return Claimed::First;
            }
            return cannotProve(QStringLiteral("its lock file \"%1\" was left by a copy that has ended and "
                                              "cannot be removed")
                                   .arg(Native(path)));
        }
        // Made on another computer, which cannot be asked from here.
        if (held) {
            why_ = QStringLiteral(
                       "%1 is running with the data folder \"%2\" on the computer \"%3\", which holds "
                       "its lock file \"%4\". Quit it there, and start the application again.")
                       .arg(Name(), Native(folder_), text.host, Native(path));
            Release();
            return Claimed::Refused;
        }
        return doubt(QStringLiteral("The data folder \"%1\" is in use by %2 on the computer \"%3\", says its "
                                    "lock file \"%4\". A copy there and this one would each save over the "
                                    "other's files.\n\nIf no copy runs there (the folder came from that "
                                    "computer, or this one was renamed), start anyway: this copy takes the "
                                    "folder over.")
                         .arg(Native(folder_), Name(), text.host, Native(path)));
    }
    return alone ? first()
                 : cannotProve(QStringLiteral("its lock file \"%1\" keeps coming back").arg(Native(path)));
}

void SingleCopy::TakeOver() {
    why_.clear();
    if (lockIsFile_ && !lock_.isLocked() && lock_.removeStaleLockFile()) {
        lock_.tryLock(0);
    }
}

} // namespace Shell
