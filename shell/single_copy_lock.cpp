// The lock file "Running.lock": how it is taken, judged, kept and let go,
// and what a claim decides by it once the meeting place has said what it
// could. A lock whose copy has ended is taken over; one that names a copy
// this start cannot reach is never overruled; one this start cannot judge is
// left to the user.
#include "single_copy.h"
#include "single_copy_places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>

#include "engine/app_info.h"
#include "toolkit/file_calls.h"
#include "toolkit/system_error.h"

namespace Shell {

namespace {

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString Name() {
    return QString::fromUtf8(AppInfo::kName);
}

QByteArray LockText() {
    const QString program = QCoreApplication::instance() != nullptr
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

// Locks the file of `fd` as a copy holds its own. The POSIX lock is one of
// the open file's own where the system has those: closing another
// descriptor of the file (a start in this process judging it) does not drop
// it, as it drops a lock of the process.
bool LockWhole(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    struct flock lock = FileCalls::WholeFile(F_WRLCK);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || ::fcntl(fd, F_SETLK, &lock) == 0;
}

// Whether a living process holds the file of `fd` locked, as a copy holds its
// own: asked with a shared lock, so two starts asking at once do not take
// each other for its holder. Seen across computers only where the file
// system passes locks on.
bool HeldByAnother(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    ::flock(fd, LOCK_UN);
    struct flock probe = FileCalls::WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        probe = FileCalls::WholeFile(F_WRLCK);
        if (::fcntl(fd, F_GETLK, &probe) != 0) {
            return false;
        }
    }
    return probe.l_type != F_UNLCK;
}

RunningLock::Kind KindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return RunningLock::Kind::File;
    }
    return S_ISDIR(status.st_mode) ? RunningLock::Kind::Folder : RunningLock::Kind::Other;
}

FileIdentity IdentityAt(const QString& path) {
    struct stat status {};
    return ::lstat(Encoded(path).constData(), &status) == 0 ? FileIdentity::Of(status) : FileIdentity{};
}

FileIdentity IdentityOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? FileIdentity::Of(status) : FileIdentity{};
}

// Removes the file at `path` only while it is still `identity`.
void RemoveIfStill(const QString& path, const FileIdentity& identity) {
    if (identity.known && IdentityAt(path) == identity) {
        ::unlink(Encoded(path).constData());
    }
}

} // namespace

bool MadeHere(const RunningLock::Standing& standing) {
    if (standing.host.isEmpty() || standing.host == QSysInfo::machineHostName()) {
        return true;
    }
    return !standing.machine.isEmpty() && standing.machine == QSysInfo::machineUniqueId();
}

RunningLock::RunningLock(const QString& path) : path_(path) {}

RunningLock::~RunningLock() {
    Release();
}

