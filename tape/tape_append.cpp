#include "tape_append.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TapeStore {

namespace {

FileMark MarkFrom(const struct stat& info) {
    FileMark mark;
    mark.kind = S_ISREG(info.st_mode) ? FileMark::Kind::Regular : FileMark::Kind::Other;
    mark.device = static_cast<std::uint64_t>(info.st_dev);
    mark.inode = static_cast<std::uint64_t>(info.st_ino);
    mark.bytes = static_cast<std::int64_t>(info.st_size);
    mark.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return mark;
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Whether the file's first `bytes` bytes are byte-order marks and nothing
// else: the next start skips them, so no line has begun.
bool OnlyByteOrderMarks(int fd, std::int64_t bytes) {
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (bytes % static_cast<std::int64_t>(kMark.size()) != 0)
        return false;
    char piece[3 * 4096];
    for (std::int64_t at = 0; at < bytes;) {
        const ssize_t got =
            pread(fd, piece, static_cast<size_t>(std::min<std::int64_t>(sizeof piece, bytes - at)),
                  static_cast<off_t>(at));
        if (got <= 0 || got % 3 != 0)
            return false;
        for (ssize_t i = 0; i < got; i += 3) {
            if (std::string_view(piece + i, 3) != kMark)
                return false;
        }
        at += got;
    }
    return true;
}

// Writes all of text at `at`: 0, or the error number (-1: a write that
// took nothing, as on a full disk). No allocation: a failure is met with
// the file cut back before anything is said about it.
int WriteAt(int fd, std::string_view text, std::int64_t at) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = pwrite(fd, text.data() + done, text.size() - done,
                                       static_cast<off_t>(at + static_cast<std::int64_t>(done)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return -1;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Puts what was written to fd on the disk: 0, or the error number. A close
// of a duplicate runs the file system's flush as the last close will (a
// network file system tells some failed writes only then).
int OnDisk(int fd) {
    if (fsync(fd) != 0)
        return errno;
    const int copy = dup(fd);
    if (copy < 0 || ::close(copy) != 0)
        return errno;
    return 0;
}

QString WriteError(int error) {
    return error < 0 ? QStringLiteral("Not all of the rows could be written.")
                     : QStringLiteral("The rows could not be written (%1).").arg(SystemError(error));
}

QString DiskError(int error) {
    return QStringLiteral("The rows could not be put on the disk (%1).").arg(SystemError(error));
}

// The size as a reading counts it of the file's first `bytes` bytes: read
// through in pieces, none of it kept.
std::optional<TapeFile::Size> CountedSize(int fd, std::int64_t bytes) {
    TapeFile::Size size;
    const auto take = [&size](std::string_view line) {
        // A row is only views into the line, so sizing it makes nothing.
        size = TapeFile::IsValidUtf8(line) ? size.With(TapeFile::ParseLine(line))
                                           : size.With(TapeFile::ParseLine(TapeFile::ValidUtf8(line)));
    };
    TapeFile::LineSplitter lines;
    std::string piece(std::size_t{1} << 16, '\0');
    for (std::int64_t at = 0; at < bytes;) {
        const ssize_t got = pread(
            fd, piece.data(),
            static_cast<size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), bytes - at)),
            static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        lines.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), take);
        at += got;
    }
    lines.Finish(take);
    return size;
}

std::size_t RowBytes(const TapeFile::Row& row) {
    return row.keys.size() + 1 + row.display.size() + TapeFile::kLineEnd.size();
}

void AddRow(std::string& text, const TapeFile::Row& row) {
    // The tape keeps each cell as it is written.
    text += row.keys;
    text += '\t';
    text += row.display;
    text += TapeFile::kLineEnd;
}

} // namespace

FileMark MarkOf(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        FileMark mark;
        mark.kind = (errno == ENOENT || errno == ENOTDIR) ? FileMark::Kind::Missing : FileMark::Kind::Other;
        return mark;
    }
    return MarkFrom(info);
}

