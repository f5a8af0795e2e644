#include "guarded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include "file_calls.h"
#include "save_progress.h"
#include "system_error.h"

#include <sys/stat.h>
#include <unistd.h>

namespace GuardedFile {

namespace {

// How much more room a read takes at a time once the file turns out larger
// than it measured (a file in /proc measures 0).
constexpr qint64 kChunk = qint64{1} << 20;
// The size of the pieces a PieceReader hands over.
constexpr qint64 kPiece = qint64{1} << 16;
// The most links a save follows to its file, as many as the system does.
constexpr int kMostLinks = 40;

ReadResult FailedRead(ReadResult::Status status, QString error = {}, QByteArray bytes = {}) {
    return {status, std::move(bytes), std::move(error)};
}

// The questions asked before a file is opened, then its opening: nothing
// when file is open for reading, else why not.
std::optional<ReadResult> Open(QFile& file, const QFileInfo& info, qint64 maxBytes) {
    using Status = ReadResult::Status;
    // Asked before opening: opening a pipe would wait for a writer, and a
    // device may never end. isFile() follows links.
    if (!info.exists())
        return FailedRead(Status::Missing);
    if (info.isDir())
        return FailedRead(Status::Folder);
    if (!info.isFile())
        return FailedRead(Status::NotRegular);
    if (info.size() > maxBytes)
        return FailedRead(Status::TooLarge);

    if (!file.open(QIODevice::ReadOnly))
        return FailedRead(Status::OpenFailed, file.errorString());
    // Replaced by something else between the question and the opening.
    if (file.isSequential())
        return FailedRead(Status::NotRegular);
    return std::nullopt;
}

// Why a save may not put a file in place of the entry at path: nothing when
// it is a regular file or there is none (nor when it cannot be asked: the
// save itself then fails and says why). Whatever else is there, a pipe, a
// socket, a device, a folder, is someone else's and stays.
std::optional<QString> NotReplaceable(const QString& path) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    const QString name = QDir::toNativeSeparators(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" is a folder.").arg(name);
    return QStringLiteral("\"%1\" is not a regular file (a pipe, a socket or a device); it is left as it is.")
        .arg(name);
}

struct SaveTarget {
    QString path;                   // the entry the save replaces or creates
    std::optional<QString> refusal; // why nothing may be written there
};

// Where a save to path writes: path itself, or where its links lead. A link
// to nothing lands on the missing target, which the save creates.
SaveTarget FollowLinks(const QString& path) {
    QByteArray entry = QFile::encodeName(path);
    for (int link = 0; link <= kMostLinks; ++link) {
        struct stat info {};
        if (lstat(entry.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            const QString found = QFile::decodeName(entry);
            return {found, NotReplaceable(found)};
        }
        QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
        const ssize_t size = readlink(entry.constData(), target.data(), static_cast<size_t>(target.size()));
        if (size <= 0 || size >= target.size())
            break; // changed while it was read
        target.truncate(static_cast<qsizetype>(size));
        // A relative target is relative to the link's own folder.
        if (!target.startsWith('/'))
            target.prepend(entry.left(entry.lastIndexOf('/') + 1));
        entry = target;
    }
    return {
        path,
        QStringLiteral("The links from \"%1\" do not lead to a file.").arg(QDir::toNativeSeparators(path))};
}

// PutOnDisk, told: nothing when the file is on the disk, else why not.
std::optional<QString> OnDisk(int fd) {
    if (const int error = PutOnDisk(fd); error != 0)
        return QStringLiteral("The file could not be written to the disk (%1).").arg(SystemErrorText(error));
    return std::nullopt;
}

} // namespace

int PutOnDisk(int fd) {
    if (fsync(fd) != 0)
        return errno;
    const int copy = dup(fd);
    if (copy < 0 || close(copy) != 0)
        return errno;
    return 0;
}

ReadResult Read(const QString& path, qint64 maxBytes) {
    using Status = ReadResult::Status;
    const QFileInfo info(path);
    QFile file(path);
    if (auto failed = Open(file, info, maxBytes))
        return std::move(*failed);

    // Room for the measured size and one byte more, so a file of the size
    // it measured is read into place without growing the buffer.
    QByteArray bytes(static_cast<qsizetype>(info.size() + 1), Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min(maxBytes + 1, used + kChunk)));
        const qint64 got = file.read(bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            bytes.truncate(static_cast<qsizetype>(used));
            return FailedRead(Status::ReadFailed, file.errorString(), std::move(bytes));
        }
        if (got == 0)
            break;
        used += got;
        if (used > maxBytes)
            return FailedRead(Status::GrewTooLarge);
    }
    bytes.truncate(static_cast<qsizetype>(used));
    return {Status::Read, std::move(bytes), {}};
}