RunningLock::Taking RunningLock::Take() {
    error_ = 0;
    UniqueFd made(::open(Encoded(path_).constData(),
                         O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!made) {
        if (errno == EEXIST) {
            return Taking::Stands;
        }
        error_ = errno;
        return Taking::NotWritten;
    }
    const FileIdentity identity = IdentityOf(made.get());
    // Locked before it says anything: a start that reads it meanwhile finds
    // it held. Where the file system keeps no locks, the text alone tells.
    LockWhole(made.get());
    const QByteArray text = LockText();
    if (const int written = FileCalls::WriteAll(
            made.get(), std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        written != 0) {
        error_ = written < 0 ? ENOSPC : written;
        RemoveIfStill(path_, identity);
        return Taking::NotWritten;
    }
    // On a folder shared with other computers, the text reaches them now.
    ::fdatasync(made.get());
    held_ = std::move(made);
    identity_ = identity;
    return Taking::Taken;
}

RunningLock::Standing RunningLock::LookAtStanding() const {
    Standing standing;
    struct stat status {};
    if (::lstat(Encoded(path_).constData(), &status) != 0) {
        return standing;
    }
    standing.kind = KindOf(status);
    standing.identity = FileIdentity::Of(status);
    if (standing.kind != Kind::File) {
        // Never read, locked or removed: it may be anything.
        return standing;
    }
    const UniqueFd file(::open(Encoded(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) {
        return standing;
    }
    standing.identity = IdentityOf(file.get());
    char text[4096];
    const ssize_t n = ::pread(file.get(), text, sizeof text, 0);
    const QList<QByteArray> lines = QByteArray(text, std::max<ssize_t>(n, 0)).split('\n');
    bool number = false;
    standing.pid = lines.value(0).trimmed().toLongLong(&number);
    standing.read = number && standing.pid > 0;
    standing.host = QString::fromUtf8(lines.value(2).trimmed());
    standing.machine = lines.value(3).trimmed();
    standing.held = HeldByAnother(file.get());
    return standing;
}

bool RunningLock::RemoveUnheld(const Standing& standing) {
    if (standing.kind != Kind::File || standing.held) {
        return false;
    }
    const UniqueFd file(::open(Encoded(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    // Locked while it is removed: a copy that took it meanwhile keeps it.
    if (!file || IdentityOf(file.get()) != standing.identity || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
        IdentityAt(path_) != standing.identity) {
        return false;
    }
    return ::unlink(Encoded(path_).constData()) == 0;
}

RunningLock::Fate RunningLock::KeepInPlace() {
    if (!identity_.known) {
        return Fate::None;
    }
    const FileIdentity now = IdentityAt(path_);
    if (held_ && now == identity_) {
        return Fate::InPlace;
    }
    if (now.known) {
        return Fate::Replaced;
    }
    // Removed, or moved away (what was moved is left where it is): made
    // again, and tried again at the next look while it cannot be.
    held_.Reset();
    return Take() == Taking::Taken ? Fate::PutBack : Fate::Lost;
}

void RunningLock::Release() {
    if (held_) {
        RemoveIfStill(path_, identity_);
        held_.Reset();
    }
    identity_ = {};
}

namespace {

// What a lock that stands says of the copy it names, as seen from here.
enum class Verdict {
    Gone,           // it went before it could be looked at: taken, if it can be
    NoLockFile,     // a folder, or another kind of file: it cannot be judged
    LeftBehind,     // made here, and no living process holds it: its copy has ended
    RunsUnreached,  // made here and held: a copy this start did not meet runs
    RunsElsewhere,  // made on another computer, and held there
    NamesElsewhere, // made on another computer; whether its copy runs cannot be told
};

Verdict Judge(const RunningLock::Standing& standing) {
    if (standing.kind == RunningLock::Kind::None) {
        return Verdict::Gone;
    }
    if (standing.kind == RunningLock::Kind::Folder || standing.kind == RunningLock::Kind::Other) {
        return Verdict::NoLockFile;
    }
    // An unread lock is one whose copy has not finished writing it yet,
    // or never will: taken for one of this computer.
    if (!standing.read || MadeHere(standing)) {
        return standing.held ? Verdict::RunsUnreached : Verdict::LeftBehind;
    }
    return standing.held ? Verdict::RunsElsewhere : Verdict::NamesElsewhere;
}

// How often a claim takes over a lock left behind before it gives up: one
// that comes back each time is made anew by something.
constexpr int kTakeOvers = 3;

} // namespace

QString SingleCopy::WhyUnmet(const MeetingPlace::Look& look) const {
    switch (look.found) {
    case MeetingPlace::Found::Foreign:
        return QStringLiteral(
                   "the place later starts meet it at is held by a program of another user (user id %1)")
            .arg(look.uid);
    case MeetingPlace::Found::Unavailable:
        return meeting_.Why();
    default:
        return {};
    }
}

SingleCopy::Claimed SingleCopy::DecideByLock(const MeetingPlace::Look& look) {
    const bool alone = look.found == MeetingPlace::Found::Taken;
    const QString unmet = WhyUnmet(look);
    lockIsFile_ = true;
    for (int attempt = 0; attempt < kTakeOvers; ++attempt) {
        switch (lock_.Take()) {
        case RunningLock::Taking::Taken:
            return RunsHere(unmet);
        case RunningLock::Taking::NotWritten:
            if (alone) {
                return Claimed::First;
            }
            return CannotProve(QStringLiteral("its lock file \"%1\" cannot be written (%2)")
                                   .arg(Native(lock_.Path()), SystemErrorText(lock_.Error())),
                               unmet);
        case RunningLock::Taking::Stands:
            break;
        }
        if (const std::optional<Claimed> claimed = DecideByStanding(alone, unmet)) {
            return *claimed;
        }
    }
    if (alone) {
        return RunsHere(unmet);
    }
    return CannotProve(QStringLiteral("its lock file \"%1\" keeps coming back").arg(Native(lock_.Path())),
                       unmet);
}

std::optional<SingleCopy::Claimed> SingleCopy::DecideByStanding(bool alone, const QString& unmet) {
    const RunningLock::Standing standing = lock_.LookAtStanding();
    switch (Judge(standing)) {
    case Verdict::Gone:
        return std::nullopt;
    case Verdict::NoLockFile:
        lockIsFile_ = false;
        return AskAbout(NoLockFileText(standing.kind));
    case Verdict::LeftBehind:
        if (lock_.RemoveUnheld(standing)) {
            return std::nullopt;
        }
        if (alone) {
            return Claimed::First;
        }
        return CannotProve(QStringLiteral("its lock file \"%1\" was left by a copy that has ended and "
                                          "cannot be removed")
                               .arg(Native(lock_.Path())),
                           unmet);
    case Verdict::RunsUnreached:
        return Refuse(RunsUnreachedText(standing, unmet));
    case Verdict::RunsElsewhere:
        return Refuse(RunsElsewhereText(standing));
    case Verdict::NamesElsewhere:
        return AskAbout(NamesElsewhereText(standing));
    }
    return std::nullopt;
}

QString SingleCopy::RunsUnreachedText(const RunningLock::Standing& standing, const QString& unmet) const {
    return QStringLiteral("%1 is already running with the data folder \"%2\"%3, but this start cannot reach "
                          "it%4. Quit it, or end it, and start the application again.")
        .arg(Name(), Native(folder_),
             standing.read ? QStringLiteral(" (process %1)").arg(standing.pid) : QString(),
             unmet.isEmpty() ? QString() : QStringLiteral(": ") + unmet);
}

QString SingleCopy::RunsElsewhereText(const RunningLock::Standing& standing) const {
    return QStringLiteral("%1 is running with the data folder \"%2\" on the computer \"%3\", which holds its "
                          "lock file \"%4\". Quit it there, and start the application again.")
        .arg(Name(), Native(folder_), standing.host, Native(lock_.Path()));
}

QString SingleCopy::NamesElsewhereText(const RunningLock::Standing& standing) const {
    return QStringLiteral(
               "The data folder \"%1\" is in use by %2 on the computer \"%3\", says its lock file "
               "\"%4\". A copy there and this one would each save over the other's files.\n\nIf no "
               "copy runs there (the folder came from that computer, or this one was renamed), start "
               "anyway: this copy takes the folder over.")
        .arg(Native(folder_), Name(), standing.host, Native(lock_.Path()));
}

QString SingleCopy::NoLockFileText(RunningLock::Kind kind) const {
    return QStringLiteral("The data folder \"%1\" holds \"Running.lock\", which should be the lock file of "
                          "%2 but is %3. From it, %2 cannot tell whether a copy on another computer uses the "
                          "folder.\n\nIf none does, start anyway, and remove \"%4\" once no copy runs.")
        .arg(Native(folder_), Name(),
             kind == RunningLock::Kind::Folder ? QStringLiteral("a folder") : QStringLiteral("no plain file"),
             Native(lock_.Path()));
}

SingleCopy::Claimed SingleCopy::RunsHere(const QString& unmet) {
    if (!unmet.isEmpty()) {
        std::fprintf(stderr, "%s: later starts on this data folder cannot reach this copy: %s\n",
                     AppInfo::kName, unmet.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return Claimed::First;
}

SingleCopy::Claimed SingleCopy::AskAbout(const QString& text) {
    why_ = text;
    return Claimed::Doubtful;
}

SingleCopy::Claimed SingleCopy::Refuse(const QString& text) {
    why_ = text;
    Release();
    return Claimed::Refused;
}

SingleCopy::Claimed SingleCopy::CannotProve(const QString& lockReason, const QString& unmet) {
    return Refuse(
        QStringLiteral("%1 cannot make sure that no other copy of it runs with the data folder \"%2\": "
                       "%3, and %4. Two copies would each save over the other's files, so this one "
                       "does not start.")
            .arg(Name(), Native(folder_), lockReason, unmet));
}

void SingleCopy::TakeOver() {
    why_.clear();
    if (!lockIsFile_ || lock_.Holds()) {
        return;
    }
    if (const RunningLock::Standing standing = lock_.LookAtStanding();
        standing.kind == RunningLock::Kind::File) {
        lock_.RemoveUnheld(standing);
    }
    lock_.Take();
}

} // namespace Shell