InPlace AppendInPlace(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
                      const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits) {
    InPlace out;
    out.mark = mark;
    out.size = size;
    if (mark.kind == FileMark::Kind::Other) {
        out.changed = true;
        return out;
    }
    const bool make = mark.kind == FileMark::Kind::Missing;
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a pipe put in the file's place is found out by its mark,
    // not waited on.
    const Descriptor fd(open(
        name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (make ? O_CREAT | O_EXCL : 0), 0666));
    if (fd.get() < 0) {
        const int error = errno;
        // Gone, made, or something else in its place (a folder) since.
        if (error == (make ? EEXIST : ENOENT) || MarkOf(path) != mark)
            out.changed = true;
        else
            out.error = QStringLiteral("It could not be opened for writing (%1).").arg(SystemError(error));
        return out;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        out.error = QStringLiteral("It could not be asked about (%1).").arg(SystemError(errno));
        return out;
    }
    const FileMark found = MarkFrom(info);
    if (!make && found != mark) {
        out.changed = true;
        return out;
    }
    const std::int64_t old = found.bytes;

    // A last line without its line end: the rows would run on from it.
    bool unended = false;
    if (old > 0) {
        char last = 0;
        if (pread(fd.get(), &last, 1, static_cast<off_t>(old - 1)) != 1) {
            out.error = QStringLiteral("Its last line could not be read (%1).").arg(SystemError(errno));
            return out;
        }
        unended = last != '\n' && last != '\r' && !OnlyByteOrderMarks(fd.get(), old);
    }
    // Not known (the file was not read whole): counted, unless the file is
    // too short to pass the limits whatever it holds (a damaged byte is read
    // back as three, and each row takes at least a byte).
    if (!size) {
        std::size_t most = 0;
        for (std::size_t i = first; i < rows.size(); ++i)
            most += RowBytes(rows[i]);
        const auto old64 = static_cast<std::size_t>(old);
        if (3 * old64 + TapeFile::kLineEnd.size() + most > limits.bytes ||
            old64 + 1 + (rows.size() - first) > limits.rows)
            size = CountedSize(fd.get(), old);
    }
    std::string added;
    if (unended)
        added += TapeFile::kLineEnd;
    std::size_t bytes = static_cast<std::size_t>(old) + added.size();
    TapeFile::Size counted = size.value_or(TapeFile::Size{});
    for (std::size_t i = first; i < rows.size(); ++i) {
        const TapeFile::Row row = rows[i];
        const TapeFile::Size with = counted.With(row);
        if (bytes + RowBytes(row) > limits.bytes || (size && !with.Within(limits))) {
            ++out.leftOut;
            continue;
        }
        bytes += RowBytes(row);
        counted = with;
        AddRow(added, row);
    }
    if (added.size() == (unended ? TapeFile::kLineEnd.size() : 0) && !make)
        return out; // nothing found room: the file stays as it is

    // Every failure is met first and told after: the file is cut back
    // before any text is made.
    enum class Failed { No, Write, Disk, Ask, Size } failed = Failed::No;
    int error = WriteAt(fd.get(), added, old);
    if (error != 0)
        failed = Failed::Write;
    if (failed == Failed::No && (error = OnDisk(fd.get())) != 0)
        failed = Failed::Disk;
    if (failed == Failed::No && fstat(fd.get(), &info) != 0) {
        error = errno;
        failed = Failed::Ask;
    }
    if (failed == Failed::No &&
        info.st_size != static_cast<off_t>(old + static_cast<std::int64_t>(added.size())))
        failed = Failed::Size;
    if (failed != Failed::No) {
        // Back to the old length: never a row cut in two, nor rows that
        // were not all put on the disk.
        const int cut = ftruncate(fd.get(), static_cast<off_t>(old)) == 0 && fsync(fd.get()) == 0 ? 0 : errno;
        if (fstat(fd.get(), &info) == 0)
            out.mark = MarkFrom(info);
        QString why;
        switch (failed) {
        case Failed::Write:
            why = WriteError(error);
            break;
        case Failed::Disk:
            why = DiskError(error);
            break;
        case Failed::Ask:
            why = QStringLiteral("It could not be asked about (%1).").arg(SystemError(error));
            break;
        case Failed::Size:
        case Failed::No:
            why = QStringLiteral("It did not take the size it was written to: another program may be writing "
                                 "to it.");
            break;
        }
        if (cut != 0)
            why += QStringLiteral(" It could not be cut back to its old length either (%1).")
                       .arg(SystemError(cut));
        out.error = why;
        out.leftOut = 0;
        return out;
    }
    out.mark = MarkFrom(info);
    if (size)
        out.size = counted;
    return out;
}

Beside SaveBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first) {
    Beside out;
    // Made before any file is: short of memory, nothing is left behind.
    std::string text;
    for (std::size_t i = first; i < rows.size(); ++i) {
        AddRow(text, rows[i]);
        out.size = out.size.With(rows[i]);
    }
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    for (int n = 1; n <= 100; ++n) {
        const QString name =
            n == 1 ? QStringLiteral("%1 %2.%3").arg(info.completeBaseName(), stamp, info.suffix())
                   : QStringLiteral("%1 %2 (%3).%4")
                         .arg(info.completeBaseName(), stamp, QString::number(n), info.suffix());
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (file.exists())
                continue;
            out.error = QStringLiteral("No new file could be made beside it (%1).").arg(file.errorString());
            return out;
        }
        const int written = WriteAt(file.handle(), text, 0);
        const int onDisk = written == 0 ? OnDisk(file.handle()) : 0;
        struct stat made {};
        const int asked = written == 0 && onDisk == 0 && fstat(file.handle(), &made) != 0 ? errno : 0;
        file.close();
        if (written != 0 || onDisk != 0 || asked != 0) {
            file.remove(); // made here a moment ago: nobody else's
            out.error =
                QStringLiteral("The new file beside it could not be written: %1")
                    .arg(written != 0 ? WriteError(written)
                         : onDisk != 0
                             ? DiskError(onDisk)
                             : QStringLiteral("it could not be asked about (%1).").arg(SystemError(asked)));
            return out;
        }
        out.path = file.fileName();
        out.mark = MarkFrom(made);
        return out;
    }
    out.error = QStringLiteral("No new file could be made beside it.");
    return out;
}

} // namespace TapeStore
