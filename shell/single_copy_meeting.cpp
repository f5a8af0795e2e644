// The meeting place on this computer: the folder only this user can change,
// the lock that decides which start holds the place, and the socket later
// starts call the copy at.
#include "single_copy_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "single_copy_steps.h"
#include "toolkit/file_calls.h"
#include "toolkit/system_error.h"

namespace Shell {

namespace {

// How many starts may wait to be answered at one time; a later one finds
// the queue full and calls again.
constexpr int kCallQueue = 16;

// A file the process of `user` can rely on being left alone: its own, or
// the system's, and changed by no one else (a sticky bit keeps others from
// renaming what is not theirs).
bool OnlyOwnerChanges(const struct stat& status, uid_t user) {
    if (status.st_uid != user && status.st_uid != 0) {
        return false;
    }
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0;
}

bool MakeAddress(const QString& path, sockaddr_un& address, socklen_t& length) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() + 1 > static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + bytes.size() + 1);
    return true;
}

// What the place's lock file says: the holder's process, and whether it
// quits.
struct Marker {
    pid_t pid = 0;
    bool ending = false;
};

Marker ReadMarker(int fd) {
    char text[64] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    Marker marker;
    if (n <= 0) {
        return marker;
    }
    const QByteArray line = QByteArray(text, n).split('\n').value(0);
    const QList<QByteArray> words = line.split(' ');
    bool number = false;
    const qint64 pid = words.value(0).toLongLong(&number);
    marker.pid = number && pid > 0 ? static_cast<pid_t>(pid) : 0;
    marker.ending = words.value(1) == "ending";
    return marker;
}

// A write that cannot be made leaves the marker as it was: later starts then
// learn what it would have told by asking.
void WriteMarker(int fd, bool ending) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, ending ? "%lld ending\n" : "%lld\n",
                                     static_cast<long long>(::getpid()));
    if (!ending) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, 0);
    }
    [[maybe_unused]] const int written =
        FileCalls::WriteAllAt(fd, std::string_view(text, static_cast<std::size_t>(length)), 0);
}

MeetingPlace::Look Seen(MeetingPlace::Found found, pid_t pid) {
    MeetingPlace::Look look;
    look.found = found;
    look.pid = pid;
    return look;
}

} // namespace

MeetingPlace::MeetingPlace(const QString& dataFolder, uid_t user) : dataFolder_(dataFolder), user_(user) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    folder_ = !runtime.isEmpty()
                  ? QDir(runtime).filePath(QStringLiteral("orvane-q7n-classic"))
                  : QDir(QDir::tempPath()).filePath(QStringLiteral("orvane-q7n-classic-%1").arg(::geteuid()));
}

std::optional<MeetingPlace::Names> MeetingPlace::NamesNow() {
    struct stat status {};
    if (::stat(QFile::encodeName(dataFolder_).constData(), &status) != 0) {
        const int error = errno;
        why_ = QStringLiteral("the data folder cannot be looked at (%1)").arg(SystemErrorText(error));
        return std::nullopt;
    }
    const QString name = QStringLiteral("%1-%2")
                             .arg(static_cast<qulonglong>(status.st_dev), 0, 16)
                             .arg(static_cast<qulonglong>(status.st_ino), 0, 16);
    Names names{QDir(folder_).filePath(name + QStringLiteral(".lock")),
                QDir(folder_).filePath(name + QStringLiteral(".socket"))};
    sockaddr_un address{};
    socklen_t length = 0;
    if (!MakeAddress(names.socket, address, length)) {
        why_ = QStringLiteral("the path of the socket later starts would reach it at, \"%1\", is too long")
                   .arg(QDir::toNativeSeparators(names.socket));
        return std::nullopt;
    }
    return names;
}

MeetingPlace::~MeetingPlace() {
    Leave();
}

bool MeetingPlace::PrivateFolder() {
    const QString shown = QDir::toNativeSeparators(folder_);
    const QByteArray path = QFile::encodeName(folder_);
    const QByteArray parent = QFile::encodeName(QFileInfo(folder_).absolutePath());
    struct stat status {};
    if (::stat(parent.constData(), &status) != 0) {
        const int error = errno;
        why_ = QStringLiteral("the folder \"%1\", in which later starts would meet it, cannot be made (%2)")
                   .arg(shown, SystemErrorText(error));
        return false;
    }
    if (!OnlyOwnerChanges(status, ::geteuid())) {
        why_ = QStringLiteral("the folder \"%1\", in which later starts would meet it, lies in a folder "
                              "other users may change")
                   .arg(shown);
        return false;
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        why_ = QStringLiteral("the folder \"%1\", in which later starts would meet it, cannot be made (%2)")
                   .arg(shown, SystemErrorText(error));
        return false;
    }
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        why_ = QStringLiteral("\"%1\", in which later starts would meet it, is no folder").arg(shown);
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        why_ = QStringLiteral("the folder \"%1\", in which later starts would meet it, belongs to another "
                              "user (user id %2)")
                   .arg(shown)
                   .arg(status.st_uid);
        return false;
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        const int error = errno;
        why_ = QStringLiteral("the folder \"%1\", in which later starts would meet it, is open to other "
                              "users and cannot be closed to them (%2)")
                   .arg(shown, SystemErrorText(error));
        return false;
    }
    return true;
}