PieceReader::PieceReader(const QString& path, qint64 maxBytes)
    : file_(path), maxBytes_(maxBytes), status_(ReadResult::Status::Read) {
    if (auto failed = Open(file_, QFileInfo(path), maxBytes)) {
        status_ = failed->status;
        error_ = std::move(failed->error);
    }
}

ReadResult::Status PieceReader::FeedAll(const std::function<void(std::string_view)>& feed,
                                        const std::function<bool()>& stopped) {
    using Status = ReadResult::Status;
    if (status_ != Status::Read)
        return status_;
    if (!file_.seek(0)) {
        error_ = file_.errorString();
        return Status::ReadFailed;
    }
    // One buffer for every piece of every reading.
    piece_.resize(static_cast<std::size_t>(kPiece));
    qint64 total = 0;
    for (;;) {
        if (stopped && stopped())
            return Status::Read;
        const qint64 got = file_.read(piece_.data(), kPiece);
        if (got < 0) {
            error_ = file_.errorString();
            return Status::ReadFailed;
        }
        if (got == 0)
            return Status::Read;
        total += got;
        if (total > maxBytes_)
            return Status::GrewTooLarge;
        feed(std::string_view(piece_.data(), static_cast<std::size_t>(got)));
    }
}

namespace {

// Writes bytes to the file in pieces, each one told as progress: a large
// file written to a slow disk is not taken for a save that is stuck.
// Nothing once all of it is written, else why not.
std::optional<QString> WriteInPieces(QSaveFile& file, const QByteArray& bytes) {
    // A write cut short (a full disk, a file-size limit) says nothing; the
    // write of the rest that fails then tells why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written =
            file.write(bytes.constData() + done,
                       std::min(bytes.size() - done, static_cast<qsizetype>(FileCalls::kWritePiece)));
        if (written <= 0 || file.error() != QFileDevice::NoError)
            return file.error() != QFileDevice::NoError
                       ? file.errorString()
                       : QStringLiteral("Not all of the file could be written.");
        done += static_cast<qsizetype>(written);
        SaveProgress::Note();
    }
    return std::nullopt;
}

// The checks after the new file is written, before it takes the entry's
// place: nothing when it may, else why not.
std::optional<QString> MayReplace(QSaveFile& file, const QString& entry,
                                  const std::function<std::optional<QString>(int fd)>& beforeReplace) {
    // The data is on disk before the new file takes the old one's place, or
    // the old one stays: QSaveFile's own sync and close report nothing, so
    // an I/O error or a disk that fills while the data is put there would
    // replace a good file with a damaged one.
    if (auto failure = OnDisk(file.handle()))
        return failure;
    SaveProgress::Note();
    // Asked again as late as can be: the entry may have been replaced while
    // the file was written. Only the rename is left after the question.
    if (auto refusal = NotReplaceable(entry))
        return refusal;
    if (beforeReplace)
        return beforeReplace(file.handle());
    return std::nullopt;
}

} // namespace

std::optional<QString> Write(const QString& path, const QByteArray& bytes,
                             const std::function<std::optional<QString>(int fd)>& beforeReplace) {
    const SaveTarget target = FollowLinks(path);
    if (target.refusal)
        return target.refusal;
    // Given the end of the links, QSaveFile renames over that very entry.
    QSaveFile file(target.path);
    // Unbuffered, so that a short write (a full disk, a file-size limit)
    // shows in write()'s count. A buffered write is only flushed by commit(),
    // which then loses the tail and still reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    std::optional<QString> failure = WriteInPieces(file, bytes);
    if (!failure)
        failure = MayReplace(file, target.path, beforeReplace);
    if (failure) {
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace GuardedFile
