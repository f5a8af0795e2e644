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
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "engine/app_info.h"
#include "single_copy_steps.h"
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

// The line that says the copy's quit has begun, after the five of Qt's
// lock files.
constexpr char kEnding[] = "ending\n";
constexpr int kEndingLine = 5;

QByteArray LockText(bool ending) {
    const QString program = QCoreApplication::instance() != nullptr
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + (ending ? QByteArray(kEnding) : QByteArray());
}

// How long after it was made a lock file that says nothing yet may still
// be being written by its copy. Only a lock made in place shows so (where
// the file system has no hard links), or one of an earlier version.
constexpr time_t kBeingWritten = 5;

// Why a link cannot be made where the file system has none.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK;
}

// Writes all of `text`; false with errno set where it could not (a write
// that took nothing, as a full disk may answer, is ENOSPC).
bool WriteAll(int fd, const QByteArray& text) {
    const int written =
        FileCalls::WriteAll(fd, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (written != 0) {
        errno = written < 0 ? ENOSPC : written;
    }
    return written == 0;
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
    // Made whole beside its place, under a name no other start uses, then
    // linked into it: a start that finds the lock finds it held and saying
    // whose it is. The link is the claim: it fails where a lock stands.
    QByteArray aside = Encoded(path_ + QStringLiteral(".XXXXXX"));
    UniqueFd made(::mkostemp(aside.data(), O_CLOEXEC));
    if (!made) {
        error_ = errno;
        return Taking::NotWritten;
    }
    ClaimStepReached(ClaimStep::LockMadeAside);
    // The flock and the open file's POSIX lock go with the file into its
    // place: they belong to the file, not to its name.
    LockWhole(made.get());
    if (::fchmod(made.get(), 0644) != 0 || !WriteAll(made.get(), LockText(ending_))) {
        error_ = errno;
        ::unlink(aside.constData());
        return Taking::NotWritten;
    }
    // On a folder shared with other computers, the text reaches them before
    // the name does.
    ::fdatasync(made.get());
    ClaimStepReached(ClaimStep::LockReadyAside);
    int linked = ::link(aside.constData(), Encoded(path_).constData());
    const int error = errno;
    struct stat status {};
    // A link made whose answer was lost on the way (a network file system
    // sends the call again, and is told the name stands) has made a second
    // name for this file all the same.
    if (linked != 0 && error == EEXIST && ::fstat(made.get(), &status) == 0 && status.st_nlink >= 2) {
        linked = 0;
    }
    if (linked == 0) {
        ClaimStepReached(ClaimStep::LockPlaced);
    }
    ::unlink(aside.constData());
    if (linked != 0) {
        if (error == EEXIST) {
            return Taking::Stands;
        }
        if (NoHardLinks(error)) {
            return TakeInPlace();
        }
        error_ = error;
        return Taking::NotWritten;
    }
    ClaimStepReached(ClaimStep::LockTaken);
    identity_ = IdentityOf(made.get());
    held_ = std::move(made);
    return Taking::Taken;
}

RunningLock::Taking RunningLock::TakeInPlace() {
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
    // A start that reads it before it is written takes it for one being
    // written (Standing::fresh).
    LockWhole(made.get());
    if (!WriteAll(made.get(), LockText(ending_))) {
        error_ = errno;
        RemoveIfStill(path_, identity);
        return Taking::NotWritten;
    }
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
    struct stat opened {};
    if (::fstat(file.get(), &opened) == 0) {
        standing.identity = FileIdentity::Of(opened);
        const time_t now = ::time(nullptr);
        standing.fresh = opened.st_mtime > now - kBeingWritten && opened.st_mtime < now + kBeingWritten;
    }
    char text[4096];
    const ssize_t n = ::pread(file.get(), text, sizeof text, 0);
    const QList<QByteArray> lines = QByteArray(text, std::max<ssize_t>(n, 0)).split('\n');
    bool number = false;
    standing.pid = lines.value(0).trimmed().toLongLong(&number);
    standing.read = number && standing.pid > 0;
    standing.host = QString::fromUtf8(lines.value(2).trimmed());
    standing.machine = lines.value(3).trimmed();
    standing.ending = lines.value(kEndingLine).trimmed() == "ending";
    ClaimStepReached(ClaimStep::StandingRead);
    standing.held = HeldByAnother(file.get());
    return standing;
}

RunningLock::Removal RunningLock::RemoveUnheld(const Standing& standing) {
    if (standing.kind != Kind::File || standing.held) {
        return Removal::CannotRemove;
    }
    const UniqueFd file(::open(Encoded(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file || IdentityOf(file.get()) != standing.identity) {
        return Removal::Changed;
    }
    // Locked while it is removed: a copy that took it meanwhile keeps it.
    // One that another start has locked is being removed by that start, or
    // was taken by it: looked at again.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Removal::Changed : Removal::CannotRemove;
    }
    if (IdentityAt(path_) != standing.identity) {
        return Removal::Changed;
    }
    ClaimStepReached(ClaimStep::LeftLockLocked);
    if (::unlink(Encoded(path_).constData()) == 0) {
        return Removal::Removed;
    }
    return errno == ENOENT ? Removal::Changed : Removal::CannotRemove;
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

void RunningLock::AnnounceEnding() {
    if (std::exchange(ending_, true) || !held_) {
        return;
    }
    // After the text as written. One that cannot be written leaves it as
    // it was: a start that cannot meet this copy is then refused, as before.
    // Not synced: this runs at the quit's first step on the window's thread,
    // and a disk that has gone away would hold the quit there, before its
    // note and its offer to stop waiting could show.
    struct stat status {};
    if (::fstat(held_.get(), &status) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(held_.get(), kEnding, sizeof kEnding - 1, status.st_size);
    }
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
    Ending,         // held, and its copy's quit has begun: this start waits for its end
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
    if (standing.held && standing.read && standing.ending) {
        return Verdict::Ending;
    }
    // An unread lock is one whose copy has not finished writing it yet, or
    // never will: taken for one of this computer, and for held while it
    // may still be being written.
    if (!standing.read) {
        return standing.held || standing.fresh ? Verdict::RunsUnreached : Verdict::LeftBehind;
    }
    if (MadeHere(standing)) {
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

std::optional<SingleCopy::Claimed> SingleCopy::DecideByLock(const MeetingPlace::Look& look) {
    const bool alone = look.found == MeetingPlace::Found::Taken;
    const QString unmet = WhyUnmet(look);
    lockIsFile_ = true;
    quitting_ = 0;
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
        if (quitting_ != 0) {
            return std::nullopt;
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
        switch (lock_.RemoveUnheld(standing)) {
        case RunningLock::Removal::Removed:
        case RunningLock::Removal::Changed:
            return std::nullopt;
        case RunningLock::Removal::CannotRemove:
            break;
        }
        if (alone) {
            return Claimed::First;
        }
        return CannotProve(QStringLiteral("its lock file \"%1\" was left by a copy that has ended and "
                                          "cannot be removed")
                               .arg(Native(lock_.Path())),
                           unmet);
    case Verdict::Ending:
        // Waited for as a copy met here that quits is, however long.
        quitting_ = static_cast<pid_t>(standing.pid);
        return std::nullopt;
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