MeetingPlace::Look MeetingPlace::TakeOrCall() {
    why_.clear();
    if (held_) {
        return Seen(Found::Taken, ::getpid());
    }
    const std::optional<Names> names = NamesNow();
    if (!names || !PrivateFolder()) {
        return {};
    }
    lockFile_ = names->lockFile;
    socket_ = names->socket;
    UniqueFd lock(::open(QFile::encodeName(lockFile_).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!lock) {
        const int error = errno;
        why_ = QStringLiteral("\"%1\", where later starts would meet it, cannot be opened (%2)")
                   .arg(QDir::toNativeSeparators(lockFile_), SystemErrorText(error));
        return {};
    }
    ClaimStepReached(ClaimStep::PlaceOpened);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        ClaimStepReached(ClaimStep::PlaceLocked);
        if (!Listen(*names, lock)) {
            // The place is let go at once (with the lock): a later start then
            // finds no place either, and waits for no answer that cannot come.
            return {};
        }
        ClaimStepReached(ClaimStep::PlaceListening);
        return Seen(Found::Taken, ::getpid());
    }
    if (errno != EWOULDBLOCK) {
        const int error = errno;
        why_ = QStringLiteral("\"%1\", where later starts would meet it, cannot be locked (%2)")
                   .arg(QDir::toNativeSeparators(lockFile_), SystemErrorText(error));
        return {};
    }
    // Held: the copy that holds it says whether it quits without being
    // asked, which it could answer only from its event loop.
    const Marker marker = ReadMarker(lock.get());
    if (marker.ending) {
        return Seen(Found::Ending, marker.pid);
    }
    return Call(marker.pid);
}

bool MeetingPlace::Listen(const Names& names, UniqueFd& held) {
    WriteMarker(held.get(), ending_);
    sockaddr_un address{};
    socklen_t length = 0;
    MakeAddress(names.socket, address, length);
    // A socket left by a copy that ended without letting it go.
    ::unlink(QFile::encodeName(names.socket).constData());
    UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listening || ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(listening.get(), kCallQueue) != 0) {
        const int error = errno;
        why_ = QStringLiteral("the socket \"%1\", where later starts would reach it, cannot be made (%2)")
                   .arg(QDir::toNativeSeparators(names.socket), SystemErrorText(error));
        return false;
    }
    // The socket of the place before, where it still stands: this copy's,
    // for it held that place too.
    if (listening_) {
        RemoveIfStill(socket_, listensAt_);
    }
    lockFile_ = names.lockFile;
    socket_ = names.socket;
    listensAt_ = IdentityAt(socket_);
    if (&held != &held_) {
        held_ = std::move(held);
    }
    listening_ = std::move(listening);
    return true;
}

bool MeetingPlace::Misplaced() {
    if (!held_) {
        return false;
    }
    const std::optional<Names> names = NamesNow();
    return names && (names->lockFile != lockFile_ || IdentityAt(lockFile_) != IdentityOf(held_.get()) ||
                     IdentityAt(socket_) != listensAt_);
}

bool MeetingPlace::KeepInPlace() {
    if (!Misplaced()) {
        return false;
    }
    const std::optional<Names> names = NamesNow();
    if (!names || !PrivateFolder()) {
        return false;
    }
    if (names->lockFile == lockFile_ && IdentityAt(lockFile_) == IdentityOf(held_.get())) {
        // Only the socket has gone: made again, under the lock held.
        return Listen(*names, held_);
    }
    // Another lock file, or the one held has gone: this copy takes the
    // place named now, unless another start holds it meanwhile.
    UniqueFd lock(::open(QFile::encodeName(names->lockFile).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    return Listen(*names, lock);
}

MeetingPlace::Look MeetingPlace::Call(pid_t holder) {
    Look look = Seen(Found::NotCalled, holder);
    sockaddr_un address{};
    socklen_t length = 0;
    MakeAddress(socket_, address, length);
    UniqueFd call(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!call) {
        const int error = errno;
        why_ = QStringLiteral("no socket can be made to reach it (%1)").arg(SystemErrorText(error));
        look.found = Found::Unavailable;
        return look;
    }
    // A local call ends at once: taken into the copy's queue, or refused
    // while the copy has not yet made its socket (or its queue is full).
    if (::connect(call.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        return look;
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(call.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) {
        return look;
    }
    look.pid = peer.pid;
    look.uid = peer.uid;
    if (peer.uid != user_) {
        // Whatever it would answer, it is no copy of this user's.
        look.found = Found::Foreign;
        return look;
    }
    look.found = Found::Called;
    look.call = std::move(call);
    return look;
}

pid_t MeetingPlace::EndingHolder() const {
    if (lockFile_.isEmpty()) {
        return 0;
    }
    const UniqueFd lock(::open(QFile::encodeName(lockFile_).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!lock) {
        return 0;
    }
    const Marker marker = ReadMarker(lock.get());
    return marker.ending ? marker.pid : 0;
}

void MeetingPlace::AnnounceEnding() {
    ending_ = true;
    if (held_) {
        WriteMarker(held_.get(), true);
    }
}

void MeetingPlace::Leave() {
    if (listening_) {
        // Still this copy's to remove where it stands: no other start can
        // hold the place.
        RemoveIfStill(socket_, listensAt_);
        listening_.Reset();
    }
    held_.Reset();
}

} // namespace Shell
